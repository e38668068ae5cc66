#pragma once
// Formulas of computed variables: column references "#n" (n the 0-based
// position in the column list, so "#0" is column 1), numbers with a decimal
// point and the four basic operations, "*" and "/" before "+" and "-". A
// "-" that opens the formula, or follows "*" or "/", negates the operand
// after it. Spaces and line breaks are ignored. Evaluation runs row by row
// and gives a missing value where an operand is missing or a divisor is 0.

#include <functional>
#include <string>
#include <vector>

#include "numeric/series.h"

struct FormulaToken {
    enum class Kind { kColumn, kNumber, kOperator };
    enum Operator : int { kMultiply = 1, kDivide = 2, kAdd = 3, kSubtract = 4 };
    Kind kind = Kind::kNumber;
    int column = 0;     // 0-based list position of a reference
    double number = 0;  // value of a number
    int op = 0;         // Operator of an operator token
    bool negated = false;
};

class Formula {
public:
    // Longest formula text taken, in characters.
    static constexpr std::size_t kMaxText = 489;
    // Highest column number a reference may name.
    static constexpr long kMaxColumn = 9999;

    // Reads the text; error() is empty when the formula can be evaluated,
    // otherwise it holds the message for the "Equation Syntax Error" box.
    explicit Formula(const std::string& text);

    const std::string& error() const { return error_; }
    const std::vector<FormulaToken>& tokens() const { return tokens_; }
    // The distinct list positions the formula refers to, ascending.
    std::vector<int> ReferencedColumns() const;

    // Result rows: as many as the longest referenced column, at least 2.
    // column(i) gives the values of the i-th referenced column.
    Series Evaluate(const std::vector<const Series*>& columns) const;

private:
    void Scan(const std::string& text);
    void CheckSyntax();

    std::vector<FormulaToken> tokens_;
    std::string error_;
};
