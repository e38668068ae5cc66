// The calculations of the column-header menu: element-wise transforms, a
// copy, the reversal, segment counting and spline interpolation of the
// marked columns, and the prediction and residual columns of the script's
// regression.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "numeric/TOutput.h"
#include "numeric/distributions.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_interpolation.h"
#include "numeric/message_pump.h"
#include "numeric/kernels_transforms.h"
#include "numeric/missing_value.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "platform/command_failure.h"
#include "sheet/TItemButton.h"
#include "sheet/marked_columns.h"
#include "sheet/sheet_host.h"
#include "sheet/THexdraVer6Window.h"

namespace {

double Element(int code, double x)
{
    const bool missing = IsMissing(x);
    switch (code) {
    case 1: return x > 0 && !missing ? std::log(x) : kMissingValue;
    case 2: return x > 0 && !missing ? std::log10(x) : kMissingValue;
    case 3: return missing ? kMissingValue : std::exp(x);
    case 4: return missing ? kMissingValue : x * x;
    case 5: return missing ? kMissingValue : std::pow(10.0, x);
    case 6: return x < 0 || missing ? kMissingValue : std::sqrt(x);
    case 10: return missing ? x : RoundHalfUp(x);
    case 11: return x < 0 && !missing ? -x : x;
    case 12: return x > 0 && !missing ? -x : x;
    default: return x;
    }
}

// From this many values of the marked columns on (about a quarter of a
// second of copies), a transform shows its progress with Stop.
constexpr double kTransformValuesWithProgress = 5e6;

std::string ResultName(int code, const std::string& name)
{
    static const char* const prefix[13] = {"", "ln(", "lg(", "EXP(", "(", "10^(", "sqrt(", "z(", "", "k(", "I(", "P(", "N("};
    if (code == 8)
        return name;
    if (code == 4)
        return "(" + name + ")^2";
    return prefix[code] + name + ")";
}

}  // namespace

void THexdraVer6Window::GatherColumn(Series& out, long column)
{
    // Rows 1 to the column's length, or its selected rows under a case selection.
    store_.GetColumn(out, column, 1, 1, -1, 0);
}

long THexdraVer6Window::StoreResult(const Series& values, const std::string& name, long sourceColumn)
{
    return store_.AddColumn(values, name.c_str(), store_.ResultsToNewColumn() ? 0 : sourceColumn);
}

void THexdraVer6Window::AfterCalculations()
{
    store_.ClearColumnMarks();
    UpdateStatusLine();
    RefreshGrid();
}

void THexdraVer6Window::ApplyTransform(int code)
{
    if (code < 1 || code > 12 || NothingMarked(store_, this))
        return;
    CommitEdit();
    const ColumnRecord* records = store_.ColumnTable();
    std::vector<long> marked;
    double values = 0;
    for (long c = 1; c <= kStoreColumns; ++c)
        if (records[c - 1].Marked) {
            marked.push_back(c);
            values += static_cast<double>(std::as_const(store_).ColumnArray(c).size());
        }
    // Every result is as long as its column, in a new column or over it:
    // room for all of them before the first is stored.
    ColumnStore::Reservation room(store_);
    SheetGrowthPlan plan;
    for (long c : marked)
        if (store_.ResultsToNewColumn())
            plan.Append(store_.ValuesRead(c));
        else
            plan.StoreAt(c, store_.ValuesRead(c));
    if (!room.Ask(plan))
        return;
    // Many long columns show their progress with Stop; the messages served
    // meanwhile may not change the sheet. A stopped walk keeps the columns done.
    ColumnStore::BusyScope busy(store_);
    RepetitionProgress progress(this, "Transforming columns...", static_cast<long long>(marked.size()),
                                values >= kTransformValuesWithProgress);
    // Over their own columns the results take nothing more once the first
    // is stored: the work array, their names and the store's notes are had
    // first, so that no column is left rewritten under its old name.
    const bool inPlace = !store_.ResultsToNewColumn();
    MarkedColumnsLeftOut leftOut;
    std::vector<std::string> names(marked.size());
    std::vector<std::pair<long, long>> rewritten;
    std::size_t longest = 0;
    for (std::size_t k = 0; k < marked.size(); ++k) {
        const long c = marked[k];
        const long read = store_.ValuesRead(c);
        if (read == 0) {
            leftOut.Empty(records[c - 1].Name);
            continue;
        }
        names[k] = ResultName(code, records[c - 1].Name);
        longest = std::max(longest, static_cast<std::size_t>(read));
        rewritten.emplace_back(c, store_.AddedLength(read));
    }
    work_.reserve(longest);
    if (inPlace && !store_.PrepareRewrite(rewritten))
        return;
    std::size_t done = 0;
    for (; done < marked.size() && progress.Continue(static_cast<long long>(done)); ++done) {
        const long c = marked[done];
        GatherColumn(work_, c);
        if (work_.empty())
            continue;
        if (code == 7) {
            ColumnTransformKernels::ZTransform(work_, -1, -1, 0, 0.0, 0);
        } else if (code == 9) {
            std::reverse(work_.begin(), work_.end());
        } else if (code != 8) {
            for (double& x : work_)
                x = Element(code, x);
        }
        store_.SetModified();
        if (inPlace)
            store_.RewriteColumn(c, work_, &names[done]);
        else
            StoreResult(work_, names[done], c);
    }
    platform::AfterTheLastChange([&] {
        if (progress.FinallyStopped())
            if (TOutput* report = host_ ? host_->SheetReport() : nullptr) {
                SendCtrlEnd(*report);
                AppendStoppedRunNote(*report, static_cast<long long>(done), static_cast<long long>(marked.size()),
                                     "columns");
            }
        AfterCalculations();
        leftOut.Say(this);
    });
}

namespace {

// The columns of the pressed visible header buttons, in position order;
// taken before the loop, as a stored result may scroll the view.
std::vector<long> PressedColumns(const std::array<TItemButton*, THexdraVer6Window::kGridColumns>& buttons,
                                 long visible, long offset)
{
    std::vector<long> columns;
    for (long k = 1; k <= visible; ++k)
        if (buttons[k - 1]->GetSelected())
            columns.push_back(offset + k);
    return columns;
}

}  // namespace

namespace {

// Whether the column's cell starts a new segment: a value of 2 or more
// before its last row.
bool StartsSegment(const ColumnStore& store, long column, long row, long length)
{
    if (row == length - 1)
        return false;
    const double v = store.GetCell(row, column - 1);
    return !IsMissing(v) && v >= 2;
}

}  // namespace

void THexdraVer6Window::CmCounting()
{
    const std::vector<long> pressed = PressedColumns(columnButtons_, visibleColumns_, columnOffset_);
    if (NothingMarked(static_cast<long>(pressed.size()), this))
        return;
    CommitEdit();
    const bool inPlace = !store_.ResultsToNewColumn();
    // The positions of every column (unless they go over it) and its
    // segments where a value of 2 or more before its last row starts a
    // second one, each as long as the column.
    ColumnStore::Reservation room(store_);
    SheetGrowthPlan plan;
    for (long c : pressed) {
        const long length = store_.LengthOf(c);
        bool segments = false;
        for (long i = 0; i + 1 < length && !segments; ++i)
            segments = StartsSegment(store_, c, i, length);
        plan.Append(length, (inPlace ? 0 : 1) + (segments ? 1 : 0));
    }
    if (!room.Ask(plan))
        return;
    Series positions;
    MarkedColumnsLeftOut leftOut;
    // The segments of a column and, unless they go over it, its positions,
    // in new columns.
    std::vector<std::pair<long, long>> counted;
    for (long c : pressed) {
        const long length = store_.GetColumnLength(c);
        if (length == 0) {
            leftOut.Empty(store_.GetColumnName(c));
            continue;
        }
        store_.SetModified();
        counted.emplace_back(c, length);
        work_.clear();
        positions.clear();
        long segment = 1, position = 0;
        for (long i = 0; i < length; ++i) {
            if (StartsSegment(store_, c, i, length)) {
                ++segment;
                position = 0;
            }
            work_.push_back(double(segment));
            positions.push_back(double(position + 1));
            ++position;
            PumpEvery(i);
        }
        if (!inPlace)
            store_.AddColumn(positions, nullptr, 0);
        if (segment > 1)
            store_.AddColumn(work_, nullptr, 0);
    }
    // The positions replace their sources only when results may go into
    // them: last, with all they need had first, so that no column is left
    // rewritten while another's segments are refused.
    if (inPlace && !counted.empty()) {
        long longest = 0;
        for (const auto& [c, length] : counted)
            longest = std::max(longest, length);
        positions.reserve(static_cast<std::size_t>(longest));
        if (store_.PrepareRewrite(counted))
            for (const auto& [c, length] : counted) {
                positions.clear();
                long position = 0;
                for (long i = 0; i < length; ++i) {
                    if (StartsSegment(store_, c, i, length))
                        position = 0;
                    positions.push_back(double(++position));
                    PumpEvery(i);
                }
                store_.RewriteCells(c, positions);
            }
    }
    platform::AfterTheLastChange([&] {
        AfterCalculations();
        leftOut.Say(this);
    });
}

void THexdraVer6Window::CmInterpolation()
{
    const std::vector<long> pressed = PressedColumns(columnButtons_, visibleColumns_, columnOffset_);
    if (NothingMarked(static_cast<long>(pressed.size()), this))
        return;
    CommitEdit();
    // Every column's grid of tenths is computed first and all of them are
    // stored together, in new columns or over their own: the room is asked
    // for what they hold.
    std::string need;
    std::vector<std::string> unfit;
    std::vector<std::pair<long, Series>> grids;
    for (long c : pressed) {
        // A column without a result stores nothing, never the last column's.
        interpolated_.clear();
        const long length = store_.GetColumnLength(c);
        abscissas_.clear();
        for (long i = 0; i < length; ++i) {
            // Under a case selection the selected rows are the abscissas of
            // the values gathered from them.
            if (!store_.SelectionActive() || store_.RowSelected(i))
                abscissas_.push_back(double(i));
            PumpEvery(i);
        }
        GatherColumn(work_, c);
        InterpolationKernels::SplineInterpolate(abscissas_, work_, interpolated_, 0.1, 0.0, 0.0, 0, 0.0);
        if (interpolated_.empty()) {
            need = SplineNeed(abscissas_, work_, false);
            unfit.push_back(store_.GetColumnName(c));
            continue;
        }
        grids.emplace_back(c, interpolated_);
    }
    MarkedColumnsLeftOut leftOut(need);
    for (const std::string& name : unfit)
        leftOut.Unfit(name);
    ColumnStore::Reservation room(store_);
    SheetGrowthPlan plan;
    const bool inPlace = !store_.ResultsToNewColumn();
    for (const auto& [c, grid] : grids)
        if (!inPlace)
            plan.AppendValues(grid);
        else
            plan.StoreAt(c, static_cast<long>(grid.size()));
    if (room.Ask(plan)) {
        // Over their own columns the grids take nothing more once the
        // first is stored: their names and the room of every column are
        // had first.
        std::vector<std::string> names;
        std::vector<std::pair<long, long>> rewritten;
        for (const auto& [c, grid] : grids) {
            names.push_back("ipol(" + std::string(store_.GetColumnName(c)) + ")");
            rewritten.emplace_back(c, store_.AddedLength(static_cast<long>(grid.size())));
        }
        if (!inPlace) {
            for (std::size_t k = 0; k < grids.size(); ++k) {
                store_.SetModified();
                StoreResult(grids[k].second, names[k], grids[k].first);
            }
        } else if (store_.PrepareRewrite(rewritten)) {
            for (std::size_t k = 0; k < grids.size(); ++k)
                store_.RewriteColumn(grids[k].first, grids[k].second, &names[k]);
        }
    }
    platform::AfterTheLastChange([&] {
        AfterCalculations();
        leftOut.Say(this);
    });
}

void THexdraVer6Window::AddPredictionColumn(const double* p, long conditionColumn, double conditionValue)
{
    const long rows = store_.GetNumRows();
    work_.clear();
    for (long i = 0; i < rows; ++i) {
        double value;
        if (conditionColumn > 0 && !(store_.GetCell(i, conditionColumn - 1) == conditionValue)) {
            value = kMissingValue;
        } else {
            value = p[99];
            for (int j = 0; j < 20; ++j) {
                if (!(p[j] > 0))
                    continue;
                const double x = p[j] <= kStoreColumns ? store_.GetCell(i, static_cast<long>(p[j]) - 1) : kMissingValue;
                if (IsMissing(x)) {
                    value = kMissingValue;
                    break;
                }
                value += x * p[62 + j];
            }
        }
        work_.push_back(value);
    }
    store_.AddColumn(work_, "MREG", 0);
}

void THexdraVer6Window::AddDifferenceColumn(long columnA, long columnB)
{
    store_.SetModified();
    const long rows = store_.GetNumRows();
    work_.clear();
    for (long i = 0; i < rows; ++i) {
        const double a = store_.GetCell(i, columnA - 1);
        const double b = store_.GetCell(i, columnB - 1);
        work_.push_back(IsMissing(a) || IsMissing(b) ? kMissingValue : a - b);
    }
    store_.AddColumn(work_, "RESI", 0);
}
