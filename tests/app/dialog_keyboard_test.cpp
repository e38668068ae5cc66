// Every analysis dialog as a user meets it who works by keyboard alone,
// headless: opened from its menu command over a small sheet, Tab and
// Shift+Tab go round its controls in template order, Escape closes it, a
// run leaves the keyboard in the dialog (a typed key changes no sheet
// cell), and once it is closed the main window has the keyboard again with
// its commands enabled. The dialog lies in the screen's available area and
// the control with the keyboard is wholly seen there, also where the
// dialog is larger than the screen (ctest runs the check once more on a
// screen of 800 x 600 pixels).

#include "dimension/dimension_series.h"
#include "numeric/TOutput.h"
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dimension/dimension_series.h"
#include "numeric/TOutput.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/resource_registry.h"
#include "shell_fixture.h"

namespace shelltest {

namespace {

using platform::ControlKind;

struct Pick {
    int list;
    int item;
};

struct Typed {
    int edit;
    const char* text;
};

// A dialog, the menu command that opens it, the picks and settings a run
// needs and the button that runs it. Sheet columns: 0 "x", 1 "y" (two
// pieces of a Henon series), 2 "group", 3 "time", 4 "event".
struct KeyboardCase {
    int command;
    const char* name;
    std::vector<Pick> picks;
    int run;
    std::vector<Typed> typed = {};
    std::vector<int> toggled = {};  // check boxes flipped with Space
};

const std::vector<KeyboardCase>& Cases()
{
    static const std::vector<KeyboardCase> cases = {
        {11167, "Descriptive Statistics", {{50032, 0}}, 50133},
        {11168, "Frequencies", {{50032, 2}}, 50133},
        {11271, "Correlation (full)", {{50032, 0}, {50032, 1}}, 50133},
        {11402, "Correlation (... with ...)", {{50177, 0}, {50032, 1}}, 50133},
        {11273, "Cross-linked Correlation", {{50177, 0}, {50032, 1}}, 50133},
        {11288, "T-Test", {{50032, 0}, {50037, 1}}, 50412},
        {11353, "ANOVA", {{50032, 2}, {50037, 1}}, 50412},  // levels need whole-number groups
        {40002, "Kaplan-Meier", {{50032, 4}, {50074, 3}, {50037, 2}}, 50133},
        {11363, "ROC", {{50032, 4}, {50037, 0}, {50108, 1}}, platform::IDOK},
        {11302, "Multiple Regression", {{50032, 1}, {50037, 0}}, 50376},
        {11345, "Logistic Regression", {{50032, 4}, {50037, 0}}, platform::IDOK},
        {11354, "Cox Regression", {{50032, 4}, {50074, 3}, {50037, 0}}, 50133},
        {10842, "D2-KQ7", {{50171, 0}}, 50378, {{50391, "4"}, {50393, "1"}}},
        {11189, "Lyapunov", {{50303, 0}}, 50231, {{50049, "2"}, {50044, "1"}, {50121, "5"}, {50073, "0.001"}, {50079, "0.5"}}},
        {11191, "Time-Lag", {{50056, 0}}, 50378},
        {11367, "Symbolic Dynamics", {{50056, 0}}, 50083},
        {11403, "Grammar Complexity", {{50056, 0}}, 50083},
        {11418, "Dynamic Complexity (Dranholt)", {{50056, 0}}, 50378},
        {11169, "Recurrence Plots", {{50056, 0}}, 50378, {}, {50239}},
        {11255, "Polynom Fitting", {{50032, 3}, {50037, 0}}, platform::IDOK},
        {11237, "Prediction (Missing Data)", {{50074, 0}}, 50201,
         {{50044, "1"}, {50107, "1"}, {50049, "2"}, {50055, "MISSING"}, {50060, "1"}, {50068, "0.5"}}},
        {11259, "Create Time Series", {{50056, 0}}, platform::IDOK},
    };
    return cases;
}

bool TakesTheKeyboard(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Static:
    case ControlKind::BitmapStatic:
    case ControlKind::GroupBox:
    case ControlKind::ProgressBar: return false;
    default: return true;
    }
}

// What the user cannot see of the dialog and its control with the keyboard
// (empty: all of it is in the screen's available area).
std::string OutOfSight(platform::Dialog& d)
{
    const auto place = platform::harness::PlaceOnScreen(d);
    if (!place)
        return "the dialog is on no screen";
    std::string faults;
    if (!Inside(place->frame, place->available))
        faults += "the frame " + Describe(place->frame) + " reaches outside " + Describe(place->available) + "; ";
    const int id = platform::harness::FocusedControl(d);
    const auto sight = platform::harness::SeeControl(d, id);
    if (!sight)
        return faults + "no control has the keyboard";
    if (sight->seen != sight->whole || !Inside(sight->whole, place->available))
        faults += std::to_string(id) + " with the keyboard lies at " + Describe(sight->whole) + ", seen " +
                  Describe(sight->seen) + "; ";
    return faults;
}

std::string Ids(const std::vector<int>& ids)
{
    std::ostringstream s;
    for (int id : ids)
        s << id << ' ';
    return s.str();
}

class DialogKeyboard : public ShellTest {
protected:
    void StartWithSmallSheet()
    {
        Start("-");
        ColumnStore& store = main->Sheet()->Store();
        const Series x = dimtest::Henon(200), y = dimtest::Henon(200, 1500);
        Series group, time, event;
        for (int i = 0; i < 200; ++i) {
            group.push_back(i % 2);
            time.push_back(i + 1);
            event.push_back(i % 3 != 0);
        }
        store.AddColumn(x, "x", 0);
        store.AddColumn(y, "y", 0);
        store.AddColumn(group, "group", 0);
        store.AddColumn(time, "time", 0);
        store.AddColumn(event, "event", 0);
        main->Sheet()->RefreshGrid();
        main->Sheet()->FocusEditor();
        platform::harness::ProcessEvents();
    }

    // The shown, enabled controls that take the keyboard, in template order.
    static std::vector<int> TabStops(platform::Dialog& d)
    {
        std::vector<int> stops;
        for (const platform::ControlTemplate& c : platform::resources_registry::FindDialog(d.GetResourceId())->controls)
            if (TakesTheKeyboard(c.kind) && platform::harness::IsControlVisible(d, c.id) &&
                platform::harness::IsControlEnabled(d, c.id))
                stops.push_back(c.id);
        return stops;
    }

    // Opens the dialog of the case's command with the keyboard in the sheet
    // and runs act on it, from its own loop when it is modal.
    void OpenAndAct(const KeyboardCase& c, const std::function<void(platform::Dialog&)>& act)
    {
        main->Sheet()->FocusEditor();
        platform::harness::ProcessEvents();
        bool acted = false;  // dialogs a run opens are left to their defaults
        platform::harness::DialogScript script([&](platform::Dialog& d) {
            if (!acted) {
                acted = true;
                platform::harness::WaitFor([&] { return platform::harness::IsActive(d); }, 1000);
                act(d);
                CloseIfOpen(&d);
            }
        });
        ASSERT_TRUE(frame->ChooseMenuItem(c.command));
        platform::harness::ProcessEvents();
        if (acted)
            return;
        acted = true;
        platform::Dialog* opened = FindActiveDialog(frame);
        ASSERT_NE(opened, nullptr) << "no dialog is in front";
        act(*opened);
        CloseIfOpen(opened);
    }

    // Whether the dialog still exists with its window; a closed modeless
    // dialog deletes itself, so the pointer is only compared.
    bool IsOpen(const platform::Dialog* d) { return Holds(frame, d); }

    static bool Holds(platform::Window* w, const platform::Dialog* d)
    {
        for (platform::Window* c : w->Children())
            if ((c == d && c->IsCreated()) || Holds(c, d))
                return true;
        return false;
    }

    // A dialog a failed check left open is closed, so the next case starts clean.
    void CloseIfOpen(platform::Dialog* d)
    {
        if (IsOpen(d))
            d->Destroy(platform::IDCANCEL);
        platform::harness::ProcessEvents();
    }

    // The dialog below w (at any depth) that is the active window.
    static platform::Dialog* FindActiveDialog(platform::Window* w)
    {
        for (platform::Window* c : w->Children()) {
            if (auto* d = dynamic_cast<platform::Dialog*>(c); d && d->IsCreated() && platform::harness::IsActive(*d))
                return d;
            if (platform::Dialog* d = FindActiveDialog(c))
                return d;
        }
        return nullptr;
    }

    // The picks, settings and check boxes the case's run needs.
    static void Prepare(const KeyboardCase& c, platform::Dialog& d)
    {
        for (const Pick& p : c.picks)
            ASSERT_TRUE(platform::harness::PickListItem(d, p.list, p.item, platform::kControl))
                << "list " << p.list << " item " << p.item;
        for (const Typed& t : c.typed) {
            d.SetDlgItemText(t.edit, "");
            ASSERT_TRUE(platform::harness::TypeText(d, t.edit, t.text)) << "edit " << t.edit;
        }
        for (int box : c.toggled) {
            ASSERT_TRUE(platform::harness::FocusControl(d, box));
            platform::harness::PressKey(platform::VK_SPACE);
        }
    }

    std::vector<Series> SheetValues()
    {
        std::vector<Series> all;
        ColumnStore& store = main->Sheet()->Store();
        for (long c = 1; c <= store.GetNumColumns(); ++c) {
            Series s;
            store.GetColumn(s, c, 1, 1, -1, 0);
            all.push_back(s);
        }
        return all;
    }

    // Once a dialog has closed: the main window has the keyboard, and the
    // sheet's commands (which need the focus in the sheet) are enabled.
    void ExpectMainWindowHasTheKeyboard()
    {
        platform::harness::ProcessEvents(20);
        EXPECT_TRUE(platform::harness::IsActive(*frame));
        EXPECT_TRUE(Item(400).enabled) << "\"&New Sheet\" is gray";
        TMyControlBar& bar = *app->ToolBar();
        bar.IdleAction();
        for (int id : {400, 11238, 403, 11241})
            EXPECT_TRUE(bar.IsButtonEnabled(id)) << "tool-bar button " << id;
    }
};

}  // namespace

TEST_F(DialogKeyboard, EveryAnalysisDialogWorksByKeyboardAlone)
{
    StartWithSmallSheet();
    ExpectTheScreenAsked();
    platform::harness::ScriptedAsker asker;  // a run's questions are answered by their defaults
    using platform::harness::FocusedControl;
    using platform::harness::PressKey;
    for (const KeyboardCase& c : Cases()) {
        SCOPED_TRACE(c.name);

        // Round the controls with Tab and back with Shift+Tab; Escape closes.
        OpenAndAct(c, [&](platform::Dialog& d) {
            EXPECT_TRUE(platform::harness::IsActive(d));
            EXPECT_GE(FocusedControl(d), 0) << "the keyboard is not in the dialog it opened";
            const std::vector<int> stops = TabStops(d);
            ASSERT_FALSE(stops.empty());
            ASSERT_TRUE(platform::harness::FocusControl(d, stops[0]));
            std::vector<int> forward, backward, expectedForward, expectedBackward;
            std::string unseen;
            for (std::size_t i = 1; i <= stops.size(); ++i) {
                PressKey(platform::VK_TAB);
                forward.push_back(FocusedControl(d));
                expectedForward.push_back(stops[i % stops.size()]);
                unseen += OutOfSight(d);
            }
            for (std::size_t i = 1; i <= stops.size(); ++i) {
                PressKey(platform::VK_TAB, platform::kShift);
                backward.push_back(FocusedControl(d));
                expectedBackward.push_back(stops[(stops.size() * 2 - i) % stops.size()]);
                unseen += OutOfSight(d);
            }
            EXPECT_EQ(Ids(forward), Ids(expectedForward)) << "Tab from " << stops[0];
            EXPECT_EQ(Ids(backward), Ids(expectedBackward)) << "Shift+Tab from " << stops[0];
            EXPECT_EQ(unseen, "") << "by Tab and Shift+Tab";
            ASSERT_TRUE(platform::harness::FocusControl(d, stops[0]));
            PressKey(platform::VK_ESCAPE);
            platform::harness::ProcessEvents();
            EXPECT_FALSE(IsOpen(&d)) << "Escape left the dialog open";
        });
        ExpectMainWindowHasTheKeyboard();

        // Enter from the first control presses the dialog's run button (its
        // default button), never Stop or Close.
        {
            const std::size_t reportBefore = main->Report()->Text().size();
            const long columnsBefore = main->Sheet()->Store().GetNumColumns();
            const std::size_t askedBefore = asker.Asked().size();
            OpenAndAct(c, [&](platform::Dialog& d) {
                Prepare(c, d);
                ASSERT_TRUE(platform::harness::FocusControl(d, TabStops(d)[0]));
                PressKey(platform::VK_RETURN);
                platform::harness::ProcessEvents(300);
            });
            EXPECT_EQ(asker.Asked().size(), askedBefore) << asker.Asked().back().text;
            EXPECT_TRUE(main->Report()->Text().size() > reportBefore ||
                        main->Sheet()->Store().GetNumColumns() > columnsBefore)
                << "Enter ran nothing";
            ExpectMainWindowHasTheKeyboard();
        }

        // Run on the short series by the keyboard: the keyboard stays on the
        // pressed button, a typed digit changes no sheet cell, Escape closes.
        std::vector<Series> beforeTyping;
        const std::size_t reportBefore = main->Report()->Text().size();
        const long columnsBefore = main->Sheet()->Store().GetNumColumns();
        const std::size_t askedBefore = asker.Asked().size();
        OpenAndAct(c, [&](platform::Dialog& d) {
            Prepare(c, d);
            ASSERT_TRUE(platform::harness::FocusControl(d, c.run));
            PressKey(platform::VK_SPACE);
            platform::harness::ProcessEvents(300);
            if (!IsOpen(&d))
                return;  // the run button closes this dialog
            EXPECT_TRUE(platform::harness::IsActive(d)) << "the dialog lost the keyboard in its run";
            EXPECT_EQ(FocusedControl(d), c.run) << "the keyboard left the pressed button";
            beforeTyping = SheetValues();
            PressKey('7');
            PressKey(platform::VK_ESCAPE);
            platform::harness::ProcessEvents();
            EXPECT_FALSE(IsOpen(&d)) << "Escape after the run left the dialog open";
        });
        // The run computed: it was not refused, and it reported or stored something.
        EXPECT_EQ(asker.Asked().size(), askedBefore) << asker.Asked().back().text;
        EXPECT_TRUE(main->Report()->Text().size() > reportBefore || main->Sheet()->Store().GetNumColumns() > columnsBefore)
            << "the run did nothing";
        if (!beforeTyping.empty()) {
            std::string committed;  // what the sheet's cell editor holds goes into the sheet
            main->Sheet()->GetCellText(1, 1, committed, 4, 1);
            EXPECT_EQ(SheetValues(), beforeTyping) << "a typed 7 reached the sheet";
        }
        ExpectMainWindowHasTheKeyboard();
    }
}

}  // namespace shelltest
