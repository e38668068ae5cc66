// Export of the phase-space figure: one enhanced metafile, a numbered
// sequence of them that shows the line growing, or a 5300 x 6000 bitmap,
// all drawn at scale 10.

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "graphs/PRaumWindow.h"
#include "numeric/TFort.h"
#include "numeric/text_functions.h"
#include "platform/application.h"
#include "platform/busy_guard.h"
#include "platform/draw/bitmap_dc.h"
#include "platform/draw/metafile_dc.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "platform/wait_cursor.h"

namespace {

constexpr const char* kMetafileError = "Disk error saving metafile!";
constexpr const char* kBitmapError = "Disk error saving bitmap!";
constexpr const char* kUnknownType = "Unknown file type. Nothing was saved. Sorry.";

std::string ApplicationName()
{
    const platform::Application* app = platform::Application::Current();
    return app ? app->GetName() : std::string("Zelvox");
}

}  // namespace

void PRaumWindow::SayCaptioned(const std::string& text)
{
    platform::MessageBox(this, text, ApplicationName(), platform::MB_OK);
}

void PRaumWindow::SaveDiagram()
{
    platform::FileDialogData data;
    data.title = kSaveTitle;
    data.filter = kSaveFilter;
    data.defaultExtension = "emf";
    if (!platform::GetSaveFileName(this, data) || data.fileName.empty())
        return;
    // The kind follows the name's last character, whatever its case.
    switch (std::tolower(static_cast<unsigned char>(data.fileName.back()))) {
    case 's': {
        std::string folder = data.fileName;
        StripFileName(folder);
        SaveMetafileSequence(folder);
        break;
    }
    case 'f':
        SaveMetafile(data.fileName);
        break;
    case 'p':
        SaveBitmap(data.fileName);
        break;
    default:
        platform::MessageBox(this, kUnknownType, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
        break;
    }
}

bool PRaumWindow::SaveMetafile(const std::string& fileName)
{
    platform::WaitCursor wait;
    platform::MetafileDC dc(fileName, kPictureDescription);
    if (dc.IsValid())
        Draw(dc, 10.0, -1);
    if (!dc.IsValid() || !dc.Close()) {
        SayCaptioned(kMetafileError);
        return false;
    }
    return true;
}

bool PRaumWindow::SaveMetafileSequence(const std::string& folder)
{
    // Many pictures: other windows stay responsive, commands that would
    // start another computation wait, and closing waits for the end.
    platform::BusyGuard busy;
    platform::WaitCursor wait;
    const std::size_t n = gPhaseSeries.size();
    auto progress = std::make_unique<TFort>("Saving the metafile sequence ...", this);
    progress->Create();
    progress->ShowWindow(platform::SW_SHOW);
    bool ok = true;
    for (std::size_t i = 0; i < n; ++i) {
        // The pictures' names are the program's own: a link at one is
        // replaced, never written through.
        platform::MetafileDC dc(folder + "/" + std::to_string(i) + ".emf", kPictureDescription, LinkAtName::Replace);
        if (dc.IsValid())
            Draw(dc, 10.0, static_cast<int>(std::min<std::size_t>(i + 2, 2147483647u)));
        if (!dc.IsValid() || !dc.Close()) {
            ok = false;
            break;
        }
        progress->SetPosition(static_cast<int>((i + 1) * 100 / n));
    }
    progress.reset();
    if (!ok)
        SayCaptioned(kMetafileError);
    return ok;
}

bool PRaumWindow::SaveBitmap(const std::string& fileName)
{
    platform::WaitCursor wait;
    // A new page is white already: no second fill of its 127 MB.
    platform::BitmapDC page(kBitmapWidth, kBitmapHeight);
    Draw(page, 10.0, -1);
    // 8 bits per pixel with the picture's own colours.
    if (!page.SaveBmp(fileName, 8)) {
        SayCaptioned(kBitmapError);
        return false;
    }
    return true;
}
