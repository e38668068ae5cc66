/*
 * Turns the text of a computed variable into a flat list of tokens and evaluates it row by row.
 * The constructor scans the text and then checks that operands and operators alternate; the first
 * problem found is kept as the error message. Evaluation relies on that check and should only
 * follow an empty error. There is no expression tree: a running sum and one open product are
 * enough for the precedence of the four operations.
 */
#include "stats/formula.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "numeric/missing_value.h"

namespace {

using Kind = FormulaToken::Kind;

constexpr std::size_t kMaxTokens = 500;
// Operands read from columns in this band count as missing.
constexpr double kMissingBandLow = 9999.990111;
constexpr double kMissingBandHigh = 9999.992111;

bool IsOperand(const FormulaToken& t) { return t.kind != Kind::kOperator; }

bool IsDigitOrPoint(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The decimal number at the start of a run of digits and points; a second
// point ends it ("1.2.3" reads as 1.2).
double ReadRun(const std::string& run)
{
    // Looks for a second point only after the first one. Without a first point the search starts
    // at the end and finds nothing, so the whole run is kept.
    const std::size_t second = run.find('.', run.find('.') == std::string::npos ? run.size() : run.find('.') + 1);
    const std::string number = run.substr(0, second);
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace

Formula::Formula(const std::string& text)
{
    if (text.size() > kMaxText) {
        error_ = "The formula is too long (at most 489 characters).";
        return;
    }
    Scan(text);
    if (error_.empty())
        CheckSyntax();
}

void Formula::Scan(const std::string& text)
{
    // Holds a minus seen after * or / until the next operand takes it.
    bool negateNext = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '(' || c == ')') {
            error_ = "Parentheses are not possible in a formula.";
            return;
        }
        if (c == '#' || IsDigitOrPoint(c)) {
            const std::size_t start = c == '#' ? i + 1 : i;
            std::size_t end = start;
            // A reference and a number share this loop, so the run may contain points in both
            // cases.
            while (end < text.size() && IsDigitOrPoint(text[end]))
                ++end;
            if (c == '#' && end == start) {
                ++i;  // a lone '#' is no reference
                continue;
            }
            FormulaToken t;
            const std::string run = text.substr(start, end - start);
            if (c == '#') {
                std::size_t digits = 0;
                // Only the digits before a point name the column, although the whole run is
                // consumed: #12.5 refers to position 12.
                while (digits < run.size() && run[digits] >= '0' && run[digits] <= '9')
                    ++digits;
                const std::string number = run.substr(0, digits);
                // More digits than any column number has can only be refused.
                const long n = number.size() > 6 ? kMaxColumn : std::atol(number.c_str());
                // Position 9998 passes, as 9998 + 1 = 9999, and 9999 is refused. Numbers of more
                // than six digits were set to 9999 above, so they fail here without a conversion
                // that could overflow.
                if (n + 1 > kMaxColumn) {
                    error_ = "Column #" + number + " is beyond the last column (#9998).";
                    return;
                }
                t.kind = Kind::kColumn;
                t.column = static_cast<int>(n);
            } else {
                t.kind = Kind::kNumber;
                t.number = ReadRun(run);
            }
            t.negated = negateNext;
            negateNext = false;
            tokens_.push_back(t);
            i = end;
            continue;
        }
        if (c == '*' || c == '/' || c == '+' || c == '-') {
            if (c == '-' && i == 0) {
                // A leading minus negates the first operand: -1 *.
                FormulaToken minusOne;
                // The kind stays at its default, a number. Thus -#0+2 is stored as -1 * #0 + 2.
                minusOne.number = -1;
                tokens_.push_back(minusOne);
                FormulaToken times;
                times.kind = Kind::kOperator;
                times.op = FormulaToken::kMultiply;
                tokens_.push_back(times);
            } else if (c == '-' && !tokens_.empty() && tokens_.back().kind == Kind::kOperator &&
                       (tokens_.back().op == FormulaToken::kMultiply || tokens_.back().op == FormulaToken::kDivide)) {
                // Adds no token, so the operator before it stays last and a second minus toggles
                // back: 2*--3 gives 6. After + or - a minus becomes an operator of its own, and
                // the syntax check then refuses 2+-3.
                negateNext = !negateNext;
            } else {
                FormulaToken t;
                t.kind = Kind::kOperator;
                t.op = c == '*' ? FormulaToken::kMultiply
                                : c == '/' ? FormulaToken::kDivide : c == '+' ? FormulaToken::kAdd : FormulaToken::kSubtract;
                tokens_.push_back(t);
            }
            if (tokens_.size() > kMaxTokens) {
                error_ = "The formula is too long (at most 500 terms).";
                return;
            }
        }
        // Any other character is skipped but still ends a run: "1 2" gives two operands and is
        // refused for the missing operator.
        ++i;
    }
    if (tokens_.size() > kMaxTokens)
        error_ = "The formula is too long (at most 500 terms).";
}

// Looks at neighbouring pairs; a single operand has none and passes. What is accepted starts and
// ends with an operand, with one operator between each two.
void Formula::CheckSyntax()
{
    if (tokens_.empty()) {
        error_ = "Missing variable after operator.";
        return;
    }
    if (tokens_.size() == 1 && !IsOperand(tokens_[0])) {
        error_ = "Can not start with an operator.";
        return;
    }
    for (std::size_t m = 0; m + 1 < tokens_.size(); ++m) {
        const bool operand = IsOperand(tokens_[m]), nextOperand = IsOperand(tokens_[m + 1]);
        if (operand && nextOperand) {
            error_ = "Operator after variable missing.";
            return;
        }
        // Comes before the test for two operators in a row, so 2+* is reported for its end and not
        // for a missing variable.
        if (m + 2 == tokens_.size() && !nextOperand) {
            error_ = "Why is there an operator at the end.";
            return;
        }
        if (!operand && !nextOperand) {
            error_ = "Missing variable after operator.";
            return;
        }
        if (!operand && m == 0) {
            error_ = "Can not start with an operator.";
            return;
        }
    }
}

std::vector<int> Formula::ReferencedColumns() const
{
    std::vector<int> columns;
    for (const FormulaToken& t : tokens_)
        if (t.kind == Kind::kColumn)
            columns.push_back(t.column);
    // Callers pass their columns to Evaluate in this order, and Evaluate looks them up by it:
    // #4*#1+#4 gives 1, 4, so columns[0] must hold the values of position 1.
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    return columns;
}

Series Formula::Evaluate(const std::vector<const Series*>& columns) const
{
    // Operands in order with the operator before each (+ for the first);
    // references point at their column's values.
    struct Step {
        int op;
        const Series* column;
        double number;
        double sign;
    };
    const std::vector<int> referenced = ReferencedColumns();
    std::vector<Step> steps;
    // The first operand is treated as if a + stood before it, which adds it to a sum of 0.
    int pending = FormulaToken::kAdd;
    std::size_t rows = 2;
    for (const FormulaToken& t : tokens_) {
        if (t.kind == Kind::kOperator) {
            pending = t.op;
            continue;
        }
        // A number takes its sign here once; a column's sign is kept apart and applied to each
        // row's value.
        Step s{pending, nullptr, t.negated ? -t.number : t.number, t.negated ? -1.0 : 1.0};
        if (t.kind == Kind::kColumn) {
            const auto at = std::lower_bound(referenced.begin(), referenced.end(), t.column) - referenced.begin();
            s.column = columns[static_cast<std::size_t>(at)];
            rows = std::max(rows, s.column->size());
        }
        steps.push_back(s);
    }

    Series result(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        // The term collects * and / and joins the sum at the next + or -. For 2+3*4-6/2 the sum
        // goes 0, 2, 14 while the term goes 2, 3, 12, -6, -3; the result is 14 - 3 = 11.
        double sum = 0, term = 0;
        bool missing = false;
        for (std::size_t k = 0; k < steps.size() && !missing; ++k) {
            const Step& s = steps[k];
            double v = s.number;
            if (s.column) {
                // Rows past the end of a shorter column count as missing, so they make the result
                // missing too.
                v = r < s.column->size() ? (*s.column)[r] : kMissingValue;
                // Tested before the sign is applied, because a negated missing value would fall
                // outside the band and be used as data.
                if (v >= kMissingBandLow && v <= kMissingBandHigh) {
                    missing = true;
                    break;
                }
                v *= s.sign;
            }
            switch (s.op) {
            case FormulaToken::kMultiply:
                term *= v;
                break;
            case FormulaToken::kDivide:
                if (v == 0)
                    missing = true;
                else
                    term /= v;
                break;
            case FormulaToken::kAdd:
                sum += term;
                term = v;
                break;
            default:
                sum += term;
                // The subtraction is carried in the term's sign, so later factors and the final
                // addition need no special case.
                term = -v;
                break;
            }
        }
        // The last term is still open when the steps end and has to be added here.
        result[r] = missing ? kMissingValue : StorableValue(sum + term);
    }
    return result;
}
