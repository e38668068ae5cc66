#pragma once
// The polynomial-fit dialog "Fit Polynom" (resource 50014): the user picks
// the y column and optionally the x column (else x is numbered 1, 2, ... n)
// and either the order of a least-squares polynomial (order mode) or eight
// start coefficients of a5 x^5 + ... + c + b1/x + b2/x^2 (coefficient mode).
// OK writes the picks, the coefficients and the order back to the caller;
// Cancel writes nothing.

#include <array>

#include "platform/dialog.h"

class THexdraVer6Window;
class TVariableListBox;
namespace platform {
class CheckBox;
class Edit;
}

// Index 0 .. 7: the coefficients of x^-2, x^-1, the constant, x, x^2, x^3,
// x^4 and x^5; index 8: the order (above 1 selects order mode).
using PolyCoefficients = std::array<double, 9>;

class PolyDialog : public platform::Dialog {
public:
    static constexpr int kResourceId = 50014;
    enum : int { kXList = 50032, kYList = 50037, kXNumbering = 50048, kOrder = 50170 };
    // The coefficient edits in equation order: x^5 first, x^-2 last; edit
    // kCoefficientEdits[i] shows entry 7 - i of the record.
    static constexpr std::array<int, 8> kCoefficientEdits = {50044, 50073, 50086, 50101, 50115, 50128, 50140, 50151};
    static constexpr int kOrderIndex = 8;

    // xColumn and yColumn receive 1-based column numbers (0: none) on OK.
    PolyDialog(platform::Window* parent, PolyCoefficients* coefficients, THexdraVer6Window* sheet, int* xColumn,
               int* yColumn, long columnCount);

    void SetupWindow() override;
    bool CanClose() override;
    // Check box 50048: numbering replaces the x list, which loses its pick.
    void CmXNumbering();

private:
    bool OrderMode() const { return (*coefficients_)[kOrderIndex] > 1; }

    PolyCoefficients* coefficients_;
    int* xColumn_;
    int* yColumn_;
    long columnCount_;
    TVariableListBox* xList_;
    TVariableListBox* yList_;
    platform::CheckBox* xNumbering_;
    std::array<platform::Edit*, 8> coefficientEdits_{};
    platform::Edit* order_;
};
