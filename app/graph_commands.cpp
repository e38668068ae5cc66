/*
 * Shows the marked columns as a curve or as points in a phase space. Both commands join the
 * columns into one series with kSeriesSeparator between them and refuse with a message when there
 * is nothing to show; the phase space then regroups the joined series into points.
 */
#include "app/graph_commands.h"

#include <algorithm>

#include "app/Phasenraum.h"
#include "app/TKq7Window.h"
#include "graphs/Grafik.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/missing_value.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "platform/wait_cursor.h"
#include "script/Syntax.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/column_store.h"
#include "sheet/marked_columns.h"

namespace {

// The marked columns joined into `joined`; when they hold no value, says
// so and returns true.
bool SayMarkedColumnsWithoutValues(TKq7Window& window, Series& joined)
{
    ColumnStore& store = window.Sheet()->Store();
    store.GetMarkedColumns(joined);
    // Separators alone do not count as values: two empty columns still join into a series that is
    // not empty.
    for (double v : joined)
        if (v != kSeriesSeparator)
            return false;
    // The caller may have passed gMainInput. Separators left in it would make the next
    // ShowTimeSeries skip its checks and show them.
    joined.clear();
    MarkedColumnsLeftOut leftOut;
    for (long column : MarkedColumns(store))
        leftOut.Empty(store.GetColumnName(column));
    leftOut.Say(&window);
    return true;
}

// Shows gMainInput; when it is empty, the marked columns joined by the
// series separator. Values left by an earlier command are shown as they are.
void ShowTimeSeries(TKq7Window& window)
{
    ColumnStore& store = window.Sheet()->Store();
    if (gMainInput.empty()) {
        // A refusal leaves the script as it was.
        if (NothingMarked(store, &window) || SayMarkedColumnsWithoutValues(window, gMainInput))
            return;
    }
    if (window.EchoAsScript() && window.ScriptEditor())
        window.ScriptEditor()->AppendAtEnd("ShowTimeSeries\r\n??  Dataset Number\r\n");
    window.Workspace().ShowSeries(gMainInput, 0, 0);
}

// Opens a new viewer for up to three marked columns.
void ShowPhaseSpace(TKq7Window& window)
{
    ColumnStore& store = window.Sheet()->Store();
    const long marked = store.CountMarkedColumns();
    // Checked before anything is joined, as a point has at most three coordinates.
    if (marked > 3) {
        platform::MessageBox(&window, "Please select three variables only!", "Warning",
                             platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    Series joined;
    if (NothingMarked(marked, &window) || SayMarkedColumnsWithoutValues(window, joined))
        return;
    Series interleaved;
    int dim = 2;
    if (marked >= 2 && !InterleaveMarkedColumns(joined, interleaved, dim)) {
        MarkedColumnsLeftOut leftOut("at least 3 values");
        for (long column : MarkedColumns(store))
            leftOut.Unfit(store.GetColumnName(column));
        return leftOut.Say(&window);
    }
    auto* viewer = new Phasenraum(window.Sheet(), &window);
    if (!viewer->Create())
        return;
    viewer->ShowWindow(platform::SW_SHOW);
    platform::WaitCursor wait;
    if (marked <= 1)
        viewer->ShowSeries(joined, 1);
    else
        viewer->ShowSeries(interleaved, dim);
}

}  // namespace

// Splits the series at the separators and drops parts with fewer than 3 values. 1 2 3 4 | 5 6 7
// becomes 1 5 2 6 3 7 with dim 2: the shortest kept part sets the number of points.
bool InterleaveMarkedColumns(const Series& joined, Series& interleaved, int& dim)
{
    Series parts[3];
    int part = 0;
    for (double v : joined) {
        if (v == kSeriesSeparator) {
            // Stops at the third separator, so parts never gets a fourth index.
            if (++part == 3)
                break;
            continue;
        }
        parts[part].push_back(v);
    }
    const Series* counting[3];
    int count = 0;
    std::size_t points = static_cast<std::size_t>(kMaxPhasePoints);
    for (const Series& p : parts)
        if (p.size() >= 3) {
            counting[count++] = &p;
            points = std::min(points, p.size());
        }
    interleaved.clear();
    if (count == 0)
        return false;
    // Counts the kept parts, not the marked columns. A single one still gets dim 2, its second
    // coordinate staying 0 from the assign below.
    dim = count == 3 ? 3 : 2;
    interleaved.assign(points * dim, 0.0);
    for (int c = 0; c < count; ++c)
        for (std::size_t k = 0; k < points; ++k)
            interleaved[k * dim + c] = (*counting[c])[k];
    return true;
}

void RegisterGraphCommands(TKq7Window& window)
{
    Grafik::SetSheetWindow(window.Sheet());
    window.Responses().Command(kCmShowTimeSeries, [&window] { ShowTimeSeries(window); },
                               platform::BusyPolicy::Refused);
    window.Responses().Command(kCmPhaseSpaceEmbedding, [&window] { ShowPhaseSpace(window); },
                               platform::BusyPolicy::Refused);
}
