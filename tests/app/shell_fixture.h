#pragma once
// The whole program as it starts, without its main loop: the application
// object with an argument, its frame, tool bar and main window, headless.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/TKq7App.h"
#include "app/TKq7Window.h"
#include "app/TMyControlBar.h"
#include "app/TSDIDecFrame.h"
#include "numeric/TOutput.h"
#include "platform/layout_survey.h"
#include "platform/test_harness.h"
#include "resources/register_all.h"
#include "script/Syntax.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/column_store.h"
#include "support/html_balance.h"

namespace shelltest {

inline bool Inside(const platform::Rect& inner, const platform::Rect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// "left,top widthxheight".
inline std::string Describe(const platform::Rect& r)
{
    return std::to_string(r.left) + ',' + std::to_string(r.top) + ' ' + std::to_string(r.Width()) + 'x' +
           std::to_string(r.Height());
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resources::RegisterAll();
        ForgetTheSheet();
    }

    void TearDown() override
    {
        platform::harness::ProcessEvents();
        // Whatever the test ran, the report it leaves is well-formed HTML.
        if (app && main)
            EXPECT_EQ(testsupport::WholeReportProblems(main->Report()->Text()), "");
        app.reset();
        platform::harness::ProcessEvents();
        ForgetTheSheet();
    }

    // The one sheet of the process as at the program's start: no cells and
    // no file, so Reload in one test never reads a file an earlier one opened.
    static void ForgetTheSheet()
    {
        SheetColumnStore().Clear();
        SheetColumnStore().SetCurrentFile("");
    }

    // Builds and shows the program's windows for the argument.
    void Start(const std::string& argument)
    {
        app = std::make_unique<TKq7App>(argument);
        ASSERT_TRUE(app->InitInstance());
        frame = app->Frame();
        main = dynamic_cast<TKq7Window*>(frame->GetClientWindow());
        ASSERT_NE(main, nullptr);
        platform::harness::Activate(*frame);
        platform::harness::ProcessEvents();
    }

    platform::MenuItemState Item(int id) { return frame->QueryMenuItem(id); }

    // A check that ctest also runs on a screen of a given size names that
    // size in ZELVOX_SCREEN ("800x600"): the program's screen must be it.
    void ExpectTheScreenAsked()
    {
        const char* asked = std::getenv("ZELVOX_SCREEN");
        if (!asked)
            return;
        const auto place = platform::harness::PlaceOnScreen(*frame);
        ASSERT_TRUE(place.has_value());
        EXPECT_EQ(std::to_string(place->screen.Width()) + 'x' + std::to_string(place->screen.Height()), asked);
    }

    // The window of kind W that a command of the main window opens beside
    // it or on the sheet (a dialog unless said); null if none opened.
    template <class W = platform::Dialog>
    W* OpenedBy(int command)
    {
        const auto children = [this] {
            std::vector<platform::Window*> all = main->Children();
            for (platform::Window* w : main->Sheet()->Children())
                all.push_back(w);
            return all;
        };
        const std::vector<platform::Window*> before = children();
        main->SendCommand(command);
        platform::harness::ProcessEvents();
        W* opened = nullptr;
        for (platform::Window* w : children())
            if (std::find(before.begin(), before.end(), w) == before.end())
                if (auto* found = dynamic_cast<W*>(w))
                    opened = found;
        return opened;
    }

    ColumnStore& Store() { return main->Sheet()->Store(); }

    // Column c (1-based) named name holds values from its first row on.
    void Put(long column, const std::string& name, const Series& values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            Store().SetCell(static_cast<long>(i), column - 1, values[i]);
        Store().SetColumnName(column, name);
        main->Sheet()->RefreshGrid();
    }

    std::unique_ptr<TKq7App> app;
    TSDIDecFrame* frame = nullptr;
    TKq7Window* main = nullptr;
};

}  // namespace shelltest
