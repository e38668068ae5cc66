#pragma once
// The drawing window of the phase-space viewer: draws gPhaseSeries as a
// two-dimensional plot or an obliquely projected, rotatable
// three-dimensional figure with its frame, axis cross or potential grid and
// the points as a line, boxes or pixels. One routine draws the screen
// (scale 1) and the export files (scale 10, every coordinate, pen and font
// ten times larger).

#include <cstdint>
#include <memory>
#include <string>

#include "graphs/phase_space_geometry.h"
#include "graphs/phase_view_settings.h"
#include "platform/draw/draw_objects.h"
#include "platform/window.h"

namespace platform {
class DC;
}

class DrawingProgress;

class PRaumWindow : public platform::Window {
public:
    explicit PRaumWindow(platform::Window* parent, const std::string& title = std::string());
    ~PRaumWindow() override;

    // Takes the settings as a whole and repaints.
    void ApplySettings(PhaseViewSettings settings);
    const PhaseViewSettings& Settings() const { return settings_; }

    void Paint(platform::DC& dc, bool erase, const platform::Rect& rect) override;
    // count -1 draws every line segment, another count segments 0..count
    // (boxes and pixels are always drawn in full).
    void Draw(platform::DC& dc, double scale, int count);

    // The save dialog and the three kinds of file: a metafile (name ending
    // in "f"), a numbered metafile sequence ("s") or a bitmap ("p").
    void SaveDiagram();
    // The figure at scale 10 on a 5300 x 6000 page as an 8-bit BMP file.
    bool SaveBitmap(const std::string& fileName);
    // One picture per value as <folder>/0.emf, 1.emf, ...; false when a file
    // could not be written (said once).
    bool SaveMetafileSequence(const std::string& folder);
    bool SaveMetafile(const std::string& fileName);

    // Size the layout follows.
    int DrawingWidth() const;
    int DrawingHeight() const;

    static constexpr const char* kSaveTitle = "Save Phase Space Diagram";
    static constexpr const char* kSaveFilter =
        "Metafile (*.emf)|*.emf|MetafileSequenz (*.emfs)|*.emfs|Bitmap(*.bmp)|*.bmp|All Files (*.*)|*.*|";
    static constexpr const char* kPictureDescription = "Phasenraumdarstellung";
    static constexpr int kBitmapWidth = 5300;
    static constexpr int kBitmapHeight = 6000;
    static constexpr std::uint32_t kMaxGrid = 1000;

private:
    struct Pens;
    void DrawFrame(platform::DC& dc, const PhaseLayout& l, const PhaseBounds& b, double s, const Pens& pens,
                   bool labels);
    void DrawAxisCross(platform::DC& dc, const PhaseProjector& projector, const PhaseBounds& b, double s,
                       double pivot);
    void DrawPotentialGrid(platform::DC& dc, const PhaseProjector& projector, const PhaseLayout& l,
                           const PhaseBounds& b, double s);
    // The line alone as polylines; with boxes or pixels one figure of all
    // the points.
    void DrawPoints(platform::DC& dc, const PhaseProjector& projector, const PhaseLayout& layout,
                    const PhaseBounds& bounds, double s, int count, double pivot, const Pens& pens);
    void DrawBox(platform::DC& dc, const ProjectedPoint& p, double s, double half);
    void SayCaptioned(const std::string& text);

    PhaseViewSettings settings_;
    std::unique_ptr<DrawingProgress> drawingProgress_;
};
