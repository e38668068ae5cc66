// The cost of a message pump and of one more short analysis section in a
// report that already holds 100, 1,000 or 10,000 sections, with the report
// view shown (offscreen). Inside a run both stay the same however long the
// report is; the view shows the new sections once the run has returned,
// and reads and lays out only those, so showing one costs the same too.
//
// Then one analysis with a table of 20,000 or 200,000 rows, and a report of
// 10,000 short analyses, shown from the flush on: the interface thread's CPU
// time of the flush and of the longest pass of the event loop while the
// view lays out what lies near its first screen (goal: under 0.5 s each),
// of all those passes (goal for 20,000 rows: under 2 s; the parts far from
// what the view shows keep an estimated height until they come near it),
// and the view's memory (goal: under 200 MB). Last, Select All and Copy of
// such an analysis.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>

#include "numeric/THtmlWindow.h"
#include "numeric/TOutput.h"
#include "numeric/data_folders.h"
#include "numeric/message_pump.h"
#include "numeric/send_ctrl_end.h"
#include "platform/application_host.h"
#include "platform/busy_guard.h"
#include "platform/html_view.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "resources/register_all.h"
#include "tests/support/thread_cpu_time.h"

namespace {

// What a short analysis writes: a heading, a small table and two lines.
void AppendSection(TOutput& out, int number)
{
    SendCtrlEnd(out);
    out.Heading("Descriptive Statistics " + std::to_string(number));
    out.TableRow("", kTableOpen);
    out.TableRow("Variable\tN\tAM\tSD\r\n", kTableHeader);
    for (int row = 0; row < 8; ++row) {
        char line[96];
        std::snprintf(line, sizeof line, "x%d\t%d\t%.6f\t%.6f\r\n", row, 100 + row, 0.5 * row, 1.25 + row);
        out.TableRow(line, kTableData);
    }
    out.TableRow("", kTableClose);
    out.AppendStyled("Mean = 2.5", kReportResult);
    out.AppendStyled("N = 12", kReportInformation);
}

// One analysis with a table of `rows` rows, as Frequencies writes for a
// column of as many distinct values.
// Without its heading, the table is what a script writes before the
// report's first one.
void AppendLongTable(TOutput& out, int rows, bool heading = true)
{
    SendCtrlEnd(out);
    if (heading)
        out.Heading("Frequency Table");
    out.TableRow("", kTableOpen);
    out.TableRow("x\tFrequency\tPercent\tCumulative Percent\r\n", kTableHeader);
    for (int r = 0; r < rows; ++r) {
        char line[128];
        std::snprintf(line, sizeof line, "%.3f\t1\t%.3f\t%.3f\r\n", 1.5 * r, 100.0 / rows, 100.0 * (r + 1) / rows);
        out.TableRow(line, kTableData);
    }
    out.TableRow("", kTableClose);
}

using testsupport::CpuOf;
using testsupport::ThreadCpuSeconds;

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// Bytes the program holds on the heap now, in KB: unlike the resident
// size, it falls when memory is freed.
long HeapKb()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

// A report view in a shown window, its report grown to `sections` sections
// and handed to the view.
struct ShownReport {
    explicit ShownReport(int sections)
    {
        host = std::make_unique<platform::Window>(nullptr, "host");
        view = new THtmlWindow(host.get());
        out = new TOutput(view, host.get());
        host->Create();
        host->MoveWindow(0, 0, 800, 600);
        view->MoveWindow(0, 0, 800, 600);
        host->ShowWindow(platform::SW_SHOW);
        for (int s = 0; s < sections; ++s)
            AppendSection(*out, s);
        Flush();
        // The view lays the page out in steps from the event loop; the
        // measurements start when it is done.
        platform::harness::WaitFor([this] { return !platform::harness::HtmlViewLayoutWaits(view->View()); },
                                   600000);
        platform::harness::ProcessEvents(100);
    }
    // The flush the buffer's timer runs, then the events it leaves.
    void Flush()
    {
        out->EvTimer();
        platform::harness::ProcessEvents(0);
    }
    std::unique_ptr<platform::Window> host;  // deletes the view and the buffer
    THtmlWindow* view = nullptr;
    TOutput* out = nullptr;
};

// One pump of a running computation after a section was added and flushed
// (the shape of a script over a folder), with the 50 ms spacing lifted.
void BM_PumpDuringRun(benchmark::State& state)
{
    ShownReport report(static_cast<int>(state.range(0)));
    platform::BusyGuard running;
    AppendSection(*report.out, -1);
    report.Flush();
    for (auto _ : state) {
        gLastPumpTick = 0;
        benchmark::DoNotOptimize(PumpMessages());
    }
}
BENCHMARK(BM_PumpDuringRun)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(100000)->Unit(benchmark::kMicrosecond);

// One more short analysis in a run: its section appended, flushed to the
// report file and a pump.
void BM_ShortAnalysisDuringRun(benchmark::State& state)
{
    ShownReport report(static_cast<int>(state.range(0)));
    platform::BusyGuard running;
    int number = 0;
    for (auto _ : state) {
        AppendSection(*report.out, number++);
        report.Flush();
        gLastPumpTick = 0;
        PumpMessages();
    }
}
BENCHMARK(BM_ShortAnalysisDuringRun)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(200)->Unit(benchmark::kMillisecond);

// The same without a run around it, as after a menu analysis: the flush
// writes the section to the report file and the view shows it; the view
// goes to the end (as its timer does a second later), and the pumps that
// follow paint the new section.
void BM_ShortAnalysisAndShow(benchmark::State& state)
{
    ShownReport report(static_cast<int>(state.range(0)));
    int number = 0;
    for (auto _ : state) {
        AppendSection(*report.out, number++);
        report.out->EvTimer();
        report.view->ScrollToEnd();
        for (int pump = 0; pump < 20; ++pump) {
            gLastPumpTick = 0;
            PumpMessages();
        }
    }
}
BENCHMARK(BM_ShortAnalysisAndShow)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(64)->Unit(benchmark::kMillisecond);

// The view made narrower and wider again: what it shows is laid out at
// once, the rest of the report while the view is idle.
void BM_WidthChange(benchmark::State& state)
{
    ShownReport report(static_cast<int>(state.range(0)));
    int width = 800;
    for (auto _ : state) {
        width = width == 800 ? 700 : 800;
        report.view->MoveWindow(0, 0, width, 600);
        platform::harness::ProcessEvents(0);
    }
}
BENCHMARK(BM_WidthChange)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(16)->Unit(benchmark::kMillisecond);

// The report handed to a shown view by one flush, measured from the flush
// on: the flush that shows its first screen (the timed part), then the
// event loop pass by pass while the view reads the rest of the page and
// lays out what lies near that screen, Ctrl+End and Page Up. Counters: CPU seconds of the interface thread for the flush, the
// longest pass, Ctrl+End and Page Up and all passes together; the view's
// memory in MB (what the program holds on the heap after the flush less
// what it held before, with the report buffer already written) at its most
// while the view laid out and at the end, and the process's resident size.
void MeasureShow(benchmark::State& state, const std::function<void(TOutput&)>& write)
{
    for (auto _ : state) {
        state.PauseTiming();
        ShownReport report(0);
        write(*report.out);
        const long before = HeapKb();
        state.ResumeTiming();
        const double flush = CpuOf([&] { report.out->EvTimer(); });
        state.PauseTiming();
        double longest = 0;
        double all = 0;
        long most = HeapKb();
        for (int pass = 0; platform::harness::HtmlViewLayoutWaits(report.view->View()); ++pass) {
            const double cpu = CpuOf([] { platform::harness::ProcessEvents(0); });
            longest = std::max(longest, cpu);
            all += cpu;
            if (pass % 8 == 0)
                most = std::max(most, HeapKb());
        }
        platform::harness::FocusControl(*report.view, THtmlWindow::kViewId);
        const double end =
            CpuOf([&] { platform::harness::PressKey(platform::VK_END, platform::kControl, &report.view->View()); });
        double pageUp = 0;
        for (int i = 0; i < 20; ++i) {
            pageUp = std::max(pageUp, CpuOf([&] {
                platform::harness::PressKey(platform::VK_PRIOR, 0, &report.view->View());
            }));
        }
        const long after = HeapKb();
        most = std::max(most, after);
        state.counters["flush_cpu_s"] = flush;
        state.counters["longest_pass_cpu_s"] = longest;
        state.counters["layout_all_cpu_s"] = all;
        state.counters["ctrl_end_cpu_s"] = end;
        state.counters["page_up_cpu_s"] = pageUp;
        state.counters["view_MB_most"] = static_cast<double>(most - before) / 1024.0;
        state.counters["view_MB_end"] = static_cast<double>(after - before) / 1024.0;
        state.counters["process_resident_MB"] = static_cast<double>(ResidentKb()) / 1024.0;
        state.counters["documents_kept"] = platform::harness::ShownPageLoadedDocuments(report.view->View());
        state.counters["documents"] = platform::harness::ShownPageDocuments(report.view->View());
        state.ResumeTiming();
    }
}

void BM_ShowOneLargeSection(benchmark::State& state)
{
    MeasureShow(state, [&](TOutput& out) { AppendLongTable(out, static_cast<int>(state.range(0))); });
}
BENCHMARK(BM_ShowOneLargeSection)->Arg(20000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ShowManySections(benchmark::State& state)
{
    MeasureShow(state, [&](TOutput& out) {
        for (int s = 0; s < state.range(0); ++s)
            AppendSection(out, s);
    });
}
BENCHMARK(BM_ShowManySections)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Select All and Copy in the view just after one analysis with a table of
// 20,000 or 200,000 rows was shown, until the clipboard has the text
// (goals: under 1 s and under 10 s CPU of the interface thread in all, no
// key and no pass of the event loop over 0.5 s), then the view's window
// closed; the second argument 0 writes the table before the report's
// first heading.
void BM_SelectAllAndCopy(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ShownReport report(0);
        AppendLongTable(*report.out, static_cast<int>(state.range(0)), state.range(1) != 0);
        report.Flush();
        platform::harness::FocusControl(*report.view, THtmlWindow::kViewId);
        platform::HtmlView& view = report.view->View();
        state.ResumeTiming();
        const double selectAll = CpuOf([&] { platform::harness::PressKey('A', platform::kControl, &view); });
        const double copy = CpuOf([&] { platform::harness::PressKey('C', platform::kControl, &view); });
        double longest = std::max(selectAll, copy);
        double all = selectAll + copy;
        while (platform::harness::HtmlViewCopying(view)) {
            const double cpu = CpuOf([] { platform::harness::ProcessEvents(0); });
            longest = std::max(longest, cpu);
            all += cpu;
        }
        const double close = CpuOf([&] {
            report.host.reset();
            platform::harness::ProcessEvents(0);
        });
        state.PauseTiming();
        state.counters["close_cpu_s"] = close;
        state.counters["select_all_cpu_s"] = selectAll;
        state.counters["copy_key_cpu_s"] = copy;
        state.counters["longest_piece_cpu_s"] = longest;
        state.counters["all_cpu_s"] = all;
        state.counters["process_resident_MB"] = static_cast<double>(ResidentKb()) / 1024.0;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAllAndCopy)
    ->Args({20000, 1})
    ->Args({200000, 1})
    ->Args({20000, 0})
    ->Args({200000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The report view made as at the program's start, showing a start page of
// 4 KB (a welcome page) or 512 KB (report-like rows): the page read whole
// and laid out, the window's first pass of the event loop.
void BM_StartPageShown(benchmark::State& state)
{
    const std::string page = GetDataFolder() + "Output/start.htm";
    std::filesystem::create_directories(GetDataFolder() + "Output");
    std::string html = "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"style/common.css\"></head>"
                       "<body><table>\r\n";
    for (int row = 0; html.size() < static_cast<std::size_t>(state.range(0)) * 1024; ++row)
        html += "<tr><td>Welcome</td><td>" + std::to_string(row) + "</td></tr>\r\n";
    html += "</table></body></html>\r\n";
    std::ofstream(page, std::ios::binary) << html;
    for (auto _ : state) {
        auto host = std::make_unique<platform::Window>(nullptr, "host");
        auto* view = new THtmlWindow(host.get());
        new TOutput(view, host.get());
        host->Create();
        host->MoveWindow(0, 0, 800, 600);
        view->MoveWindow(0, 0, 800, 600);
        host->ShowWindow(platform::SW_SHOW);
        platform::harness::ProcessEvents(0);
        benchmark::DoNotOptimize(view->View().PlainText().size());
    }
    std::filesystem::remove(page);
}
BENCHMARK(BM_StartPageShown)->Arg(4)->Arg(512)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The reports go into a folder of their own, never the user's documents.
    const auto folder = std::filesystem::temp_directory_path() / "zelvox-bench-report";
    std::filesystem::create_directories(folder);
    setenv("ZELVOX_DOCUMENTS_DIR", folder.c_str(), 1);
    setenv("ZELVOX_APPDATA_DIR", (folder / "AppData").c_str(), 1);
    // The report template installed beside the program, as the program has it.
    const auto program = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
    setenv("ZELVOX_PROGRAM_DIR", program.c_str(), 0);
    platform::EnsureApplication(argc, argv, true);
    resources::RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
