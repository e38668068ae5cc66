#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "numeric/TOutput.h"
#include "numeric/message_pump.h"
#include "numeric/stopped_run_note.h"
#include "platform/stop_state.h"
#include "scripted_questions.h"
#include "sheet/FileMerger.h"
#include "sheet/TableSplitter.h"
#include "support/fifo_watch.h"
#include "support/test_support.h"

namespace {

std::string WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string Read(const std::string& path) { return testsupport::ReadFileText(path); }

}  // namespace

TEST(TableSplitter, ColumnFilesBesideTheTableStayAligned)
{
    const std::string folder = testsupport::MakeTempFolder("split");
    // Headings: a plain one, a path, a duplicate, an empty one, and the table's own name.
    const std::string table = WriteText(folder + "table.txt",
                                        "a\t../up\ta\t\ttable\r\n"
                                        "1\t2\t3\t4\t5\r\n"
                                        "6\t\t8\t9\t\r\n"
                                        "10\t11\r\n"
                                        "\r\n"
                                        "12\t13\t14\t15\t16");
    const SplitResult r = SplitTableFile(table);
    ASSERT_TRUE(r.ok) << r.message;
    const std::vector<std::string> names = {"a.txt", "_up.txt", "a_2.txt", "Column 4.txt", "table_2.txt"};
    const std::vector<std::string> contents = {
        "1\r\n6\r\n10\r\n12\r\n", "2\r\n\r\n11\r\n13\r\n", "3\r\n8\r\n\r\n14\r\n",
        "4\r\n9\r\n\r\n15\r\n",   "5\r\n\r\n\r\n16\r\n",
    };
    ASSERT_EQ(r.files.size(), names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        EXPECT_EQ(r.files[k], folder + names[k]);
        EXPECT_EQ(Read(folder + names[k]), contents[k]) << names[k];
    }
    EXPECT_EQ(Read(table).substr(0, 5), "a\t../");  // the table itself is untouched

    // A second run gives the same files, not longer ones.
    ASSERT_TRUE(SplitTableFile(table).ok);
    EXPECT_EQ(Read(folder + "a.txt"), contents[0]);
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        entries += e.is_regular_file();
    EXPECT_EQ(entries, names.size() + 1);  // no temporary files left
}

TEST(TableSplitter, RefusesWithoutWritingAnything)
{
    const std::string folder = testsupport::MakeTempFolder("split");
    const std::string old = WriteText(folder + "a.txt", "old\r\n");
    SplitResult r = SplitTableFile(WriteText(folder + "t.txt", "a\tb\n1\t2\n3\t4\t5\n"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "A row of the table has more fields than the heading line. Sorry.");
    EXPECT_EQ(Read(old), "old\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder + "b.txt"));

    r = SplitTableFile(folder + "missing.txt");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "File could not be opened. Sorry.");
}

// Harnesses keep the column files in memory: the same names and bytes as
// on disk, and nothing written, nor kept when a split is refused.
TEST(TableSplitter, ColumnFilesKeptInMemoryAreThoseWrittenOnDisk)
{
    const std::string folder = testsupport::MakeTempFolder("split");
    const std::string table = WriteText(folder + "table.txt", "a\t../up\ta\t\ttable\r\n1\t2\t3\t4\t5\r\n6\t\t8\r\n");
    const std::string tooWide = WriteText(folder + "wide.txt", "a\tb\n1\t2\t3\n");
    std::vector<ColumnFileText> inMemory;
    KeepColumnFilesInMemoryForTesting(&inMemory);
    const SplitResult kept = SplitTableFile(table);
    const std::vector<ColumnFileText> keptFiles = inMemory;
    const SplitResult refusedInMemory = SplitTableFile(tooWide);
    const bool nothingKeptOfTheRefused = inMemory.empty();
    KeepColumnFilesInMemoryForTesting(nullptr);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2)
        << "only the two tables";

    const SplitResult written = SplitTableFile(table);
    ASSERT_TRUE(kept.ok) << kept.message;
    ASSERT_TRUE(written.ok) << written.message;
    EXPECT_EQ(kept.files, written.files);
    ASSERT_EQ(keptFiles.size(), written.files.size());
    for (std::size_t k = 0; k < keptFiles.size(); ++k) {
        EXPECT_EQ(keptFiles[k].path, written.files[k]);
        EXPECT_EQ(keptFiles[k].bytes, Read(written.files[k])) << written.files[k];
    }
    EXPECT_FALSE(refusedInMemory.ok);
    EXPECT_EQ(refusedInMemory.message, SplitTableFile(tooWide).message);
    EXPECT_TRUE(nothingKeptOfTheRefused);
}

// A whole row after thousands of short ones (and short ones after it):
// each file gets the empty lines of every row that had no field for it, on
// disk (written in many pieces) as in memory.
TEST(TableSplitter, AWholeRowAfterManyShortOnesKeepsTheFilesAligned)
{
    constexpr int kHeadings = 300;
    constexpr int kShortBefore = 20000, kShortAfter = 5;
    const std::string folder = testsupport::MakeTempFolder("split-short");
    std::string text;
    for (int c = 0; c < kHeadings; ++c)
        text += (c ? "\t" : "") + std::string("h") + std::to_string(c);
    text += "\r\n";
    for (int r = 0; r < kShortBefore; ++r)
        text += std::to_string(r % 10) + "\r\n";
    for (int c = 0; c < kHeadings; ++c)
        text += (c ? "\t" : "") + std::string("w") + std::to_string(c);
    text += "\n";
    for (int r = 0; r < kShortAfter; ++r)
        text += "s" + std::string(r + 1 < kShortAfter ? "\r\n" : "");  // the last without a line end
    const std::string table = WriteText(folder + "table.txt", text);

    std::string emptyLines;
    for (int r = 0; r < kShortBefore; ++r)
        emptyLines += "\r\n";
    std::vector<std::string> expected(kHeadings, emptyLines);
    expected[0].clear();
    for (int r = 0; r < kShortBefore; ++r)
        expected[0] += std::to_string(r % 10) + "\r\n";
    for (int c = 0; c < kHeadings; ++c) {
        expected[static_cast<std::size_t>(c)] += "w" + std::to_string(c) + "\r\n";
        for (int r = 0; r < kShortAfter; ++r)
            expected[static_cast<std::size_t>(c)] += c == 0 ? "s\r\n" : "\r\n";
    }

    std::vector<ColumnFileText> inMemory;
    KeepColumnFilesInMemoryForTesting(&inMemory);
    const SplitResult kept = SplitTableFile(table);
    KeepColumnFilesInMemoryForTesting(nullptr);
    const SplitResult written = SplitTableFile(table);
    ASSERT_TRUE(kept.ok) << kept.message;
    ASSERT_TRUE(written.ok) << written.message;
    ASSERT_EQ(written.files.size(), expected.size());
    ASSERT_EQ(inMemory.size(), expected.size());
    for (std::size_t c = 0; c < expected.size(); ++c) {
        EXPECT_EQ(Read(written.files[c]), expected[c]) << written.files[c];
        EXPECT_EQ(inMemory[c].bytes, expected[c]) << inMemory[c].path;
    }
}

// A table of 8,618 headings (some 42 KB): making a file per column and
// moving each over its name take seconds on a slow disk, so both ask the
// poll as they go, file by file. A stop at any ask, early in the reading,
// while the files are made, filled or moved, leaves the folder as it was:
// no column file, no temporary, the old files of the same names untouched.
TEST(TableSplitter, AStopWhileTheFilesAreMadeOrMovedLeavesTheFolderAsItWas)
{
    constexpr int kHeadings = 8618;
    const std::string folder = testsupport::MakeTempFolder("split-wide");
    std::string text;
    for (int c = 0; c < kHeadings; ++c)
        text += (c ? "\t" : "") + std::to_string(c);
    text += "\r\n";
    for (int c = 0; c < kHeadings; ++c)
        text += (c ? "\t" : "") + std::to_string(c % 10);
    text += "\r\n";
    const std::string table = WriteText(folder + "table.txt", text);
    // Old column files under three of the names.
    for (const char* name : {"0.txt", "4309.txt", "8617.txt"})
        WriteText(folder + name, "old");
    const auto entries = [&folder] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = entries();

    // Asked at least once a file as the files are made and once as they are
    // moved, besides the asks of the two reads.
    int asks = 0;
    std::vector<ColumnFileText> none;
    {
        // Measured on disk, but undone: the folder is checked after each stop below.
        const std::string probe = testsupport::MakeTempFolder("split-wide-probe");
        const std::string copy = WriteText(probe + "table.txt", text);
        const SplitResult whole = SplitTableFile(copy, [&asks](int) { return ++asks, false; });
        ASSERT_TRUE(whole.ok) << whole.message;
        EXPECT_EQ(whole.files.size(), static_cast<std::size_t>(kHeadings));
        EXPECT_EQ(Read(probe + "8617.txt"), "7\r\n");
        std::filesystem::remove_all(probe);
    }
    EXPECT_GE(asks, 2 * kHeadings);

    for (const double share : {0.0, 0.1, 0.5, 0.9, 1.0}) {
        SCOPED_TRACE("stop at ask " + std::to_string(share));
        const int stopAt = std::max(1, static_cast<int>(share * asks));
        int asked = 0;
        const SplitResult r = SplitTableFile(table, [&](int) { return ++asked >= stopAt; });
        EXPECT_TRUE(r.stopped);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(entries(), before);
        EXPECT_EQ(Read(folder + "4309.txt"), "old");
    }
}

// A stopped split says how far it came: stopped in its first read of the
// table, it read no file; stopped later (while the column files are made,
// filled or moved), it read the table and kept none of its column files.
TEST(TableSplitter, AStoppedSplitSaysWhetherItHadReadTheTable)
{
    const std::string folder = testsupport::MakeTempFolder("split-stopped");
    const std::string read = "Run stopped by the user: 1 of 1 file read; ";
    struct Case {
        const char* text;
        int stopAtPercent;  // below 0: at the first ask
        std::string said;
    };
    const Case cases[] = {
        {"a\tb\tc\r\n1\t2\t3\r\n", -1, "Run stopped by the user: 0 of 1 file read; nothing written."},
        {"a\tb\tc\r\n1\t2\t3\r\n", 30, read + "0 of 3 column files written."},
        {"a\tb\tc\r\n1\t2\t3\r\n", 50, read + "0 of 3 column files written."},
        {"a\tb\tc\r\n1\t2\t3\r\n", 90, read + "0 of 3 column files written."},
        {"a\r\n1\r\n", 70, read + "0 of 1 column file written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " stopped at " + std::to_string(c.stopAtPercent));
        const std::string table = WriteText(folder + "table.txt", c.text);
        const SplitResult r = SplitTableFile(table, [&c](int percent) { return percent >= c.stopAtPercent; });
        ASSERT_TRUE(r.stopped);
        EXPECT_EQ(StoppedSplitText(r), c.said);
        EXPECT_FALSE(std::filesystem::exists(folder + "a.txt"));
    }
}

TEST(FileMerger, TableOfTheShortestLength)
{
    const std::string folder = testsupport::MakeTempFolder("merge");
    std::array<bool, kMergeRows> ticked{};
    std::array<std::string, kMergeRows> paths{};
    ticked[0] = ticked[2] = true;
    paths[0] = WriteText(folder + "one.txt", "1\n2\n3\n4\n5\n");
    paths[2] = WriteText(folder + "three.txt", "0,5 -1.25 1e+3");
    MergeInputs in = ReadMergeInputs(ticked, paths);
    ASSERT_TRUE(in.ok);
    EXPECT_EQ(in.rowCount, 3u);
    ASSERT_EQ(WriteMergedTable(folder + "out.txt", in), "");
    EXPECT_EQ(Read(folder + "out.txt"),
              "1.000000\t0.500000\r\n2.000000\t-1.250000\r\n3.000000\t1000.000000\r\n");

    ticked[0] = false;
    ticked[1] = true;
    paths[1] = paths[0];
    in = ReadMergeInputs(ticked, paths);
    ASSERT_EQ(WriteMergedTable(folder + "out.txt", in), "");
    EXPECT_EQ(Read(folder + "out.txt").substr(0, 19), "\t1.000000\t0.500000\r");

    // Reference texts from Python's "%f" formatting.
    EXPECT_EQ(FixedText(1e200).size(), 207u);
    EXPECT_EQ(FixedText(1e200).substr(0, 12), "999999999999");
    EXPECT_EQ(FixedText(-2.005, 2), "-2.00");
}

TEST(FileMerger, UnreadableFileStopsBeforeAnythingIsWritten)
{
    const std::string folder = testsupport::MakeTempFolder("merge");
    std::array<bool, kMergeRows> ticked{};
    std::array<std::string, kMergeRows> paths{};
    ticked[0] = ticked[1] = true;
    paths[0] = WriteText(folder + "one.txt", "1\n2\n");
    paths[1] = folder + "gone.txt";
    const MergeInputs in = ReadMergeInputs(ticked, paths);
    EXPECT_FALSE(in.ok);
    EXPECT_EQ(in.message, "File could not be read: " + folder + "gone.txt. Sorry.");
}

TEST(FileMerger, ModelAndViewerPage)
{
    const std::string folder = testsupport::MakeTempFolder("merge");
    std::array<bool, kMergeRows> ticked{};
    std::array<std::string, kMergeRows> paths{};
    for (int k = 0; k < 3; ++k) {
        ticked[k] = true;
        paths[k] = WriteText(folder + "s" + std::to_string(k) + ".txt", "1 2 3 4.125");
    }
    const MergeInputs in = ReadMergeInputs(ticked, paths);
    const std::string model = folder + "model.obj";
    WriteText(model + ".html", "keep me");
    std::vector<std::string> asked;
    ASSERT_EQ(WriteMergedModel(model, in, [&](const std::string& p) { asked.push_back(p); return false; }), "");
    EXPECT_EQ(asked, std::vector<std::string>{model + ".html"});
    EXPECT_EQ(Read(model + ".html"), "keep me");
    EXPECT_EQ(Read(model), "o db\r\n\r\n# vertices 4\r\n# elements 3\r\n\r\n"
                           "v 1.00 1.00 1.00\r\nv 2.00 2.00 2.00\r\nv 3.00 3.00 3.00\r\nv 4.12 4.12 4.12\r\n"
                           "\r\n\r\n\r\ng d\r\n\r\ns 1\r\n\r\n"
                           "fo  1  2\r\nfo  2  3\r\nfo  3  4\r\n");
    ASSERT_EQ(WriteMergedModel(model, in, [](const std::string&) { return true; }), "");
    EXPECT_EQ(Read(model + ".html"), "<title>MoleculeViewer</title>\r\n<hr>\r\n<applet code=ThreeD.class "
                                     "width=700 height=500>\r\n<param name=model value=model.obj>\r\n</applet>");
}

// The model's page is the program's own file beside the model: what is at
// its name is only looked at (a FIFO is never waited on), a link there is
// replaced, a name too long for the page is cut to fit, and a refusal names
// the file that failed.
TEST(FileMerger, TheViewerPageIsAFileOfItsOwnAndARefusalNamesIt)
{
    std::array<bool, kMergeRows> ticked{};
    std::array<std::string, kMergeRows> paths{};
    const std::string inputs = testsupport::MakeTempFolder("merge_in");
    for (int k = 0; k < 3; ++k) {
        ticked[k] = true;
        paths[k] = WriteText(inputs + "s" + std::to_string(k) + ".txt", "1 2 3 4.125");
    }
    const MergeInputs in = ReadMergeInputs(ticked, paths);
    const std::string page = "<title>MoleculeViewer</title>\r\n<hr>\r\n<applet code=ThreeD.class width=700 "
                             "height=500>\r\n<param name=model value=";
    const struct {
        const char* what;
        std::string modelName;
        std::string pageName;
        std::function<void(const std::string& folder, const std::string& page)> plant;
        bool pageWritten;
    } cases[] = {
        {"a FIFO at the page", "model.obj", "model.obj.html",
         [](const std::string&, const std::string& page) { ASSERT_EQ(mkfifo(page.c_str(), 0600), 0); }, false},
        {"a link at the page", "model.obj", "model.obj.html",
         [](const std::string& folder, const std::string& page) {
             WriteText(folder + "victim.txt", "victim");
             std::filesystem::create_symlink(folder + "victim.txt", page);
         },
         true},
        {"a model name of 251 bytes", std::string(247, 'm') + ".obj", std::string(247, 'm') + ".ob.html",
         [](const std::string&, const std::string&) {}, true},
        {"a model name of 255 bytes", std::string(251, 'm') + ".obj", std::string(250, 'm') + ".html",
         [](const std::string&, const std::string&) {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = testsupport::MakeTempFolder("merge");
        const std::string model = folder + c.modelName;
        c.plant(folder, folder + c.pageName);
        std::string message;
        bool blocked;
        {
            testsupport::FifoWatch watch(folder + c.pageName);
            message = WriteMergedModel(model, in, [](const std::string&) { return true; });
            blocked = watch.Blocked();
        }
        EXPECT_FALSE(blocked) << "the page's FIFO was waited on";
        EXPECT_EQ(Read(model).rfind("o db\r\n\r\n# vertices 4\r\n", 0), 0u);
        if (c.pageWritten) {
            EXPECT_EQ(message, "");
            EXPECT_FALSE(std::filesystem::is_symlink(folder + c.pageName));
            EXPECT_EQ(Read(folder + c.pageName), page + c.modelName + ">\r\n</applet>");
        } else {
            EXPECT_EQ(message, "File could not be saved. Sorry.\n" + folder + c.pageName);
        }
        if (std::filesystem::exists(folder + "victim.txt"))
            EXPECT_EQ(Read(folder + "victim.txt"), "victim");
        std::filesystem::remove_all(folder);
    }
}

// A Stop before the shuffles begin (while the files are read) ends the run
// before the next file is read: nothing is shuffled, asked or written, and
// the note says so; a Stop heard within a pass ends the passes there.
TEST(FileMerger, StopWhileReadingOrShufflingWritesNothing)
{
    const std::string folder = testsupport::MakeTempFolder("merge_stop");
    MergeSettings settings;
    settings.ticked[0] = settings.ticked[1] = true;
    settings.paths[0] = WriteText(folder + "a.txt", "1 2 3");
    settings.paths[1] = folder + "gone.txt";  // read only if the reading goes on
    settings.shuffle = true;
    int shuffles = 0;
    const ShuffleOnce stopInThirdPass = [&](std::vector<double>& s, const ProgressPoll& poll) {
        if (++shuffles == 3)
            gStopRequested = 1;
        std::swap(s[0], s[1]);
        return !poll(0);
    };
    ScriptedQuestions script;
    TOutput report;
    gStopRequested = 1;
    EXPECT_FALSE(RunMerge(settings, script.questions, stopInThirdPass, &report));
    gStopRequested = 0;
    EXPECT_EQ(shuffles, 0);
    EXPECT_TRUE(script.asked.empty());
    EXPECT_NE(report.Text().find(StoppedRunText(0, 102, "shuffles", "done; nothing written")), std::string::npos)
        << report.Text();

    settings.paths[1] = WriteText(folder + "b.txt", "4 5 6");
    TOutput passes;
    EXPECT_FALSE(RunMerge(settings, script.questions, stopInThirdPass, &passes));
    gStopRequested = 0;
    EXPECT_EQ(shuffles, 3);
    EXPECT_TRUE(script.asked.empty());
    EXPECT_NE(passes.Text().find(StoppedRunText(2, 102, "shuffles", "done; nothing written")), std::string::npos)
        << passes.Text();

    // Without shuffles the note counts the files read.
    settings.shuffle = false;
    TOutput reading;
    gStopRequested = 1;
    EXPECT_FALSE(RunMerge(settings, script.questions, stopInThirdPass, &reading));
    gStopRequested = 0;
    EXPECT_TRUE(script.asked.empty());
    EXPECT_NE(reading.Text().find(StoppedRunText(0, 2, "files", "read; nothing written")), std::string::npos)
        << reading.Text();
}

namespace {

// Two files of three values, ticked in the first two rows, to be shuffled.
MergeSettings TwoSeriesToShuffle(const std::string& folder)
{
    MergeSettings settings;
    settings.ticked[0] = settings.ticked[1] = true;
    settings.paths[0] = WriteText(folder + "a.txt", "1 2 3");
    settings.paths[1] = WriteText(folder + "b.txt", "4 5 6");
    settings.shuffle = true;
    return settings;
}

}  // namespace

// A Stop that falls after the last poll of the shuffles (within the last
// pass) is still heard before a file is asked for; a Stop while the text of
// the table or model is made leaves no file behind, the model's page too.
TEST(FileMerger, AStopAfterTheLastShuffleOrWhileTheTextIsMadeWritesNothing)
{
    const std::string folder = testsupport::MakeTempFolder("merge_late_stop");
    MergeSettings settings = TwoSeriesToShuffle(folder);
    int shuffles = 0;
    const ShuffleOnce stopInTheLast = [&](std::vector<double>& s, const ProgressPoll&) {
        if (++shuffles == 102)
            gStopRequested = 1;
        std::swap(s[0], s[1]);
        return true;
    };
    ScriptedQuestions script;
    script.files.push_back(folder + "out.txt");
    TOutput report;
    EXPECT_FALSE(RunMerge(settings, script.questions, stopInTheLast, &report));
    gStopRequested = 0;
    EXPECT_EQ(shuffles, 102);
    EXPECT_TRUE(script.asked.empty());
    EXPECT_FALSE(std::filesystem::exists(folder + "out.txt"));
    EXPECT_NE(report.Text().find(StoppedRunText(102, 102, "shuffles", "done; nothing written")), std::string::npos)
        << report.Text();

    const MergeInputs in = ReadMergeInputs(settings.ticked, settings.paths);
    ASSERT_TRUE(in.ok);
    const ProgressPoll stop = [](int) { return true; };
    bool stopped = false;
    EXPECT_EQ(WriteMergedTable(folder + "table.txt", in, stop, &stopped), "");
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(std::filesystem::exists(folder + "table.txt"));
    stopped = false;
    EXPECT_EQ(WriteMergedModel(folder + "model.obj", in, {}, stop, &stopped), "");
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(std::filesystem::exists(folder + "model.obj"));
    EXPECT_FALSE(std::filesystem::exists(folder + "model.html"));

    // A poll that lets it go on writes the same table as none.
    stopped = true;
    const ProgressPoll goOn = [](int) { return false; };
    EXPECT_EQ(WriteMergedTable(folder + "table.txt", in, goOn, &stopped), "");
    EXPECT_FALSE(stopped);
    EXPECT_EQ(Read(folder + "table.txt"), "1.000000\t4.000000\r\n2.000000\t5.000000\r\n3.000000\t6.000000\r\n");
}

// A Stop that comes once the model is written (here while the question
// about its page shows) finds the work done and kept: the report says so.
TEST(FileMerger, AStopAfterTheModelIsWrittenIsSaid)
{
    const std::string folder = testsupport::MakeTempFolder("merge_done_stop");
    MergeSettings settings = TwoSeriesToShuffle(folder);
    settings.shuffle = false;
    settings.model = true;
    WriteText(folder + "model.obj.html", "old page");
    ScriptedQuestions script;
    script.files.push_back(folder + "model.obj");
    script.questions.askYesNo = [](const std::string&, const std::string&) {
        platform::RequestStop();  // the run's progress window closed
        return true;
    };
    TOutput report;
    EXPECT_TRUE(RunMerge(settings, script.questions, {}, &report));
    platform::ClearStopRequests();
    EXPECT_TRUE(std::filesystem::exists(folder + "model.obj"));
    EXPECT_NE(report.Text().find(StoppedAfterTheWorkText(2, "files", "merged")), std::string::npos) << report.Text();
}

TEST(FileMerger, MergeRunAsksAndShuffles)
{
    const std::string folder = testsupport::MakeTempFolder("merge");
    MergeSettings settings = TwoSeriesToShuffle(folder);
    int shuffles = 0;
    // A stand-in for the random-order sort that shows how often it ran.
    const auto swapFirstTwo = [&](std::vector<double>& s, const ProgressPoll&) {
        ++shuffles;
        std::swap(s[0], s[1]);
        return true;
    };

    ScriptedQuestions script;
    const std::string out = WriteText(folder + "out.txt", "old");
    script.files = {out, out};
    script.answers = {false, true};
    EXPECT_FALSE(RunMerge(settings, script.questions, swapFirstTwo));
    EXPECT_EQ(Read(out), "old");
    EXPECT_TRUE(RunMerge(settings, script.questions, swapFirstTwo));
    EXPECT_EQ(shuffles, 2 * 2 * 51);
    // 51 swaps leave the first two values exchanged; the columns keep their values.
    EXPECT_EQ(Read(out), "2.000000\t5.000000\r\n1.000000\t4.000000\r\n3.000000\t6.000000\r\n");
    EXPECT_EQ(script.asked, (std::vector<std::string>{"dialog: ", "Warning? Overwriting existing file?", "dialog: ",
                                                      "Warning? Overwriting existing file?"}));
    EXPECT_TRUE(script.dialogs[0].save);

    script.asked.clear();
    EXPECT_FALSE(RunMerge(settings, script.questions, {}));
    EXPECT_EQ(script.asked, std::vector<std::string>{"Warning: Invalid setting: surrogate. Sorry."});

    settings.paths[1] = folder + "gone.txt";
    script.asked.clear();
    EXPECT_FALSE(RunMerge(settings, script.questions, swapFirstTwo));
    EXPECT_EQ(script.asked, std::vector<std::string>{"Warning: File could not be read: " + folder + "gone.txt. Sorry."});
}
