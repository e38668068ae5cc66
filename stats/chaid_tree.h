#pragma once
// The CHAID tree engine: grows a classification tree for a 0/1 criterion
// over ordered whole-number predictors, on a run table of complete rows (the
// runs in stats/chaid_runs.h copy it from the sheet, so the engine never
// reads or changes sheet cells).
//
// For one node every predictor's categories are its distinct values over
// the node's rows; categories without any "1" merge into a neighbour,
// neighbours whose shares of "1" do not differ (exact test) merge, merged
// groups may split again at a significant point, and the categories are
// tested with Pearson's chi-square against the node's share. The predictor
// with the smallest adjusted p splits the node when that p is not above
// alpha. A depth-first walk then offers every branch with at least the
// minimum group size a split of its own, until the node table is full.
//
// Verbosity lines (levels 1 to 3) and the tree print are plain text with
// CR LF line ends; the runs place them into the report.

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/progress_poll.h"

class WorkPoll;

// One category of one predictor within one node.
struct ChaidCategory {
    std::int32_t Column = 0;     // the predictor's sheet column (1-based)
    std::int32_t Start = 0;      // lowest value of the category
    std::int32_t End = 0;        // highest value of the category
    std::int32_t Frequency = 0;  // criterion values (cut to whole numbers) summed over its rows
    std::int32_t FirstBase = 0;  // first base category covered (its own position in a working list)
    std::int32_t Merged = 1;     // number of base categories covered
    std::int32_t N = 0;          // rows of the node in the category
    double Proportion = 0;       // Frequency / N, 0 while N is 0
    std::int32_t Active = 1;     // 0 once merged into another category or empty
};

// The rows a run hands the engine: every row is complete, predictor values
// are whole numbers.
struct ChaidTable {
    struct Predictor {
        int column = 0;  // sheet column the values stand for (shown in the lines)
        std::string name;
        std::vector<double> values;  // one per row
    };
    int criterionColumn = 0;
    std::vector<double> criterion;  // one per row; values below 0 never count
    std::vector<Predictor> predictors;

    std::size_t Rows() const { return criterion.size(); }
};

struct ChaidOptions {
    double alpha = 0.05;
    int minGroupSize = 25;
    int verbosity = 0;
};

// The predictors of a table coded once: for each predictor its distinct
// values in ascending order and, per row, the index of the row's value.
// poll, when given, is asked before each predictor and, as its values are
// sorted and coded, after every few thousand of them (a million take a
// good part of a second); when it asks to stop, the coding ends and
// Complete() is false.
class ChaidCodedTable {
public:
    explicit ChaidCodedTable(const ChaidTable& table, const ProgressPoll& poll = {});
    bool Complete() const { return distinct_.size() == table_.predictors.size(); }
    const ChaidTable& Table() const { return table_; }
    const std::vector<double>& Distinct(std::size_t p) const { return distinct_[p]; }
    const std::vector<std::int32_t>& Codes(std::size_t p) const { return codes_[p]; }
    std::size_t LargestDistinct() const { return largest_; }

private:
    const ChaidTable& table_;
    std::vector<std::vector<double>> distinct_;
    std::vector<std::vector<std::int32_t>> codes_;
    std::size_t largest_ = 0;
};

// One node of the tree: the categories of the predictor that split it.
struct TWurzel {
    std::vector<std::int32_t> HasChild;
    std::vector<std::int32_t> Done;
    std::vector<std::int32_t> Child;
    std::int32_t Used = 0;
    std::vector<ChaidCategory> Categories;
    std::int32_t Count = 0;
    int Depth = 0;                   // 0 for the root
    std::vector<std::int32_t> Rows;  // the node's own rows of the run table

    // Fills the node with its categories; every category starts undone.
    void Init(const std::vector<ChaidCategory>& categories, std::vector<std::int32_t> rows, int depth);
    // The node's rows that fall into category c.
    std::vector<std::int32_t> MaskCategory(const ChaidCodedTable& table, int c) const;
};

// The value list of predictor p over the given rows: one category per
// distinct value of the predictor in the whole table, with its statistics
// over the rows (one counting pass; rows whose criterion is below 0 do not
// count). Categories without a row are inactive. work, when given, hears
// the rows and categories passed over; once it says stop the list is empty.
std::vector<ChaidCategory> ChaidValueList(const ChaidCodedTable& table, std::size_t p,
                                          const std::vector<std::int32_t>& rows, WorkPoll* work = nullptr);
// Merges each active category without any "1" into the nearest active
// neighbour with a share other than 0, forward first. work as in the value
// list: once it says stop the merging ends, part done.
void ChaidMergeZeroCategories(std::vector<ChaidCategory>& values, WorkPoll* work = nullptr);
// Merges the neighbouring pair with the largest exact-test p while that p is
// at least alpha (the leftmost pair wins ties). 1 when anything was merged.
// work, when given, hears the tests' terms; once it says stop the merging
// ends at once, part done.
int ChaidMergeCategories(std::vector<ChaidCategory>& working, double alpha, WorkPoll* work = nullptr);
// Splits the merged working category at position f in two at the point with
// the smallest exact-test p below alpha (the first wins ties); 1 when it did.
// The split line goes to log at verbosity 3. work as in the merging: a
// stopped search splits nothing.
int ChaidSplitCategory(const std::vector<ChaidCategory>& base, std::vector<ChaidCategory>& working, int f,
                       double alpha, int verbosity, std::string& log, WorkPoll* work = nullptr);
// Pearson's chi-square of the active categories against the share p:
// sum (F - N p)^2 / (N p (1 - p)). Used by the two p values below.
double ChaidChiSquare(const std::vector<ChaidCategory>& working, double expected);
// 1 - ChiSquareCdf(X, k - 1) over the k active categories; 2 when there are
// fewer than two or the share is not strictly between 0 and 1.
double ChaidUnadjustedP(const std::vector<ChaidCategory>& working, double expected);
// The unadjusted p adjusted for the merging: 1 - (1 - u)^B with
// B = C(n - 1, k - 1), n the number of base categories.
double ChaidAdjustedP(const std::vector<ChaidCategory>& working, double expected);

// The node table of one tree (200 nodes in the runs).
class ChaidTree {
public:
    static constexpr int kNodes = 200;

    ChaidTree(const ChaidCodedTable& table, ChaidOptions options, int capacity = kNodes);

    // Finds the best predictor for the rows and, when it is significant,
    // fills node index with its categories and returns 1; else 0 and the
    // node stays out of use. Verbosity lines go to log. In a growth with a
    // poll the node's tests ask it as they go: a stop there leaves the node
    // out of use and Stopped() true.
    int ChaidSplitNode(int node, std::vector<std::int32_t> rows, double expected, int depth, std::string& log);
    // Deals with the next undone category, depth first in category order:
    // 1 while there was one, 0 when the walk has ended (also once the node
    // table is full: then Full() is true).
    int ChaidNextNode(std::string& log);
    // Grows the whole tree from all rows of the table with the criterion's
    // mean as the root's share; returns whether the root was split. poll,
    // when given, is asked before each node and, inside a node, every
    // WorkPoll::kTermsPerPoll terms of its exact tests (with 0: a tree does
    // not know its size beforehand); when it asks to stop, the growth ends
    // there, the node in hand left out, and Stopped() is true.
    bool Grow(double rootShare, std::string& log, const ProgressPoll& poll = {});
    bool Stopped() const { return stopped_; }
    // The tree as indented lines (root categories one TAB, one more per level).
    std::string ChaidPrintTree() const;

    bool Full() const { return full_; }
    int NodesInUse() const { return used_; }
    const TWurzel& Node(int i) const { return nodes_[static_cast<std::size_t>(i)]; }

private:
    // Finds the first undone category below node (depth first); false when none.
    bool FindUndone(int node, int& foundNode, int& foundCategory) const;
    void PrintNode(int node, std::string& out) const;
    std::string CategoryLine(const ChaidCategory& c, bool withMerged) const;
    // Whether the growth's poll said stop inside a node's tests.
    bool Interrupted() const;

    const ChaidCodedTable& coded_;
    ChaidOptions options_;
    std::vector<TWurzel> nodes_;
    int used_ = 0;
    bool full_ = false;
    bool stopped_ = false;
    WorkPoll* work_ = nullptr;  // the growth's poll, while it grows
};

// The message written when the node table stops the tree's growth.
extern const char* const kChaidTreeLimited;
