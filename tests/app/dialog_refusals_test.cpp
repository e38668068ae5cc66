// Every refusal of a dialog says why: a button pressed with a setting the
// run cannot use shows one warning box in the program's words ("Missing
// setting: ... Sorry." for something left empty, "Invalid setting: ...
// Sorry." otherwise) and changes neither the sheet nor the report. Each
// dialog is opened from its menu command on a small sheet, as a user meets
// it.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/TKq7App.h"
#include "app/TKq7Window.h"
#include "app/inference_commands.h"
#include "app/survival_commands.h"
#include "numeric/TOutput.h"
#include "numeric/help_notice.h"
#include "numeric/missing_value.h"
#include "platform/dialog.h"
#include "platform/list_box.h"
#include "platform/messages.h"
#include "platform/resource_registry.h"
#include "script/Syntax.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TItemButton.h"
#include "shell_fixture.h"
#include "support/test_support.h"

namespace shelltest {

namespace {

using Step = std::function<void(platform::Dialog&)>;

// Builds the step without touching a dialog: id and text are captured by value because the step
// runs later, when the arguments of the table row are long gone. Unlike the other builders it
// checks nothing, so a wrong id shows up only through the message the case then gets.
Step Set(int id, const std::string& text)
{
    return [id, text](platform::Dialog& d) { d.SetDlgItemText(id, text); };
}

// The item is a 0-based position in the list, which is why the column constants can be passed for
// lists of sheet columns. For a list that sorts its items the position says nothing reliable;
// PickNamed looks the text up instead.
Step Pick(int list, int item)
{
    // The pick is sent with the Control modifier, so that two picks in one list can add up, as the
    // correlation case with x and y needs. A pick that fails is recorded with the list id, and the
    // case goes on with its next step.
    return [list, item](platform::Dialog& d) {
        EXPECT_TRUE(platform::harness::PickListItem(d, list, item, platform::kControl)) << "list " << list;
    };
}

// Clicks a push button, check box or radio button by its control id. Most cases end with such a
// click, as that is what makes the dialog look at its settings.
Step Press(int id)
{
    // The expectation fails when the click could not be made, which separates a button that cannot
    // be pressed from one that was pressed and stayed silent. Both would otherwise look like a
    // missing warning.
    return [id](platform::Dialog& d) { EXPECT_TRUE(platform::harness::ClickControl(d, id)) << "control " << id; };
}

// Picks the item with this text (lists that sort their items).
Step PickNamed(int list, const std::string& text)
{
    // The position is looked up when the step runs, since the list has its items only once the
    // dialog is open. The assertion leaves this lambda alone, so the remaining steps still run
    // after a list was not found.
    return [list, text](platform::Dialog& d) {
        auto* l = dynamic_cast<platform::ListBox*>(d.ChildWithId(list));
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(platform::harness::PickListItem(d, list, l->FindExactString(text))) << text;
    };
}

// Controls on another page are used after the page is brought up. Cases therefore put this step
// before the press of a button that lives on that page, as the automatic D2 case does.
Step Tab(int tabs, int page)
{
    return [tabs, page](platform::Dialog& d) { EXPECT_TRUE(platform::harness::PickTab(d, tabs, page)); };
}

// Columns of the sheet, 0-based list items.
enum : int { kX = 0, kY = 1, kGroup = 2, kTime = 3, kShort = 4, kGaps = 5, kConstant = 6, kBlank = 7, kFive = 8 };

// One case of the modeless and modal dialogs: Act opens the dialog with the command, runs the
// steps in order and closes it, and the test then compares the one warning with the expected text,
// letter for letter. A row with several steps sets valid values first, so that just the setting
// under test is left to refuse.
struct Refusal {
    const char* what;
    int command;           // opens the dialog from the main window (or the sheet)
    int modal;             // resource id of a modal dialog acted on from its own loop; 0: modeless
    std::vector<Step> steps;
    std::string said;
};

// Name of the series file that the test writes into its temporary folder before the cases run. It
// holds eight equal values, which the box counting case with equal values depends on.
const char* const kSeriesFile = "constant.txt";

// Builds the table of cases. The folder is a parameter because box counting reads its series from
// a file, whose path is known only once the test has made its temporary folder; the other dialogs
// take their data from the sheet.
std::vector<Refusal> Refusals(const std::string& folder)
{
    // The steps copy this string, so it need not outlive the function.
    const std::string constantFile = folder + "/" + kSeriesFile;
    // Limit cases sit one past the end where they can: window 301 or dimension 301 for 300 values,
    // window 11 for the 10 values of "short", 16777217 for 2^24 bins, 1000001 for 10^6 samples.
    // Embedding dimension 3 with delay 150 spans (3 - 1) * 150 = 300 values, so not one vector
    // fits a series of 300. Values such as 2147483647, the largest 32-bit integer, and
    // 99999999999, which exceeds it, also show that a huge number is refused and not wrapped into
    // the valid range.
    return {
        // Selection dialog of the built-in statistics.
        {"Correlation, nothing picked", 11271, 0, {Press(50133)}, "Missing setting: variable. Sorry."},
        {"Correlation ... with ..., no left variable", 11402, 0, {Pick(50032, kX), Press(50133)},
         "Missing setting: left variable. Sorry."},
        {"Correlation, missing value not a number", 11271, 0,
         {Pick(50032, kX), Pick(50032, kY), Press(50048), Set(50044, "abc"), Press(50133)},
         "Invalid setting: missing value. Sorry."},
        {"Cross-linked correlation, maximum lag not a number", 11273, 0,
         {Pick(50032, kX), Pick(50177, kY), Press(50054), Set(50036, "x"), Press(50133)},
         "Invalid setting: Set max time-lag. Sorry."},
        // Grammar complexity.
        {"Grammar, nothing picked", 11403, 0, {Press(50083)}, "Missing setting: variable. Sorry."},
        {"Grammar, categories and digits", 11403, 0, {Pick(50056, kX), Set(50156, "5"), Set(50186, "3"), Press(50083)},
         "Invalid setting: number of categories and significant digits (one of them only). Sorry."},
        {"Grammar pointwise, window wider than the series", 11403, 0,
         {Pick(50056, kGroup), Set(50031, "301"), Press(50112)},
         "Invalid setting: window width (at most the length of the series). Sorry."},
        // Symbolic dynamics.
        {"Symbolic, nothing picked", 11367, 0, {Press(50083)}, "Missing setting: variable. Sorry."},
        {"Symbolic, categories and digits", 11367, 0,
         {Pick(50056, kX), Set(50156, "5"), Set(50186, "3"), Press(50083)},
         "Invalid setting: number of categories and significant digits (one of them only). Sorry."},
        {"Symbolic pointwise, window wider than the series", 11367, 0,
         {Pick(50056, kGroup), Set(50031, "301"), Press(50112)},
         "Invalid setting: window width (at most the length of the series). Sorry."},
        // Dynamic complexity.
        {"Dynamic complexity, nothing picked", 11418, 0, {Press(50378)}, "Missing setting: variable. Sorry."},
        {"Dynamic complexity, window wider than the series", 11418, 0,
         {Pick(50056, kShort), Set(50049, "11"), Press(50378)},
         "Invalid setting: window width (at most the length of the series). Sorry."},
        // Recurrence plots.
        {"Recurrence, nothing picked", 11169, 0, {Press(50378)}, "Missing setting: variable. Sorry."},
        {"Recurrence, series of 10 values", 11169, 0, {Pick(50056, kShort), Press(50378)},
         "Invalid setting: length of the series (at least 32 values). Sorry."},
        {"Recurrence, distance 0", 11169, 0, {Pick(50056, kX), Set(50068, "0"), Press(50378)},
         "Invalid setting: Distance/RR (above 0). Sorry."},
        {"Recurrence pointwise, window wider than the series", 11169, 0,
         {Pick(50056, kX), Set(50031, "301"), Press(50112)},
         "Invalid setting: window width (at most the length of the series). Sorry."},
        // Time lag.
        {"Time lag, nothing picked", 11191, 0, {Press(50378)}, "Missing setting: variable. Sorry."},
        // D2.
        {"D2, nothing picked", 10842, 0, {Press(50378)}, "Missing setting: variable. Sorry."},
        {"D2 Calculate (Mutual), nothing picked", 10842, 0, {Press(50348)}, "Missing setting: variable. Sorry."},
        {"D2 automatic, nothing picked", 10842, 0, {Tab(50373, 2), Press(50352)},
         "Missing setting: variable. Sorry."},
        {"D2, no minimum dimension", 10842, 0, {Pick(50171, kX), Set(50384, ""), Press(50378)},
         "Missing setting: minimum dimension. Sorry."},
        {"D2, fixed scaling region upside down", 10842, 0,
         {Pick(50171, kX), Press(50134), Set(50049, "2"), Set(50060, "1"), Press(50378)},
         "Missing or wrong setting: max slope <= min slope. Sorry."},
        // Lyapunov (its settings: tests/dimension/lyapunov_dialog_test.cpp).
        {"Lyapunov Calculate (Mutual), nothing picked", 11189, 0, {Press(50310)},
         "Missing setting: variable. Sorry."},
        {"Lyapunov automatic settings, nothing picked", 11189, 0, {Press(50184)},
         "Missing setting: variable. Sorry."},
        {"Lyapunov Show Slope before a calculation", 11189, 0, {Tab(50373, 1), Press(50235)},
         "No slope to show: calculate the LLE first. Sorry."},
        {"Lyapunov Show Pointwise before a calculation", 11189, 0, {Press(50279)},
         "No pointwise values to show: calculate them first (at least 10 windows). Sorry."},
        // Prediction.
        {"Prediction, nothing picked", 11237, 0, {Set(50049, "3"), Set(50044, "1"), Set(50068, "1"), Press(50201)},
         "Missing setting: variable. Sorry."},
        // Cross Lyapunov exponent (more in tests/dimension/cross_lyapunov_test.cpp).
        {"Cross LLE, no delay", 11417, 0, {Pick(50303, kX), Set(50044, ""), Press(50231)},
         "Missing setting: time spacing delay. Sorry."},
        {"Cross LLE, nothing picked", 11417, 0, {Set(50044, "1"), Press(50231)}, "Missing setting: variable. Sorry."},
        {"Cross LLE, negative number of surrogates", 11417, 0,
         {Pick(50303, kX), Set(50044, "1"), Press(50316), Set(50242, "-3"), Press(50231)},
         "Invalid setting: number of samples (at least 1). Sorry."},
        {"Cross LLE Calculate (Mutual), nothing picked", 11417, 0, {Press(50310)},
         "Missing setting: variable. Sorry."},
        // Box counting (modal).
        {"Box counting, no iterations", 11144, 50377, {Set(50381, constantFile), Set(50391, "2"), Set(50393, "1"), Set(50394, "1"), Set(50398, "0"), Press(50378)},
         "Invalid setting: iterations of the algorithm (at least 1). Sorry."},
        {"Box counting, all values equal", 11144, 50377, {Set(50381, constantFile), Set(50391, "2"), Set(50393, "1"), Set(50394, "1"), Set(50398, "2"), Press(50378)},
         "Invalid setting: the file's values are all equal. Sorry."},
        {"Box counting Grafik before a run", 11144, 50377, {Press(50035)},
         "No pairs to show: press Starten first. Sorry."},
        {"Box counting Slope before a run", 11144, 50377, {Press(50042)},
         "No pairs to show: press Starten first. Sorry."},
        {"Box counting Automatik before a run", 11144, 50377, {Press(50083)},
         "No pairs to show: press Starten first. Sorry."},
        // Test dialog.
        {"T-test, nothing picked", 11288, 0, {Press(50412)}, "Missing setting: Variable 1. Sorry."},
        {"T-test, no second variable", 11288, 0, {Pick(50032, kGroup), Press(50412)},
         "Missing setting: Variable 2. Sorry."},
        {"Normality, nothing picked", 11293, 0, {Press(50412)}, "Missing setting: Variable. Sorry."},
        {"Case selection, nothing picked", 11474, 0, {Press(50412)}, "Missing setting: variable. Sorry."},
        // Survival and regressions.
        {"Kaplan-Meier, no complete case", kCmKaplanMeier, 0,
         {Pick(50032, kGroup), Pick(50074, kShort), Pick(50037, kGaps), Press(50133)},
         "Missing setting: cases without missing values. Sorry."},
        {"Cox regression, no complete case", kCmCoxRegression, 0,
         {Pick(50032, kGroup), Pick(50074, kShort), Pick(50037, kGaps), Press(50133)},
         "Missing setting: cases without missing values. Sorry."},
        {"ANOVA, nothing picked", 11353, 0, {Press(50412)}, "Missing setting: Grouping Variable. Sorry."},
        {"ANOVA, no whole-number group", 11353, 0, {Pick(50032, kX), Pick(50037, kY), Press(50412)},
         "Missing setting: cases with a whole-number grouping value. Sorry."},
        {"2 x 2 cross-tab, no second variable", 11357, 0, {Pick(50032, kGroup), Press(50412)},
         "Missing setting: Variable 2. Sorry."},
        {"Frequencies, Categorize without a number", 11168, 0, {Pick(50032, kGroup), Press(50054), Press(50133)},
         "Invalid setting: Categorize. Sorry."},
        {"Logistic regression, no predictor", kCmLogisticRegression, 0, {Pick(50032, kGroup), Press(1)},
         "Missing setting: predictors. Sorry."},
        {"Multiple regression bootstrap, no samples", kCmMultipleRegression, 0,
         {Pick(50032, kY), Pick(50037, kX), Press(50066), Set(50073, "0"), Press(50376)},
         "Invalid setting: number of bootstrap samples. Sorry."},
        {"Matching total comparison, no label column", kCmMatching, 0, {Press(50053)},
         "Missing setting: label column. Sorry."},
        // Reliability.
        {"Reliability Save Scale, no name", 11197, 0, {Press(50382)}, "Missing setting: scale name. Sorry."},
        {"Reliability Use Pattern, one item", 11197, 0, {Pick(50108, 1), Press(50196)},
         "Invalid setting: pattern (pick two items of the list). Sorry."},
        // Model series generator.
        {"Create Time Series, no model", 11259, 0, {Press(1)}, "Missing setting: model. Sorry."},
        {"Create Time Series, number not a number", 11259, 0, {PickNamed(50056, "Henon"), Set(50384, "abc"), Press(1)},
         "Invalid setting: number. Sorry."},
        // Polynomial fit (modal).
        {"Polynomial fit, no y", 11255, 50014, {Pick(50032, kX), Press(1)}, "Missing setting: Y. Sorry."},
        // Upper ends: what sizes a run ends at what its data hold (series
        // of 300 values), counts at a column's 10^6 values.
        {"D2, minimum dimension beyond the series", 10842, 0, {Pick(50171, kX), Set(50384, "301"), Press(50378)},
         "Invalid setting: minimum dimension (1 to 300). Sorry."},
        {"D2, maximum dimension beyond the series", 10842, 0,
         {Pick(50171, kX), Set(50391, "99999999999"), Press(50378)},
         "Missing or wrong setting: maximum dimension. Sorry."},
        {"D2, delay beyond the series", 10842, 0, {Pick(50171, kX), Set(50393, "300"), Press(50378)},
         "Invalid setting: time spacing delay (1 to 299). Sorry."},
        {"D2, vector spacing beyond the series", 10842, 0,
         {Pick(50171, kX), Set(50393, "1"), Set(50394, "301"), Press(50378)},
         "Invalid setting: vector spacing (1 to 300). Sorry."},
        {"D2, accuracy beyond 2^24 bins", 10842, 0,
         {Pick(50171, kX), Set(50393, "1"), Set(50398, "16777217"), Press(50378)},
         "Invalid setting: accuracy (1 to 16777216). Sorry."},
        {"KQ7, focus points beyond the series", 10842, 0,
         {Pick(50171, kX), Set(50393, "1"), Set(50360, "301"), Tab(50373, 1), Press(50149)},
         "Invalid setting: number of focus points (1 to 300). Sorry."},
        {"D2, Theiler window beyond the series", 10842, 0,
         {Pick(50171, kX), Set(50393, "1"), Set(50100, "2147483647"), Press(50378)},
         "Invalid setting: Theiler-Window (1 to 300). Sorry."},
        {"Time lag auto-correlation, delay beyond the series", 11191, 0,
         {Pick(50056, kX), Tab(50373, 1), Set(50044, "2147483647"), Press(50378)},
         "Invalid setting: maximum time delay (2 to the series length - 1). Sorry."},
        {"Time lag correlation integral, vectors beyond the series", 11191, 0,
         {Pick(50056, kX), Tab(50373, 2), Set(50073, "3"), Set(50044, "150"), Press(50378)},
         "Invalid setting: embedding dimension and maximum time delay (the vectors must fit the series). Sorry."},
        {"Symbolic bootstrap, samples beyond a column", 11367, 0,
         {Pick(50056, kX), Set(50049, "1000001"), Press(50378)}, "Invalid setting: samples (1 to 1000000). Sorry."},
        {"Symbolic pointwise, steps beyond the series", 11367, 0,
         {Pick(50056, kX), Set(50031, "10"), Set(50078, "2147483647"), Press(50112)},
         "Invalid setting: delta steps (1 to 1000000). Sorry."},
        {"Recurrence surrogates beyond a column", 11169, 0,
         {Pick(50056, kX), Set(50380, "1000001"), Press(50412)},
         "Invalid setting: number of surrogates (1 to 1000000). Sorry."},
        {"Recurrence pointwise, steps beyond the series", 11169, 0,
         {Pick(50056, kX), Set(50031, "32"), Set(50078, "301"), Press(50112)},
         "Invalid setting: delta steps (1 to 300). Sorry."},
        {"Recurrence, vectors beyond the series", 11169, 0,
         {Pick(50056, kX), Set(50049, "3"), Set(50044, "150"), Press(50378)},
         "Invalid setting: embedding dimension and time spacing delay (the vectors must fit the series). Sorry."},
        {"Grammar, surrogates beyond a column", 11403, 0, {Pick(50056, kX), Set(50176, "1000001"), Press(50083)},
         "Invalid setting: number of surrogates (0 to 1000000). Sorry."},
        {"Lyapunov, evolution beyond the series", 11189, 0,
         {Pick(50303, kX), Set(50049, "2"), Set(50044, "1"), Set(50055, "20"), Set(50073, "0.001"), Set(50079, "0.1"),
          Set(50086, "30"), Set(50121, "301"), Press(50231)},
         "Invalid setting: evolution time (1 to 300). Sorry."},
        {"Lyapunov Rosenstein, Theiler window beyond the series", 11189, 0,
         {Pick(50303, kX), Tab(50373, 1), Set(50049, "2"), Set(50044, "1"), Set(50073, "0.001"), Set(50079, "0.1"),
          Set(50121, "20"), Set(50115, "2147483647"), Press(50231)},
         "Invalid setting: Theiler window (1 to 300). Sorry."},
        {"Cross LLE, total steps beyond the series", 11417, 0,
         {Pick(50303, kX), Set(50044, "1"), Set(50086, "301"), Press(50231)},
         "Invalid setting: total steps (1 to 300). Sorry."},
        {"Cross LLE, surrogates beyond a column", 11417, 0,
         {Pick(50303, kX), Set(50044, "1"), Press(50316), Set(50242, "1000001"), Press(50231)},
         "Invalid setting: number of samples (1 to 1000000). Sorry."},
        {"Box counting, iterations beyond a column", 11144, 50377,
         {Set(50381, constantFile), Set(50391, "2"), Set(50393, "1"), Set(50394, "1"), Set(50398, "1000001"),
          Press(50378)},
         "Invalid setting: iterations of the algorithm (1 to 1000000). Sorry."},
        {"Multiple regression bootstrap, samples beyond a column", kCmMultipleRegression, 0,
         {Pick(50032, kY), Pick(50037, kX), Press(50066), Set(50073, "1000001"), Press(50376)},
         "Invalid setting: number of bootstrap samples. Sorry."},
        {"Logistic regression stepwise bootstrap, samples beyond a column", kCmLogisticRegression, 0,
         {Pick(50032, kGroup), Pick(50037, kX), Press(50072), Press(50077), Set(50085, "2147483647"), Press(1)},
         "Invalid setting: number of bootstrap samples. Sorry."},
        // Search and replace in the sheet (modal).
        {"Search, no text", 404, 50018, {Press(1)}, "Missing setting: search text. Sorry."},
        {"Replace, no replacement", 405, 50018, {Set(50036, "1"), Press(1)}, "Missing setting: replace text. Sorry."},
    };
}

// Gives both kinds of cases the same known sheet and the means to open dialogs, find what they
// opened and collect the warnings. The row tables rely on the exact lengths and values that
// FillSheet writes, so a change there has to be checked against the expected messages.
class DialogRefusals : public ShellTest {
protected:
    // Writes nine columns: four full ones of 300 rows, three that are short, gappy or constant,
    // one without values and one of five values. Cells are addressed by 0-based row and column,
    // while column names are set with a 1-based column number.
    void FillSheet()
    {
        // The cells go straight into the store and not through the grid, so no dialog or edit step
        // is involved in the preparation.
        ColumnStore& store = main->Sheet()->Store();
        // Start values of the Hénon map, whose chaotic series gives x and y 300 bounded values
        // that are neither constant nor periodic, so the analyses have no reason of their own to
        // refuse them.
        double a = 0.1, b = 0.1;
        for (int r = 0; r < 300; ++r) {
            // The new x is kept aside because the next line still needs the old one. In the first
            // row 1 - 1.4 * 0.01 + 0.1 gives x = 1.086, and 0.3 * 0.1 gives y = 0.03.
            const double next = 1 - 1.4 * a * a + b;
            b = 0.3 * a;
            a = next;
            store.SetCell(r, kX, a);
            store.SetCell(r, kY, b);
            // Alternates 0 and 1, 150 rows each, which makes a valid whole-number grouping and a
            // two-valued outcome for the tests and the logistic regression.
            store.SetCell(r, kGroup, r % 2);
            store.SetCell(r, kTime, r + 1);
        }
        // "gaps" holds values only where "short" has none.
        for (int r = 0; r < 10; ++r) {
            // Rows 0 to 9 get the values 0 to 9. Ten values are just below the 11 that the
            // smoothing and the DFT commands ask for.
            store.SetCell(r, kShort, r);
            // The first ten rows of "gaps" are marked missing and the next ten hold 1. As "short"
            // ends at row 9, no row has a value in both columns, and so the survival dialogs find
            // no complete case.
            store.SetCell(r, kGaps, kMissingValue);
            store.SetCell(r + 10, kGaps, 1);
        }
        // One value throughout, which leaves a split at the median nothing to separate.
        for (int r = 0; r < 300; ++r)
            store.SetCell(r, kConstant, 5);
        // Five values, 0, 1, 4, 9 and 16: they differ, so the commands that ask for at least 6 or
        // 8 values refuse the column for its length and not for being constant.
        for (int r = 0; r < 5; ++r)
            store.SetCell(r, kFive, r * r);
        // "blank" has a name and no value.
        const char* names[] = {"x", "y", "g", "t", "short", "gaps", "constant", "blank", "five"};
        // The names appear in the expected messages and are also how HeaderButton recognises a
        // column, so they have to stay distinct and in the order of the column constants.
        for (long c = 0; c < 9; ++c)
            store.SetColumnName(c + 1, names[c]);
        // The store was filled behind the window's back, so the grid is told to show the new
        // contents before any case looks for a header button.
        main->Sheet()->RefreshGrid();
    }

    // The texts of the message boxes asked; each is a "Warning" owned by
    // one of the owners given.
    static std::vector<std::string> Said(const platform::harness::ScriptedAsker& asker,
                                         const std::vector<const platform::Window*>& owners)
    {
        // The texts are kept in the order asked. Callers compare the whole list with a list of
        // one, so a missing box, a second box and a wrong text all fail.
        std::vector<std::string> said;
        for (std::size_t k = 0; k < asker.Asked().size(); ++k) {
            // Questions and owners are parallel lists: entry k of one belongs to entry k of the
            // other. That is why the loop counts instead of walking over the questions.
            const platform::Question& q = asker.Asked()[k];
            // The asker also records questions that are not message boxes; they say nothing to the
            // user about a refusal and are passed over.
            if (q.kind != platform::Question::Kind::MessageBox)
                continue;
            // The text is stored before caption and owner are checked, so a box with a wrong
            // caption still appears in the comparison of the caller.
            said.push_back(q.text);
            EXPECT_EQ(q.caption, "Warning") << q.text;
            // The owner is compared by address only. For a dialog case the list holds just the
            // dialog acted on, for a menu case the main window and the sheet.
            EXPECT_NE(std::find(owners.begin(), owners.end(), asker.Owners()[k]), owners.end())
                << "the box has another owner: " << q.text;
        }
        return said;
    }

    // The header button of sheet column `column` (1-based), brought into view.
    TItemButton& HeaderButton(long column)
    {
        // Moving the cursor to the column makes the grid scroll until the column is visible; a
        // column outside the view has no button to click.
        THexdraVer6Window& sheet = *main->Sheet();
        sheet.MoveCursorTo(1, column);
        // The scrolling has to be worked off before the buttons are read, or they could still
        // carry the names of the earlier view.
        platform::harness::ProcessEvents();
        // After scrolling, the position of a button differs from the number of its column, so the
        // button is found by the column's name. The column must have one.
        const std::string name = sheet.Store().GetColumnName(column);
        for (int k = 1; k < THexdraVer6Window::kGridColumns; ++k)
            if (sheet.ColumnButton(k).GetName() == name)
                return sheet.ColumnButton(k);
        // A reference has to be returned in any case, so the first button stands in after the
        // failure is recorded, and the test can go on to its next row.
        ADD_FAILURE() << "no header button shows column " << name;
        return sheet.ColumnButton(1);
    }

    // Dialogs below the main window and the sheet, the two parents that
    // the commands give their dialogs.
    std::vector<platform::Window*> Dialogs() const
    {
        // Only direct children of the two windows are looked at. Every entry has passed the cast
        // to Dialog, which Act relies on when it casts an entry back without a check.
        std::vector<platform::Window*> all;
        for (platform::Window* parent : {static_cast<platform::Window*>(main), static_cast<platform::Window*>(main->Sheet())})
            for (platform::Window* w : parent->Children())
                if (dynamic_cast<platform::Dialog*>(w))
                    all.push_back(w);
        return all;
    }

    // Opens the dialog of the case, takes its steps and closes it again;
    // actedOn: the dialog (compared only, it may be gone).
    void Act(const Refusal& c, const platform::Window*& actedOn)
    {
        // Shared by the modal and the modeless path, so both treat the steps alike.
        auto run = [&c, &actedOn](platform::Dialog& d) {
            // Noted before the first step, because a step may end the dialog and the caller still
            // needs its address to compare it with the owner of the box. If no dialog opens, the
            // caller's pointer stays null.
            actedOn = &d;
            for (const Step& step : c.steps)
                step(d);
            // Lets messages posted by the last step arrive while the dialog is still open, so that
            // a warning they raise counts for this case.
            platform::harness::ProcessEvents();
        };
        if (c.modal) {
            // Installed before the command is sent, because sending it does not return until the
            // modal dialog is closed; the steps can run only from within the dialog's own loop.
            platform::harness::DialogScript script([&](platform::Dialog& d) {
                // The script is called for other modal dialogs too. Only the one with the resource
                // id of the case is acted on.
                if (d.GetResourceId() != c.modal)
                    return;
                run(d);
                // A step may already have ended the dialog. If it is still there, as after a
                // refusal, it is cancelled here, since otherwise its loop would keep the command
                // from returning.
                if (d.IsCreated())
                    d.CmCancel();
            });
            // Search and replace are commands of the sheet window; the other modal dialogs are
            // opened from the main window.
            if (c.command == 404 || c.command == 405)
                main->Sheet()->SendCommand(c.command);
            else
                main->SendCommand(c.command);
            platform::harness::ProcessEvents();
            return;
        }
        // The modeless dialog is found by comparing the children before and after the command, as
        // the command itself does not hand it back.
        const std::vector<platform::Window*> before = Dialogs();
        main->SendCommand(c.command);
        platform::harness::ProcessEvents();
        platform::Dialog* opened = nullptr;
        for (platform::Window* w : Dialogs())
            if (std::find(before.begin(), before.end(), w) == before.end())
                opened = static_cast<platform::Dialog*>(w);
        // Ends Act alone, not the test. The caller then finds no warning and reports that as well,
        // and the loop moves on to the next case.
        ASSERT_NE(opened, nullptr) << "command " << c.command << " opened no dialog";
        run(*opened);
        // A dialog that ended itself is gone.
        const std::vector<platform::Window*> after = Dialogs();
        // Only the address is compared with the dialogs still there; the pointer is used again
        // only if it is found among them. Closing it here keeps the dialog of one case from being
        // open during the next.
        if (std::find(after.begin(), after.end(), opened) != after.end())
            opened->Destroy(platform::IDCANCEL);
        platform::harness::ProcessEvents();
    }
};

// A command of the main menu or the tool bar sent with the keyboard in the
// sheet, over the marked columns; or one of the column-header menu, chosen
// after a right click on the header of the marked column (of the blank
// column, which marks nothing, when none is to be marked).
struct MenuRefusal {
    // Text for the trace of a failing row. It is a string and not a pointer, because the rows of
    // the transform menu put theirs together at run time.
    std::string what;
    int command;
    // Empty means that the command meets a sheet without marks, which is the commonest refusal.
    // Rows for the header menu hold one column at most.
    std::vector<long> marked;  // 0-based sheet columns
    std::string said;
    // With 0 the sheet, its title, the report and the script must all stay as they were. A value
    // above 0 is for a mixed selection: Median Split over x, a constant and a blank column adds 1
    // column, for x, and names the two others in its warning.
    long added = 0;  // columns a command adds for the marked columns it could use
    // Chosen from the menu of a right click on a column header instead of being sent to the frame.
    bool header = false;
    // Such rows are moved to the front by the test, as the sheet is filled once and stays filled.
    bool emptySheet = false;  // sent before the sheet is filled
};

// Collects the rows from three sources: the transforms are read from the menu resource, so a newly
// added one is covered without a change here; the header menu commands come from a list of ids;
// the rest are written out with their own messages.
std::vector<MenuRefusal> MenuRefusals()
{
    const std::string nothing = "Missing setting: marked column. Sorry.";
    std::vector<MenuRefusal> rows;
    // Every transform of the menu (Prediction opens its own dialog).
    for (const platform::MenuItemTemplate& menu : platform::resources_registry::FindMenu(202)->items) {
        if (menu.text != "&Data Transformations")
            continue;
        // A std::function and not a plain lambda, because the walk calls itself for submenus and
        // needs a name to do so. It is captured by reference and used only while this scope lasts.
        std::function<void(const std::vector<platform::MenuItemTemplate>&)> walk =
            [&](const std::vector<platform::MenuItemTemplate>& items) {
                for (const platform::MenuItemTemplate& item : items) {
                    // Items without a submenu have an empty list, which ends the recursion.
                    walk(item.popup);
                    // Entries with command 0, such as those that only open a submenu, cannot be
                    // sent and give no row.
                    if (item.command && item.command != 11237)
                        rows.push_back({"transform " + item.text + ", nothing marked", item.command, {}, nothing});
                }
            };
        walk(menu.popup);
    }
    // Guards the loop above: if the menu's caption changed, the walk would find nothing and the
    // test would pass without trying a single transform.
    EXPECT_GT(rows.size(), 40u);
    // The column-header menu's calculations.
    for (int id : {11172, 11372, 11375, 11376, 11377, 11378, 11379, 11465, 11380, 11381, 11382, 11383, 11359, 11177,
                   11395})
        rows.push_back({"header menu " + std::to_string(id) + " on a column without values", id, {}, nothing, 0, true});
    // Fields left out at the end of a row take their defaults: no added column, sent from the
    // frame, on the filled sheet. The column constants used as marks are 0-based, and the names in
    // the messages are those FillSheet gives, for example "five" with 5 values where 6 or 8 are
    // needed.
    const std::vector<MenuRefusal> others = {
        {"Save (Time Series) As, nothing marked", 11401, {}, nothing},
        {"Copy (Selected Column), nothing marked", 11361, {}, nothing},
        {"Autocorrelation, nothing marked", 11164, {}, nothing},
        {"Calculate Gradient, nothing marked", 11282, {}, nothing},
        {"BDS, nothing marked", 11388, {}, nothing},
        {"Forward DFT, nothing marked", 11243, {}, nothing},
        {"Show Time Series, nothing marked", 11166, {}, nothing},
        {"Show Phase Space Embedding, nothing marked", 11217, {}, nothing},
        // Marked columns whose values the command cannot use.
        {"DFT Surrogate of 10 values", 11392, {kShort},
         "Invalid setting: marked column short (at least 11 values). Sorry."},
        {"Median Split of equal values", 11438, {kConstant},
         "Invalid setting: marked column constant (at least 3 values, not all equal). Sorry."},
        {"Make 40 <Split= of equal values", 11468, {kConstant},
         "Invalid setting: marked column constant (at least 3 values, not all equal). Sorry."},
        {"Interpolation (1:1) of 5 values", 11348, {kFive},
         "Invalid setting: marked column five (at least 6 values, 2 of them valid). Sorry."},
        {"Interpolation (1:10) of 5 values", 11193, {kFive},
         "Invalid setting: marked column five (at least 6 values, 2 of them valid). Sorry."},
        {"10-fold smoothing of 10 values", 11387, {kShort},
         "Invalid setting: marked column short (at least 11 values). Sorry."},
        {"Forward DFT of 10 values", 11243, {kShort},
         "Invalid setting: marked column short (at least 11 values). Sorry."},
        {"Autocorrelation of 5 values", 11164, {kFive},
         "Invalid setting: marked column five (at least 8 values). Sorry."},
        {"header Interpolation of 5 values", 11383, {kFive},
         "Invalid setting: marked column five (at least 6 values, 2 of them valid). Sorry.", 0, true},
        {"Z-Transformation of a column without values", 11286, {kBlank},
         "Invalid setting: marked column blank without values. Sorry."},
        {"Descriptive Statistics of a column without values", 11167, {kBlank},
         "Invalid setting: marked column blank without values. Sorry."},
        {"Frequencies of a column without values", 11168, {kBlank},
         "Invalid setting: marked column blank without values. Sorry."},
        {"Save (Time Series) As of a column without values", 11401, {kBlank},
         "Invalid setting: marked column blank without values. Sorry."},
        {"Show Time Series of a column without values", 11166, {kBlank},
         "Invalid setting: marked column blank without values. Sorry."},
        {"Show Phase Space Embedding of a column without values", 11217, {kBlank},
         "Invalid setting: marked column blank without values. Sorry."},
        {"header Delete All Columns at the Right of the first", 11173, {kX},
         "Invalid setting: the first column (New Sheet clears the whole sheet). Sorry.", 0, true},
        // Commands of the sheet itself.
        {"Reload without a file", 403, {}, "No work sheet to reload: open one first. Sorry."},
        {"Copy (Sheet) of an empty sheet", 11360, {}, "No column to copy: the work sheet is empty. Sorry.", 0, false,
         true},
        // The columns it could use get their result; the others are named.
        {"DFT Surrogate of x and of 10 values", 11392, {kX, kShort},
         "Invalid setting: marked column short (at least 11 values). Sorry.", 1},
        {"Median Split of x, a constant and a blank column", 11438, {kX, kConstant, kBlank},
         "Invalid setting: marked columns constant, blank (at least 3 values, not all equal). Sorry.", 1},
    };
    rows.insert(rows.end(), others.begin(), others.end());
    return rows;
}

// Everything the user sees of the sheet: names and values of its columns.
std::vector<std::pair<std::string, Series>> SheetContents(ColumnStore& store)
{
    std::vector<std::pair<std::string, Series>> all;
    // Column numbers are 1-based here. Columns without values are included with an empty series,
    // so a lost or renamed blank column is noticed too.
    for (long c = 1; c <= store.GetNumColumns(); ++c) {
        Series values;
        store.GetColumn(values, c, 1, 1, -1, 0);
        // A column may have no name, and a std::string cannot be built from a null pointer, so
        // such a column is recorded with an empty name.
        all.emplace_back(store.GetColumnName(c) ? store.GetColumnName(c) : "", values);
    }
    return all;
}

}  // namespace

// Sends each command in turn to the same running program and compares the state before and after
// it. The sheet must be back to its nine columns after each row, since the next row starts from
// what this one leaves.
TEST_F(DialogRefusals, EachMenuCommandWithoutUsableColumnsSaysWhyAndChangesNothing)
{
    Start("-");
    // One reference serves the whole loop, across the filling of the sheet and the deletion of
    // added columns.
    ColumnStore& store = main->Sheet()->Store();
    // Echo on: a refusal writes no script template either.
    if (!main->EchoAsScript())
        ASSERT_TRUE(main->SendCommand(11366));
    std::vector<MenuRefusal> rows = MenuRefusals();
    // Rows that need an empty sheet go first; the others keep their order. Once FillSheet has run,
    // nothing in the loop empties the sheet again.
    std::stable_partition(rows.begin(), rows.end(), [](const MenuRefusal& c) { return c.emptySheet; });
    for (const MenuRefusal& c : rows) {
        SCOPED_TRACE(c.what);
        // True once, at the first row that needs data; from then on the nine columns are there.
        if (!c.emptySheet && store.GetNumColumns() == 0)
            FillSheet();
        // Series earlier commands left behind are shown in place of the marks.
        gMainInput.clear();
        // Marks from the previous row would otherwise count for this one. The store numbers marked
        // columns from 1, hence the added 1 below.
        store.ClearColumnMarks();
        for (long column : c.marked)
            store.SetMarked(column + 1, true);
        // The command is to start from the sheet, as it does for a user working there, and an
        // earlier row may have left the focus elsewhere.
        main->Sheet()->FocusEditor();
        platform::harness::ProcessEvents();
        // The right click lands on a single header, so a row with more marked columns could not be
        // carried out as written.
        ASSERT_TRUE(!c.header || c.marked.size() <= 1);
        // The state is recorded only now, after marks, focus and pending events, so that changes
        // caused by the preparation are not blamed on the command.
        const auto sheet = SheetContents(store);
        const int modified = store.Modified();
        const std::string title = frame->GetWindowText();
        const std::string report = main->Report()->Text();
        const std::string script = main->ScriptEditor()->GetText();
        const std::size_t dialogs = Dialogs().size();
        // Has to exist before the command is sent, because it answers the boxes that the command
        // opens. A new one for each row starts with no recorded questions.
        platform::harness::ScriptedAsker asker;
        if (c.header) {
            // The choice is set up before the click, since the menu opens and waits for its answer
            // while the click is handled.
            asker.ChooseCommand(c.command);
            // With nothing marked, the click goes to the blank column, 0-based 7 and so number 8
            // here; otherwise to the one marked column.
            const long column = (c.marked.empty() ? kBlank : c.marked[0]) + 1;
            platform::harness::Click(HeaderButton(column), platform::Point{20, 10}, true);
        } else {
            EXPECT_TRUE(frame->SendCommand(c.command)) << "no window answered " << c.command;
        }
        platform::harness::ProcessEvents();
        // Exactly one warning is expected, also when several columns are unusable: they share a
        // box, as in "marked columns constant, blank".
        EXPECT_EQ(Said(asker, {main, main->Sheet()}), std::vector<std::string>{c.said});
        EXPECT_EQ(Dialogs().size(), dialogs) << "a dialog opened";
        if (c.added == 0) {
            EXPECT_TRUE(SheetContents(store) == sheet) << "the sheet changed";
            // Equal contents alone would not show a sheet that was written with the same values;
            // the modified state and the window title must not move either.
            EXPECT_EQ(store.Modified(), modified);
            EXPECT_EQ(frame->GetWindowText(), title);
            EXPECT_TRUE(main->Report()->Text() == report) << "the report changed";
            EXPECT_EQ(main->ScriptEditor()->GetText(), script) << "a refusal echoed its template";
        } else {
            // With 9 columns before and 1 added there must be 10 now. Anything else means that a
            // column was added for an unusable one or that a usable one was skipped.
            EXPECT_EQ(store.GetNumColumns(), static_cast<long>(sheet.size()) + c.added);
            // Removes the added columns from the last one down, so the numbers of those still to
            // go do not shift. DeleteColumn counts from 0: with 10 columns, k = 10 deletes index
            // 9.
            for (long k = store.GetNumColumns(); k > static_cast<long>(sheet.size()); --k)
                store.DeleteColumn(k - 1);
            // Compared after the deletion, which shows both that the source columns kept their
            // values and that the sheet is ready for the next row.
            EXPECT_TRUE(SheetContents(store) == sheet) << "a source column changed";
        }
    }
}

// Runs all dialog cases in one program session, on a sheet filled once. A case that altered the
// sheet or left a dialog open would therefore disturb those after it.
TEST_F(DialogRefusals, EachRefusalSaysWhyAndChangesNothing)
{
    const std::string folder = testsupport::MakeTempFolder("refusals");
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before any dialog opens it.
    std::ofstream(folder + "/" + kSeriesFile) << "2\r\n2\r\n2\r\n2\r\n2\r\n2\r\n2\r\n2\r\n";
    Start("-");
    FillSheet();
    ColumnStore& store = main->Sheet()->Store();
    for (const Refusal& c : Refusals(folder)) {
        SCOPED_TRACE(c.what);
        const long columns = store.GetNumColumns();
        // Taken anew for each case, so one change to the report fails only the case that made it.
        const std::string report = main->Report()->Text();
        // Created before Act and destroyed after the checks, so it catches every box of this case
        // and none of another.
        platform::harness::ScriptedAsker asker;
        const platform::Window* dialog = nullptr;
        Act(c, dialog);
        // Centred over the dialog, which has the keyboard back after OK.
        EXPECT_EQ(Said(asker, {dialog}), std::vector<std::string>{c.said});
        // Only the number of columns is compared here, which catches results written as new
        // columns; changed values within a column are not looked for.
        EXPECT_EQ(store.GetNumColumns(), columns) << "the sheet changed";
        EXPECT_TRUE(main->Report()->Text() == report) << "the report changed";
    }
}

// The "Hilfe" buttons of the split and matching dialogs say, as F1 does,
// that the help file cannot be shown here.
TEST_F(DialogRefusals, HelpButtonsSayThatTheHelpCannotBeShown)
{
    Start("-");
    FillSheet();
    // The two rows cover both paths of Act: the split dialog is modal and has a resource id, the
    // matching dialog is modeless.
    for (const Refusal& c : {Refusal{"split", 11205, 50008, {Press(9)}, kHelpFileNotice},
                             Refusal{"matching", kCmMatching, 0, {Press(9)}, kHelpFileNotice}}) {
        SCOPED_TRACE(c.what);
        platform::harness::ScriptedAsker asker;
        const platform::Window* dialog = nullptr;
        Act(c, dialog);
        // Stops the test unless there is exactly one question, since the lines below read the
        // first entry.
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, kHelpFileNotice);
        // Said is not used for these boxes, because it expects the caption "Warning", while this
        // notice is no refusal and has its own caption.
        EXPECT_EQ(asker.Asked()[0].caption, "Help");
    }
}

}  // namespace shelltest
