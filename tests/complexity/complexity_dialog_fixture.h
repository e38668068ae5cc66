#pragma once
// The whole program, headless, for the information and complexity dialogs:
// fills sheet columns, opens a dialog by its main-window command, types into
// its edits by id, presses its buttons and reads the report and new columns.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>
#include <string>

#include "app/shell_fixture.h"
#include "numeric/TOutput.h"
#include "numeric/fixture_reader.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "report_rows.h"

class ComplexityDialogTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Start("-");
        main->Report()->SetDecimalComma(false);
        ForEachFixtureLine("information_reference.txt",
                           [this](const std::string& key, std::istream& in, std::istream&) { ref[key] = ReadNumbers(in); });
    }

    Series Column(long column)
    {
        Series s;
        Store().GetColumn(s, column, 1, 1, -1, 0);
        return s;
    }

    // The dialog the command opens (a new child of the main window).
    platform::Dialog& Open(int command)
    {
        platform::Dialog* opened = OpenedBy(command);
        if (!opened)
            throw std::runtime_error("no dialog opened by " + std::to_string(command));
        dialog = opened;
        return *opened;
    }

    // Replaces the text of an edit as the user would: select all, type.
    void Type(int id, const std::string& text)
    {
        ASSERT_TRUE(platform::harness::ReplaceText(*dialog, id, text)) << id;
        ASSERT_EQ(platform::harness::ControlText(*dialog, id), text) << id;
    }

    void Pick(int index) { ASSERT_TRUE(platform::harness::PickListItem(*dialog, 50056, index)); }
    void Press(int id) { ASSERT_TRUE(platform::harness::ClickControl(*dialog, id)) << id; }

    const std::string& Html() { return main->Report()->Text(); }
    ReportRows RowsSince(std::size_t from) { return ReadReportRows(Html(), from); }

    static void ExpectSeries(const Series& actual, const Series& expected, double tolerance)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], tolerance) << "at " << i;
    }

    std::map<std::string, Series> ref;
    platform::Dialog* dialog = nullptr;
};
