#pragma once
// The computed-variable dialog "Compute" (resource 50019): a new sheet
// column from a formula over column references, numbers and the four basic
// operations, evaluated row by row when the user presses OK. A formula that
// cannot be read keeps the dialog open with the "Equation Syntax Error" box.

#include <string>

#include "numeric/series.h"
#include "platform/dialog.h"

namespace platform {
class Edit;
class ListBox;
}
class ColumnStore;
class Formula;
class THexdraVer6Window;

class Compute : public platform::Dialog {
public:
    static constexpr int kResourceId = 50019;
    enum : int { kColumnList = 50032, kInsert = 50053, kName = 50060, kFormula = 50036 };

    Compute(platform::Window* parent, THexdraVer6Window* sheet);

    void SetupWindow() override;
    bool CanClose() override;
    void CmInsertVariable();

    // The formula's values over the store's columns (each referenced column
    // read once); the formula must have no error.
    static Series Evaluate(const Formula& formula, ColumnStore& store);

private:
    std::string FormulaText() const;

    THexdraVer6Window* sheet_;
    platform::ListBox* list_;
    platform::Edit* name_;
    platform::Edit* formula_;
};
