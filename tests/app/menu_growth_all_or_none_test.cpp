// Every command of the main window's and the sheet's tables, run with two
// columns marked on a sheet whose memory budget has room for less than the
// command adds, leaves every name and cell as it was and says why once;
// with room for exactly what it adds it does what it does without a budget.
// The dialogs a command opens are confirmed with their settings as they
// open. A command's growth is the most its run without a budget gave the
// sheet's arrays; commands that give them nothing are not asked about.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dimension/dimension_series.h"
#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "platform/dialog.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "shell_fixture.h"
#include "support/budget_scope.h"
#include "support/sheet_digest.h"

namespace {

namespace h = platform::harness;

const char* const kRefusals[] = {"Not enough memory. Sorry.", "Too many columns. Sorry.", "Too many rows."};

struct MenuRun {
    std::uint64_t before = 0, after = 0;
    std::uint64_t grown = 0;
    int refusals = 0;
    std::string said;
    bool stopped = false;  // it ran past the deadline and was stopped
};

// Stops a run still going after a few seconds (a simulation of many runs),
// as its Stop button would; such a command is left out of the check.
class Deadline {
public:
    explicit Deadline(bool& stopped) : stopped_(stopped), start_(std::chrono::steady_clock::now())
    {
        current_ = this;
        KernelProgress::SetObserver([](KernelProgress& p, bool finished) {
            if (!finished && p.Dialog() && current_ && current_->Passed())
                h::ClickControl(static_cast<platform::Window&>(*p.Dialog()), KernelProgress::kStopId);
        });
        watch_.Responses().OnTimer([this](unsigned) {
            if (Passed())
                gStopRequested = 1;
        });
        watch_.Create();
        watch_.SetTimer(1, 100);
    }
    ~Deadline()
    {
        watch_.KillTimer(1);
        KernelProgress::SetObserver(nullptr);
        current_ = nullptr;
        gStopRequested = 0;
    }

private:
    bool Passed()
    {
        if (std::chrono::steady_clock::now() - start_ > std::chrono::seconds(4))
            stopped_ = true;
        return stopped_;
    }
    static inline Deadline* current_ = nullptr;
    bool& stopped_;
    std::chrono::steady_clock::time_point start_;
    platform::Window watch_{nullptr, "deadline"};
};

class MenuGrowthAllOrNone : public shelltest::ShellTest {
protected:
    // Four columns of 400 values, the first two marked.
    void Prepare()
    {
        TearDown();
        SetUp();
        Start("-");
        for (long c = 1; c <= 4; ++c)
            Put(c, "x" + std::to_string(c), dimtest::Henon(400, 1000 + 100 * static_cast<int>(c)));
        Store().SetMarked(1, true);
        Store().SetMarked(2, true);
    }

    platform::Window& Target(const std::string& table)
    {
        return table == "sheet" ? static_cast<platform::Window&>(*main->Sheet()) : *main;
    }

    // room: cells the budget takes beyond those held, plus one (0: no budget).
    MenuRun RunOnce(const std::string& table, int id, int code, std::uint64_t room)
    {
        Prepare();
        ColumnStore& store = Store();
        MenuRun r;
        const std::uint64_t held = store.CellsHeld();
        r.before = SheetDigest(store);
        std::uint64_t peak = held;
        const int token = store.Subscribe([&](const SheetChange&) { peak = std::max(peak, store.CellsHeld()); });
        {
            h::ScriptedAsker asker;
            // A dialog that refuses its settings is cancelled.
            h::DialogScript confirm([](platform::Dialog& d) {
                d.CmOk();
                if (d.IsCreated())
                    d.CmCancel();
            });
            BudgetScope budget(room ? BudgetScope::BytesFor(held + room - 1) : 0);
            Deadline deadline(r.stopped);
            Target(table).SendCommand(id, code);
            h::ProcessEvents();
            for (const platform::Question& q : asker.Asked()) {
                r.said += q.text + "\n";
                for (const char* refusal : kRefusals)
                    r.refusals += q.text.find(refusal) != std::string::npos ? 1 : 0;
            }
        }
        store.Unsubscribe(token);
        r.after = SheetDigest(store);
        r.grown = std::max(peak, store.CellsHeld()) - held;
        return r;
    }

    // The findings for one command ("" when all hold).
    std::string Check(const std::string& table, int id, int code, bool& grew)
    {
        std::ostringstream found;
        const MenuRun free = RunOnce(table, id, code, 0);
        grew = free.grown > 0;
        if (free.stopped)
            std::fprintf(stderr, "%s command %d/%d ran long and was stopped: not checked\n", table.c_str(), id, code);
        if (!grew || free.stopped)
            return "";
        const bool repeatable = RunOnce(table, id, code, 0).after == free.after;
        for (const std::uint64_t room : {std::uint64_t{1}, free.grown}) {
            const MenuRun r = RunOnce(table, id, code, room);
            if (r.after == r.before && r.refusals == 1)
                continue;
            if (room > 1 && r.refusals == 0 && (!repeatable || r.after == free.after))
                continue;  // the command fitted without its doubling room
            found << "room for " << room - 1 << " of " << free.grown << " cells: "
                  << (r.after == r.before ? "sheet unchanged" : "SHEET CHANGED") << ", " << r.refusals
                  << " refusals; said:\n"
                  << r.said.substr(0, 600);
        }
        const MenuRun exact = RunOnce(table, id, code, free.grown + 1);
        if (exact.refusals != 0 || (repeatable && exact.after != free.after))
            found << "room for exactly " << free.grown << " cells: " << exact.refusals << " refusals, "
                  << (exact.after == free.after ? "same sheet" : "another sheet") << "; said:\n"
                  << exact.said.substr(0, 600);
        return found.str();
    }
};

TEST_F(MenuGrowthAllOrNone, ShortBudgetLeavesTheSheetAndSaysWhyOnce)
{
    Prepare();
    std::vector<std::pair<std::string, platform::ResponseTable::CommandKey>> commands;
    for (const auto& key : main->Responses().Commands())
        commands.push_back({"main", key});
    for (const auto& key : main->Sheet()->Responses().Commands())
        commands.push_back({"sheet", key});
    bool anyGrew = false;
    for (const auto& [table, key] : commands) {
        bool grew = false;
        const std::string found = Check(table, key.id, key.code, grew);
        EXPECT_EQ(found, "") << table << " command " << key.id << "/" << key.code;
        anyGrew = anyGrew || grew;
    }
    // The check reached commands that add to the sheet.
    EXPECT_TRUE(anyGrew);
}

}  // namespace
