#include "app/TKq7AboutDlg.h"

#include "platform/screen.h"

TKq7AboutDlg::TKq7AboutDlg(platform::Window* parent, int resourceId) : platform::Dialog(parent, resourceId) {}

void TKq7AboutDlg::SetupWindow()
{
    SetBkgndColor(platform::Color(255, 255, 255));
    platform::Dialog::SetupWindow();
    // The fixed size wins over the template's dialog units.
    const platform::Size screen = platform::FullScreenClientSize();
    MoveWindow(screen.cx / 2 - kWidth / 2, screen.cy / 2 - 157, kWidth, kHeight);
}
