/*
 * Records drawing calls through libEMF into a temporary file and turns the result into finished
 * EMF bytes. Each primitive first brings the recorded state up to the caller's DrawState, then
 * emits its call and widens the device bounds. Close ends the recording, loads the file into
 * memory, patches the header and the clip rectangles, and writes the named file if there is one.
 * Drawing works only while hdc is set, and the bytes are filled only by Close.
 */
#include "platform/draw/metafile_dc.h"

#include <QDir>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/draw/bmp_writer.h"
#include "platform/draw/font_face.h"
#include "platform/draw/reference_device.h"
#include "platform/regular_file.h"

// The EMF library brings its own declarations of the platform's drawing types
// and calls; they stay inside this file.
#include <libEMF/emf.h>
#undef DrawState
#undef TextOut
#undef DrawText
#undef min
#undef max

namespace platform {

namespace {

int EmfPenStyle(PenStyle s)
{
    switch (s) {
    case PenStyle::Dash: return PS_DASH;
    case PenStyle::Dot: return PS_DOT;
    case PenStyle::DashDot: return PS_DASHDOT;
    case PenStyle::DashDotDot: return PS_DASHDOTDOT;
    case PenStyle::Null: return PS_NULL;
    default: return PS_SOLID;
    }
}

// Stores v little-endian, as EMF requires, whatever the host's byte order: 258 becomes 2, 1, 0, 0.
// The caller must make sure that four bytes exist at the offset.
void Put32At(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(std::uint32_t(v) >> (8 * i));
}

std::uint32_t Get32At(const std::vector<std::uint8_t>& b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(b[at + std::size_t(i)]) << (8 * i);
    return v;
}

}  // namespace

struct MetafileDC::Impl : public DrawTarget {
    // On failure hdc stays 0: every primitive then returns at once and Close reports the error.
    Impl(const std::string& filePath, const std::string& description, LinkAtName linkAtName)
        : path(filePath), atLink(linkAtName)
    {
        // The library records into a file: one of its own in the system's
        // temporary folder (TMPDIR), made exclusively.
        std::string name = QDir::tempPath().toStdString() + "/zelvox-emf-XXXXXX";
        // mkstemp replaces the X's in place and creates the file. The descriptor is not needed,
        // since the library opens the file by name.
        int fd = mkstemp(name.data());
        if (fd < 0) return;
        ::close(fd);
        tempPath = name;
        std::string desc = description;
        // The description block of an enhanced metafile ends with two null characters.
        desc.push_back('\0');
        desc.push_back('\0');
        hdc = ::CreateEnhMetaFileA(0, tempPath.c_str(), nullptr, desc.data());
        if (!hdc) {
            std::remove(tempPath.c_str());
            return;
        }
        // These are the objects a new context has selected, and they match the default pen and
        // brush in synced.
        currentPen = ::GetStockObject(BLACK_PEN);
        currentBrush = ::GetStockObject(WHITE_BRUSH);
    }

    ~Impl() override
    {
        // A context dropped without Close still writes its file, but its error is lost.
        if (!closed) Close(nullptr);
    }

    bool Close(std::string* error)
    {
        // A repeated call returns the first result, and the error text is not set again.
        if (closed) return ok;
        closed = true;
        if (!hdc) {
            if (error) *error = "The picture could not be recorded.";
            return ok = false;
        }
        HENHMETAFILE mf = ::CloseEnhMetaFile(hdc);
        // This frees only the handle; the recording stays on disk to be read below.
        if (mf) ::DeleteEnhMetaFile(mf);
        // Deleted only now, because they were selected in the context until it was closed.
        for (HGDIOBJ h : {ownPen, ownBrush, ownFont})
            if (h) ::DeleteObject(h);
        // From here on, primitives return without recording.
        hdc = 0;
        // The recording is read back whole. A drawing of a million points
        // records some tens of MB; beyond this it is more than the picture
        // can be kept as (on the clipboard, or written as a file).
        constexpr std::size_t kLargestRecordingBytes = std::size_t{1} << 30;
        std::string recorded;
        const WholeFileRead read = ReadRegularFileWithin(tempPath, kLargestRecordingBytes, recorded);
        std::remove(tempPath.c_str());
        bytes.assign(recorded.begin(), recorded.end());
        // Swapping with an empty string releases its buffer at once, so a large recording is not
        // held twice while it is patched and written.
        std::string().swap(recorded);
        if (read == WholeFileRead::kTooLarge) {
            if (error) *error = FileTooLargeMessage(tempPath, kLargestRecordingBytes);
            return ok = false;
        }
        // Type 1 is the EMF header record. The 108 bytes also cover the last field PatchHeader may
        // write, at offset 104.
        if (bytes.size() < 108 || Get32At(bytes, 0) != 1) {
            bytes.clear();
            if (error) *error = "The picture could not be recorded.";
            return ok = false;
        }
        PatchHeader();
        PatchTextClipping();
        // If the write fails, the patched bytes are still kept.
        ok = path.empty() || WriteFileAtomically(path, bytes, error, atLink);
        return ok;
    }

    // The library describes its own default device; the header gets the
    // screen's size, the bounds of what was drawn and the frame in 0.01 mm.
    void PatchHeader()
    {
        const ReferenceDevice dev = ScreenReferenceDevice();
        // An empty picture gets zero bounds and a zero frame.
        if (!hasBounds) minX = minY = maxX = maxY = 0;
        // Hundredths of a millimetre per pixel: a device 320 mm and 1280 pixels wide gives 25, so
        // a right bound of 200 becomes a frame edge of 5000.
        const double fx = 100.0 * dev.millimeters.cx / dev.pixels.cx;
        const double fy = 100.0 * dev.millimeters.cy / dev.pixels.cy;
        const std::int32_t v[] = {minX, minY, maxX, maxY,
                                  std::int32_t(std::lround(minX * fx)), std::int32_t(std::lround(minY * fy)),
                                  std::int32_t(std::lround(maxX * fx)), std::int32_t(std::lround(maxY * fy))};
        for (std::size_t i = 0; i < 8; ++i) Put32At(bytes, 8 + 4 * i, v[i]);
        Put32At(bytes, 72, dev.pixels.cx);
        Put32At(bytes, 76, dev.pixels.cy);
        Put32At(bytes, 80, dev.millimeters.cx);
        Put32At(bytes, 84, dev.millimeters.cy);
        // Only a header of this length has the device size in micrometres; in a shorter one these
        // offsets belong to the next record.
        if (Get32At(bytes, 4) >= 108) {
            Put32At(bytes, 100, dev.millimeters.cx * 1000);
            Put32At(bytes, 104, dev.millimeters.cy * 1000);
        }
    }

    // The library marks clipped text but leaves its rectangle empty; the
    // rectangles go in afterwards, in the order the texts were drawn.
    void PatchTextClipping()
    {
        constexpr std::uint32_t kExtTextOutW = 84, kEof = 14, kClipped = 4;
        std::size_t next = 0;
        for (std::size_t at = 0; at + 8 <= bytes.size() && next < clipRects.size();) {
            const std::uint32_t type = Get32At(bytes, at), size = Get32At(bytes, at + 4);
            // A size below 8 cannot hold type and size, and a size of 0 would keep the loop from
            // advancing.
            if (size < 8 || at + size > bytes.size() || type == kEof) break;
            // The options word lies at offset 52 and the rectangle at 56 to 71. Only records with
            // the clip flag use up an entry, which keeps the list in step with TextOut.
            if (type == kExtTextOutW && size >= 76 && (Get32At(bytes, at + 52) & kClipped)) {
                const Rect& r = clipRects[next++];
                Put32At(bytes, at + 56, r.left);
                Put32At(bytes, at + 60, r.top);
                Put32At(bytes, at + 64, r.right);
                Put32At(bytes, at + 68, r.bottom);
            }
            at += size;
        }
    }

    // Brings the recorded state up to the context's state before a primitive.
    void Sync(const DrawState& s, bool withFont)
    {
        if (s.mapMode != synced.mapMode) ::SetMapMode(hdc, s.mapMode == MapMode::Anisotropic ? MM_ANISOTROPIC : MM_TEXT);
        // Extents count only in the anisotropic mode. They are sent again whenever that mode is
        // entered, since a change of mode can reset them.
        if (s.mapMode == MapMode::Anisotropic) {
            if (s.windowExt != synced.windowExt || s.mapMode != synced.mapMode)
                ::SetWindowExtEx(hdc, s.windowExt.cx, s.windowExt.cy, nullptr);
            if (s.viewportExt != synced.viewportExt || s.mapMode != synced.mapMode)
                ::SetViewportExtEx(hdc, s.viewportExt.cx, s.viewportExt.cy, nullptr);
        }
        if (s.windowOrg != synced.windowOrg) ::SetWindowOrgEx(hdc, s.windowOrg.x, s.windowOrg.y, nullptr);
        if (s.viewportOrg != synced.viewportOrg) ::SetViewportOrgEx(hdc, s.viewportOrg.x, s.viewportOrg.y, nullptr);
        if (s.pen != synced.pen) {
            HGDIOBJ h = s.pen.style == PenStyle::Null ? ::GetStockObject(NULL_PEN)
                                                      : ::CreatePen(EmfPenStyle(s.pen.style), s.pen.width, s.pen.color.value);
            Replace(currentPen, ownPen, h, s.pen.style != PenStyle::Null);
        }
        if (s.brush != synced.brush) {
            HGDIOBJ h = s.brush.style == BrushStyle::Null ? ::GetStockObject(NULL_BRUSH) : ::CreateSolidBrush(s.brush.color.value);
            Replace(currentBrush, ownBrush, h, s.brush.style != BrushStyle::Null);
        }
        // Fonts are recorded only for text. The first text needs one even if it equals
        // synced.font, because that default was never selected into the recording.
        if (withFont && (!fontSynced || s.font != synced.font)) {
            LOGFONTA lf;
            std::memset(&lf, 0, sizeof lf);
            lf.lfHeight = s.font.height;
            lf.lfEscapement = s.font.escapement;
            // Baseline and character angle must be equal in the default graphics mode.
            lf.lfOrientation = s.font.escapement;
            lf.lfWeight = s.font.weight;
            lf.lfItalic = s.font.italic ? 1 : 0;
            lf.lfUnderline = s.font.underline ? 1 : 0;
            lf.lfCharSet = ANSI_CHARSET;
            // Longer names are cut; the cleared structure keeps the last byte null.
            std::strncpy(lf.lfFaceName, s.font.face.c_str(), LF_FACESIZE - 1);
            HGDIOBJ h = ::CreateFontIndirectA(&lf);
            HGDIOBJ old = ownFont;
            ::SelectObject(hdc, h);
            if (old) ::DeleteObject(old);
            ownFont = h;
            fontSynced = true;
            synced.font = s.font;
        }
        if (s.textColor != synced.textColor) ::SetTextColor(hdc, s.textColor.value);
        if (s.bkColor != synced.bkColor) ::SetBkColor(hdc, s.bkColor.value);
        if (s.bkMode != synced.bkMode) ::SetBkMode(hdc, s.bkMode == BkMode::Opaque ? OPAQUE : TRANSPARENT);
        // The TextAlign values equal the platform's TA_ flags, so they pass unchanged.
        if (s.textAlign != synced.textAlign) ::SetTextAlign(hdc, s.textAlign);
        // Without text the font may still differ from the recorded one. Keeping the old value lets
        // the next text notice the change.
        Font font = synced.font;
        synced = s;
        synced.font = font;
    }

    // Selects the new object before deleting the old one, which must not be deleted while
    // selected. Stock objects are passed with created false, so they are never owned or deleted.
    void Replace(HGDIOBJ& current, HGDIOBJ& own, HGDIOBJ h, bool created)
    {
        ::SelectObject(hdc, h);
        if (own) ::DeleteObject(own);
        own = created ? h : 0;
        current = h;
    }

    // Widens the bounds by a logical point, taken to device pixels, with margin pixels on every
    // side.
    void Include(const DrawState& s, Point logical, int margin)
    {
        Point d = s.ToDevice(logical);
        if (!hasBounds) {
            minX = maxX = d.x;
            minY = maxY = d.y;
            hasBounds = true;
        }
        minX = std::min(minX, d.x - margin);
        minY = std::min(minY, d.y - margin);
        maxX = std::max(maxX, d.x + margin);
        maxY = std::max(maxY, d.y + margin);
    }

    // Half the pen width in device pixels, by the larger scale and rounded up: width 3 at scale 1
    // gives 2.
    int PenMargin(const DrawState& s) const
    {
        if (s.pen.style == PenStyle::Null || s.pen.IsCosmetic()) return 0;
        return int(std::ceil(s.pen.width * std::max(std::abs(s.ScaleX()), std::abs(s.ScaleY())) / 2));
    }

    void MoveTo(const DrawState& s, Point to) override
    {
        if (!hdc) return;
        Sync(s, false);
        ::MoveToEx(hdc, to.x, to.y, nullptr);
    }

    // The record holds only the end point and starts at the metafile's current position; from
    // serves the bounds alone.
    void LineTo(const DrawState& s, Point from, Point to) override
    {
        if (!hdc) return;
        Sync(s, false);
        ::LineTo(hdc, to.x, to.y);
        Include(s, from, PenMargin(s));
        Include(s, to, PenMargin(s));
    }

    void Polyline(const DrawState& s, const Point* points, std::size_t count) override
    {
        if (!hdc) return;
        Sync(s, false);
        std::vector<POINT> pts(count);
        for (std::size_t i = 0; i < count; ++i) {
            pts[i].x = points[i].x;
            pts[i].y = points[i].y;
            Include(s, points[i], PenMargin(s));
        }
        ::Polyline(hdc, pts.data(), INT(count));
    }

    void Rectangle(const DrawState& s, const Rect& r) override
    {
        if (!hdc) return;
        Sync(s, false);
        ::Rectangle(hdc, r.left, r.top, r.right, r.bottom);
        IncludeRect(s, r);
    }

    void Ellipse(const DrawState& s, const Rect& r) override
    {
        if (!hdc) return;
        Sync(s, false);
        ::Ellipse(hdc, r.left, r.top, r.right, r.bottom);
        IncludeRect(s, r);
    }

    void IncludeRect(const DrawState& s, const Rect& r)
    {
        Include(s, Point{r.left, r.top}, PenMargin(s));
        Include(s, Point{r.right, r.bottom}, PenMargin(s));
    }

    void SetPixel(const DrawState& s, Point p, Color c) override
    {
        if (!hdc) return;
        Sync(s, false);
        ::SetPixel(hdc, p.x, p.y, c.value);
        Include(s, p, 0);
    }

    void TextOut(const DrawState& s, Point p, std::string_view utf8, const Rect* clip) override
    {
        if (!hdc) return;
        Sync(s, true);
        const QString text = ToQString(utf8);
        std::vector<WCHAR> wide(text.utf16(), text.utf16() + text.size());
        // The library's own character widths are rough; the substitute fonts
        // have the metrics of the named faces, so their advances go along.
        std::vector<int> advances = CharAdvances(s.font, text);
        // One advance for each UTF-16 unit, so dx is as long as wide.
        std::vector<INT> dx(advances.begin(), advances.end());
        RECT box{};
        if (clip) {
            // Exactly one entry for each text drawn with ETO_CLIPPED; PatchTextClipping pairs them
            // by order.
            clipRects.push_back(*clip);
            box.left = clip->left;
            box.top = clip->top;
            box.right = clip->right;
            box.bottom = clip->bottom;
        }
        ::ExtTextOutW(hdc, p.x, p.y, clip ? ETO_CLIPPED : 0, clip ? &box : nullptr, wide.data(), UINT(wide.size()),
                      dx.data());
        IncludeText(s, p, utf8);
    }

    // The text box at its reference point, turned by the escapement.
    void IncludeText(const DrawState& s, Point p, std::string_view utf8)
    {
        const Size ext = MeasureText(s.font, utf8);
        double x0 = 0, y0 = 0;
        switch (s.textAlign & TextAlign::kHorizontalMask) {
        case TextAlign::kRight: x0 = -ext.cx; break;
        case TextAlign::kCenter: x0 = -ext.cx / 2.0; break;
        default: break;
        }
        if ((s.textAlign & TextAlign::kVerticalMask) == TextAlign::kBottom) y0 = -ext.cy;
        else if ((s.textAlign & TextAlign::kVerticalMask) == TextAlign::kBaseline) y0 = -ext.cy * 0.8;
        // Tenths of a degree to radians. With y down, an escapement of 900 turns the corner (100,
        // 0) to (0, -100), straight up.
        const double a = s.font.escapement * M_PI / 1800.0;
        const double corners[4][2] = {{x0, y0}, {x0 + ext.cx, y0}, {x0, y0 + ext.cy}, {x0 + ext.cx, y0 + ext.cy}};
        for (const auto& c : corners) {
            double x = c[0] * std::cos(a) + c[1] * std::sin(a);
            double y = -c[0] * std::sin(a) + c[1] * std::cos(a);
            Include(s, Point{p.x + int(std::lround(x)), p.y + int(std::lround(y))}, 0);
        }
    }

    // Filled without an outline: a rectangle one unit larger, since without a
    // pen the right and bottom edge stay empty.
    void FillRect(const DrawState& s, const Rect& r, const Brush& b) override
    {
        if (!hdc) return;
        Sync(s, false);
        // Pen and brush are swapped behind the back of synced, so the current ones must be
        // selected again before this brush is deleted.
        HGDIOBJ brush = ::CreateSolidBrush(b.color.value);
        ::SelectObject(hdc, ::GetStockObject(NULL_PEN));
        ::SelectObject(hdc, brush);
        ::Rectangle(hdc, r.left, r.top, r.right + 1, r.bottom + 1);
        ::SelectObject(hdc, currentPen);
        ::SelectObject(hdc, currentBrush);
        ::DeleteObject(brush);
        Include(s, Point{r.left, r.top}, 0);
        Include(s, Point{r.right, r.bottom}, 0);
    }

    std::string path;
    LinkAtName atLink;
    std::string tempPath;
    HDC hdc = 0;
    bool closed = false;
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    // The state last sent to the recording. Its defaults must match those of a new context, or the
    // first Sync would leave out a needed call.
    DrawState synced;
    bool fontSynced = false;
    // What is selected now, stock or owned, for FillRect to put back.
    HGDIOBJ currentPen = 0, currentBrush = 0;
    HGDIOBJ ownPen = 0, ownBrush = 0, ownFont = 0;
    std::vector<Rect> clipRects;  // of clipped texts, in drawing order
    bool hasBounds = false;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
};

MetafileDC::MetafileDC(const std::string& filePath, const std::string& description, LinkAtName atLink)
    : MetafileDC(std::make_unique<Impl>(filePath, description, atLink))
{
}

// The base class takes over the Impl, so the plain pointer is fetched back from the target.
MetafileDC::MetafileDC(std::unique_ptr<Impl> impl) : DC(std::move(impl)) { impl_ = static_cast<Impl*>(&Target()); }

MetafileDC::~MetafileDC() = default;

// While recording, a live hdc counts; after Close, its success.
bool MetafileDC::IsValid() const { return impl_->hdc != 0 || (impl_->closed && impl_->ok); }

bool MetafileDC::Close(std::string* error) { return impl_->Close(error); }

const std::vector<std::uint8_t>& MetafileDC::Bytes() const { return impl_->bytes; }

}  // namespace platform
