#pragma once
// The built-in commands on a real sheet window with a report buffer that
// only collects HTML; helpers read the report's table rows back as cells
// and load the R reference columns of data/statistics_reference.txt.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "app/builtin_commands.h"
#include "numeric/fixture_reader.h"
#include "sheet/sheet_window_fixture.h"
#include "support/html_balance.h"

using Rows = std::vector<std::vector<std::string>>;

class BuiltinTest : public SheetWindowTest {
protected:
    void SetUp() override
    {
        SheetWindowTest::SetUp();
        report.SetDecimalComma(false);
        commands = std::make_unique<BuiltinCommands>(
            BuiltinContext{store, report, workspace, selection, work, host.get(), {}, {}}, sheet);
        commands->selectionDialogShown = [this](Auswahl& d) { dialog = &d; };
        ForEachFixtureLine("statistics_reference.txt",
                           [this](const std::string& key, std::istream& in, std::istream&) { ref[key] = ReadNumbers(in); });
        ASSERT_FALSE(ref.empty());
    }

    void TearDown() override
    {
        // Whatever the test ran, the report it leaves is well-formed HTML.
        EXPECT_EQ(testsupport::WholeReportProblems(report.Text()), "");
        SheetWindowTest::TearDown();
    }

    // Column c named name holding the reference column of that key.
    void Put(long column, const std::string& name, const Series& values)
    {
        Fill(column, values);
        store.SetColumnName(column, name);
    }

    void Mark(std::initializer_list<long> columns)
    {
        store.ClearColumnMarks();
        for (long c : columns)
            store.SetMarked(c, true);
    }

    // Runs a command that opens the selection dialog and returns the dialog.
    Auswahl& Open(int command)
    {
        dialog = nullptr;
        EXPECT_TRUE(commands->Run(command));
        if (!dialog)
            throw std::runtime_error("no selection dialog");
        return *dialog;
    }

    // Picks columns (1-based) in a list of the open dialog.
    void Pick(int list, std::initializer_list<long> columns)
    {
        for (long c : columns)
            ASSERT_TRUE(platform::harness::PickListItem(*dialog, list, static_cast<int>(c - 1), platform::kControl));
    }

    void Start() { ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kStart)); }

    // Table rows of the report written since `from` (an offset into Text()).
    Rows TableRows(std::size_t from = 0) const
    {
        Rows rows;
        const std::string& html = report.Text();
        std::size_t at = html.find("<tr>", from);
        while (at != std::string::npos) {
            const std::size_t end = html.find("</tr>", at);
            if (end == std::string::npos)
                break;
            std::vector<std::string> cells;
            std::string cell;
            for (std::size_t i = at + 4; i < end; ++i) {
                const char c = html[i];
                if (c == '<') {
                    const std::size_t close = html.find('>', i);
                    const std::string tag = html.substr(i + 1, close - i - 1);
                    if (tag == "/td" || tag == "/th") {
                        cells.push_back(Unescape(cell));
                        cell.clear();
                    }
                    i = close;
                } else if (c != '\r' && c != '\n' && c != '\t') {
                    cell += c;
                }
            }
            rows.push_back(cells);
            at = html.find("<tr>", end);
        }
        return rows;
    }

    static std::string Unescape(std::string text)
    {
        for (const auto& [entity, c] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
            for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at))
                text.replace(at, entity.size(), c);
        }
        return text;
    }

    // The row whose first cell is key; fails the test when there is none.
    std::vector<std::string> Row(const Rows& rows, const std::string& key) const
    {
        for (const auto& r : rows)
            if (!r.empty() && r[0] == key)
                return r;
        ADD_FAILURE() << "no row " << key << " in\n" << report.Text();
        return std::vector<std::string>(32);
    }

    static double Number(const std::string& cell) { return std::stod(cell); }

    // Values printed with six decimals agree with the reference to 1e-6.
    static void ExpectCell(const std::string& cell, double expected)
    {
        EXPECT_NEAR(Number(cell), expected, 1.5e-6 * std::max(1.0, std::fabs(expected))) << cell;
    }

    static void ExpectSeries(const Series& actual, const Series& expected, double tolerance = 1e-9)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            if (IsMissing(expected[i]))
                EXPECT_TRUE(IsMissing(actual[i])) << "row " << i;
            else
                EXPECT_NEAR(actual[i], expected[i], tolerance) << "row " << i;
        }
    }

    TOutput report;
    TDataVerwaltenNew workspace{nullptr, "Workspace"};
    AnalysisSelection selection;
    Series input, result, listA, listB;
    MainWorkVectors work{input, result, listA, listB};
    std::unique_ptr<BuiltinCommands> commands;
    Auswahl* dialog = nullptr;
    std::map<std::string, Series> ref;
};
