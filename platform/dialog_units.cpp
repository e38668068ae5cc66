#include "platform/dialog_units.h"

#include <QFont>
#include <QFontMetrics>
#include <cstdlib>

#include "platform/detail/native_controls.h"

namespace platform {

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long p = static_cast<long long>(a) * b;
    const long long half = std::llabs(static_cast<long long>(c)) / 2;
    const bool negative = (p < 0) != (c < 0);
    const long long q = (std::llabs(p) + half) / std::llabs(static_cast<long long>(c));
    return static_cast<int>(negative ? -q : q);
}

Size DialogBaseUnits(const std::string& fontFace, int fontPoints)
{
    const QFontMetrics fm(detail::DialogFont(fontFace, fontPoints));
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average of the 52 letters, rounded.
    return Size{(width / 26 + 1) / 2, fm.height()};
}

Rect MapDialogRect(const DialogRect& r, Size base)
{
    // Each edge is converted on its own, so controls whose edges meet in
    // dialog units meet in pixels too instead of overlapping by a rounding.
    return Rect{MulDiv(r.x, base.cx, 4), MulDiv(r.y, base.cy, 8), MulDiv(r.x + r.cx, base.cx, 4),
                MulDiv(r.y + r.cy, base.cy, 8)};
}

}  // namespace platform
