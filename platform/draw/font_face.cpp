/*
 * Turns a platform font description into a Qt font and measures text with it. The face is first
 * mapped to a substitute family, then the height becomes a pixel size for that family. Both
 * measuring functions build their font at scale 1, so their results are logical units and agree
 * with each other.
 */
#include "platform/draw/font_face.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

QString Lower(const std::string& s) { return QString::fromUtf8(s.c_str()).trimmed().toLower(); }

// Ratio of cell height (ascent + descent) to em size for a family; used to
// turn a positive (cell) height into a pixel size.
double CellToEmRatio(const QString& family)
{
    QFont probe(family);
    // A large size keeps rounding in the metrics small against the ratio.
    probe.setPixelSize(200);
    QFontMetricsF fm(probe);
    double cell = fm.ascent() + fm.descent();
    return cell > 0 ? cell / 200.0 : 1.15;
}

// Default font size when a font gives height 0: a cell of 16 units.
constexpr int kDefaultCellHeight = 16;

}  // namespace

QString SubstituteFace(const std::string& face)
{
    const QString f = Lower(face);
    if (f == "arial" || f == "ms sans serif" || f == "microsoft sans serif" || f == "helvetica" ||
        f == "system" || f.isEmpty())
        return QStringLiteral("Liberation Sans");
    if (f == "times new roman" || f == "times" || f == "ms serif") return QStringLiteral("Liberation Serif");
    if (f == "courier new" || f == "courier") return QStringLiteral("Liberation Mono");
    return QString::fromUtf8(face.c_str());
}

QFont MakeQFont(const Font& font, double heightScale)
{
    QFont q(SubstituteFace(font.face));
    double em = 0;
    if (font.height < 0) em = -double(font.height);
    else {
        int cell = font.height == 0 ? kDefaultCellHeight : font.height;
        // The ratio is that of the substitute family, not the named face: a cell of 16 at ratio
        // 1.15 gives an em of 13.9, so 14 pixels.
        em = cell / CellToEmRatio(q.family());
    }
    // A mirrored axis has a negative scale, hence the absolute value; Qt needs a size above 0.
    q.setPixelSize(std::max(1, int(std::lround(em * std::abs(heightScale)))));
    int weight = font.weight <= 0 ? kFontWeightNormal : std::clamp(font.weight, 1, 1000);
    q.setWeight(QFont::Weight(weight));
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    q.setKerning(false);
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

Size MeasureText(const Font& font, std::string_view utf8)
{
    QFontMetrics fm(MakeQFont(font));
    return Size{fm.horizontalAdvance(ToQString(utf8)), fm.ascent() + fm.descent()};
}

std::vector<int> CharAdvances(const Font& font, const QString& text)
{
    QFontMetrics fm(MakeQFont(font));
    std::vector<int> advances;
    advances.reserve(std::size_t(text.size()));
    int before = 0;
    // Differences of growing prefixes: widths 7, 15, 18 give 7, 8, 3, so rounding never
    // accumulates.
    for (qsizetype i = 1; i <= text.size(); ++i) {
        int upTo = fm.horizontalAdvance(text.left(i));
        advances.push_back(upTo - before);
        before = upTo;
    }
    return advances;
}

}  // namespace platform
