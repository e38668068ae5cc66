/*
 * Builds the sheet's bordered grid cells and its plain labels on the platform's static control.
 * Centring and border colour are applied after the base class has created the native control, as
 * they act on it.
 */
#include "sheet/TTalmoStatic.h"

#include "platform/control_look.h"

// A cell given x 10 and width 60 spans 8 to 73, so neighbours overlap at their borders.
TTalmoStatic::TTalmoStatic(platform::Window* parent, int id, const std::string& text, int x, int y, int width,
                           int height)
    : platform::Static(parent, id, text, x - 2, y - 2, width + 5, height + 4, platform::kBorder | platform::kAlignRight)
{
}

void TTalmoStatic::ShowText(const std::string& text)
{
    if (GetText() != text)
        SetText(text);
}

void TTalmoStatic::CreateNative(platform::Window* nativeParent)
{
    platform::Static::CreateNative(nativeParent);
    platform::CentreTextVertically(*this);
    platform::DrawBorderBlack(*this);
}

TTalmoStaticL::TTalmoStaticL(platform::Window* parent, int id, const std::string& text, int x, int y, int width,
                             int height)
    : platform::Static(parent, id, text, x, y, width, height)
{
}

void TTalmoStaticL::CreateNative(platform::Window* nativeParent)
{
    platform::Static::CreateNative(nativeParent);
    platform::CentreTextVertically(*this);
}
