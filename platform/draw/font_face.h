#pragma once
// Qt fonts for the platform's font descriptions (internal to platform/draw).

#include <QFont>
#include <QString>
#include <string_view>
#include <vector>

#include "platform/draw/draw_objects.h"

namespace platform {

// The installed family that stands in for a face: Liberation Sans for Arial,
// MS Sans Serif and Helvetica; Liberation Serif for Times New Roman; Liberation
// Mono for Courier New; other faces as named.
QString SubstituteFace(const std::string& face);

// The Qt font for a font whose height is given in logical units, with heightScale
// device pixels per logical unit.
QFont MakeQFont(const Font& font, double heightScale = 1.0);

// Width and cell height of one line of text in logical units.
Size MeasureText(const Font& font, std::string_view utf8);

// Advance of each UTF-16 unit of a text in logical units; they add up to the
// width MeasureText gives.
std::vector<int> CharAdvances(const Font& font, const QString& text);

inline QString ToQString(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

}  // namespace platform
