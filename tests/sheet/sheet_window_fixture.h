#pragma once
// A test main window around the sheet: it holds the vertical scroll bar,
// passes its scroll messages to the sheet, records the frame titles the
// sheet sets and counts command 23510. Each test gets its own store.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "numeric/missing_value.h"
#include "platform/messages.h"
#include "platform/scroll_bar.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "resources/register_all.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TItemButton.h"
#include "sheet/TPlanEdit.h"
#include "sheet/TTalmoStatic.h"
#include "sheet/sheet_host.h"

class TestSheetHost : public platform::Window, public SheetHost {
public:
    TestSheetHost() : platform::Window(nullptr, "Zelvox")
    {
        vbar = new platform::ScrollBar(this, 1, 2700, 0, 17, 490, false);
        Responses().OnVScroll([this](int code, int pos, platform::Window*) {
            if (sheet)
                sheet->EvVScroll(code, pos);
        });
        Responses().Command(THexdraVer6Window::CmClearWorkVectorsId, [this] { ++workVectorClears; });
    }
    platform::ScrollBar* SheetVerticalScrollBar() override { return vbar; }
    void SetFrameTitle(const std::string& title) override { titles.push_back(title); }
    TOutput* SheetReport() override { return report; }

    THexdraVer6Window* sheet = nullptr;
    platform::ScrollBar* vbar;
    TOutput* report = nullptr;
    std::vector<std::string> titles;
    int workVectorClears = 0;
};

class SheetWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resources::RegisterAll();
        host = std::make_unique<TestSheetHost>();
        sheet = new THexdraVer6Window(host.get(), host.get(), store);
        host->sheet = sheet;
        host->MoveWindow(0, 0, 2720, 490);
        ASSERT_TRUE(host->Create());
        sheet->MoveWindow(0, 0, 2700, 490);
        platform::harness::Activate(*host);
        // The first paint colours every control; let that settle before a
        // handler pumps messages.
        platform::harness::ProcessEvents(30);
        sheet->FocusEditor();
    }

    void TearDown() override { host.reset(); }

    // Fills column c (1-based) with values; missing values stay missing.
    void Fill(long column, const std::vector<double>& values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            store.SetCell(static_cast<long>(i), column - 1, values[i]);
        sheet->RefreshGrid();
    }

    std::vector<double> Column(long column)
    {
        Series s;
        store.GetColumn(s, column, 1, 1, -1, 0);
        return s;
    }

    std::string CellText(int r, int c) { return sheet->Cell(r, c).GetText(); }
    std::string Title() const { return host->titles.empty() ? std::string() : host->titles.back(); }

    // A left click on the header button of grid column c.
    void ClickHeader(int c, unsigned modifiers = 0)
    {
        platform::harness::Click(sheet->ColumnButton(c), platform::Point{20, 10}, false, modifiers);
    }

    // A right click on the header button of grid column c, choosing command
    // from its pop-up menu.
    void HeaderMenu(int c, int command)
    {
        platform::harness::ScriptedAsker asker;
        asker.ChooseCommand(command);
        platform::harness::Click(sheet->ColumnButton(c), platform::Point{20, 10}, true);
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].kind, platform::Question::Kind::PopupMenu);
    }

    // As HeaderMenu, for a command that answers in message boxes: their texts.
    std::vector<std::string> HeaderMenuSays(int c, int command)
    {
        platform::harness::ScriptedAsker asker;
        asker.ChooseCommand(command);
        platform::harness::Click(sheet->ColumnButton(c), platform::Point{20, 10}, true);
        std::vector<std::string> said;
        for (const platform::Question& q : asker.Asked())
            if (q.kind == platform::Question::Kind::MessageBox)
                said.push_back(q.text);
        return said;
    }

    ColumnStore store;
    std::unique_ptr<TestSheetHost> host;
    THexdraVer6Window* sheet = nullptr;
};
