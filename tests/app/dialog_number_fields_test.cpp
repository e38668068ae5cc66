// Every numeric field of every dialog that the program's command tables
// open takes texts that are no usable number ("nan", "inf", "-inf", "1e400",
// "-1e400" and an empty text): typed into one field while the others keep
// what the dialog starts with, each of the dialog's run buttons is pressed.
// The run is refused with the dialog's own message or goes on with a value
// the field's range allows; no report line, message or sheet cell shows NaN
// or an infinity. Built with the sanitizers, the suite also shows that no
// such text reaches undefined behaviour (a NaN cast to an integer).
//
// The same fields also take the largest numbers a user types (int's
// largest, 99999999999, 1e400 and 1e-300), on every page of the dialog,
// with its lists picked and its check boxes as they start and all on: the
// run is refused or ends within seconds, never crashes or runs out of
// memory, each dialog in a child process with a bounded address space.
//
// The dialogs are found from the tables, not listed: each command of the
// main window's, the sheet's, the script editor's and the frame's tables is
// sent, and so is each command of the graph windows those commands open.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/survival_commands.h"
#include "dimension/dimension_series.h"
#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "platform/button.h"
#include "platform/dialog.h"
#include "platform/list_box.h"
#include "platform/note_tab.h"
#include "platform/resource_registry.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "shell_fixture.h"
#include "stats/Matching.h"
#include "support/address_space_bound.h"
#include "support/ci_sample.h"
#include "support/test_support.h"

namespace {

namespace h = platform::harness;

const char* const kNoNumbers[] = {"nan", "inf", "-inf", "1e400", "-1e400", ""};

// The largest numbers a user types: int's largest, a count beyond int (read
// as int's largest), a number beyond the doubles and one that reads as 0 in
// an integer field but is tiny and above 0 in a decimal one.
const char* const kLargestNumbers[] = {"2147483647", "99999999999", "1e400", "1e-300"};
// The sweep of the largest numbers takes in the ordinary run a sample of
// about one page and number of each dialog in this many, drawn from the
// commit (support/ci_sample.h); make check-all runs them all.
constexpr unsigned kSweepSample = 4;

// Where a command is sent from: a table of the main window's family, or a
// graph window that a command of the main window opened.
struct Opener {
    std::string table;  // "main", "sheet", "script", "frame" or "graph <main command>"
    int command = 0;
    int code = 0;
    int dialog = 0;     // the resource id of the dialog it opens
    bool modal = false;
    bool marked = true;  // false: sent while no column is marked
    // One line of text, tab-separated, and back: openers found in a child
    // process are handed to the parent this way.
    std::string Line() const
    {
        return table + "\t" + std::to_string(command) + "\t" + std::to_string(code) + "\t" + std::to_string(dialog) +
               "\t" + std::to_string(modal) + "\t" + std::to_string(marked);
    }
    static Opener FromLine(const std::string& line)
    {
        Opener o;
        std::istringstream in(line);
        std::string field;
        std::getline(in, o.table, '\t');
        in >> o.command >> o.code >> o.dialog >> o.modal >> o.marked;
        return o;
    }
    std::string name() const
    {
        return table + " " + std::to_string(command) + (code ? "/" + std::to_string(code) : "") + " > dialog " +
               std::to_string(dialog);
    }
};

// The editable one-line edits of a dialog's template: where a number is typed.
std::vector<int> NumberFields(int dialog)
{
    std::vector<int> fields;
    const platform::DialogTemplate* t = platform::resources_registry::FindDialog(dialog);
    if (!t)
        return fields;
    for (const platform::ControlTemplate& c : t->controls)
        if (c.kind == platform::ControlKind::Edit && c.id > 0 && !(c.style & (platform::kReadOnly | platform::kMultiLine)))
            fields.push_back(c.id);
    return fields;
}

// The buttons that run something: the entries of the dialog's table refused
// while a computation runs, and OK.
std::vector<int> RunButtons(platform::Dialog& d)
{
    std::set<int> ids{platform::IDOK};
    for (const auto& key : d.Responses().Commands())
        if (key.policy == platform::BusyPolicy::Refused && key.code == 0 && key.id != platform::IDCANCEL)
            ids.insert(key.id);
    // OK last: it may close the dialog.
    std::vector<int> order;
    for (int id : ids)
        if (id != platform::IDOK)
            order.push_back(id);
    order.push_back(platform::IDOK);
    return order;
}

// A NaN or an infinity as C's printf or a stream writes it.
bool ShowsNonFinite(const std::string& text)
{
    static const std::regex pattern(R"((^|[^A-Za-z])[-+]?(nan|inf|infinity)([^A-Za-z]|$))", std::regex::icase);
    return std::regex_search(text, pattern);
}

// Ends every run a case starts soon: a count typed as the largest number
// would otherwise run for ever. Fields are read before a run starts, so the
// texts have done what they do by then.
struct StopRunsSoon {
    StopRunsSoon()
    {
        KernelProgress::SetObserver([](KernelProgress& p, bool finished) {
            if (!finished && p.Dialog())
                h::ClickControl(*p.Dialog(), KernelProgress::kStopId);
        });
        watch.Responses().OnTimer([](unsigned) { gStopRequested = 1; });
        watch.Create();
        watch.SetTimer(1, 200);
    }
    ~StopRunsSoon()
    {
        watch.KillTimer(1);
        KernelProgress::SetObserver(nullptr);
        gStopRequested = 0;
    }
    platform::Window watch{nullptr, "stop runs soon"};
};



double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The process ends by SIGXCPU once it has used seconds more of CPU.
void LimitCpuFromNow(int seconds)
{
    rlimit cpu{};
    getrlimit(RLIMIT_CPU, &cpu);
    cpu.rlim_cur = static_cast<rlim_t>(ProcessCpuSeconds()) + 1 + seconds;
    if (cpu.rlim_max != RLIM_INFINITY && cpu.rlim_cur > cpu.rlim_max)
        cpu.rlim_cur = cpu.rlim_max;
    setrlimit(RLIMIT_CPU, &cpu);
}

// How a child process ended, and the lines it wrote.
struct ChildEnd {
    std::vector<std::string> lines;
    std::string how;  // empty: it ended by itself with exit code 0
};

// A child process at work, and what it has written.
struct Child {
    pid_t pid = -1;
    int fd = -1;
    std::string pending;
    ChildEnd end;
};

// Starts work in a child process; bounded: its address space may grow by
// 4 GiB at most beyond what it holds at the fork (an allocation past that
// fails as it would on a machine without the memory). It writes no core
// file. work writes lines to its stream.
Child StartChild(const std::function<void(FILE*)>& work, bool bounded)
{
    Child c;
    int fds[2];
    if (pipe(fds) != 0) {
        c.end.how = "no pipe";
        return c;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    c.pid = testsupport::ForkForAChild();
    if (c.pid == 0) {
        close(fds[0]);
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
#ifndef ZELVOX_UNDER_ASAN
        if (bounded) {
            const rlim_t bytes = testsupport::AddressSpaceBytes() + (4ull << 30);
            rlimit space{bytes, bytes};
            setrlimit(RLIMIT_AS, &space);
        }
#endif
        FILE* out = fdopen(fds[1], "w");
        setvbuf(out, nullptr, _IOLBF, 0);
        work(out);
        std::fflush(out);
        std::fflush(stdout);
        _exit(0);
    }
    close(fds[1]);
    c.fd = fds[0];
    if (c.pid < 0) {
        close(c.fd);
        c.fd = -1;
        c.end.how = "no child process";
    }
    return c;
}

// Collects the lines of the children until each has ended. A child that
// writes no line for 300 s (a run that waits for ever without using CPU)
// is ended.
void CollectChildren(std::vector<Child*> children)
{
    std::vector<Child*> open;
    for (Child* c : children)
        if (c->fd >= 0)
            open.push_back(c);
    while (!open.empty()) {
        std::vector<pollfd> polls;
        for (Child* c : open)
            polls.push_back({c->fd, POLLIN, 0});
        const int ready = poll(polls.data(), polls.size(), 300 * 1000);
        if (ready < 0 && errno == EINTR)
            continue;
        std::vector<Child*> still;
        for (std::size_t k = 0; k < open.size(); ++k) {
            Child& c = *open[k];
            bool ended = false;
            if (ready == 0) {
                kill(c.pid, SIGKILL);
                c.end.how = "wrote nothing for 300 s and was ended";
                ended = true;
            } else if (polls[k].revents) {
                char buffer[4096];
                const ssize_t got = read(c.fd, buffer, sizeof buffer);
                if (got > 0) {
                    c.pending.append(buffer, static_cast<std::size_t>(got));
                    for (std::size_t n; (n = c.pending.find('\n')) != std::string::npos; c.pending.erase(0, n + 1))
                        c.end.lines.push_back(c.pending.substr(0, n));
                } else if (!(got < 0 && errno == EINTR)) {
                    ended = true;
                }
            }
            if (!ended) {
                still.push_back(&c);
                continue;
            }
            close(c.fd);
            c.fd = -1;
            int status = 0;
            while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
            }
            if (!c.end.how.empty())
                continue;
            if (WIFSIGNALED(status))
                c.end.how = std::string("ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                            strsignal(WTERMSIG(status)) + ")";
            else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
                c.end.how = "exit code " + std::to_string(WEXITSTATUS(status));
        }
        open = still;
    }
}

// Runs work in a bounded child process and waits for its end.
ChildEnd RunInChild(const std::function<void(FILE*)>& work)
{
    Child c = StartChild(work, true);
    CollectChildren({&c});
    return c.end;
}

// Words that say a run asked for more memory than there is, or let a
// library's exception reach the user.
bool SaysOutOfMemory(const std::string& text)
{
    static const std::regex pattern(
        R"(bad_alloc|bad_array_new_length|length_error|not enough memory|out of memory|std::)", std::regex::icase);
    return std::regex_search(text, pattern);
}

// The gtest failures recorded so far in the running test.
int RecordedParts() { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); }

class DialogNumberFieldsTest : public shelltest::ShellTest {
protected:
    // Four columns of 200 values: two pieces of a Henon series, a group of
    // whole numbers 1 and 2, and a time 1, 2, ...; the first two marked
    // unless asked otherwise.
    void Prepare(bool marked = true)
    {
        Start("-");
        Put(1, "x", dimtest::Henon(200, 1000));
        Put(2, "y", dimtest::Henon(200, 1500));
        Series group, time;
        for (int i = 0; i < 200; ++i) {
            group.push_back(1 + i % 2);
            time.push_back(i + 1);
        }
        Put(3, "group", group);
        Put(4, "time", time);
        Store().SetMarked(1, marked);
        Store().SetMarked(2, marked);
    }
    void Restart(bool marked = true)
    {
        TearDown();
        SetUp();
        Prepare(marked);
    }

    platform::Window* Target(const std::string& table)
    {
        if (table == "sheet")
            return main->Sheet();
        if (table == "script")
            return main->ScriptEditor();
        if (table == "frame")
            return frame;
        return main;
    }

    std::set<platform::Window*> Open()
    {
        std::set<platform::Window*> open;
        for (platform::Window* w : h::OpenWindows())
            open.insert(w);
        return open;
    }

    // Closes the dialogs opened since before, one at a time: closing one
    // may close others. Graph windows stay until the next restart.
    void CloseOpenedSince(const std::set<platform::Window*>& before)
    {
        for (int round = 0; round < 50; ++round) {
            bool closed = false;
            for (platform::Window* w : h::OpenWindows()) {
                if (before.count(w) || dynamic_cast<TFort*>(w))
                    continue;
                if (auto* d = dynamic_cast<platform::Dialog*>(w)) {
                    d->Destroy(platform::IDCANCEL);
                    closed = true;
                    break;
                }
            }
            h::ProcessEvents();
            if (!closed)
                break;
        }
    }

    // Sends the command and notes the dialogs it opens (modal ones are
    // cancelled at once), and the graph windows with commands of their own.
    void Discover(platform::Window& target, const Opener& from, std::vector<Opener>& found,
                  std::vector<platform::Window*>* graphs)
    {
        const std::set<platform::Window*> before = Open();
        bool first = true;
        h::DialogScript modal([&](platform::Dialog& d) {
            if (first) {
                Opener o = from;
                o.dialog = d.GetResourceId();
                o.modal = true;
                found.push_back(o);
                first = false;
            }
            d.CmCancel();
        });
        target.SendCommand(from.command, from.code);
        h::ProcessEvents();
        for (platform::Window* w : h::OpenWindows()) {
            if (before.count(w) || dynamic_cast<TFort*>(w))
                continue;
            if (auto* d = dynamic_cast<platform::Dialog*>(w)) {
                Opener o = from;
                o.dialog = d->GetResourceId();
                found.push_back(o);
            } else if (graphs && !w->Responses().Commands().empty()) {
                graphs->push_back(w);
            }
        }
    }

    // Every dialog the tables open, with the command that opens it. Some
    // commands open their dialog only while no column is marked (with
    // columns marked they run at once), so the tables are sent both ways.
    std::vector<Opener> Openers()
    {
        std::vector<Opener> found;
        std::vector<int> graphOpeners;
        for (const bool marked : {true, false}) {
            for (const char* table : {"main", "sheet", "script", "frame"}) {
                Restart(marked);
                std::vector<platform::ResponseTable::CommandKey> keys = Target(table)->Responses().Commands();
                for (const auto& key : keys) {
                    Restart(marked);
                    StopRunsSoon stop;
                    std::vector<platform::Window*> graphs;
                    Opener from{table, key.id, key.code};
                    from.marked = marked;
                    Discover(*Target(table), from, found, &graphs);
                    if (marked && std::string(table) == "main" && !graphs.empty())
                        graphOpeners.push_back(key.id);
                }
            }
        }
        // The graph windows' own commands, each sent to a window opened anew.
        for (int opener : graphOpeners) {
            Restart();
            std::vector<platform::ResponseTable::CommandKey> keys;
            {
                StopRunsSoon stop;
                std::vector<Opener> none;
                std::vector<platform::Window*> graphs;
                Discover(*main, {"main", opener, 0}, none, &graphs);
                for (platform::Window* g : graphs)
                    for (const auto& key : g->Responses().Commands())
                        keys.push_back(key);
            }
            for (const auto& key : keys) {
                Restart();
                StopRunsSoon stop;
                std::vector<Opener> none;
                std::vector<platform::Window*> graphs;
                Discover(*main, {"main", opener, 0}, none, &graphs);
                for (platform::Window* g : graphs) {
                    const auto& own = g->Responses().Commands();
                    if (std::none_of(own.begin(), own.end(), [&](const auto& k) { return k.id == key.id && k.code == key.code; }))
                        continue;
                    Discover(*g, {"graph " + std::to_string(opener), key.id, key.code}, found, nullptr);
                    break;
                }
            }
        }
        // One opener a dialog and command: a dialog opened by several
        // commands is tried from each, as each runs other work with it. A
        // command that opens its dialog either way is tried with columns
        // marked, as found first.
        std::map<std::string, Opener> unique;
        for (const Opener& o : found)
            unique.emplace(o.name(), o);
        std::vector<Opener> openers;
        for (auto& [name, o] : unique)
            if (!NumberFields(o.dialog).empty())
                openers.push_back(o);
        return openers;
    }

    // Opens the dialog again from its command, as the discovery found it.
    // The graph window an opener needs is opened first.
    platform::Window* OpenerTarget(const Opener& o, std::set<platform::Window*>& before)
    {
        if (o.table.rfind("graph ", 0) != 0)
            return Target(o.table);
        const int command = std::stoi(o.table.substr(6));
        std::vector<Opener> none;
        std::vector<platform::Window*> graphs;
        Discover(*main, {"main", command, 0}, none, &graphs);
        before = Open();
        // A graph window that an earlier case opened may be shown again
        // instead of a new one.
        if (graphs.empty())
            for (platform::Window* w : h::OpenWindows())
                if (!dynamic_cast<platform::Dialog*>(w) && w != main && w != main->Sheet() &&
                    w != main->ScriptEditor() && w != frame)
                    graphs.push_back(w);
        for (platform::Window* g : graphs)
            for (const auto& key : g->Responses().Commands())
                if (key.id == o.command && key.code == o.code)
                    return g;
        return nullptr;
    }

    // Types text into field and presses each run button; what the run says
    // is checked by the caller.
    // arrange, when given, readies the dialog first; false: the case does
    // not apply to it, and nothing is typed or pressed.
    void Try(const Opener& o, int field, const std::string& text,
             const std::function<bool(platform::Dialog&)>& arrange = {})
    {
        std::set<platform::Window*> before = Open();
        platform::Window* target = OpenerTarget(o, before);
        ASSERT_NE(target, nullptr) << o.name();
        auto act = [&](platform::Dialog& d) {
            if (arrange && !arrange(d))
                return;
            for (int button : RunButtons(d)) {
                if (!d.IsCreated())
                    break;
                d.SetDlgItemText(field, text);
                h::ClickControl(d, button);
                h::ProcessEvents();
            }
        };
        if (o.modal) {
            bool first = true;
            h::DialogScript script([&](platform::Dialog& d) {
                if (first && d.GetResourceId() == o.dialog) {
                    first = false;
                    act(d);
                }
                if (d.IsCreated())
                    d.CmCancel();
            });
            target->SendCommand(o.command, o.code);
            h::ProcessEvents();
        } else {
            target->SendCommand(o.command, o.code);
            h::ProcessEvents();
            platform::Dialog* opened = nullptr;
            for (platform::Window* w : h::OpenWindows())
                if (!before.count(w))
                    if (auto* d = dynamic_cast<platform::Dialog*>(w); d && d->GetResourceId() == o.dialog)
                        opened = d;
            ASSERT_NE(opened, nullptr) << o.name() << " opened no dialog";
            if (arrange && !arrange(*opened)) {
                CloseOpenedSince(before);
                return;
            }
            // A dialog that ends itself is gone: it is looked for again before each press.
            for (int button : RunButtons(*opened)) {
                bool stillOpen = false;
                for (platform::Window* w : h::OpenWindows())
                    stillOpen = stillOpen || w == opened;
                if (!stillOpen)
                    break;
                opened->SetDlgItemText(field, text);
                h::ClickControl(*opened, button);
                h::ProcessEvents();
            }
        }
        CloseOpenedSince(before);
    }

    // The pages a dialog's note tab may have: each is tried, as the run
    // buttons read the fields of the page shown.
    static constexpr int kPages = 4;
    // Each page as the dialog starts, and with every check box on (options
    // that read more fields, such as bootstrap samples).
    static constexpr int kVariants = 2;

    // One case of the largest-numbers sweep: page k / (numbers x fields),
    // number k / fields among them, field k % fields.
    struct Case {
        int variant, page, field;
        const char* number;
    };
    static Case CaseAt(const std::vector<int>& fields, int k)
    {
        const int per = static_cast<int>(fields.size());
        const int numbers = static_cast<int>(std::size(kLargestNumbers));
        const int block = k / (per * numbers);
        return {block / kPages, block % kPages, fields[k % per], kLargestNumbers[(k / per) % numbers]};
    }
    static std::string CaseName(const Opener& o, const std::vector<int>& fields, int k)
    {
        const Case c = CaseAt(fields, k);
        return o.name() + (c.variant ? " options on" : "") + " page " + std::to_string(c.page) + " field " +
               std::to_string(c.field) + " \"" + c.number + "\"";
    }
    static int CaseCount(const std::vector<int>& fields)
    {
        return static_cast<int>(fields.size() * std::size(kLargestNumbers)) * kPages * kVariants;
    }

    // Readies a dialog for a run that reads its numbers: the first item of
    // each list picked (a column, a model), the page shown. False when the
    // dialog has no such page or the field is not on it.
    static bool ShowPageWithPicks(platform::Dialog& d, const Case& at)
    {
        const platform::DialogTemplate* t = platform::resources_registry::FindDialog(d.GetResourceId());
        int tabs = 0;
        bool boxes = false;
        for (const platform::ControlTemplate& c : t->controls) {
            if (c.kind == platform::ControlKind::NoteTab)
                tabs = c.id;
            if (c.kind == platform::ControlKind::CheckBox && c.id > 0) {
                boxes = true;
                auto* box = dynamic_cast<platform::CheckBox*>(d.ChildWithId(c.id));
                if (at.variant && box && box->IsWindowEnabled() && box->GetCheck() != platform::BF_CHECKED)
                    h::ClickControl(d, c.id);
            }
            if (c.kind == platform::ControlKind::ListBox && c.id > 0) {
                auto* list = dynamic_cast<platform::ListBox*>(d.ChildWithId(c.id));
                if (list && list->GetCount() > 0 && list->GetSelCount() == 0)
                    h::PickListItem(d, c.id, 0);
            }
        }
        if (at.variant && !boxes)
            return false;
        if (!tabs)
            return at.page == 0;
        auto* tab = dynamic_cast<platform::NoteTab*>(d.ChildWithId(tabs));
        if (!tab || at.page >= tab->GetCount())
            return false;
        h::PickTab(d, tabs, at.page);
        h::ProcessEvents();
        const platform::Window* w = d.ChildWithId(at.field);
        return w && w->IsWindowVisible();
    }

    // Runs the cases from start on in this (child) process, writing
    // "C <k>" as case k starts, "T <seconds>" with the CPU time it took and
    // "F <text>" for each fault. A case gets 120 s of CPU at most before
    // SIGXCPU ends the process.
    void SweepLargestNumbers(const Opener& o, const std::vector<int>& fields, int start, FILE* out)
    {
        constexpr double kCaseCpuSeconds = 30;
        h::ScriptedAsker asker;
        std::unique_ptr<StopRunsSoon> stop;
        const int per = static_cast<int>(fields.size());
        const int count = CaseCount(fields);
        bool fresh = false;
        for (int k = start; k < count; ++k) {
            // Each page and number starts from a new program.
            if (k % per == 0)
                fresh = false;
            // The ordinary run takes a sample of the pages and numbers.
            if (!testsupport::InSample(o.name() + " group " + std::to_string(k / per), kSweepSample))
                continue;
            const std::string where = CaseName(o, fields, k);
            std::fprintf(out, "C %d\n", k);
            const int partsFrom = RecordedParts();
            if (!fresh) {
                stop.reset();
                Restart(o.marked);
                stop = std::make_unique<StopRunsSoon>();
                fresh = true;
            }
            LimitCpuFromNow(120);
            const double cpuFrom = ProcessCpuSeconds();
            const std::size_t reportFrom = main->Report()->Text().size();
            const std::size_t askedFrom = asker.Asked().size();
            bool applies = true;
            const Case at = CaseAt(fields, k);
            Try(o, at.field, at.number, [&](platform::Dialog& d) { return applies = ShowPageWithPicks(d, at); });
            if (!applies)
                std::fprintf(out, "S\n");
            const double cpu = ProcessCpuSeconds() - cpuFrom;
            std::fprintf(out, "T %.3f\n", cpu);
            if (cpu > kCaseCpuSeconds)
                std::fprintf(out, "F %s: took %.1f s of CPU\n", where.c_str(), cpu);
            const std::string& report = main->Report()->Text();
            if (SaysOutOfMemory(report.substr(std::min(reportFrom, report.size()))))
                std::fprintf(out, "F %s: the report says memory ran out\n", where.c_str());
            for (std::size_t q = askedFrom; q < asker.Asked().size(); ++q)
                if (SaysOutOfMemory(asker.Asked()[q].text))
                    std::fprintf(out, "F %s: a message says memory ran out: %s\n", where.c_str(),
                                 asker.Asked()[q].text.c_str());
            const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
            for (int part = partsFrom; part < RecordedParts(); ++part) {
                std::string message = result->GetTestPartResult(part).message();
                std::replace(message.begin(), message.end(), '\n', ' ');
                std::fprintf(out, "F %s: a check failed: %s\n", where.c_str(), message.c_str());
            }
        }
        stop.reset();
    }

    // Every case of one dialog opener, each stretch of them in a bounded
    // child; a case that ends its child is a fault and the next case goes
    // on in a new child. Writes "N <cases run>", "L <longest CPU seconds>"
    // and "F <fault>" lines to out.
    void SweepOpener(const Opener& o, FILE* out)
    {
        const std::vector<int> fields = NumberFields(o.dialog);
        const int count = CaseCount(fields);
        int cases = 0;
        std::size_t faults = 0;
        for (int start = 0; start < count;) {
            const ChildEnd end = RunInChild([&](FILE* child) { SweepLargestNumbers(o, fields, start, child); });
            int last = start - 1;
            for (const std::string& line : end.lines) {
                if (line.rfind("C ", 0) == 0) {
                    last = std::stoi(line.substr(2));
                    ++cases;
                } else if (line == "S") {
                    --cases;
                } else if (line.rfind("T ", 0) == 0) {
                    std::fprintf(out, "L %s\n", line.substr(2).c_str());
                } else if (line.rfind("F ", 0) == 0) {
                    std::fprintf(out, "%s\n", line.c_str());
                    ++faults;
                }
            }
            if (end.how.empty())
                break;
            std::fprintf(out, "F %s: the process %s\n", CaseName(o, fields, std::max(last, start)).c_str(),
                         end.how.c_str());
            ++faults;
            start = std::max(last, start) + 1;
        }
        std::fprintf(out, "N %d\n", cases);
        std::printf("%s: %d cases, %zu faults\n", o.name().c_str(), cases, faults);
        std::fflush(stdout);
    }
};

TEST_F(DialogNumberFieldsTest, EveryNumericFieldRefusesOrBoundsTextsThatAreNoNumber)
{
    h::ScriptedAsker asker;  // file questions are cancelled, others answered at once
    const std::vector<Opener> openers = Openers();
    // The tables open the analysis dialogs (far more than these few).
    EXPECT_GE(openers.size(), 20u);
    std::vector<std::string> faults;
    std::size_t cases = 0;
    for (const Opener& o : openers) {
        for (const char* text : kNoNumbers) {
            Restart(o.marked);
            StopRunsSoon stop;
            for (int field : NumberFields(o.dialog)) {
                const std::string where = o.name() + " field " + std::to_string(field) + " \"" + text + "\"";
                const std::size_t reportFrom = main->Report()->Text().size();
                const std::size_t askedFrom = asker.Asked().size();
                Try(o, field, text);
                ++cases;
                const std::string added = main->Report()->Text().substr(std::min(reportFrom, main->Report()->Text().size()));
                if (ShowsNonFinite(added))
                    faults.push_back(where + ": the report shows a NaN or an infinity");
                for (std::size_t k = askedFrom; k < asker.Asked().size(); ++k)
                    if (ShowsNonFinite(asker.Asked()[k].text))
                        faults.push_back(where + ": a message shows a NaN or an infinity: " + asker.Asked()[k].text);
                for (long c = 1; c <= Store().GetNumColumns(); ++c)
                    for (double v : Store().ColumnArray(c))
                        if (!std::isfinite(v)) {
                            faults.push_back(where + ": a sheet cell holds a NaN or an infinity");
                            c = Store().GetNumColumns();
                            break;
                        }
            }
        }
    }
    std::printf("%zu dialogs by their commands, %zu field texts typed and run\n", openers.size(), cases);
    // What the tables do not open (a dialog opened from a pop-up menu or
    // from another dialog) is named, so a reader of the log sees it.
    std::set<int> reached;
    for (const Opener& o : openers)
        reached.insert(o.dialog);
    for (int id : platform::resources_registry::DialogIds())
        if (!NumberFields(id).empty() && !reached.count(id))
            std::printf("dialog %d with edit fields is opened by no command of the tables\n", id);
    std::string text;
    for (const std::string& f : faults)
        text += "  " + f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << cases << " cases:\n" << text;
}

// Every numeric field of every dialog given the largest numbers a user
// types, then each run button pressed: the run is refused or ends within
// seconds, never crashes, runs out of memory or says so. Each dialog runs
// in a child process with a bounded address space, so that a field that
// sizes memory fails here instead of taking the machine; a case that ends
// its child is noted and the sweep goes on from the next case.
TEST_F(DialogNumberFieldsTest, EveryNumericFieldBoundsTheLargestNumbers)
{
    // The children are forked from a process that has run nothing: a test
    // run before this one may have left worker threads, which a forked
    // child would wait on for ever. So the test runs in a fresh copy of
    // this program, and this process only waits for its verdict.
    constexpr const char* kFresh = "ZELVOX_LARGEST_NUMBERS_SWEEP";
    if (!std::getenv(kFresh)) {
        std::fflush(stdout);
        const pid_t fresh = fork();
        if (fresh == 0) {
            setenv(kFresh, "1", 1);
            const char* filter = "--gtest_filter=DialogNumberFieldsTest.EveryNumericFieldBoundsTheLargestNumbers";
            execl("/proc/self/exe", "test_app", filter, static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(fresh, 0);
        int status = 0;
        while (waitpid(fresh, &status, 0) < 0 && errno == EINTR) {
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the sweep failed in its own process (above)";
        return;
    }
    // The openers are found in a child too: the parent runs no command, so
    // every child starts from the same process without worker threads.
    const ChildEnd discovery = RunInChild([&](FILE* out) {
        h::ScriptedAsker asker;
        for (const Opener& o : Openers())
            std::fprintf(out, "%s\n", o.Line().c_str());
    });
    ASSERT_EQ(discovery.how, "");
    std::vector<Opener> openers;
    for (const std::string& line : discovery.lines)
        openers.push_back(Opener::FromLine(line));
    EXPECT_GE(openers.size(), 20u);
    // Two workers take every other dialog, each running its dialogs' cases
    // in children of its own one after another.
    constexpr std::size_t kWorkers = 2;
    std::vector<Child> workers;
    for (std::size_t w = 0; w < kWorkers; ++w)
        workers.push_back(StartChild(
            [&](FILE* out) {
                for (std::size_t k = w; k < openers.size(); k += kWorkers)
                    SweepOpener(openers[k], out);
            },
            false));
    std::vector<Child*> running;
    for (Child& w : workers)
        running.push_back(&w);
    CollectChildren(running);
    std::vector<std::string> faults;
    std::size_t cases = 0;
    double longest = 0;
    for (const Child& w : workers) {
        if (!w.end.how.empty())
            faults.push_back("a worker of the sweep " + w.end.how);
        for (const std::string& line : w.end.lines) {
            if (line.rfind("N ", 0) == 0)
                cases += std::stoul(line.substr(2));
            else if (line.rfind("L ", 0) == 0)
                longest = std::max(longest, std::stod(line.substr(2)));
            else if (line.rfind("F ", 0) == 0)
                faults.push_back(line.substr(2));
        }
    }
    std::printf("%zu dialogs by their commands, %zu cases, longest %.1f s of CPU\n", openers.size(), cases, longest);
    std::string text;
    for (const std::string& f : faults)
        text += "  " + f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " of " << cases << " cases:\n" << text;
}

// The field that reached undefined behaviour first: Matching's variable
// columns. A variable typed as no number is left out as an empty one is.
TEST_F(DialogNumberFieldsTest, MatchingTakesNoNumberInAVariableAsAnEmptyField)
{
    h::ScriptedAsker asker;
    Prepare();
    std::vector<std::string> reports;
    for (const char* text : {"", "nan", "inf", "1e400"}) {
        const std::size_t from = main->Report()->Text().size();
        bool ran = false;
        main->SendCommand(kCmMatching);
        h::ProcessEvents();
        for (platform::Window* w : h::OpenWindows())
            if (auto* d = dynamic_cast<platform::Dialog*>(w); d && d->GetResourceId() == Matching::kResourceId) {
                d->SetDlgItemText(Matching::kLabelColumn, "4");
                d->SetDlgItemText(Matching::kGroupColumn, "3");
                d->SetDlgItemText(Matching::kKeyValue, "1");
                d->SetDlgItemText(Matching::kMatchValue, "2");
                d->SetDlgItemText(Matching::kVariableIds[0], "1");
                d->SetDlgItemText(Matching::kWeightIds[0], "1");
                d->SetDlgItemText(Matching::kVariableIds[1], text);
                d->SetDlgItemText(Matching::kWeightIds[1], "1");
                h::ClickControl(*d, platform::IDOK);
                ran = true;
                break;
            }
        h::ProcessEvents();
        ASSERT_TRUE(ran) << text;
        reports.push_back(main->Report()->Text().substr(from));
    }
    ASSERT_FALSE(reports[0].empty());
    for (std::size_t k = 1; k < reports.size(); ++k)
        EXPECT_EQ(reports[k], reports[0]) << k;
}

}  // namespace
