/*
 * Shows a coefficient record that the caller owns and writes the user's answers back into it; no
 * fitting happens here. The constructor creates the controls, SetupWindow fills them from the
 * record, and CanClose checks the y column before it stores anything. The record and both column
 * pointers have to stay valid until the dialog has closed.
 */
#include "stats/PolyDialog.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "numeric/typed_number.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "resources/polynomial_dialog.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "sheet/picked_columns.h"

namespace {

// An edit is read by its first nine characters.
constexpr std::size_t kReadLength = 9;

std::string Format(const char* format, double value)
{
    // snprintf cuts text that does not fit, so a huge value shows as its first 63 characters.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

double ReadNumber(const platform::Edit& edit)
{
    // Anything past the ninth character is dropped, so 12345.67891 is read as 12345.678.
    const std::string text = edit.GetText().substr(0, kReadLength);
    return TypedNumber(text);
}

}  // namespace

PolyDialog::PolyDialog(platform::Window* parent, PolyCoefficients* coefficients, THexdraVer6Window* sheet,
                       int* xColumn, int* yColumn, long columnCount)
    : platform::Dialog((resources::RegisterPolynomialDialog(), parent), kResourceId),
      coefficients_(coefficients),
      xColumn_(xColumn),
      yColumn_(yColumn),
      columnCount_(columnCount)
{
    xList_ = new TVariableListBox(this, kXList, sheet);
    yList_ = new TVariableListBox(this, kYList, sheet);
    xNumbering_ = new platform::CheckBox(this, kXNumbering);
    for (std::size_t i = 0; i < kCoefficientEdits.size(); ++i)
        coefficientEdits_[i] = new platform::Edit(this, kCoefficientEdits[i]);
    order_ = new platform::Edit(this, kOrder);
    Responses().Command(kXNumbering, this, &PolyDialog::CmXNumbering);
}

void PolyDialog::SetupWindow()
{
    platform::Dialog::SetupWindow();
    const PolyCoefficients& c = *coefficients_;
    for (std::size_t i = 0; i < coefficientEdits_.size(); ++i)
        coefficientEdits_[i]->SetText(Format("%.5f", c[7 - i]));
    coefficientEdits_[0]->SetFocus();
    // OrderMode looks at the stored order: with 3 only the order edit is usable, with 1 or 0 only
    // the coefficient edits are.
    if (OrderMode()) {
        order_->SetText(Format("%.0f", c[kOrderIndex]));
        order_->SetFocus();
        for (platform::Edit* edit : coefficientEdits_)
            edit->EnableWindow(false);
    } else {
        order_->EnableWindow(false);
    }
}

void PolyDialog::CmXNumbering()
{
    // The pick is cleared on either change of the box, so unchecking it brings back an enabled
    // list with nothing picked.
    xList_->SetSelIndex(-1);
    xList_->EnableWindow(xNumbering_->GetCheck() != platform::BF_CHECKED);
}

bool PolyDialog::CanClose()
{
    if (!platform::Dialog::CanClose())
        return false;
    // Without values of y there is nothing to fit; the dialog stays open.
    Series y;
    if (!LoadPickedColumns(*yList_, y, nullptr, nullptr, "Y"))
        return false;
    // A pick beyond the sheet's columns cannot come from these lists; keep
    // the numbers inside them all the same.
    auto picked = [this](const TVariableListBox& list) {
        // Index 0 becomes column 1, and a negative index (no pick) becomes 0.
        const int index = list.GetSelIndex();
        return index >= 0 && index < columnCount_ ? index + 1 : 0;
    };
    *xColumn_ = picked(*xList_);
    *yColumn_ = picked(*yList_);
    PolyCoefficients& c = *coefficients_;
    for (std::size_t i = 0; i < coefficientEdits_.size(); ++i)
        c[7 - i] = ReadNumber(*coefficientEdits_[i]);
    c[kOrderIndex] = ReadNumber(*order_);
    return true;
}
