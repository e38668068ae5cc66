// Saving series and columns never loses or bends the file it replaces.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scripted_questions.h"
#include "platform/safe_file_replacement.h"
#include "sheet/SeriesTextWriter.h"
#include "sheet/TableSplitter.h"
#include "sheet/column_store.h"
#include "sheet/worksheet_files.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

class SafeSave : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder + name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) { return testsupport::ReadFileText(folder + name); }
    int Save(const std::string& name) { return WriteSeriesText({1, 2}, folder + name, -1, -1, 0, 0, &script.questions); }
    std::vector<std::string> Entries()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string folder = testsupport::MakeTempFolder("safe");
    ScriptedQuestions script;
    const std::string saved = "1.000000\r\n2.000000\r\n";
};

}  // namespace

TEST_F(SafeSave, AWriteProtectedSeriesFileIsRefusedAndKept)
{
    Write("locked.txt", "old");
    fs::permissions(folder + "locked.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Save("locked.txt"), 0);
    EXPECT_EQ(script.asked,
              std::vector<std::string>{"Sorry: File could not be saved. Maybe the temp directory is missing. Sorry."});
    EXPECT_EQ(Read("locked.txt"), "old");
    EXPECT_EQ(fs::status(folder + "locked.txt").permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Entries(), std::vector<std::string>{"locked.txt"});
}

TEST_F(SafeSave, PermissionsAndLinksStayWhatTheyWere)
{
    Write("private.txt", "old");
    fs::permissions(folder + "private.txt", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(Save("private.txt"), 1);
    EXPECT_EQ(Read("private.txt"), saved);
    EXPECT_EQ(fs::status(folder + "private.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // Saving through a link writes the file it names; the link stays a link.
    fs::create_symlink(folder + "private.txt", folder + "link.txt");
    Write("private.txt", "old");
    ASSERT_EQ(Save("link.txt"), 1);
    EXPECT_TRUE(fs::is_symlink(folder + "link.txt"));
    EXPECT_EQ(Read("private.txt"), saved);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"link.txt", "private.txt"}));
}

// A link whose file does not exist yet is written through as a live link
// is: the file appears where the link points (a relative link from its own
// folder, over a chain of links), and every link stays a link.
TEST_F(SafeSave, ADanglingLinkIsWrittenThroughToTheFileItNames)
{
    fs::create_directory(folder + "sub");
    const struct {
        const char* link;
        std::string pointsTo;
        const char* made;
    } cases[] = {
        {"absolute.txt", folder + "made1.txt", "made1.txt"},
        {"relative.txt", "sub/made2.txt", "sub/made2.txt"},
        {"sub/up.txt", "../made3.txt", "made3.txt"},
        {"chain.txt", "relative2.txt", "made4.txt"},
    };
    fs::create_symlink("made4.txt", folder + "relative2.txt");
    for (const auto& c : cases) {
        fs::create_symlink(c.pointsTo, folder + c.link);
        ASSERT_EQ(Save(c.link), 1) << c.link;
        EXPECT_TRUE(fs::is_symlink(folder + c.link)) << c.link;
        EXPECT_EQ(Read(c.made), saved) << c.link;
    }
    EXPECT_TRUE(fs::is_symlink(folder + "relative2.txt"));
    EXPECT_TRUE(script.asked.empty());

    // A loop of links names no file: refused, the links stay.
    fs::create_symlink("loop2.txt", folder + "loop1.txt");
    fs::create_symlink("loop1.txt", folder + "loop2.txt");
    EXPECT_EQ(Save("loop1.txt"), 0);
    EXPECT_TRUE(fs::is_symlink(folder + "loop1.txt"));
    EXPECT_TRUE(fs::is_symlink(folder + "loop2.txt"));
}

// The system follows a link's text name by name: a folder on the way that
// does not exist names nothing, even where ".." leads back out of it. Such a
// link names no file, so the sheet could not be opened by its name again;
// saving through it is refused, and nothing is made anywhere.
TEST_F(SafeSave, ALinkThroughAMissingFolderIsRefused)
{
    fs::create_directory(folder + "real");
    const struct {
        const char* link;
        std::string pointsTo;
    } cases[] = {
        {"missing.dat", "nosub/x.dat"},
        {"lexical.dat", "nosub/../real/x.dat"},
        {"absolute.dat", folder + "nosub/../real/x.dat"},
        {"chain.dat", "lexical.dat"},
    };
    ColumnStore store;
    store.SetQuestions(&script.questions);
    WorkSheetFiles files(store);
    store.SetCell(0, 0, 1);
    for (const auto& c : cases) {
        fs::create_symlink(c.pointsTo, folder + c.link);
        script.asked.clear();
        EXPECT_EQ(Save(c.link), 0) << c.link;
        EXPECT_EQ(files.SaveWorkSheet(folder + c.link, 0), 0) << c.link;
        EXPECT_EQ(script.asked,
                  (std::vector<std::string>{"Sorry: File could not be saved. Maybe the temp directory is missing. Sorry.",
                                            "Warning: File could not be saved. Sorry."}))
            << c.link;
        EXPECT_TRUE(fs::is_symlink(folder + c.link)) << c.link;
        EXPECT_FALSE(fs::exists(folder + c.link)) << c.link;
        EXPECT_TRUE(fs::is_empty(folder + "real")) << c.link;
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"absolute.dat", "chain.dat", "lexical.dat", "missing.dat", "real"}));
}

// An empty path is refused before anything is made: no hidden temporary
// file appears in the working folder, not even for a moment.
TEST_F(SafeSave, AnEmptyPathMakesNoFile)
{
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    {
        SafeFileReplacement file("");
        EXPECT_FALSE(file.IsOpen());
        EXPECT_TRUE(Entries().empty());
        EXPECT_FALSE(file.Write("x", 1));
        EXPECT_FALSE(file.Commit());
    }
    ColumnStore store;
    store.SetQuestions(&script.questions);
    WorkSheetFiles files(store);
    store.SetCell(0, 0, 1);
    EXPECT_EQ(files.SaveWorkSheet("", 0), 0);
    EXPECT_EQ(script.asked, std::vector<std::string>{"Warning: File could not be saved. Sorry."});
    EXPECT_TRUE(Entries().empty());
    fs::current_path(before);
}

TEST_F(SafeSave, ALinkPlantedAtTheOldTemporaryNameIsNotFollowed)
{
    Write("other.txt", "someone else's");
    Write("series.txt", "old");
    fs::create_symlink(folder + "other.txt", folder + "series.txt.part");
    ASSERT_EQ(Save("series.txt"), 1);
    EXPECT_EQ(Read("series.txt"), saved);
    EXPECT_EQ(Read("other.txt"), "someone else's");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"other.txt", "series.txt", "series.txt.part"}));
}

// The folder of the file being saved is renamed away (by a file manager or a
// sync client) before the new file is in place: the save is refused, the old
// file stays as it was, and nothing of the save is left behind, in the
// folder under its new name or anywhere else.
TEST_F(SafeSave, ASaveWhoseFolderIsRenamedAwayLeavesNoTemporaryFile)
{
    const std::string before = folder + "before";
    const std::string after = folder + "after";
    const auto leftBehind = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(after))
            names.push_back(e.path().filename().string());
        return names;
    };
    // Closed between writes, as a writer of many files at once does, or kept open.
    for (bool parked : {false, true}) {
        fs::create_directory(before);
        Write("before/sheet.dat", "old");
        {
            SafeFileReplacement file(before + "/sheet.dat");
            ASSERT_TRUE(file.Write("new"));
            if (parked)
                file.Park();
            fs::rename(before, after);
            file.Write("more");
            EXPECT_FALSE(file.Commit());
        }
        EXPECT_EQ(leftBehind(), std::vector<std::string>{"sheet.dat"}) << parked;
        EXPECT_EQ(Read("after/sheet.dat"), "old") << parked;
        fs::remove_all(after);
    }

    // File > Save, the folder renamed while the rows are written.
    fs::create_directory(before);
    Write("before/sheet.dat", "old");
    ColumnStore store;
    store.SetQuestions(&script.questions);
    WorkSheetFiles files(store);
    store.AddColumn(std::vector<double>(200000, 1.5), "x", 0);
    bool renamed = false;
    files.progress.setPosition = [&](int percent) {
        if (percent > 0 && percent < 100 && !renamed)
            renamed = (fs::rename(before, after), true);
    };
    EXPECT_EQ(files.SaveWorkSheet(before + "/sheet.dat", 0), 0);
    EXPECT_TRUE(renamed);
    EXPECT_EQ(script.asked, std::vector<std::string>{"Warning: File could not be saved. Sorry."});
    EXPECT_EQ(leftBehind(), std::vector<std::string>{"sheet.dat"});
    EXPECT_EQ(Read("after/sheet.dat"), "old");

    // A table split into column files beside it, the folder renamed while they are written.
    fs::remove_all(after);
    fs::create_directory(before);
    std::string table = "a\tb\tc\n";
    for (int row = 0; row < 100000; ++row)
        table += "1\t2\t3\n";
    Write("before/table.txt", table);
    renamed = false;
    // The second of the split's two passes over the table writes the files.
    const SplitResult split = SplitTableFile(before + "/table.txt", [&](int percent) {
        if (percent > 50 && percent < 100 && !renamed)
            renamed = (fs::rename(before, after), true);
        return false;
    });
    EXPECT_FALSE(split.ok);
    EXPECT_TRUE(renamed);
    EXPECT_EQ(leftBehind(), std::vector<std::string>{"table.txt"});
}

TEST_F(SafeSave, AFileSizeLimitFailsTheSaveInsteadOfEndingTheProgram)
{
    Write("series.txt", "old");
    Write("sheet.dat", "old");
    const pid_t child = testsupport::ForkForAChild();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The limit's signal as a fresh process has it: it would end the program.
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<double> many(10000, 12345.678);
        ScriptedQuestions questions;
        const int series = WriteSeriesText(many, folder + "series.txt", -1, -1, 0, 0, &questions.questions);
        ColumnStore store;
        store.SetQuestions(&questions.questions);
        WorkSheetFiles files(store);
        store.AddColumn(many, "big", 0);
        const int sheet = files.SaveWorkSheet(folder + "sheet.dat", 0);
        const bool said = questions.asked.size() == 2 &&
                          questions.asked[1] == "Warning: File could not be saved. Sorry.";
        if (!(series == 0 && sheet == 0 && said)) {
            std::fprintf(stderr, "series %d sheet %d asked:", series, sheet);
            for (const auto& a : questions.asked)
                std::fprintf(stderr, " [%s]", a.c_str());
            std::fprintf(stderr, "\n");
        }
        _exit(series == 0 && sheet == 0 && said ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read("series.txt"), "old");
    EXPECT_EQ(Read("sheet.dat"), "old");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"series.txt", "sheet.dat"}));
}

// A name near the longest the system takes saves as any other: the
// temporary file's name fits wherever the target's does, also where the
// cut falls inside a character of two bytes. A name beyond the longest is
// refused and leaves nothing.
TEST_F(SafeSave, NamesUpToTheLongestTheSystemTakesSave)
{
    ColumnStore store;
    store.SetQuestions(&script.questions);
    WorkSheetFiles files(store);
    store.SetCell(0, 0, 1.5);
    store.SetColumnName(1, "a");
    ASSERT_EQ(files.SaveWorkSheet(folder + "short.dat", 0), 1);
    const std::string sheet = Read("short.dat");
    fs::remove(folder + "short.dat");
    for (const std::size_t length : {248u, 249u, 252u, 255u}) {
        for (const char* unit : {"n", "\xC3\xA4"}) {  // ASCII, and a two-byte character
            std::string name;
            while (name.size() + std::strlen(unit) <= length - 4)
                name += unit;
            name.append(length - 4 - name.size(), 'x');
            name += ".dat";
            ASSERT_EQ(name.size(), length);
            SCOPED_TRACE(std::to_string(length) + (unit[0] == 'n' ? " ASCII" : " two-byte"));
            script.asked.clear();
            EXPECT_EQ(files.SaveWorkSheet(folder + name, 0), 1);
            EXPECT_TRUE(script.asked.empty()) << script.asked.front();
            EXPECT_EQ(Read(name), sheet);
            EXPECT_EQ(Entries(), std::vector<std::string>{name});
            fs::remove(folder + name);
        }
    }
    const std::string tooLong = std::string(252, 'n') + ".dat";
    EXPECT_EQ(files.SaveWorkSheet(folder + tooLong, 0), 0);
    EXPECT_EQ(script.asked, std::vector<std::string>{"Warning: File could not be saved. Sorry."});
    EXPECT_TRUE(Entries().empty());
}
