#pragma once
// Contexts for checking a picture drawn in slices against one drawn at once:
// one that keeps what is drawn on it, as a window's kept picture does, and a
// bitmap whose drawing target the slices can be drawn onto.

#include <memory>

#include "platform/draw/bitmap_dc.h"
#include "platform/draw/picture_list.h"

class ListDC : public platform::DC {
public:
    ListDC() : DC(std::make_unique<platform::PictureList>()) {}
    platform::PictureList& List() { return static_cast<platform::PictureList&>(Target()); }
};

class OpenBitmapDC : public platform::BitmapDC {
public:
    OpenBitmapDC(int width, int height) : BitmapDC(width, height) {}
    using platform::DC::Target;
};
