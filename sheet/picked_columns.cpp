/*
 * Guards a dialog's load of picked columns: the selection is tested first, then the data are
 * fetched, and each refusal is shown over the list's parent.
 */
#include "sheet/picked_columns.h"

#include "numeric/setting_refusal.h"
#include "sheet/TVariableListBox.h"

bool NothingPicked(TVariableListBox& list, const std::string& name)
{
    if (list.GetSelCount() > 0)
        return false;
    SayMissingSetting(list.Parent(), name);
    return true;
}

bool LoadPickedColumns(TVariableListBox& list, Series& series, TOutput* report, std::string* names,
                       const std::string& name)
{
    if (NothingPicked(list, name))
        return false;
    // A fetch that succeeds but leaves the series empty is refused like a failed one, so true
    // means at least one value.
    if (!list.GetSelectedData(series, nullptr, names) || series.empty()) {
        SayInvalidSetting(list.Parent(), name + " without values");
        return false;
    }
    if (report)
        list.WriteLoadingLine(*report);
    return true;
}
