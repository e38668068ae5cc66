// Commands whose work stays short enough to need no Stop (long_run_bounds.cpp)
// still serve the windows while they work: at the largest input they take,
// no piece of CPU time between two services of the event queue passes
// half a second. One row per command, at that input.

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include "complexity/SPAMuster.h"
#include "dimension/dimension_series.h"
#include "numeric/THtmlWindow.h"
#include "numeric/TOutput.h"
#include "platform/clipboard_text.h"
#include "platform/dialog.h"
#include "platform/html_view.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "long_run_rows.h"
#include "pump_cpu_watch.h"
#include "script/script_run_fixture.h"
#include "sheet/sheet_limits.h"
#include "support/ci_sample.h"
#include "support/followed_pages.h"
#include "support/test_support.h"

namespace {

namespace h = platform::harness;

constexpr double kPieceLimit = 0.5;

class BoundedRunTest;

struct BoundedRun {
    const char* name;
    std::function<void(BoundedRunTest&)> prepare;
    std::function<void(BoundedRunTest&)> run;
    // A text of its result, in the report, the script's run text or a
    // column's name (empty: the run checks its result itself): a run
    // refused at once would be short too.
    const char* shows;
};

class BoundedRunTest : public shelltest::ScriptRunTest, public ::testing::WithParamInterface<BoundedRun> {
public:
    using ShellTest::main;
    using ScriptRunTest::RunScript;
    using ScriptRunTest::Store;

    void Put(const std::string& name, const Series& values) { Store().AddColumn(values, name.c_str(), 0); }

    // The dialog the command opens beside the sheet.
    platform::Dialog& Open(int command)
    {
        if (auto* d = OpenedBy(command))
            dialog = d;
        if (!dialog)
            throw std::runtime_error("no dialog opened by " + std::to_string(command));
        return *dialog;
    }

    // Script lines given as "a|b|c".
    void SetScript(const std::string& lines)
    {
        script = lines;
        for (std::size_t at = script.find('|'); at != std::string::npos; at = script.find('|', at))
            script.replace(at, 1, "\r\n");
        script += "\r\n";
    }

    platform::Dialog* dialog = nullptr;
    std::string script;
    std::string text;  // what a script run wrote
};

// The test dialog of the command on the columns picked in its lists (list
// places from 0; -1: none).
BoundedRun TestDialogRun(const char* name, int command, int first, int second,
                         std::function<void(BoundedRunTest&)> fill, const char* shows)
{
    return {name, fill,
            [command, first, second](BoundedRunTest& t) {
                platform::Dialog& d = t.Open(command);
                ASSERT_TRUE(h::PickListItem(d, 50032, first));
                if (second >= 0)
                    ASSERT_TRUE(h::PickListItem(d, 50037, second));
                ASSERT_TRUE(h::ClickControl(d, 50412));
            },
            shows};
}

// Columns of the Hénon series, each from its own start.
void PutHenon(BoundedRunTest& t, long count, long rows)
{
    for (long c = 1; c <= count; ++c)
        t.Put("x" + std::to_string(c), dimtest::Henon(static_cast<int>(rows), 1000 + static_cast<int>(c)));
}

BoundedRun ScriptRun(const char* name, long columns, long rows, const std::string& lines, const char* shows)
{
    return {name,
            [columns, rows, lines](BoundedRunTest& t) {
                PutHenon(t, columns, rows);
                t.SetScript(lines);
            },
            [](BoundedRunTest& t) { t.text = t.RunScript(t.script); }, shows};
}

const BoundedRun kRuns[] = {
    TestDialogRun("KsNormality", 11293, 0, -1, [](BoundedRunTest& t) { PutHenon(t, 1, kMaxRows); }, ">KS<"),
    TestDialogRun("AnovaFiftyThousandLevels", 11353, 0, 1,
                  [](BoundedRunTest& t) {
                      Series group(static_cast<std::size_t>(kMaxRows));
                      for (std::size_t i = 0; i < group.size(); ++i)
                          group[i] = static_cast<double>((i * 7919) % 50000);
                      t.Put("group", group);
                      t.Put("y", dimtest::Henon(static_cast<int>(kMaxRows)));
                  },
                  "Explained Variance"),
    ScriptRun("PolynomScript", 1, kMaxRows, "Polynom|1|1|-1", "Polynom of Order 8"),
    ScriptRun("FftScript", 1, kMaxRows, "FFT|1", "T = "),
    // Twelve passes over the series, one per season, after the trend.
    {"SeasonScript",
     [](BoundedRunTest& t) {
         Series codes(static_cast<std::size_t>(kMaxRows));
         for (std::size_t i = 0; i < codes.size(); ++i)
             codes[i] = static_cast<double>(1 + i % 12);
         t.Put("season", codes);
         t.Put("x", dimtest::Henon(static_cast<int>(kMaxRows)));
         t.SetScript("Saison|1|2");
     },
     [](BoundedRunTest& t) { t.text = t.RunScript(t.script); }, "SAI"},
    {"InterpolationOneToOne",
     [](BoundedRunTest& t) {
         PutHenon(t, 1, kMaxRows);
         t.Store().SetMarked(1, true);
     },
     [](BoundedRunTest& t) { ASSERT_TRUE(t.main->SendCommand(11348)); }, "I(1:1)"},
    ScriptRun("RotateTowardsScript", 40, 250000, "InputMatrix|1|20|A|InputMatrix|21|40|B|ErzeugeMatrixM|x",
              "Eigenvalue = "),
    ScriptRun("FactorStructureScript", 4, kMaxRows, "Faktorstrukturvergleich|1|2|3|4|100|300|0|0", "w = "),
    // The clipboard's text of five columns of 10^6 values (44 MB) into an
    // empty sheet: its text is taken and read while the windows are served.
    {"PasteFiveColumns",
     [](BoundedRunTest& t) {
         std::string text;
         char cell[32];
         for (long r = 0; r < kMaxRows; ++r) {
             for (int c = 0; c < 5; ++c) {
                 std::snprintf(cell, sizeof cell, "%s%.10g", c ? "\t" : "", 0.001 * static_cast<double>(r * 7 + c));
                 text += cell;
             }
             text += "\r\n";
         }
         ASSERT_TRUE(platform::SetClipboardText(text));
     },
     [](BoundedRunTest& t) {
         ASSERT_TRUE(t.main->Sheet()->SendCommand(107));
         EXPECT_EQ(t.Store().GetNumColumns(), 5);
         EXPECT_GE(t.Store().GetNumRows(), kMaxRows - 1);
     },
     ""},
    // A coding file of 10^6 time points (50 MB) read by the pattern analysis.
    {"PatternAnalysisRead",
     [](BoundedRunTest& t) {
         const std::string path = testsupport::MakeTempFolder("pattern_read") + "/codes.txt";
         std::ofstream out(path, std::ios::binary);
         out << "Zeitpunkt\tTherapeut\tKlientin\tCodes der Sitzung\r\n";
         const char* const codes[] = {"-1", "1", "0,5", "0"};
         for (long i = 0; i < kMaxRows; ++i) {
             out << i * 5;
             for (int c = 0; c < 17; ++c)  // a record is the time and 17 codes
                 out << '\t' << codes[(i * 7 + c * 13 + i / 17) % 4];
             out << "\r\n";
         }
         t.Open(11225);
         ASSERT_TRUE(h::ReplaceText(*t.dialog, SPAMuster::kPath, path));
     },
     [](BoundedRunTest& t) {
         ASSERT_TRUE(h::ClickControl(*t.dialog, SPAMuster::kReadData));
         EXPECT_EQ(dynamic_cast<SPAMuster&>(*t.dialog).Lists().therapist.size(), static_cast<std::size_t>(kMaxRows));
     },
     ""},
    // The sheet's widest file: its blocks are written while the windows
    // are served.
    {"SaveWideSheet", [](BoundedRunTest& t) { PutHenon(t, 200, 100000); },
     [](BoundedRunTest& t) {
         const std::string path = testsupport::MakeTempFolder("wide_sheet") + "/sheet.dat";
         h::ScriptedAsker asker;
         asker.AnswerFile(path);
         ASSERT_TRUE(t.main->Sheet()->SendCommand(11278));
         EXPECT_GT(std::filesystem::file_size(path), 100000u * 200u * 8u);
     },
     ""},
};

TEST_P(BoundedRunTest, ServesTheWindowsAtTheLargestInput)
{
    const BoundedRun& row = GetParam();
    if (!testsupport::InSample(row.name, kLongRunSample))
        GTEST_SKIP() << "not in this commit's sample (make check-all runs every row)";
    h::ScriptedAsker asker;
    row.prepare(*this);
    ASSERT_FALSE(HasFatalFailure());
    apptest::PumpCpuWatch watch;
    watch.Start();
    row.run(*this);
    watch.Stop();
    std::printf("[ measured ] %s: run %.3f s CPU, longest piece %.3f s\n", row.name, watch.Total(),
                watch.LargestPiece());
    EXPECT_LE(watch.LargestPiece(), kPieceLimit) << "ran " << watch.Total() << " s CPU";
    std::string seen = main->Report()->Text() + text;
    for (long c = 1; c <= Store().GetNumColumns(); ++c)
        seen += "\n" + std::string(Store().GetColumnName(c));
    EXPECT_NE(seen.find(row.shows), std::string::npos) << text;
}

void PrintTo(const BoundedRun& run, std::ostream* out) { *out << run.name; }

INSTANTIATE_TEST_SUITE_P(Commands, BoundedRunTest, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<BoundedRun>& info) { return std::string(info.param.name); });

// Pages the report view follows: a script's text output by its link in the
// report, an HTML page by a link on the page the view shows, each of a kind
// of support/followed_pages.h, at 3.5 MB and at the most the view reads of
// a page (32 MB). The run is the link followed and Ctrl+End, until the view
// shows the page's last line with nothing left to lay out near it; the
// view's memory meanwhile stays within twice what it reads of the page.

// Bytes the program holds on the heap.
std::size_t HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

BoundedRun FollowedPageRun(const char* name, const testsupport::PageKind& made, std::size_t bytes)
{
    auto page = std::make_shared<std::string>();  // the followed page's file
    const bool text = std::string(made.file).ends_with(".txt");
    return {name,
            [page, made, bytes, text](BoundedRunTest& t) {
                platform::HtmlView& view = t.main->ReportView()->View();
                if (text) {
                    constexpr int kBlock = 4;
                    TOutput& report = *t.main->Report();
                    const int handle = report.TextFile("-\n", kBlock, kTextFileWrite, -1);
                    ASSERT_GT(handle, 0);
                    report.TextFile("", kBlock, kTextFileClose, handle);
                    *page = TOutput::TextFilePath(kBlock);
                    report.EvTimer();
                    ASSERT_TRUE(h::WaitFor([&] { return view.PlainText().find("TEXT-OUTPUT(4)") != std::string::npos; }));
                } else {
                    const std::string folder = testsupport::MakeTempFolder("followed_page");
                    *page = folder + made.file;
                    std::ofstream(folder + "index.htm", std::ios::binary)
                        << "<html><body><p><a href=\"" << made.file << "\">the page</a></p></body></html>";
                    view.Navigate("file://" + folder + "index.htm", platform::HtmlView::LargestWholePageBytes());
                }
                std::ofstream(*page, std::ios::binary) << made.make(bytes);
                h::FocusControl(*t.main->ReportView(), THtmlWindow::kViewId);
                h::ProcessEvents();
            },
            [page, made, text](BoundedRunTest& t) {
                platform::HtmlView& view = t.main->ReportView()->View();
                // The report's last link is the maker's, the one before it the text output's.
                for (int tab = 0; tab < (text ? 2 : 1); ++tab)
                    h::PressKey(platform::VK_TAB, text ? platform::kShift : 0, &view);
                const std::size_t heapBefore = HeapBytes();
                std::size_t heapMost = heapBefore;
                h::PressKey(platform::VK_RETURN, 0, &view);
                ASSERT_NE(h::VisibleText(view).find(made.first), std::string::npos) << "the first screen at once";
                h::PressKey(platform::VK_END, platform::kControl, &view);
                const bool whole = h::WaitFor(
                    [&] {
                        heapMost = std::max(heapMost, HeapBytes());
                        return !h::HtmlViewLayoutWaits(view) && h::VisibleText(view).find(made.last) != std::string::npos;
                    },
                    300000);
                EXPECT_TRUE(whole) << h::VisibleText(view);
                EXPECT_TRUE(view.AtEnd());
                const double grown = static_cast<double>(heapMost - heapBefore) / (1 << 20);
                std::printf("[ measured ] %s: the view held %.1f MB more at most\n", made.name, grown);
                EXPECT_LT(grown, 2.0 * static_cast<double>(platform::HtmlView::LargestWholePageBytes() >> 20));
            },
            ""};
}

// Within the most the view reads of a page, with room for the last line.
constexpr std::size_t kLargestPage = (std::size_t{32} << 20) - 4096;

const testsupport::PageKind& Kind(const char* file)
{
    for (const auto* kinds : {&testsupport::FollowedPageKinds(), &testsupport::UncutPageKinds()}) {
        for (const testsupport::PageKind& kind : *kinds) {
            if (std::string(kind.file) == file)
                return kind;
        }
    }
    throw std::runtime_error(std::string("no page kind ") + file);
}

const BoundedRun kPageRuns[] = {
    FollowedPageRun("FollowedTextOutput3_5MB", Kind("out12.txt"), 3584 * 1024),
    FollowedPageRun("FollowedTextOutput32MB", Kind("out12.txt"), kLargestPage),
    FollowedPageRun("FollowedParagraphs3_5MB", Kind("notes.htm"), 3584 * 1024),
    FollowedPageRun("FollowedParagraphs32MB", Kind("notes.htm"), kLargestPage),
    FollowedPageRun("FollowedOneWordLines3_5MB", Kind("words.txt"), 3584 * 1024),
    FollowedPageRun("FollowedOneWordLines32MB", Kind("words.txt"), kLargestPage),
    FollowedPageRun("FollowedOneLine3_5MB", Kind("line.txt"), 3584 * 1024),
    FollowedPageRun("FollowedOneLine32MB", Kind("line.txt"), kLargestPage),
    FollowedPageRun("FollowedWindows1252Text3_5MB", Kind("run.txt"), 3584 * 1024),
    FollowedPageRun("FollowedWindows1252Text32MB", Kind("run.txt"), kLargestPage),
    // Pages with no row or line to cut at.
    FollowedPageRun("FollowedAdjacentTables3_5MB", Kind("tables.htm"), 3584 * 1024),
    FollowedPageRun("FollowedAdjacentTables32MB", Kind("tables.htm"), kLargestPage),
    FollowedPageRun("FollowedOneCell3_5MB", Kind("cell.htm"), 3584 * 1024),
    FollowedPageRun("FollowedOneCell32MB", Kind("cell.htm"), kLargestPage),
    FollowedPageRun("FollowedPre3_5MB", Kind("pre.htm"), 3584 * 1024),
    FollowedPageRun("FollowedPre32MB", Kind("pre.htm"), kLargestPage),
    FollowedPageRun("FollowedNotText3_5MB", Kind("data.htm"), 3584 * 1024),
    FollowedPageRun("FollowedNotText32MB", Kind("data.htm"), kLargestPage),
    FollowedPageRun("FollowedLetters3_5MB", Kind("letters.txt"), 3584 * 1024),
    FollowedPageRun("FollowedLetters32MB", Kind("letters.txt"), kLargestPage),
};

INSTANTIATE_TEST_SUITE_P(Pages, BoundedRunTest, ::testing::ValuesIn(kPageRuns),
                         [](const ::testing::TestParamInfo<BoundedRun>& info) { return std::string(info.param.name); });

// A link to a named anchor three quarters down a page of paragraphs, from
// the page itself (its first link) or from another page: the view lands
// with the anchor's paragraph at its top, and stays there once what lies
// near it is laid out.
BoundedRun FragmentLinkRun(const char* name, std::size_t bytes, bool samePage)
{
    auto target = std::make_shared<std::string>();  // the anchor's paragraph, as the view shows it
    return {name,
            [target, bytes, samePage](BoundedRunTest& t) {
                std::string page = std::getenv("DBG_KIND") ? Kind(std::getenv("DBG_KIND")).make(bytes) : testsupport::Paragraphs(bytes);
                if (page.find("<h1>") == std::string::npos) page.insert(page.find("<body>") + 6, "<h1>x</h1>");
                page.insert(page.find("<h1>"), "<p><a href=\"#target\">to the target</a></p>\n");
                const std::size_t at = page.find("<p>Paragraph ", page.size() / 4 * 3) + 3;
                *target = page.substr(at, page.find(':', at) + 1 - at);
                page.insert(at, "<a name=\"target\"></a>");
                const std::string folder = testsupport::MakeTempFolder("fragment_link");
                std::ofstream(folder + "page.htm", std::ios::binary) << page;
                std::ofstream(folder + "index.htm", std::ios::binary)
                    << "<html><body><p><a href=\"page.htm#target\">the target</a></p></body></html>";
                platform::HtmlView& view = t.main->ReportView()->View();
                view.Navigate("file://" + folder + (samePage ? "page.htm" : "index.htm"),
                              platform::HtmlView::LargestWholePageBytes());
                h::FocusControl(*t.main->ReportView(), THtmlWindow::kViewId);
                h::ProcessEvents();
            },
            [target](BoundedRunTest& t) {
                platform::HtmlView& view = t.main->ReportView()->View();
                h::PressKey(platform::VK_TAB, 0, &view);
                h::PressKey(platform::VK_RETURN, 0, &view);
                // The anchor's paragraph is the first block the view shows.
                const auto landed = [&] { return h::VisibleText(view).rfind(*target, 0) == 0; };
                const bool settled = h::WaitFor([&] { return !h::HtmlViewLayoutWaits(view) && landed(); }, 300000);
                EXPECT_TRUE(settled) << *target << " not at the top of: " << h::VisibleText(view).substr(0, 300);
                h::ProcessEvents();
                EXPECT_TRUE(landed()) << *target << " not at the top of: " << h::VisibleText(view).substr(0, 300);
            },
            ""};
}

const BoundedRun kFragmentRuns[] = {
    FragmentLinkRun("SamePageFragment3_5MB", 3584 * 1024, true),
    FragmentLinkRun("SamePageFragment32MB", kLargestPage, true),
    FragmentLinkRun("OtherPageFragment3_5MB", 3584 * 1024, false),
    FragmentLinkRun("OtherPageFragment32MB", kLargestPage, false),
};

INSTANTIATE_TEST_SUITE_P(Fragments, BoundedRunTest, ::testing::ValuesIn(kFragmentRuns),
                         [](const ::testing::TestParamInfo<BoundedRun>& info) { return std::string(info.param.name); });

// Tab from link to link on a page of paragraphs with a link at its top and
// the next one three quarters down (or none), pressed as the page shows:
// the view shows the far link, or hands the keyboard on past the page's
// end. At the limit, the parts of the page are made only as far as the
// link the keyboard goes to (or not at all past the last one), not all of
// them at once.
BoundedRun TabToLinkRun(const char* name, std::size_t bytes, bool farLink)
{
    return {name,
            [bytes, farLink](BoundedRunTest& t) {
                std::string page = testsupport::Paragraphs(bytes);
                page.insert(page.find("<h1>"), "<p><a href=\"#far\">the first link</a></p>\n");
                if (farLink)
                    page.insert(page.find("<p>Paragraph ", page.size() / 4 * 3),
                                "<p><a name=\"far\" href=\"#\">the far link</a></p>\n");
                const std::string folder = testsupport::MakeTempFolder("tab_to_link");
                std::ofstream(folder + "page.htm", std::ios::binary) << page;
                platform::HtmlView& view = t.main->ReportView()->View();
                view.Navigate("file://" + folder + "page.htm", platform::HtmlView::LargestWholePageBytes());
                h::FocusControl(*t.main->ReportView(), THtmlWindow::kViewId);
            },
            [bytes, farLink](BoundedRunTest& t) {
                platform::HtmlView& view = t.main->ReportView()->View();
                h::PressKey(platform::VK_TAB, 0, &view);
                const int madeAtFirst = h::ShownPageDocuments(view);
                h::PressKey(platform::VK_TAB, 0, &view);
                int madeAtSecond = h::ShownPageDocuments(view);
                if (farLink) {
                    const bool shown = h::WaitFor(
                        [&] { return h::VisibleText(view).find("the far link") != std::string::npos; }, 300000);
                    EXPECT_TRUE(shown) << h::VisibleText(view).substr(0, 300);
                    madeAtSecond = h::ShownPageDocuments(view);
                } else {
                    const bool left = h::WaitFor(
                        [&] { return h::FocusedControl(*t.main->ReportView()) != THtmlWindow::kViewId; }, 300000);
                    EXPECT_TRUE(left) << "the keyboard stays on a page without a further link";
                }
                EXPECT_TRUE(h::WaitFor([&] { return !h::HtmlViewLayoutWaits(view); }, 300000));
                const int all = h::ShownPageDocuments(view);
                std::printf("[ measured ] parts made at the first link %d, at the second %d, of %d\n", madeAtFirst,
                            madeAtSecond, all);
                if (bytes >= kLargestPage) {
                    EXPECT_LT(madeAtFirst, all / 2);
                    EXPECT_LT(madeAtSecond, all * (farLink ? 7 : 4) / 8);
                }
            },
            ""};
}

const BoundedRun kTabRuns[] = {
    TabToLinkRun("TabToFarLink3_5MB", 3584 * 1024, true),
    TabToLinkRun("TabToFarLink32MB", kLargestPage, true),
    TabToLinkRun("TabPastLastLink32MB", kLargestPage, false),
};

INSTANTIATE_TEST_SUITE_P(Tabs, BoundedRunTest, ::testing::ValuesIn(kTabRuns),
                         [](const ::testing::TestParamInfo<BoundedRun>& info) { return std::string(info.param.name); });

}  // namespace
