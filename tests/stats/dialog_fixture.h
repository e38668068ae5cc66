#pragma once
// The running program with its sheet, report and menu, headless: tests put
// columns into the sheet, open the statistics dialogs by their commands,
// drive their controls and read the report's table rows back.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/shell_fixture.h"
#include "numeric/TOutput.h"
#include "platform/button.h"
#include "platform/test_harness.h"
#include "stats/Testverfahren.h"
#include "tests/stats/reference_fixture.h"

using Rows = std::vector<std::vector<std::string>>;

class StatsDialogTest : public shelltest::ShellTest {
public:
    // How a printed number is held to its reference.
    enum class Printed { kFixed, kThreeDecimals, kSignificant, kNormalByT };

protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Start("-");
        main->Report()->SetDecimalComma(false);
    }

    void TearDown() override
    {
        if (dialog)
            dialog->CloseWindow();
        dialog = nullptr;
        ShellTest::TearDown();
    }

    ColumnStore& Store() { return main->Sheet()->Store(); }

    // Column c holds exactly these values (it is emptied first).
    void Put(long column, const Series& values, const std::string& name)
    {
        Store().ColumnArray(column).clear();
        for (std::size_t i = 0; i < values.size(); ++i)
            Store().SetCell(static_cast<long>(i), column - 1, values[i]);
        Store().SetColumnName(column, name);
    }

    // Opens the test dialog through its menu command; the dialog must open.
    Testverfahren& Open(int command)
    {
        if (dialog)
            dialog->CloseWindow();
        dialog = nullptr;
        EXPECT_TRUE(frame->ChooseMenuItem(command)) << command;
        platform::harness::ProcessEvents();
        dialog = Newest<Testverfahren>();
        if (!dialog)
            throw std::runtime_error("no test dialog for " + std::to_string(command));
        return *dialog;
    }

    // The most recently opened dialog of that class among the main window's children.
    template <class D>
    D* Newest()
    {
        const auto& children = main->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (auto* d = dynamic_cast<D*>(*it))
                return d;
        return nullptr;
    }

    void Pick(int list, long column)
    {
        ASSERT_TRUE(platform::harness::PickListItem(*dialog, list, static_cast<int>(column - 1)));
    }
    void Click(int id) { ASSERT_TRUE(platform::harness::ClickControl(*dialog, id)) << id; }
    void Type(int id, const std::string& text) { ASSERT_TRUE(platform::harness::TypeText(*dialog, id, text)) << id; }
    bool Enabled(int id) { return platform::harness::IsControlEnabled(*dialog, id); }
    std::string Text(int id) { return platform::harness::ControlText(*dialog, id); }
    bool Checked(int id)
    {
        auto* box = dynamic_cast<platform::CheckBox*>(dialog->ChildWithId(id));
        return box && box->GetCheck() == platform::BF_CHECKED;
    }

    // Presses "Calculate" and returns the table rows it wrote.
    Rows Calculate()
    {
        reportStart = main->Report()->Text().size();
        Click(Testverfahren::kCalculate);
        return TableRows(reportStart);
    }
    std::string NewReportText() const { return main->Report()->Text().substr(reportStart); }

    // The one-factor ANOVA through the test dialog of the grouping values
    // (column 1, "g") and the dependent values (column 2, "y").
    Rows Anova(const Series& groups, const Series& values)
    {
        Put(1, groups, "g");
        Put(2, values, "y");
        Open(11353);
        Pick(Testverfahren::kList1, 1);
        Pick(Testverfahren::kList2, 2);
        return Calculate();
    }

    // Table rows of the report from an offset into its text, cell by cell.
    Rows TableRows(std::size_t from) const
    {
        Rows rows;
        const std::string& html = main->Report()->Text();
        for (std::size_t at = html.find("<tr>", from); at != std::string::npos; at = html.find("<tr>", at)) {
            const std::size_t end = html.find("</tr>", at);
            std::vector<std::string> cells;
            std::string cell;
            for (std::size_t i = at + 4; i < end; ++i) {
                if (html[i] == '<') {
                    const std::size_t close = html.find('>', i);
                    const std::string tag = html.substr(i + 1, close - i - 1);
                    if (tag == "/td" || tag == "/th") {
                        cells.push_back(Unescape(cell));
                        cell.clear();
                    }
                    i = close;
                } else if (html[i] != '\r' && html[i] != '\n' && html[i] != '\t') {
                    cell += html[i];
                }
            }
            rows.push_back(cells);
            at = end;
        }
        return rows;
    }

    static std::string Unescape(std::string text)
    {
        for (const auto& [entity, c] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"},
                                        {"&quot;", "\""}, {"&amp;", "&"}}) {
            for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at))
                text.replace(at, entity.size(), c);
        }
        return text;
    }

    // The cells of the n-th row (0-based) whose first cell is key.
    static std::vector<std::string> Row(const Rows& rows, const std::string& key, int n = 0)
    {
        for (const auto& r : rows)
            if (!r.empty() && r[0] == key && n-- == 0)
                return r;
        ADD_FAILURE() << "no row " << key;
        return std::vector<std::string>(16);
    }


    // One expected cell: the row's key, which occurrence, the cell and the value.
    struct Expected {
        std::string key;
        int occurrence;
        std::size_t cell;
        double value;
        Printed printed;
    };

    static void ExpectCells(const Rows& rows, const std::vector<Expected>& table)
    {
        for (const Expected& e : table) {
            const std::vector<std::string> row = Row(rows, e.key, e.occurrence);
            ASSERT_GT(row.size(), e.cell) << e.key;
            const double printed = std::stod(row[e.cell]);
            // %lf keeps six decimals, %g six digits; p values through the
            // t with 90000 or 99999 df hold to 2e-5.
            const double tolerance = e.printed == Printed::kFixed           ? 5.01e-7
                                     : e.printed == Printed::kThreeDecimals ? 5.01e-4
                                     : e.printed == Printed::kSignificant ? 5.01e-6 * std::fabs(e.value)
                                                                          : 2e-5;
            EXPECT_NEAR(printed, e.value, tolerance) << e.key << " cell " << e.cell << ": " << row[e.cell];
        }
    }

    Testverfahren* dialog = nullptr;
    std::size_t reportStart = 0;
};
