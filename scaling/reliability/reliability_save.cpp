// Saving the scale as sheet columns and the syntax text for SPSS.

#include <algorithm>
#include <cmath>

#include "numeric/setting_refusal.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "scaling/reliability/Reliability.h"
#include "scaling/reliability/reliability_text.h"
#include "sheet/THexdraVer6Window.h"

using namespace reliability;

namespace {

// Recoded values are the recode factor minus the value: without a factor
// they would be written as 0 - x.
bool NeedsRecodeFactor(const Reliability& dialog, const std::vector<int>& recoded, int n)
{
    for (int i = 0; i < n; ++i)
        if (dialog.IsScaleItem(i) && recoded[i])
            return true;
    return false;
}

}  // namespace

// Appends two columns, the row means under the scale's name and the row errors under "SE." plus
// that name. Name and recode factor are checked before anything is computed or printed.
void Reliability::SaveScale()
{
    const std::string name = FirstLine(kScaleName, 14);
    if (name.empty())
        return SayMissingSetting(this, "scale name");
    if (name.size() < 2)
        return SayInvalidSetting(this, "scale name (at least 2 characters)");
    InitItemArrays();
    const int n = std::min(ItemCount(), kMaxItems);
    // The factor is demanded only if an item of the scale is recoded, so a plain scale can be
    // saved without one.
    if (NeedsRecodeFactor(*this, itemRecoded_, n) && RecodeFactorMissing())
        return;
    const double alpha = CronbachAlpha(1, 1);
    // Must follow CronbachAlpha, whose own ScaleScores call empties rowMeans_ and rowSds_ and does
    // not refill them.
    ScaleScores(true);
    // The factor is the square root of 1 - alpha: an alpha of 0.84 gives 0.4, so a row SD of 1.5
    // becomes 0.6.
    if (alpha >= -1 && alpha <= 1)
        TDataVerwaltenNew::LinearTransform(rowSds_, std::sqrt(1 - alpha), 0);
    AddSheetColumns({{rowMeans_, name}, {rowSds_, "SE." + name}});
    RefillScaleLists();
}

// Only writes text at the end of the result edit; neither the sheet nor the lists are changed.
void Reliability::SpssSyntax()
{
    MoveCaretToEnd();
    InitItemArrays();
    const int n = std::min(ItemCount(), kMaxItems);
    if (NeedsRecodeFactor(*this, itemRecoded_, n) && RecodeFactorMissing())
        return;
    const int f = ReadInteger(kRecodeFactor);
    const std::string scale = FirstLine(kScaleName, 7);
    Append("\r\n");
    Append("* Syntax .\r\n");
    Append("\r\n");
    Append("* Recode .\r\n\r\n");
    for (int i = 0; i < n; ++i)
        if (IsScaleItem(i) && itemRecoded_[i]) {
            const std::string name = ColumnName(i + 1);
            // With factor 6 a recoded item q3 gives "compute q3r = 6 - q3". The suffix r has to
            // match the one appended in the item list below, or the later commands would name a
            // variable that was not computed.
            Append(Format("compute %sr = %i - %s . \r\nexecute .\r\n", name.c_str(), f, name.c_str()));
        }
    // Built once, because the Mean and the RELIABILITY command must name the same items.
    std::string items;
    bool first = true;
    for (int i = 0; i < n; ++i)
        if (IsScaleItem(i)) {
            items += first ? "\r\n" : ",\r\n";
            first = false;
            items += ColumnName(i + 1) + (itemRecoded_[i] ? "r" : "");
        }
    Append("\r\n");
    Append("* Skala .\r\n");
    Append("\r\n");
    Append(Format("compute %s = Mean(", scale.c_str()));
    Append(items);
    Append(" ) .\r\nexecute . \r\n");
    Append("\r\n");
    Append("* Reliabilit\xC3\xA4t .\r\n");
    Append("\r\n");
    Append("RELIABILITY\r\n  /VARIABLES=");
    Append(items);
    Append("\r\n  /FORMAT=NOLABELS\r\n  /SCALE(ALPHA)=ALL/MODEL=ALPHA.\r\n");
    Append("\r\n");
    Append("* Normalverteilung .\r\n");
    Append("\r\n");
    Append(Format("NPAR TESTS\r\n  /K-S(NORMAL)= %s\r\n  /MISSING ANALYSIS.\r\n\r\n", scale.c_str()));
}
