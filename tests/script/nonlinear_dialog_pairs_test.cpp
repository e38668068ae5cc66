// The nonlinear script commands against the dialogs a user would fill in by
// hand with the same settings on the same column: the report text of the
// D2 dialog's automatic mode, and the recurrence dialog's table.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "complexity/Recurrance.h"
#include "complexity/report_rows.h"
#include "dimension/D2Komplett.h"
#include "numeric/missing_value.h"
#include "platform/button.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "script_run_fixture.h"

namespace shelltest {
namespace {

namespace h = platform::harness;

Series Henon(int n)
{
    Series x;
    double a = 0.1, b = 0.1;
    for (int i = 0; i < n + 100; ++i) {
        const double next = 1 - 1.4 * a * a + b;
        b = 0.3 * a;
        a = next;
        if (i >= 100)
            x.push_back(a);
    }
    return x;
}

class NonlinearDialogPairsTest : public ScriptRunTest {
protected:
    void SetUp() override
    {
        ScriptRunTest::SetUp();
        main->Report()->SetDecimalComma(false);
    }

    // Opens a dialog by the main window's command, as the menu does.
    platform::Window& Open(int command)
    {
        if (auto* w = OpenedBy<platform::Window>(command))
            dialog = w;
        if (!dialog)
            throw std::runtime_error("no dialog");
        return *dialog;
    }
    void Type(int id, const std::string& text)
    {
        ASSERT_TRUE(h::ReplaceText(*dialog, id, text)) << id;
    }
    void Press(int id) { ASSERT_TRUE(h::ClickControl(*dialog, id)) << id; }
    void SetCheck(int id, bool on)
    {
        auto* box = static_cast<platform::CheckBox*>(dialog->ChildWithId(id));
        if ((box->GetCheck() == platform::BF_CHECKED) != on)
            Press(id);
    }

    // What the report gained while `action` ran.
    template <class Action>
    std::string Added(Action action)
    {
        const std::size_t before = main->Report()->Text().size();
        action();
        return main->Report()->Text().substr(before);
    }

    platform::Window* dialog = nullptr;
};

// The report without its line ends: the report's flush timer adds one
// whenever a long run pumps messages past its delay, so where they fall
// depends on the machine's speed, not on what was computed.
std::string Flat(const std::string& html)
{
    std::string flat;
    for (char c : html)
        if (c != '\r' && c != '\n')
            flat += c;
    return flat;
}

// The report part a "D2/KQ7" run adds, without the run text's link that
// follows it; the command's own "Loading variable" lines must lead it.
std::string D2CommandPart(const std::string& added)
{
    const std::string flat = Flat(added);
    const std::string loading = "<br>Loading variable: v1<br><br>";
    EXPECT_EQ(flat.substr(0, loading.size()), loading);
    const std::size_t link = flat.rfind("<h2>Text-File-Output");
    return flat.substr(loading.size(), link - loading.size());
}

// Splits a method-2 report at its "Start of KQ7" line: the D2 run before
// it, the KQ7 run after it.
std::pair<std::string, std::string> AtStartOfKq7(const std::string& report)
{
    const std::string line = "Start of KQ7<br>";
    const std::size_t at = report.find(line);
    EXPECT_NE(at, std::string::npos) << report;
    if (at == std::string::npos)
        return {report, ""};
    return {report.substr(0, at), report.substr(at + line.size())};
}

// "D2/KQ7" gives the report (and the KQ7 columns) a user gets from the D2
// dialog's "Automatic" button after filling in the command's settings: with
// a given scaling region, the command's D2 and KQ7 runs are the button's;
// without one, the button's search run, run over the found region and KQ7
// run are the command's methods 1 (search, then fixed) and 2 (KQ7 part).
TEST_F(NonlinearDialogPairsTest, D2CommandReportEqualsTheDialogsAutomaticMode)
{
    FillSheet({Henon(500)});
    const std::string script = "D2/KQ7\r\n1\r\n2\r\n4\r\n2\r\n1\r\n0\r\n15\r\n";
    auto command = [&](const std::string& region, int method) {
        return D2CommandPart(
            Added([&] { RunScript(script + region + "\r\n" + std::to_string(method) + "\r\n0\r\n"); }));
    };
    const std::string withRegion = command("-4.5\r\n-1.5", 2);
    const long columns = Store().GetNumColumns();
    ASSERT_GT(columns, 1);
    const std::string searchThenFixed = command("-1\r\n-1", 1);
    const std::string searchThenKq7 = command("-1\r\n-1", 2);
    ASSERT_EQ(Store().GetNumColumns(), 2 * columns - 1);

    h::ScriptedAsker asker;
    Open(10842);
    ASSERT_TRUE(h::PickListItem(*dialog, 50171, 0));
    auto automatic = [&](bool fixed) {
        return Added([&] {
            ASSERT_TRUE(h::PickTab(*dialog, 50373, 0));
            Type(50384, "2");
            Type(50391, "4");
            Type(50393, "2");
            Type(50394, "1");
            Type(50398, "120");
            SetCheck(50127, false);
            SetCheck(50134, fixed);
            if (fixed) {
                Type(50049, "-4.5");
                Type(50060, "-1.5");
            }
            Type(50100, "6");
            ASSERT_TRUE(h::PickTab(*dialog, 50373, 1));
            Type(50360, "15");
            Type(50355, "0.8");
            Type(50356, "0.23");
            Type(50357, "0.13");
            Type(50358, "0.23");
            Type(50354, "0.6");
            SetCheck(50366, false);
            SetCheck(50368, true);
            SetCheck(50367, false);
            ASSERT_TRUE(h::PickTab(*dialog, 50373, 2));
            Press(50352);
        });
    };
    const auto [d2, kq7] = AtStartOfKq7(withRegion);
    EXPECT_EQ(Flat(automatic(true)), d2 + kq7);
    // The KQ7 columns of both runs: same names, same values.
    const long added = columns - 1;
    ASSERT_EQ(Store().GetNumColumns(), 2 * columns - 1 + added);
    for (long c = 2; c <= columns; ++c) {
        EXPECT_EQ(Name(c), Name(c + 2 * added));
        EXPECT_EQ(Column(c), Column(c + 2 * added)) << Name(c);
    }

    EXPECT_EQ(Flat(automatic(false)), searchThenFixed + AtStartOfKq7(searchThenKq7).second);
}

// The command's nine measures are the dialog's table for the same column,
// embedding and share of neighbours (radius from the largest distance); a
// gap in the column is filled with the last valid value by both.
TEST_F(NonlinearDialogPairsTest, RecurrenceCommandEqualsTheDialogsTable)
{
    const std::string recoded = "Missing data was recoded with last valid data point.";
    FillSheet({Henon(400)});
    h::ScriptedAsker asker;
    Open(11169);
    ASSERT_TRUE(h::PickListItem(*dialog, Recurrance::kPicker, 0));
    SetCheck(Recurrance::kSaveBitmap, false);
    const struct {
        const char *spacing, *delay, *dimension, *share;
        bool gap;
    } cases[] = {{"1", "1", "3", "0.05", false},
                 {"2", "3", "2", "0.1", false},
                 {"1", "2", "5", "0.2", false},
                 {"1", "1", "3", "0.05", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.spacing) + " " + c.delay + " " + c.dimension + " " + c.share);
        if (c.gap) {
            Store().SetCell(120, 0, kMissingValue);
            Store().SetCell(121, 0, kMissingValue);
        }
        Type(Recurrance::kSpacing, c.spacing);
        Type(Recurrance::kDelay, c.delay);
        Type(Recurrance::kDimension, c.dimension);
        Type(Recurrance::kDistance, c.share);
        const std::string table = Added([&] { Press(Recurrance::kCalculate); });
        EXPECT_EQ(table.find(recoded) != std::string::npos, c.gap);
        const ReportRows rows = ReadReportRows(table);
        std::string expected = kStart + "Recurrence-Plot Kennwerte\r\n";
        for (const char* m : {"RR", "DET", "LAM", "RATIO", "L", "L(max)", "TT", "V(max)", "ENTR"})
            expected += std::string(m) + " = " + FindReportRow(rows, m).at(1) + "\r\n";
        expected += "\r\n" + kEnd;
        std::string text;
        const std::string report = Added([&] {
            text = RunScript(std::string("Recurrence-Plot Kennwerte\r\n1\r\n1\r\n-1\r\n") + c.spacing + "\r\n" +
                             c.delay + "\r\n" + c.dimension + "\r\n" + c.share + "\r\n");
        });
        EXPECT_EQ(text, expected);
        EXPECT_EQ(report.find(recoded) != std::string::npos, c.gap);
    }
}

}  // namespace
}  // namespace shelltest
