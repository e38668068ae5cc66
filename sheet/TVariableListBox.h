#pragma once
// The list from which the analysis dialogs pick their input: the names of
// the sheet's columns 1 to numColumns, item i standing for column i + 1.
// Several picked columns come back as one series, interleaved row by row.
// Ctrl+C remembers the picked positions for every picker of the program,
// Ctrl+V picks them again; the arrow and page keys move or extend the
// selection; a right click picks all items, a right double-click none, a
// left double-click reloads the names.

#include <string>
#include <vector>

#include "platform/list_box.h"
#include "sheet/sheet_limits.h"

class THexdraVer6Window;
class TOutput;

class TVariableListBox : public platform::ListBox {
public:
    TVariableListBox(platform::Window* parent, int resourceId, THexdraVer6Window* sheet);

    void SetupWindow() override;
    void Refill();

    // -1 when fewer than index + 1 items are picked; otherwise the name of
    // the index-th picked column, and index.
    int GetSelectedName(int index, std::string& name) const;
    // 1 when the picked columns were loaded into series, 0 otherwise.
    int GetSelectedData(Series& series, TOutput* report, std::string* names);
    // The "Loading variable" line that GetSelectedData writes, alone: for a
    // dialog that loads quietly and says so only once its settings hold.
    void WriteLoadingLine(TOutput& report) const;
    // The index-th picked column alone; index, or -1.
    int GetSelectedColumn(Series& series, int index, std::string* name, TOutput* report);

    int Extension() const { return extension_; }

private:
    void AppendNames();
    std::vector<int> Picked() const;
    void EvKeyDown(unsigned key, unsigned repeat, unsigned modifiers);

    THexdraVer6Window* sheet_;
    int extension_ = 0;
};
