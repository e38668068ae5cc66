/*
 * Pairs rows of a table by weighted squared distance over its variables and words the outcome as
 * report lines. MatchGroups gives each row of the key group its nearest row of the match group and
 * uses every partner at most once, while MatchAll looks for the nearest other row for each row and
 * lets partners repeat. Both compare row against row, so they ask the poll before each outer row
 * and, when told to stop, return the results gathered so far. Row numbers in the results are
 * 1-based, which leaves 0 to mean that no partner was found; the two text functions rely on that.
 */
#include "stats/case_matching.h"

#include <cstdint>

#include "numeric/missing_value.h"
#include "numeric/work_poll.h"
#include "stats/report_text.h"

namespace {

// One missing value rules the row out; with no variables at all, every row counts as complete.
bool Complete(const MatchingTable& t, std::size_t row)
{
    for (const Series& v : t.variables)
        if (IsMissing(v[row]))
            return false;
    return true;
}

}  // namespace

std::vector<GroupMatch> MatchGroups(const MatchingTable& table, double key, double match, const ProgressPoll& poll)
{
    std::vector<GroupMatch> result;
    const std::size_t rows = table.group.size();
    // The cases a key may still choose: of the match group, complete, unused.
    std::vector<char> open(rows);
    for (std::size_t c = 0; c < rows; ++c)
        open[c] = table.group[c] == match && Complete(table, c) ? 1 : 0;
    // Upper bound of the work for one key: 100 rows and 3 variables give 100 * (1 + 3) = 400.
    const auto termsPerKey = static_cast<std::int64_t>(rows * (1 + table.variables.size()));
    WorkPoll asking(poll, static_cast<std::int64_t>(rows));
    for (std::size_t r = 0; r < rows; ++r) {
        if (table.group[r] != key)
            continue;
        if (asking.Ask(termsPerKey, static_cast<std::int64_t>(r)))
            break;
        GroupMatch m;
        m.keyRow = static_cast<long>(r) + 1;
        m.keyLabel = table.label[r];
        // An incomplete key still gets an entry in the result, but it is compared with nothing and
        // uses up no partner.
        if (Complete(table, r)) {
            for (std::size_t c = 0; c < rows; ++c) {
                if (!open[c])
                    continue;
                // Starting below zero lets even a term of 0 set the column, so identical rows
                // still name one. With differences 3 and 2 and weights 1 and 2, the terms are 9
                // and 8: deviation 17, largest 9 from the first variable.
                double deviation = 0, largest = -1;
                int largestColumn = 0;
                for (std::size_t v = 0; v < table.variables.size(); ++v) {
                    const double d = table.variables[v][c] - table.variables[v][r];
                    const double term = d * d * table.weights[v];
                    deviation += term;
                    if (term > largest) {
                        largest = term;
                        largestColumn = table.columns[v];
                    }
                }
                // Strictly less, so on a tie the earlier row stays.
                if (deviation < m.deviation) {
                    m.bestRow = static_cast<long>(c) + 1;
                    m.bestLabel = table.label[c];
                    m.deviation = deviation;
                    m.largestTerm = largest;
                    m.largestColumn = largestColumn;
                }
            }
        }
        // Taking the partner out here makes the result depend on row order: earlier keys choose
        // first, and later ones get what is left.
        if (m.bestRow > 0)
            open[static_cast<std::size_t>(m.bestRow - 1)] = 0;
        result.push_back(m);
    }
    return result;
}

std::vector<TotalMatch> MatchAll(const MatchingTable& table, const ProgressPoll& poll)
{
    std::vector<TotalMatch> result;
    const std::size_t rows = table.label.size();
    if (rows <= 1)
        return result;
    const auto termsPerRow = static_cast<std::int64_t>(rows * (1 + table.variables.size()));
    WorkPoll asking(poll, static_cast<std::int64_t>(rows));
    for (std::size_t i = 0; i < rows; ++i) {
        if (asking.Ask(termsPerRow, static_cast<std::int64_t>(i)))
            break;
        TotalMatch m;
        m.row = static_cast<long>(i) + 1;
        m.label = table.label[i];
        for (std::size_t j = 0; j < rows; ++j) {
            if (j == i)
                continue;
            double deviation = 0;
            // Without this flag, two rows sharing no present variable would keep a deviation of 0
            // and win as a perfect match.
            bool common = false;
            for (std::size_t v = 0; v < table.variables.size(); ++v) {
                const double a = table.variables[v][i], b = table.variables[v][j];
                // Missing values drop out pair by pair here, so an incomplete row can still be
                // matched on its remaining variables.
                if (IsMissing(a) || IsMissing(b))
                    continue;
                common = true;
                deviation += (b - a) * (b - a) * table.weights[v];
            }
            if (common && deviation < m.deviation) {
                m.bestRow = static_cast<long>(j) + 1;
                m.bestLabel = table.label[j];
                m.deviation = deviation;
            }
        }
        result.push_back(m);
    }
    return result;
}

std::string GroupMatchText(const GroupMatch& m)
{
    std::string text = Format("Key found at line %li, Lable = %.0f - ", m.keyRow, m.keyLabel);
    if (m.bestRow == 0)
        return text + "No match\r\n";
    // The sentence ends in a tab, and the key label, partner label and deviation follow again as
    // tab-separated columns on the same line.
    return text +
           Format("Best Match at line %li, lable = %.0f - with deviation = %f (max deviation %f at column %i)\t",
                  m.bestRow, m.bestLabel, m.deviation, m.largestTerm, m.largestColumn) +
           Format("%.0f\t%.0f\t%f\r\n", m.keyLabel, m.bestLabel, m.deviation);
}

std::string TotalMatchText(const TotalMatch& m)
{
    if (m.bestRow == 0)
        return Format("Best Match for lable %.0f - No match\r\n", m.label);
    return Format("Best Match for lable %.0f, lable = %.0f - with deviation = %f\r\n", m.label, m.bestLabel,
                  m.deviation);
}
