// Every parameter line of every keyword in the interpreter's table, given
// the largest numbers a user can type: each run must come back soon with a
// refusal or a bounded run. Every case runs in a child process under an
// address-space limit, so that a setting that sizes memory fails the case
// instead of taking the machine, and under a file-size limit, so that a run
// that writes without end fails instead of filling the disk.
//
// The lines a keyword reads are found by running it once on plain lines of
// "1"; each of those lines then takes each large number in turn. Where a
// plain line was refused (a width or dimension of 1), which keeps a command
// from its work, the same follows on lines of "2". Text lines (names and
// paths) take the numbers too, as a file name, in a folder of the child's
// own.
//
// On an empty sheet and on a sheet of empty columns (where the rows times
// the columns are 0, so no size check of the sheet stops a loop) every line
// takes both ends of the integers and the nearest end of the range its
// refusal names: each run ends by itself within seconds of work. On every
// sheet a run writes little run text, names a refused line once and, where
// it refused anything, changes neither the sheet nor the data sets.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/TOutput.h"
#include "numeric/cpu_time.h"
#include "numeric/missing_value.h"
#include "numeric/text_encoding.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "support/reference_pace.h"
#include "support/refusing_asker.h"
#include "script/ScriptRun.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"
#include "support/test_support.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kLines = 24;           // parameter lines after the keyword
constexpr unsigned kAnswerWithin = 60;  // seconds: a case that runs longer hangs
const char* const kLargeNumbers[] = {"2147483647", "99999999999", "1e400", "1000000"};
const char* const kEndsOfTheIntegers[] = {"-2147483648", "2147483647"};
// Run text a run may write: a few megabytes. The child's files stop
// growing there (the program ignores SIGXFSZ, so a write past it fails),
// and the run text read back must stay below it.
constexpr rlim_t kMostTextBytes = 4 << 20;
// CPU seconds at the quiet pace a run on an empty sheet may take.
constexpr double kMostSecondsOnEmptyData = 5;

// What a run must never say.
const char* const kMemoryFailures[] = {"Not enough memory", "bad_alloc", "bad_array_new_length", "vector::",
                                       "basic_string", "length_error"};

std::vector<std::string> KeywordNames()
{
    std::vector<std::string> names;
    const ScriptKeywordTable table;
    for (const ScriptKeyword& k : table.Entries())
        names.push_back(k.keyword);
    return names;
}

using Refuser = testsupport::RefusingAsker;

// A short logistic series: long enough for every command to run, short
// enough that every bounded run ends at once.
Series Logistic(int n, double x)
{
    Series s;
    for (int i = 0; i < n; ++i) {
        x = 3.9 * x * (1 - x);
        s.push_back(x);
    }
    return s;
}

using ChildResult = testsupport::ChildRun;  // its text: the run text file and every question asked

// Runs body in a child with at most 4 GiB more address space than now;
// what it writes to its pipe comes back.
ChildResult InChild(const std::string& folder, const std::function<std::string()>& body)
{
    return testsupport::RunInChild(folder, kAnswerWithin, body, 4ull << 30);
}

// Runs the script with the program's keyword table (or table); returns the
// run text and the questions asked.
std::string RunScript(const ScriptKeywordTable& table, const std::vector<std::string>& lines)
{
    Refuser refuser;
    platform::SetQuestionAsker(&refuser);
    TOutput report;
    ScriptServices services;
    services.report = &report;
    ScriptRun run(table, lines, services);
    run.Run();
    const std::string path = TOutput::TextFilePath(run.State().runId);
    const std::string text = Windows1252ToUtf8(testsupport::ReadFileText(path));
    std::remove(path.c_str());
    platform::SetQuestionAsker(nullptr);
    return text + refuser.said;
}

// The sheets a keyword meets: columns of a short series, no column at all,
// or named columns that hold only missing values; the data sets are as
// full, as empty or as missing as the columns.
enum class Sheet { kFull, kEmpty, kEmptyColumns };
constexpr int kSheetColumns = 4;
constexpr int kSheetRows = 60;

void Lay(Sheet sheet)
{
    SheetColumnStore().Clear();
    for (int c = 0; c < kSheetColumns; ++c) {
        const Series values = sheet == Sheet::kFull ? Logistic(kSheetRows, 0.1 + 0.2 * c)
                                                    : Series(kSheetRows, kMissingValue);
        if (sheet != Sheet::kEmpty)
            SheetColumnStore().AddColumn(values, ("v" + std::to_string(c + 1)).c_str(), c + 1);
    }
    for (std::size_t d = 0; d < gScriptDataSets.size(); ++d)
        gScriptDataSets[d] = sheet == Sheet::kFull    ? Logistic(kSheetRows, 0.15 + 0.07 * static_cast<double>(d))
                             : sheet == Sheet::kEmpty ? Series()
                                                      : Series(kSheetRows, kMissingValue);
}

// The sheet (names, cells, case selection) and the data sets as they
// stand, a line each with a hash of the values, to tell whether and where
// a run changed them.
std::string SheetAndDataSets()
{
    ColumnStore& store = SheetColumnStore();
    const auto values = [](const Series& v) {
        const std::string_view bytes(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(double));
        return std::to_string(v.size()) + " values #" + std::to_string(std::hash<std::string_view>()(bytes)) + "\n";
    };
    const long columns = store.GetNumColumns();
    std::string state = std::to_string(columns) + " columns, " + std::to_string(store.GetNumRows()) +
                        " rows, selection " + std::to_string(store.SelectionActive()) + ": " +
                        values(store.CaseFilter());
    Series column;
    for (long c = 1; c <= std::max<long>(columns, kSheetColumns); ++c) {
        store.GetColumn(column, c, 1, 1, -1, 0);
        state += "column " + std::to_string(c) + " " + store.GetColumnName(c) + ": " + values(column);
    }
    for (std::size_t d = 0; d < gScriptDataSets.size(); ++d)
        state += "data set " + std::to_string(d + 1) + ": " + values(gScriptDataSets[d]);
    return state;
}

// The lines of `after` that differ from those of `before`, each beside the
// line it replaced ("" when none differ).
std::string LinesChanged(const std::string& before, const std::string& after)
{
    std::istringstream was(before), is(after);
    std::string changed, a, b;
    for (bool more = true; more;) {
        const bool hadA = static_cast<bool>(std::getline(was, a));
        const bool hadB = static_cast<bool>(std::getline(is, b));
        more = hadA || hadB;
        if (more && (!hadA || !hadB || a != b))
            changed += "  " + (hadA ? a : "-") + "  ->  " + (hadB ? b : "-") + "\n";
    }
    return changed;
}

// One case: the run text and questions, whether the run changed the sheet
// or the data sets, and its CPU time (at the quiet pace where it is long).
struct CaseRun {
    ChildResult child;
    std::string text;
    std::string change;  // the sheet and data sets before and after, when the run changed them
    double cpu = 0;
};

CaseRun RunCase(const std::string& folder, const std::vector<std::string>& lines)
{
    CaseRun run;
    run.child = InChild(folder, [&lines] {
        const rlimit text{kMostTextBytes, kMostTextBytes};
        setrlimit(RLIMIT_FSIZE, &text);
        const std::string before = SheetAndDataSets();
        const double start = ProcessCpuSeconds();
        const std::string said = RunScript(ScriptCommands(), lines);
        double cpu = ProcessCpuSeconds() - start;
        if (cpu > kMostSecondsOnEmptyData)
            cpu /= testsupport::PaceGauge().StretchAtStart();
        const std::string change = LinesChanged(before, SheetAndDataSets());
        return std::to_string(cpu) + " " + std::to_string(change.size()) + "\n" + change + said;
    });
    std::istringstream head(run.child.text);
    std::size_t changeSize = 0;
    if (head >> run.cpu >> changeSize) {
        const std::size_t start = run.child.text.find('\n') + 1;
        run.change = run.child.text.substr(start, changeSize);
        run.text = run.child.text.substr(start + changeSize);
    }
    return run;
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// The end of the range that the refusal of script line `line` names
// ("lo..hi", "at most hi") on the side of the value refused: the number
// nearest to it that the line still takes.
std::vector<std::string> NearestAcceptedNumbers(const std::string& text, const std::string& keyword, int line)
{
    const std::string note = "Line " + std::to_string(line) + ": " + keyword + ": ";
    static const std::regex refusal(R"((\S+) is out of range \((.*)\)$)");
    static const std::regex interval(R"((-?\d+)\.\.(-?\d+)$)");
    static const std::regex most(R"(at most (-?\d+)$)");
    std::vector<std::string> nearest;
    for (std::size_t at = text.find(note); at != std::string::npos; at = text.find(note, at + 1)) {
        const std::size_t eol = text.find("\r\n", at);
        const std::string said = text.substr(at + note.size(), eol == std::string::npos ? eol : eol - at - note.size());
        std::smatch m, ends;
        if (!std::regex_match(said, m, refusal))
            continue;
        const std::string range = m[2];
        const double refused = std::strtod(m[1].str().c_str(), nullptr);
        if (std::regex_search(range, ends, interval))
            nearest.push_back(refused < std::strtod(ends[1].str().c_str(), nullptr) ? ends[1] : ends[2]);
        else if (std::regex_search(range, ends, most))
            nearest.push_back(ends[1]);
    }
    return nearest;
}

class KeywordNumberBounds : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        folder = testsupport::MakeTempFolder("keyword_bounds");
        Lay(Sheet::kFull);
    }
    void TearDown() override
    {
        SheetColumnStore().Clear();
        for (Series& s : gScriptDataSets)
            s.clear();
    }

    // The keyword and plain lines; as a list, lines 1..3 are "{", plain and
    // "}", so that the lines after a brace list are parameters too.
    std::vector<std::string> PlainLines(const char* plain, bool list) const
    {
        std::vector<std::string> lines(kLines + 1, plain);
        lines[0] = GetParam();
        if (list) {
            lines[1] = "{";
            lines[3] = "}";
        }
        return lines;
    }

    struct Probe {
        int read = -1;         // lines after the keyword line the command reads; -1: the run failed
        bool refused = false;  // a plain line was refused
    };

    Probe LinesRead(const std::vector<std::string>& lines)
    {
        const ChildResult probe = InChild(folder, [this, &lines] {
            ScriptKeywordTable table = ScriptCommands();
            const ScriptHandler handler = table.Find(GetParam())->handler;
            int read = 0;
            table.Set(GetParam(), [&](ScriptRun& run) {
                const int before = run.LineNumber();
                handler(run);
                read = std::min(run.LineNumber(), kLines + 1) - before;
            });
            const bool refused = RunScript(table, lines).find(" is out of range ") != std::string::npos;
            return std::to_string(read) + (refused ? " refused" : "");
        });
        Probe p;
        if (probe.exited && probe.code == 0 && !probe.text.empty()) {
            p.read = std::stoi(probe.text);
            p.refused = probe.text.find("refused") != std::string::npos;
        }
        return p;
    }

    // Every line the keyword reads takes each of the numbers, the other
    // lines plain; on empty data also the end of the range that a refusal
    // of the line names, and the run is held to seconds of work.
    void EveryLineTakes(const std::vector<std::string>& numbers, Sheet sheet)
    {
        const ScriptKeyword* entry = ScriptCommands().Find(GetParam());
        ASSERT_NE(entry, nullptr);
        if (!entry->handler)
            GTEST_SKIP() << "no command is built for this keyword";
        const char* const sheetName[] = {"", "an empty sheet, ", "a sheet of empty columns, "};
        for (const char* plain : {"1", "2"}) {
            // A command that reads every line has met a brace list that
            // never closes: it gets one that does.
            bool list = false;
            Probe probe = LinesRead(PlainLines(plain, list));
            if (probe.read >= kLines) {
                list = true;
                probe = LinesRead(PlainLines(plain, list));
            }
            const int read = probe.read;
            ASSERT_GE(read, 0) << sheetName[static_cast<int>(sheet)] << "the run on plain lines of " << plain
                               << " failed";
            for (int line = 1; line <= read; ++line) {
                if (list && (line == 1 || line == 3))
                    continue;
                std::vector<std::string> queue = numbers;
                for (std::size_t next = 0; next < queue.size(); ++next) {
                    const std::string number = queue[next];
                    std::vector<std::string> lines = PlainLines(plain, list);
                    lines[static_cast<std::size_t>(line)] = number;
                    const CaseRun r = RunCase(folder, lines);
                    const std::string where = sheetName[static_cast<int>(sheet)] + std::string("lines of ") + plain +
                                              (list ? " with a list" : "") + ", line " + std::to_string(line) +
                                              " = " + number;
                    EXPECT_TRUE(r.child.exited && r.child.code == 0)
                        << where << ": the run ended with signal " << r.child.signal
                        << (r.child.signal == SIGALRM ? " (no answer within the limit)" : "")
                        << " after " << r.child.seconds << " s";
                    for (const char* failure : kMemoryFailures)
                        EXPECT_EQ(r.text.find(failure), std::string::npos) << where << ":\n" << r.text;
                    const std::string note = "Line " + std::to_string(line + 1) + ": " + GetParam() + ": " + number +
                                             " is out of range (";
                    EXPECT_LE(Count(r.text, note), 1u) << where << ": refused more than once:\n" << r.text;
                    EXPECT_LT(r.text.size(), kMostTextBytes) << where << ": more run text than the limit";
                    if (r.text.find(" is out of range (") != std::string::npos)
                        EXPECT_TRUE(r.change.empty())
                            << where << ": the refused run changed the sheet or the data sets:\n"
                            << r.change << r.text;
                    if (sheet == Sheet::kFull)
                        continue;
                    EXPECT_LE(r.cpu, kMostSecondsOnEmptyData) << where << ": CPU seconds at the quiet pace";
                    for (const std::string& end : NearestAcceptedNumbers(r.text, GetParam(), line + 1))
                        if (std::find(queue.begin(), queue.end(), end) == queue.end())
                            queue.push_back(end);
                }
            }
            // Where no plain line was refused, every line already met the
            // numbers with the others valid.
            if (!probe.refused)
                break;
        }
    }

    std::string folder;
};

TEST_P(KeywordNumberBounds, EveryLineTakesTheLargestNumbersWithoutRunningOutOfMemory)
{
    EveryLineTakes({std::begin(kLargeNumbers), std::end(kLargeNumbers)}, Sheet::kFull);
}

// Where the rows times the columns are 0, a number bounded only by the
// sheet's size meets no bound at all.
TEST_P(KeywordNumberBounds, OnEmptyDataEveryLineAtTheEndsOfItsRangeEndsSoonAndARefusalChangesNothing)
{
    for (const Sheet sheet : {Sheet::kEmpty, Sheet::kEmptyColumns}) {
        Lay(sheet);
        EveryLineTakes({std::begin(kEndsOfTheIntegers), std::end(kEndsOfTheIntegers)}, sheet);
    }
}

// The settings that asked for gigabytes, overflowed int or looped without
// end, on a column long enough for the commands to reach their kernels:
// each is refused on its own line with the range it had to be in, or runs
// bounded at the top of its range.
TEST(KeywordNumberBoundsOfTheNonlinearCommands, LargestSettingsAreRefusedOnTheirLineOrRunBounded)
{
    struct Case {
        std::vector<std::string> lines;
        std::string said;
    };
    const Case cases[] = {
        {{"CorrelationIntegral", "1", "1", "0", "2", "2147483647", "0"},
         "Line 6: CorrelationIntegral: 2147483647 is out of range (1..1000000)\r\n"},
        // (dimension - 1) * delay must stay within the longest series.
        {{"Rosenstein", "1", "3", "2147483647", "1", "0", "20", "1", "10", "0"},
         "Line 4: Rosenstein: 2147483647 is out of range (1..499999)\r\n"},
        {{"Rosenstein", "1", "2147483647", "1", "1", "0", "20", "1", "10", "0"},
         "Line 3: Rosenstein: 2147483647 is out of range (1..1000000)\r\n"},
        {{"Rosenstein", "1", "3", "1", "1", "0", "2147483647", "1", "10", "0"},
         "Line 7: Rosenstein: 2147483647 is out of range (1..1000000)\r\n"},
        {{"Rosenstein", "1", "3", "1", "1", "0", "1000000000", "1", "10", "0"},
         "Line 7: Rosenstein: 1000000000 is out of range (1..1000000)\r\n"},
        {{"Rosenstein", "1", "3", "1", "1", "0", "1e9", "1", "10", "0"},
         "Line 7: Rosenstein: 1000000000 is out of range (1..1000000)\r\n"},
        {{"Rosenstein", "1", "3", "1", "1", "0", "5e-1", "1", "10", "0"},
         "Line 7: Rosenstein: 5e-1 is out of range (1..1000000)\r\n"},
        {{"Rosenstein", "1", "3", "1", "1", "0", "20", "1", "10", "2147483647"},
         "Line 10: Rosenstein: 2147483647 is out of range (0..100000)\r\n"},
        {{"D2MovingWindow", "1", "2", "2147483647", "200", "1"},
         "Line 4: D2MovingWindow: 2147483647 is out of range (1..1000000)\r\n"},
        {{"D2/KQ7", "1", "2", "2147483647", "1", "1", "0", "20", "-1", "-1", "1", "0"},
         "Line 4: D2/KQ7: 2147483647 is out of range (1..1000000)\r\n"},
        {{"D2/KQ7", "1", "2", "1000000000", "1", "1", "0", "20", "-1", "-1", "1", "0"},
         "Line 4: D2/KQ7: 1000000000 is out of range (1..1000000)\r\n"},
        {{"D2/KQ7", "1", "2", "3", "715827883", "1", "0", "20", "-1", "-1", "1", "0"},
         "Line 5: D2/KQ7: 715827883 is out of range (0..499999)\r\n"},
        {{"D2/KQ7", "1", "2", "3", "1", "1", "0", "20", "-1", "-1", "1", "2147483647"},
         "Line 12: D2/KQ7: 2147483647 is out of range (0..1000000)\r\n"},
        {{"MutualInformation", "1", "2147483647", "0"},
         "Line 3: MutualInformation: 2147483647 is out of range (1..1000000)\r\n"},
        // No sample of the column fits the largest delay: nothing to compute.
        {{"MutualInformation", "1", "1000000", "0"}, "Best tau = 0\r\n"},
        // An evolution beyond the series follows every pair to its end.
        {{"Rosenstein", "1", "2", "1", "1", "10", "1000000", "1", "10", "0"}, "Lyapunov\r\nLLE="},
        {{"Recurrence-Plot Kennwerte", "1", "1", "-1", "1", "2147483647", "3", "0.05"},
         "Line 6: Recurrence-Plot Kennwerte: 2147483647 is out of range (1..1000000)\r\n"},
        {{"Recurrence-Plot Kennwerte", "1", "1", "-1", "1", "600000", "3", "0.05"},
         "Line 6: Recurrence-Plot Kennwerte: 600000 is out of range (1..499999)\r\n"},
        {{"GrammarComplexity", "1", "1", "-1", "4", "2147483647", "2", "3"},
         "Line 6: GrammarComplexity: 2147483647 is out of range (0..100000)\r\n"},
    };
    const std::string folder = testsupport::MakeTempFolder("keyword_bounds");
    SheetColumnStore().Clear();
    SheetColumnStore().AddColumn(Logistic(2000, 0.3), "x", 0);
    for (const Case& c : cases) {
        const ChildResult r = InChild(folder, [&] { return RunScript(ScriptCommands(), c.lines); });
        EXPECT_TRUE(r.exited && r.code == 0) << c.lines[0] << " " << c.said << ": signal " << r.signal;
        EXPECT_NE(r.text.find(c.said), std::string::npos) << c.said << "\n" << r.text;
    }
    SheetColumnStore().Clear();
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = std::to_string(info.index) + "_";
    for (unsigned char c : info.param)
        name += std::isalnum(c) ? static_cast<char>(c) : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryKeyword, KeywordNumberBounds, ::testing::ValuesIn(KeywordNames()), CaseName);

}  // namespace
