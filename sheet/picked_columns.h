#pragma once
// Loading the columns picked in a dialog's variable list, or saying in the
// dialog why there is nothing to load: "Missing setting: <name>. Sorry."
// when nothing is picked, "Invalid setting: <name> without values. Sorry."
// when a picked column holds no value.

#include <string>

#include "sheet/sheet_limits.h"

class TOutput;
class TVariableListBox;

// As TVariableListBox::GetSelectedData (the loading line goes to report
// only once the data are there); false after saying why.
bool LoadPickedColumns(TVariableListBox& list, Series& series, TOutput* report, std::string* names,
                       const std::string& name = "variable");

// Nothing picked in the list: says so and returns true.
bool NothingPicked(TVariableListBox& list, const std::string& name = "variable");
