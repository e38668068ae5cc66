#include "app/graph_commands.h"

#include "app/TKq7Window.h"
#include "graphs/Grafik.h"
#include "numeric/TDataVerwaltenNew.h"
#include "script/Syntax.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/column_store.h"

namespace {

// Shows gMainInput; when it is empty, the marked columns joined by the
// series separator. Values left by an earlier command are shown as they are.
void ShowTimeSeries(TKq7Window& window)
{
    if (window.EchoAsScript() && window.ScriptEditor())
        window.ScriptEditor()->AppendAtEnd("ShowTimeSeries\r\n??  Dataset Number\r\n");
    if (gMainInput.empty())
        window.Sheet()->Store().GetMarkedColumns(gMainInput);
    if (gMainInput.empty())
        return;
    window.Workspace().ShowSeries(gMainInput, 0, 0);
}

}  // namespace

void RegisterGraphCommands(TKq7Window& window)
{
    Grafik::SetSheetWindow(window.Sheet());
    window.Responses().Command(kCmShowTimeSeries, [&window] { ShowTimeSeries(window); },
                               platform::BusyPolicy::Refused);
}
