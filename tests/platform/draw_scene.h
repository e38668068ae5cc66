#pragma once
// One scene drawn into every kind of device context by the drawing tests.

#include "platform/draw/device_context.h"

namespace drawtest {

inline constexpr int kSceneWidth = 320;
inline constexpr int kSceneHeight = 240;

inline const platform::Color kGrey{128, 128, 128};
inline const platform::Color kYellow{250, 250, 100};
inline const platform::Color kBlue{0, 0, 255};
inline const platform::Color kRed{255, 0, 0};
inline const platform::Color kGreen{0, 160, 0};

// What the scene draws, in order (logical coordinates):
//  line (10,10)-(50,10) with the default pen;
//  grey fill (55,15)-(110,70), then a default rectangle (60,20)-(100,60) on it;
//  "Zelvox" at (10,80), opaque on yellow; "Zelvox" at (10,110), transparent;
//  dotted line (10,140)-(100,140); wide dashed blue line (10,160)-(100,160);
//  red ellipse (120,20)-(180,60); green pixel at (200,10);
//  polyline (120,80)-(160,120)-(200,80);
//  "Up" in 14-pixel bold Arial turned by 90 degrees at (220,130);
//  a rectangle (0,0)-(200,200) in an anisotropic mapping of window 200 x 200
//  onto viewport 100 x 100 at (210,0);
//  "Mid" centred in (120,170)-(200,230) in Times New Roman.
void DrawScene(platform::DC& dc);

}  // namespace drawtest

namespace platform {
class BitmapDC;
}

namespace drawtest {

// The box of the pixels in `area` whose colour differs from `background`
// (empty, right < left, when there is none).
platform::Rect InkBox(const platform::BitmapDC& bmp, const platform::Rect& area, platform::Color background);
// The same over the whole bitmap.
platform::Rect InkBox(const platform::BitmapDC& bmp, platform::Color background);

}  // namespace drawtest
