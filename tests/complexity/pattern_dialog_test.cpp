// The pattern analysis opened by command 11225: a coding file with a header
// line, time 0, decimal commas, a record over two lines and no final line
// break, read, sorted, counted and saved; the results file is compared byte
// for byte with the one R wrote (data/make_pattern_reference.R).

#include "complexity_dialog_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>
#include <cstdlib>
#include <filesystem>

#include "complexity/SPAMuster.h"
#include "complexity/pattern_analysis.h"
#include "support/test_support.h"

namespace {

std::string DataPath(const char* name) { return std::string(ZELVOX_TEST_DATA) + "/" + name; }

class PatternDialogTest : public ComplexityDialogTest {
protected:
    void SetUp() override
    {
        ComplexityDialogTest::SetUp();
        Open(11225);
        EXPECT_EQ(dialog->GetWindowText(), "SPA Muster-Analyse");
        // A folder of its own: the tests of this file run side by side.
        folder = testsupport::MakeTempFolder("pattern");
        results = folder + "results.txt";
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        ComplexityDialogTest::TearDown();
    }
    SPAMuster& Dialog() { return dynamic_cast<SPAMuster&>(*dialog); }
    std::string Screen() { return platform::harness::ControlText(*dialog, SPAMuster::kResults); }
    std::string folder, results;
};

TEST_F(PatternDialogTest, ResultsFileMatchesTheReference)
{
    Type(SPAMuster::kPath, DataPath("coding_sessions.txt"));
    Press(SPAMuster::kReadData);
    ASSERT_EQ(Dialog().Lists().therapist.size(), 23u);
    Press(SPAMuster::kBuildPatterns);
    EXPECT_NE(Screen().find("Client\r\n\r\n(0)\t0.\t0100000\r\n(1)\t5.\t0011000\r\n"), std::string::npos) << Screen();
    Press(SPAMuster::kSortPatterns);
    Press(SPAMuster::kFrequencyTable);
    EXPECT_NE(Screen().find("1.\t8 (34.78%)\t34.78%\t0011000\r\n"), std::string::npos) << Screen();
    EXPECT_NE(Screen().find("\r\nPatern Total: "), std::string::npos);

    // A save that fails adds nothing to the box.
    platform::harness::ScriptedAsker asker;
    const std::string before = Screen();
    asker.AnswerFile("/nonexistent/folder/results.txt");
    asker.AnswerButton(platform::IDOK);
    Press(SPAMuster::kSaveResults);
    EXPECT_EQ(asker.Asked().back().text, "File could not be saved. Sorry.");
    EXPECT_EQ(Screen(), before);

    // A saved file adds its two complexity blocks to the box, without the
    // headings that name them in the file.
    asker.AnswerFile(results);
    Press(SPAMuster::kSaveResults);
    EXPECT_EQ(testsupport::ReadFileText(results), testsupport::ReadFileText(DataPath("pattern_results.txt")));
    const std::string added = Screen().substr(before.size());
    const std::size_t first = added.find("Komplexitätsmaß");
    ASSERT_NE(first, std::string::npos) << added;
    EXPECT_NE(added.find("Komplexitätsmaß", first + 1), std::string::npos) << added;
    EXPECT_EQ(added.find("Klientin"), std::string::npos) << added;
    EXPECT_EQ(added.find("Therapeut"), std::string::npos) << added;

    // Saving again asks before it replaces the file; No keeps it.
    std::filesystem::resize_file(results, 10);
    asker.AnswerFile(results);
    asker.AnswerButton(platform::IDNO);
    Press(SPAMuster::kSaveResults);
    EXPECT_EQ(std::filesystem::file_size(results), 10u);
    EXPECT_EQ(asker.Asked().back().text, "Die Datei existiert bereits. Überschreiben?");
}

TEST_F(PatternDialogTest, TimeFilterAndFilesThatCannotBeRead)
{
    Type(SPAMuster::kPath, DataPath("coding_sessions.txt"));
    Type(SPAMuster::kFirstTime, "10");
    Type(SPAMuster::kSecondTime, "30");
    Press(SPAMuster::kReadData);
    EXPECT_EQ(Dialog().Lists().client.size(), 5u);

    platform::harness::ScriptedAsker asker;
    asker.AnswerButton(platform::IDOK);
    Type(SPAMuster::kPath, "/nonexistent/coding.txt");
    Press(SPAMuster::kReadData);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "File could not be read: /nonexistent/coding.txt. Sorry.");
    EXPECT_TRUE(Dialog().Lists().client.empty());

    asker.AnswerButton(platform::IDOK);
    Type(SPAMuster::kPath, "a.txt");
    Press(SPAMuster::kReadData);
    EXPECT_EQ(asker.Asked().back().text, "First select a file for analysis! Sorry.");
}

TEST(PatternAnalysisTest, NumbersRecordsAndTables)
{
    // Words with e are letters; a comma is a decimal point; the last number counts.
    const std::vector<double> numbers = CodingNumbers("Zeit e-mail 3,5 -1 x2e1 7");
    EXPECT_EQ(numbers, (std::vector<double>{3.5, -1, 20, 7}));
    // Whole numbers read directly give what strtod gives.
    for (const char* run : {"-0", "007", "123456789012345", "12345678901234567", "-", "1-2", "9.", "-3.25"}) {
        const std::vector<double> read = CodingNumbers(std::string(";") + run + ";");
        ASSERT_EQ(read.size(), 1u) << run;
        const double expected = std::strtod(run, nullptr);
        EXPECT_EQ(read[0], expected) << run;
        EXPECT_EQ(std::signbit(read[0]), std::signbit(expected)) << run;
    }

    // A pattern that comes back later is still counted once.
    PatternLists lists;
    std::vector<double> records;
    const int client[] = {1, 2, 1, 3, 1};
    for (int t = 0; t < 5; ++t) {
        records.push_back(t);
        for (int c = 0; c < 10; ++c)
            records.push_back(0);
        for (int c = 0; c < 7; ++c)
            records.push_back(c == 6 ? (client[t] & 1) : c == 5 ? (client[t] >> 1 & 1) : 0);
    }
    records.push_back(99);  // an incomplete record is dropped
    AddCodingRecords(records, 0, 0, lists);
    ASSERT_EQ(lists.client.size(), 5u);
    BuildFrequencyTables(lists);
    ASSERT_EQ(lists.clientFrequencies.size(), 3u);
    EXPECT_EQ(lists.clientFrequencies[0].Pattern, 1);
    EXPECT_EQ(lists.clientFrequencies[0].Count, 3);
    // Time 0 prints as a series row, not as a table row.
    EXPECT_EQ(FileSeriesRow(lists.client[0], 7), "0\t1\t0000001\r\n");

    // One counted pattern: the regression has no two points.
    const PatternList single = {{5, 0, 1, 4}};
    EXPECT_EQ(ComplexityMeasure(single, 4), "1\t0\t-inf\r\n\r\nKomplexitätsmaß\r\n\r\n0\tnot computable\r\n\r\n");
}

// Series of drawn patterns in time order, times repeating now and then, as
// the reader makes them.
PatternLists DrawnPatternLists(std::size_t records)
{
    PatternLists lists;
    std::uint32_t state = 99;
    for (std::size_t i = 0; i < records; ++i) {
        state = state * 1664525u + 1013904223u;
        const std::int32_t therapist = static_cast<std::int32_t>(state >> 22), client = static_cast<std::int32_t>(state >> 8 & 127);
        const std::int32_t time = static_cast<std::int32_t>(i - i % 3);
        lists.therapist.push_back({therapist, time, 0, 0});
        lists.client.push_back({client, time, 0, 0});
        lists.joint.push_back({therapist * 128 + client, time, 0, 0});
    }
    return lists;
}

std::vector<std::int64_t> ListsText(const PatternLists& lists)
{
    std::vector<std::int64_t> text;
    for (const PatternList* list : {&lists.therapist, &lists.client, &lists.joint, &lists.therapistFrequencies,
                                    &lists.clientFrequencies, &lists.jointFrequencies}) {
        text.push_back(-1);
        for (const PatternRecord& r : *list)
            for (std::int32_t v : {r.Pattern, r.Time, r.Rank, r.Count})
                text.push_back(v);
    }
    return text;
}

// The sorts of a series of many records hear their poll after every
// kSortStepsPerPoll steps at the most (each insertion is one step, each
// record moved one more), and a poll's Stop ends them at once.
TEST(PatternAnalysisTest, SortsHearTheirPollAsTheyGo)
{
    const PatternList drawn = DrawnPatternLists(300000).joint;
    const std::size_t n = drawn.size();
    std::size_t insertions = 0;
    for (std::size_t gap = n / 2; gap > 0; gap /= 2)
        insertions += n - gap;

    PatternList sorted = drawn, polled = drawn;
    ASSERT_TRUE(ShellSortPatterns(sorted, PatternKey::kPattern, false));
    std::vector<int> shares;
    ASSERT_TRUE(ShellSortPatterns(polled, PatternKey::kPattern, false, [&](int percent) {
        shares.push_back(percent);
        return false;
    }));
    EXPECT_GE(shares.size(), insertions / kSortStepsPerPoll);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_LE(shares.back(), 100);
    // The polls change nothing of the order.
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_TRUE(sorted[i].Pattern == polled[i].Pattern && sorted[i].Time == polled[i].Time) << i;

    // Stopped at its second poll: no poll after that, and every record is
    // still there once.
    int polls = 0;
    PatternList stopped = drawn;
    EXPECT_FALSE(ShellSortPatterns(stopped, PatternKey::kPattern, false, [&](int) { return ++polls == 2; }));
    EXPECT_EQ(polls, 2);
    const auto byTime = [](const PatternRecord& a, const PatternRecord& b) {
        return std::pair(a.Time, a.Pattern) < std::pair(b.Time, b.Pattern);
    };
    std::sort(stopped.begin(), stopped.end(), byTime);
    PatternList expected = drawn;
    std::sort(expected.begin(), expected.end(), byTime);
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_TRUE(stopped[i].Pattern == expected[i].Pattern && stopped[i].Time == expected[i].Time) << i;
}

// Sorting the series and building the frequency tables change the lists
// all or not at all: a Stop at any of their polls leaves every list as it
// was, and a run to the end gives what a run without a poll gives.
TEST(PatternAnalysisTest, AStoppedSortOrCountLeavesTheListsAsTheyWere)
{
    const PatternLists drawn = DrawnPatternLists(100000);
    const struct {
        const char* name;
        bool (*step)(PatternLists&, const ProgressPoll&);
    } steps[] = {{"sort", SortPatternSeries}, {"frequency tables", BuildFrequencyTables}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        PatternLists whole = drawn;
        int polls = 0;
        ASSERT_TRUE(step.step(whole, [&](int) { return ++polls < 0; }));
        PatternLists unpolled = drawn;
        ASSERT_TRUE(step.step(unpolled, {}));
        EXPECT_EQ(ListsText(whole), ListsText(unpolled));
        ASSERT_GE(polls, 3);
        for (int stopAt : {1, polls / 2, polls}) {
            PatternLists lists = drawn;
            int seen = 0;
            EXPECT_FALSE(step.step(lists, [&](int) { return ++seen == stopAt; })) << stopAt;
            EXPECT_EQ(ListsText(lists), ListsText(drawn)) << "stopped at poll " << stopAt;
        }
    }
}

}  // namespace
