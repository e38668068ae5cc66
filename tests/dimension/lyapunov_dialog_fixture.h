/*
 * Drives dialogs by control id against a program started afresh for each test. A test calls Open
 * first, which stores the dialog in a shared pointer; the typing, picking, pressing and state
 * helpers then act on that dialog until another Open replaces it. Results are read back from the
 * store's columns or the main window's report text.
 */
#pragma once
// The whole program, headless, for the Lyapunov-family dialogs: fills sheet
// columns, opens a dialog by its main-window command, picks list items,
// types into edits by id, presses buttons and reads report and columns.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell_fixture.h"
#include "complexity/report_rows.h"
#include "numeric/TOutput.h"
#include "platform/button.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "sheet/THexdraVer6Window.h"

class LyapunovDialogTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Start("-");
        // Reports then print a decimal point, whatever the setting was after start.
        main->Report()->SetDecimalComma(false);
    }

    Series Column(long column)
    {
        Series s;
        Store().GetColumn(s, column, 1, 1, -1, 0);
        return s;
    }
    std::string ColumnName(long column)
    {
        const char* name = Store().GetColumnName(column);
        return name ? name : "";
    }

    // Throws instead of asserting, since gtest's fatal assertions need a void function; on failure
    // the pointer keeps its earlier value.
    template <class DialogClass = platform::Dialog>
    DialogClass& Open(int command)
    {
        DialogClass* opened = OpenedBy<DialogClass>(command);
        if (!opened)
            throw std::runtime_error("no dialog opened by " + std::to_string(command));
        dialog = opened;
        return *opened;
    }

    void Type(int id, const std::string& text)
    {
        ASSERT_TRUE(platform::harness::ReplaceText(*dialog, id, text)) << id;
        // Reading the text back catches an edit that accepts the call but holds something else.
        ASSERT_EQ(platform::harness::ControlText(*dialog, id), text) << id;
    }
    void Pick(int listId, int index) { ASSERT_TRUE(platform::harness::PickListItem(*dialog, listId, index)); }
    void Press(int id) { ASSERT_TRUE(platform::harness::ClickControl(*dialog, id)) << id; }
    void Tab(int page) { ASSERT_TRUE(platform::harness::PickTab(*dialog, 50373, page)); }
    std::string Text(int id) { return platform::harness::ControlText(*dialog, id); }
    bool Enabled(int id) { return platform::harness::IsControlEnabled(*dialog, id); }
    bool Checked(int id)
    {
        // The cast is unchecked, so id must name a check box of the open dialog.
        return static_cast<platform::CheckBox*>(dialog->ChildWithId(id))->GetCheck() == platform::BF_CHECKED;
    }
    void SetChecked(int id, bool on)
    {
        // A press toggles the box, so it is sent only when the state differs.
        if (Checked(id) != on)
            Press(id);
    }

    const std::string& Html() { return main->Report()->Text(); }
    ReportRows RowsSince(std::size_t from) { return ReadReportRows(Html(), from); }
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        // Advancing by one character counts overlapping matches: "aa" occurs twice in "aaa".
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    // Null until Open succeeds, and not deleted here.
    platform::Dialog* dialog = nullptr;
};
