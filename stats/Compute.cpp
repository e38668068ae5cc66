/*
 * Builds a new sheet column from a typed formula. The list shows the columns with a number counted
 * from 0, the insert command puts those numbers into the formula box as references, and closing
 * with OK parses the joined text, evaluates it and appends the result. Sheet columns count from 1,
 * so a reference and its column differ by one throughout. Nothing is written to the sheet until
 * the formula has parsed without error.
 */
#include "stats/Compute.h"

#include <algorithm>
#include <utility>

#include "platform/edit.h"
#include "platform/list_box.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "resources/inference_dialogs.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/column_store.h"
#include "stats/formula.h"
#include "stats/report_text.h"

namespace {

constexpr int kNameLimit = 25;
constexpr std::size_t kNameRead = 29;
constexpr std::size_t kLineRead = 499;
constexpr std::size_t kMaxInserted = 1000;

}  // namespace

// The comma expression registers the dialog resource before the base constructor receives its id.
Compute::Compute(platform::Window* parent, THexdraVer6Window* sheet)
    : platform::Dialog((resources::RegisterComputeDialog(), parent), kResourceId), sheet_(sheet)
{
    list_ = new platform::ListBox(this, kColumnList);
    name_ = new platform::Edit(this, kName, kNameLimit);
    formula_ = new platform::Edit(this, kFormula);
    Responses().Command(kInsert, this, &Compute::CmInsertVariable);
}

void Compute::SetupWindow()
{
    platform::Dialog::SetupWindow();
    ColumnStore& store = sheet_->Store();
    const long columns = store.GetNumColumns();
    list_->ClearList();
    for (long c = 1; c <= columns; ++c)
        list_->AddString(Format("#%li - %s", c - 1, store.GetColumnName(c)));
}

void Compute::CmInsertVariable()
{
    std::vector<int> picked = list_->GetSelIndexes();
    // Sorting first means that the cut keeps the leftmost columns and that the references appear
    // in sheet order.
    std::sort(picked.begin(), picked.end());
    if (picked.size() > kMaxInserted)
        picked.resize(kMaxInserted);
    for (int index : picked) {
        formula_->Insert(Format("#%i ", index));
        // Deselected once inserted, so a second press does not insert the same column again.
        list_->SetSel(index, false);
    }
    formula_->SetFocus();
}

std::string Compute::FormulaText() const
{
    std::string text;
    const int lines = formula_->GetNumLines();
    // Lines are joined with nothing between them: 12 and +3 on two lines read as 12+3.
    for (int i = 0; i < lines; ++i)
        text += formula_->GetLine(i).substr(0, kLineRead);
    return text;
}

Series Compute::Evaluate(const Formula& formula, ColumnStore& store)
{
    const std::vector<int> referenced = formula.ReferencedColumns();
    // Sized once and never grown, because pointers holds the addresses of its elements.
    std::vector<Series> columns(referenced.size());
    std::vector<const Series*> pointers;
    for (std::size_t i = 0; i < referenced.size(); ++i) {
        const long column = referenced[i] + 1;
        // The getter appends row by row; room for the whole column saves
        // the copies of a growing vector.
        columns[i].reserve(std::as_const(store).ColumnArray(column).size());
        store.GetColumn(columns[i], column, 1, 1, -1, 0);
        pointers.push_back(&columns[i]);
    }
    return formula.Evaluate(pointers);
}

bool Compute::CanClose()
{
    const Formula formula(FormulaText());
    if (!formula.error().empty()) {
        platform::MessageBox(this, formula.error(), "Equation Syntax Error",
                             platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    ColumnStore& store = sheet_->Store();
    const Series values = Evaluate(formula, store);
    const long column = store.AddColumn(values, nullptr, 0);
    // Only a positive result is used as a column number.
    if (column > 0)
        store.SetColumnName(column, name_->GetLine(0).substr(0, kNameRead));
    sheet_->SendCommand(THexdraVer6Window::CmFirstColumnId);
    return platform::Dialog::CanClose();
}
