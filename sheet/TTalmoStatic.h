#pragma once
// The sheet's statics: TTalmoStatic is one grid cell (bordered, text right
// and vertically centred), TTalmoStaticL one of the two labels (text left
// and vertically centred). A cell places itself 2 pixels left of and above
// the rectangle it is given and 5 pixels wider and 4 pixels higher, and
// sets its text only when it changes.

#include <string>

#include "platform/static_control.h"

class TTalmoStatic : public platform::Static {
public:
    TTalmoStatic(platform::Window* parent, int id, const std::string& text, int x, int y, int width, int height);
    // Sets the text when it differs from the one shown.
    void ShowText(const std::string& text);

protected:
    void CreateNative(platform::Window* nativeParent) override;
};

class TTalmoStaticL : public platform::Static {
public:
    TTalmoStaticL(platform::Window* parent, int id, const std::string& text, int x, int y, int width, int height);

protected:
    void CreateNative(platform::Window* nativeParent) override;
};
