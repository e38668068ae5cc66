// The CHAID dialog and runs driven as a user would: the general run through
// "Calculate" against the reference script's trees and columns, the special
// versions through the modal dialog's "OK", the last-settings memory, a case
// selection, and the settings that are refused.

#include "tests/stats/dialog_fixture.h"

#include <cmath>
#include <random>

#include "numeric/missing_value.h"
#include "platform/list_box.h"
#include "stats/report_text.h"
#include "stats/ChaidDialog.h"
#include "tests/stats/chaid_reference.h"

namespace {

using D = ChaidDialog;
using R = ChaidReference;

// The pre block of the report from an offset, entities undone.
std::string Block(const std::string& html, std::size_t from)
{
    // With no "<pre>" after the offset, start is npos, and a search from npos finds nothing
    // either, so the one test below covers a missing opening tag as well as a missing closing one.
    // The empty string then fails the caller's comparison instead of throwing in substr.
    const std::size_t start = html.find("<pre>", from);
    const std::size_t end = html.find("</pre>", start);
    if (start == std::string::npos || end == std::string::npos)
        return "";
    std::string text = html.substr(start + 5, end - start - 5);
    // "&amp;" has to come last: "&amp;lt;" then ends as the literal text "&lt;". Undone first, it
    // would leave an "&lt;" that a later pass turns into "<".
    for (const auto& [entity, c] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"},
                                    {"&quot;", "\""}, {"&amp;", "&"}})
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at))
            text.replace(at, entity.size(), c);
    return text;
}

// The reference keeps its trees with CR LF ends while the report's block is compared with plain
// LF. Only a CR directly before an LF goes; a lone CR stays.
std::string Lf(std::string text)
{
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return text;
}

// Over a column of 0 and 1 the mean is the share of ones: 50 ones in 155 filled cells give
// 0.32258, printed by ReferenceRun as 32.258%. Missing cells count neither in the sum nor in n; a
// column without a filled cell would give NaN.
double CriterMean(const std::string& key)
{
    double sum = 0, n = 0;
    for (double v : R::Values(key))
        if (!IsMissing(v)) {
            sum += v;
            ++n;
        }
    return sum / n;
}

// The text of one v = 0 run at a centile of the reference's run set.
std::string ReferenceRun(const std::string& tag, double centile, const char* label)
{
    // The tag is the stem of the reference keys: "run0.45" reads "run0.45.cut", "run0.45.criter"
    // and the tree "run0.45". N is fixed at 155, the rows complete in score, g and f, so this text
    // fits only runs over both predictors. The label is a parameter because the general run and
    // the special versions word that line differently.
    return Format("Criterium\n%s%f (%f)\n\n\n*********TREE**************\n\nscore - N = 155 (%.3f%%)\n", label, centile,
                  R::Values(tag + ".cut")[0], 100 * CriterMean(tag + ".criter")) +
           Lf(R::Tree(tag)) + "\n\n";
}

// Holds the sheet, the open dialog and the start of the newest report text for the tests.
// PutRunSheet has to come before ExpectSheetUnchanged, which compares with the row count taken
// there, and OpenModeless before Calculate, which clicks in the dialog it found. Special opens and
// closes its own modal dialog and needs no open one.
class ChaidDialogTest : public StatsDialogTest {
protected:
    void PutRunSheet()
    {
        Put(1, R::Values("run.score"), "score");
        Put(2, R::Values("run.g"), "g");
        Put(3, R::Values("run.f"), "f");
        rowsBefore = Store().GetNumRows();
    }

    // Finds the new dialog as the child window that was not there before the command, so a window
    // opened earlier is not taken for it. The throw ends the test at once, before a null dialog
    // could be used.
    D& OpenModeless()
    {
        const std::vector<platform::Window*> before = main->Sheet()->Children();
        main->SendCommand(11257);
        platform::harness::ProcessEvents();
        chaid = nullptr;
        for (platform::Window* w : main->Sheet()->Children())
            if (std::find(before.begin(), before.end(), w) == before.end())
                chaid = dynamic_cast<D*>(w);
        if (!chaid)
            throw std::runtime_error("no CHAID dialog");
        return *chaid;
    }
    void TearDown() override
    {
        // Closes the dialog before the base class takes the rest down. A test that closes it
        // itself must also set the pointer to null, or it would be closed twice.
        if (chaid)
            chaid->CloseWindow();
        StatsDialogTest::TearDown();
    }

    // Picks the columns and types the five settings into dialog d.
    static void Fill(platform::Dialog& d, long criterion, const std::vector<long>& predictors, const std::string& centile,
                     const std::string& groups, const std::string& minimum, const std::string& alpha,
                     const std::string& verbosity)
    {
        // Columns count from 1 and list entries from 0, so column 1 is entry 0. Criterion 0 leaves
        // the list's selection as it stands. The ASSERT macros need a void function, and a failed
        // one leaves only Fill: the caller goes on.
        if (criterion > 0)
            ASSERT_TRUE(platform::harness::PickListItem(d, D::kCriterionList, static_cast<int>(criterion - 1)));
        // The Control key lets several entries be selected together; columns 2 and 3 become
        // entries 1 and 2.
        for (long p : predictors)
            ASSERT_TRUE(platform::harness::PickListItem(d, D::kPredictorList, static_cast<int>(p - 1),
                                                        platform::kControl));
        for (auto [id, text] : {std::pair<int, std::string>{D::kCentile, centile}, {D::kGroups, groups},
                                {D::kMinGroupSize, minimum}, {D::kAlpha, alpha}, {D::kVerbosity, verbosity}}) {
            // The fields open with defaults, "-0.125" for the centile, so each is emptied before
            // the typing.
            d.SetDlgItemText(id, "");
            ASSERT_TRUE(platform::harness::TypeText(d, id, text)) << id;
        }
    }

    std::string Calculate()
    {
        // The report keeps the text of earlier runs. Its length before the click marks where this
        // run begins, so Block does not return an older one.
        reportStart = main->Report()->Text().size();
        EXPECT_TRUE(platform::harness::ClickControl(*chaid, D::kCalculate));
        platform::harness::ProcessEvents();
        return Block(main->Report()->Text(), reportStart);
    }

    // Runs a special version through its modal dialog; returns its block.
    std::string Special(int command, long criterion, const std::vector<long>& predictors, const std::string& verbosity)
    {
        reportStart = main->Report()->Text().size();
        bool seen = false;
        {
            // The script has to be in place before the command is sent, since the modal dialog
            // holds up SendCommand until it is closed. The enclosing braces end the script with
            // this one command.
            platform::harness::DialogScript script([&](platform::Dialog& d) {
                if (!dynamic_cast<D*>(&d))
                    return;
                seen = true;
                // The modal form is the reverse of the modeless one: here "OK" starts the run and
                // "Calculate" is off.
                EXPECT_TRUE(platform::harness::IsControlEnabled(d, platform::IDOK));
                EXPECT_FALSE(platform::harness::IsControlEnabled(d, D::kCalculate));
                Fill(d, criterion, predictors, "-0.45", "5", "20", "0.05", verbosity);
                EXPECT_TRUE(platform::harness::ClickControl(d, platform::IDOK));
            });
            main->SendCommand(command);
            platform::harness::ProcessEvents();
        }
        // The checks in the script run only if the dialog appears; without this one, a command
        // that opens nothing would skip them unnoticed.
        EXPECT_TRUE(seen);
        return Block(main->Report()->Text(), reportStart);
    }

    // Columns 1 to 3 still hold the reference's cells; the row count stayed.
    void ExpectSheetUnchanged()
    {
        const char* keys[] = {"run.score", "run.g", "run.f"};
        for (long c = 1; c <= 3; ++c) {
            const Series& want = R::Values(keys[c - 1]);
            const Series& have = Store().ColumnArray(c);
            // Stops here on a different length, as the loop below indexes both series by the
            // reference's size.
            ASSERT_EQ(have.size(), want.size()) << c;
            for (std::size_t i = 0; i < want.size(); ++i)
                EXPECT_EQ(have[i], want[i]) << "column " << c << " row " << i + 1;
        }
        EXPECT_EQ(Store().GetNumRows(), rowsBefore);
    }

    void ExpectColumn(long column, const std::string& name, const std::string& key)
    {
        EXPECT_STREQ(Store().GetColumnName(column), name.c_str());
        const Series& want = R::Values(key);
        const Series& have = Store().ColumnArray(column);
        for (std::size_t i = 0; i < want.size(); ++i) {
            // A column may end before the reference does; the rows past its end count as missing
            // and so match only missing reference cells.
            const double cell = i < have.size() ? have[i] : kMissingValue;
            if (IsMissing(want[i]))
                EXPECT_TRUE(IsMissing(cell)) << name << " row " << i + 1;
            else
                EXPECT_EQ(cell, want[i]) << name << " row " << i + 1;
        }
    }

    // Null while no modeless dialog is open, which TearDown relies on.
    D* chaid = nullptr;
    long rowsBefore = 0;
};

TEST_F(ChaidDialogTest, GeneralRunGrowsTheReferenceTreesOnACopy)
{
    PutRunSheet();
    OpenModeless();
    EXPECT_TRUE(platform::harness::IsControlEnabled(*chaid, D::kCalculate));
    EXPECT_FALSE(platform::harness::IsControlEnabled(*chaid, platform::IDOK));
    EXPECT_EQ(platform::harness::ControlText(*chaid, D::kCentile), "-0.125");
    Fill(*chaid, 1, {2, 3}, "-0.45", "5", "20", "0.05", "0");
    const std::string block = Calculate();
    // Two centiles, 0.45 and 0.9; the tree text is the script's.
    EXPECT_EQ(block, ReferenceRun("run0.45", 0.45, "Dichotomize variable at centil = ") +
                         ReferenceRun("run0.9", 0.9, "Dichotomize variable at centil = "));
    ExpectSheetUnchanged();
    // Criter of each run, and f grouped once, each row in its own row.
    ExpectColumn(4, "Criter", "run0.45.criter");
    // The first run adds columns 4 and 5, the second only column 6, because it uses the grouped f
    // again.
    ExpectColumn(5, "Pf_", "run.P");
    ExpectColumn(6, "Criter", "run0.9.criter");
    EXPECT_EQ(Store().GetNumColumns(), 6);

    // Verbosity 1: the column numbers and the counts of the missing-data step.
    Fill(*chaid, 0, {}, "0.45", "5", "20", "0.05", "1");
    // Criterion 0 and no predictors keep the earlier selection, so score, g and f are expected
    // again.
    const std::string lines = Calculate();
    for (const char* line : {"CHAID based on Dr. Velmar is started\n\n", "Criterium: score\n\nPredictor: g\nPredictor: f\n",
                             "Delete CASES with missing data...\n\nN = 155 (without missing 157)\n",
                             "Criterium (score): Criter (1: ", "Predictor: f - Floating point, categorize with 5 "
                             "discrete steps (between Min & Max) - newer Predictor: Pf_ - 5 discrete steps\n",
                             "Crit-Column=7\n", "g(2): start=3 - end=4 (2 Category)", "Pf_(8): start=1 - end=4"})
        EXPECT_NE(lines.find(line), std::string::npos) << line;
    // The positive centile is a single run: it adds Criter as column 7 and a new Pf_ as column 8,
    // the numbers in the lines above.
    EXPECT_EQ(Store().GetNumColumns(), 8);
}

// A centile above 0 is one run however small: a step of 1e-300 once
// counted its way up to the centile for ever.
TEST_F(ChaidDialogTest, ATinyCentileAboveZeroGrowsOneTreeSeries)
{
    PutRunSheet();
    OpenModeless();
    for (const char* centile : {"1e-300", "0.45"}) {
        Fill(*chaid, 1, {2, 3}, centile, "5", "20", "0.05", "0");
        const std::string block = Calculate();
        std::size_t runs = 0;
        for (std::size_t at = block.find("Dichotomize variable at centil"); at != std::string::npos;
             at = block.find("Dichotomize variable at centil", at + 1))
            ++runs;
        EXPECT_EQ(runs, 1u) << centile;
    }
}

TEST_F(ChaidDialogTest, SpecialVersionsRunThroughTheModalDialog)
{
    PutRunSheet();
    // Before any OK the memory holds zeros and selects the first entries.
    OpenModeless();
    ASSERT_TRUE(platform::harness::ClickControl(*chaid, D::kLastSettings));
    EXPECT_EQ(platform::harness::ControlText(*chaid, D::kGroups), "0");
    EXPECT_EQ(platform::harness::ControlText(*chaid, D::kAlpha), "0.000000");
    EXPECT_EQ(platform::harness::ControlText(*chaid, D::kCentile), "0.000000");
    EXPECT_EQ(platform::harness::ControlText(*chaid, D::kVerbosity), "0");
    // "Calculate" refuses the restored centile 0.
    platform::harness::ScriptedAsker asker;
    reportStart = main->Report()->Text().size();
    ASSERT_TRUE(platform::harness::ClickControl(*chaid, D::kCalculate));
    // Stops before the first message is read if none was shown.
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Invalid setting: Centile. Sorry.");
    chaid->CloseWindow();
    chaid = nullptr;

    // The pair (g, f) takes the general run's rows: the same trees, no columns.
    EXPECT_EQ(Special(11313, 1, {2, 3}, "0"), ReferenceRun("run0.45", 0.45, "Dichotomize at centil = ") +
                                                  ReferenceRun("run0.9", 0.9, "Dichotomize at centil = "));
    ExpectSheetUnchanged();
    EXPECT_EQ(Store().GetNumColumns(), 3);

    // One predictor at a time: each over its own complete rows.
    const std::string one = Special(11315, 1, {2, 3}, "1");
    EXPECT_EQ(one.find("CHAID from Dr. Velmar is started (Special version with one predictor)\n\n"), 0u);
    for (const char* line : {"N = 156 (with missing 157)\n\nTest scale level\n", "N = 155 (with missing 157)\n",
                             "Dichotomize at centil = 0.900000", "Criterium (score): criter (1: ",
                             "Predictor: f - Floating point, categorize with 5 steps (between Min & Max) - newer "
                             "Predictor: Pf_ - 5 discrete steps\n", "Pf_(5)"})
        EXPECT_NE(one.find(line), std::string::npos) << line;
    std::size_t trees = 0;
    for (std::size_t at = one.find("*TREE*"); at != std::string::npos; at = one.find("*TREE*", at + 1))
        ++trees;
    // Two predictors at two centiles each, 0.45 and 0.9.
    EXPECT_EQ(trees, 4u);
    ExpectSheetUnchanged();
    EXPECT_EQ(Store().GetNumColumns(), 3);

    // The last OK comes back: both predictors, the criterion, the fields.
    OpenModeless();
    // The settings come from the modal dialog's last "OK" and outlive it. Verbosity 1 tells the
    // second special run from the first, which had 0; numbers typed as 0.05 return with six
    // decimals.
    ASSERT_TRUE(platform::harness::ClickControl(*chaid, D::kLastSettings));
    EXPECT_EQ(platform::harness::ControlText(*chaid, D::kGroups), "5");
    EXPECT_EQ(platform::harness::ControlText(*chaid, D::kMinGroupSize), "20");
    EXPECT_EQ(platform::harness::ControlText(*chaid, D::kAlpha), "0.050000");
    EXPECT_EQ(platform::harness::ControlText(*chaid, D::kCentile), "-0.450000");
    EXPECT_EQ(platform::harness::ControlText(*chaid, D::kVerbosity), "1");
    auto* predictors = dynamic_cast<platform::ListBox*>(chaid->ChildWithId(D::kPredictorList));
    auto* criterion = dynamic_cast<platform::ListBox*>(chaid->ChildWithId(D::kCriterionList));
    ASSERT_TRUE(predictors && criterion);
    EXPECT_EQ(predictors->GetSelIndexes(), (std::vector<int>{1, 2}));
    EXPECT_EQ(criterion->GetSelIndex(), 0);
}

TEST_F(ChaidDialogTest, SelectedRowsPairCriterionAndPredictor)
{
    // The re-split set in every other row; the rows between are left out by
    // the selection and would change the tree.
    const Series& x = R::Values("resplit.x");
    const Series& y = R::Values("resplit.y");
    Series xs, ys, filter;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Row i of the set lands in row 2i, followed by a filler with x = 6 and y = 0 that the
        // filter marks 0. With the fillers counted, the share would be 128 of 794, 16.121%,
        // instead of 128 of 397, 32.242%.
        xs.insert(xs.end(), {x[i], 6});
        ys.insert(ys.end(), {y[i], 0});
        filter.insert(filter.end(), {1, 0});
    }
    Put(1, ys, "y");
    Put(2, xs, "x");
    Store().SetCaseSelection(filter);
    OpenModeless();
    Fill(*chaid, 1, {2}, "-0.125", "7", "25", "0.05", "0");
    const std::string block = Calculate();
    // A 0/1 criterion: used as it is, one tree, no new column.
    EXPECT_EQ(block, "Criterium\n\n\n*********TREE**************\n\ny - N = 397 (32.242%)\n" + Lf(R::Tree("resplit")) +
                         "\n\n");
    EXPECT_EQ(Store().GetNumColumns(), 2);
}

TEST_F(ChaidDialogTest, SettingsThatCannotRunAreRefused)
{
    PutRunSheet();
    OpenModeless();
    const struct {
        long criterion;
        const char* centile;
        const char* groups;
        const char* message;
    } cases[] = {
        {0, "-0.125", "7", "Missing setting: criterion. Sorry."},
        {1, "0", "7", "Invalid setting: Centile. Sorry."},
        {1, "101", "7", "Invalid setting: Centile. Sorry."},
        {1, "-0.96", "7", "Invalid setting: Centile. Sorry."},
        // A series of more centiles (950, ever more) than the criterion's 157 rows.
        {1, "-0.001", "7", "Invalid setting: Centile. Sorry."},
        {1, "-1e-300", "7", "Invalid setting: Centile. Sorry."},
        {1, "0.5", "0", "Invalid setting: Groups. Sorry."},
    };
    const std::size_t before = main->Report()->Text().size();
    for (const auto& c : cases) {
        auto* list = dynamic_cast<platform::ListBox*>(chaid->ChildWithId(D::kCriterionList));
        // Clears the criterion left by the case before, since Fill does not touch the list for
        // criterion 0.
        list->SetSelIndex(-1);
        Fill(*chaid, c.criterion, {}, c.centile, c.groups, "25", "0.05", "0");
        platform::harness::ScriptedAsker asker;
        ASSERT_TRUE(platform::harness::ClickControl(*chaid, D::kCalculate));
        ASSERT_EQ(asker.Asked().size(), 1u) << c.message;
        EXPECT_EQ(asker.Asked()[0].text, c.message);
    }
    // A refused run writes nothing to the report, not even its heading.
    EXPECT_EQ(main->Report()->Text().size(), before);
    ExpectSheetUnchanged();
    EXPECT_EQ(Store().GetNumColumns(), 3);
}

TEST_F(ChaidDialogTest, FullNodeTableEndsTheTreeWithItsMessage)
{
    // 20,000 rows, ten predictors of ten values that all move the share: the
    // walk wants more than 200 nodes.
    std::mt19937_64 rng(32);
    const long rows = 20000;
    for (long r = 0; r < rows; ++r) {
        double v = -1;
        for (int p = 0; p < 10; ++p) {
            // Takes the engine's raw output, whose sequence the C++ standard fixes, and not a
            // library distribution, whose results may differ between implementations.
            const int x = static_cast<int>(rng() % 10) + 1;
            // SetCell counts from 0: the criterion in column 0 is list column 1, and the
            // predictors are columns 2 to 11.
            Store().SetCell(r, p + 1, x);
            // 5.5 is the mean of 1 to 10, so each predictor moves v by at most 1.125 either way,
            // with alternating sign.
            v += 0.25 * (x - 5.5) * (p % 2 ? 1 : -1);
        }
        // The upper 53 bits over 2^53 give a double from 0 up to but not including 1. The row
        // becomes 1 with the logistic probability of v, about 0.27 at v = -1.
        const double u = static_cast<double>(rng() >> 11) / 9007199254740992.0;
        Store().SetCell(r, 0, u < 1 / (1 + std::exp(-v)) ? 1 : 0);
    }
    OpenModeless();
    Fill(*chaid, 1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "-0.125", "7", "20", "0.05", "0");
    const std::string block = Calculate();
    const std::size_t limited = block.find("Tree limited to 200 nodes.\n");
    ASSERT_NE(limited, std::string::npos);
    // The message comes once, however many nodes were still wanted.
    EXPECT_EQ(block.find("Tree limited", limited + 1), std::string::npos);
    EXPECT_LT(limited, block.find("*********TREE**************"));
}

}  // namespace
