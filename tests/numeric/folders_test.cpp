// Data folder, report tree and the text functions.

#include "numeric/TOutput.h"
#include "numeric/data_folders.h"
#include "numeric/text_encoding.h"
#include "numeric/text_functions.h"
#include "report_fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

#include "support/fifo_watch.h"

namespace fs = std::filesystem;

namespace {

using FolderTest = ReportFolderTest;

TEST_F(FolderTest, DataFolderAndReportTreeAreCreated)
{
    // The expected path comes from the fixture. The directory check after it runs only once
    // GetDataFolder has returned, so that call has to stay first.
    EXPECT_EQ(GetDataFolder(), DataFolder());
    EXPECT_TRUE(fs::is_directory(DataFolder()));
    PrepareOutputFolder();
    for (const char* sub : {"help", "images", "style", "templates"})
        EXPECT_TRUE(fs::is_directory(DataFolder() + "Output/" + sub)) << sub;
    // The template on disk must match the fixture's Template() text exactly, while the style sheet
    // is compared with the copy in the source tree, so a change to common.css needs no edit here.
    EXPECT_EQ(testsupport::ReadFileText(DataFolder() + "Output/templates/template.htm"), Template());
    EXPECT_EQ(testsupport::ReadFileText(DataFolder() + "Output/style/common.css"),
              testsupport::ReadFileText(ZELVOX_SOURCE_DIR "/resources/files/common.css"));
    EXPECT_TRUE(Problems().empty());
}

TEST_F(FolderTest, EditedTemplateIsNeverOverwritten)
{
    GetDataFolder();
    PrepareOutputFolder();
    const std::string copy = DataFolder() + "Output/templates/template.htm";
    // The temporary stream closes at the end of this statement, so the edited text is on disk
    // before PrepareOutputFolder runs again. The first run has to come before the edit, because
    // only then does the second one meet an existing file.
    std::ofstream(copy, std::ios::binary) << "<html><body><div class=\"box\">mine\r\n";
    PrepareOutputFolder();
    EXPECT_EQ(testsupport::ReadFileText(copy), "<html><body><div class=\"box\">mine\r\n");
}

TEST_F(FolderTest, FolderThatCannotBeCreatedIsSaidOnce)
{
    // A file where the documents folder should be makes every folder fail.
    const std::string blocked = documents_ + "blocked";
    // A regular file cannot be a parent directory, so creating anything below this path fails
    // whatever rights the test runs with.
    std::ofstream(blocked) << "x";
    setenv("ZELVOX_DOCUMENTS_DIR", blocked.c_str(), 1);
    // The second call repeats the same failure and must add no further problem. With
    // PrepareOutputFolder after it, three failing calls leave two entries.
    GetDataFolder();
    GetDataFolder();
    PrepareOutputFolder();
    const auto problems = Problems();
    ASSERT_EQ(problems.size(), 2u);  // the data folder and its Output tree, each once
    EXPECT_EQ(problems[0].first, "Warning");
    EXPECT_NE(problems[0].second.find(blocked + "/ZelvoxData/"), std::string::npos);
    EXPECT_NE(problems[1].second.find("Output/"), std::string::npos);
}

TEST_F(FolderTest, AppDataAndProgramFolders)
{
    const std::string appData = documents_ + "appdata";
    setenv("ZELVOX_APPDATA_DIR", appData.c_str(), 1);
    EXPECT_EQ(GetAppDataFolder(), appData + "/Zelvox/");
    EXPECT_TRUE(fs::is_directory(appData + "/Zelvox"));
    EXPECT_EQ(GetProgramFolder(), ZELVOX_SOURCE_DIR "/resources/files");
    // Without the override the folder is that of the running executable, which Linux links at
    // /proc/self/exe. The expected path has no trailing slash, unlike the application data folder
    // above.
    unsetenv("ZELVOX_PROGRAM_DIR");
    EXPECT_EQ(GetProgramFolder(), fs::read_symlink("/proc/self/exe").parent_path().string());
}

// Files the program reads by names of its own at start, the template of
// the report and the user's folder settings, are read as the readers read
// a user's file: a FIFO at either name is passed by without waiting for a
// writer, as if the file were missing, and a regular one is read.
TEST_F(FolderTest, AFifoAtTheTemplateOrTheFolderSettingsNeverHoldsUpTheStart)
{
    const std::string home = documents_ + "home";
    const std::string config = documents_ + "config";
    fs::create_directories(home + "/mine");
    fs::create_directories(config);
    const std::string settings = config + "/user-dirs.dirs";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The override has to go, otherwise the documents folder would not be looked up through HOME
    // and the settings file prepared here.
    unsetenv("ZELVOX_DOCUMENTS_DIR");
    // Sets up the watch before the read starts and asks it only after the read has returned, so
    // the result covers the whole read. False means that nothing waited on the FIFO.
    const auto waitedOn = [](const std::string& fifo, const std::function<void()>& read) {
        testsupport::FifoWatch watch(fifo);
        read();
        return watch.Blocked();
    };

    // The settings line holds a literal $HOME, so the expected path also shows that the reader
    // replaces it with the value set above.
    std::ofstream(settings) << "XDG_DOCUMENTS_DIR=\"$HOME/mine\"\n";
    EXPECT_EQ(GetDataFolder(), home + "/mine/ZelvoxData/");
    // mkfifo fails when the name already exists, so the regular file is removed first.
    fs::remove(settings);
    ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);
    std::string folder;
    EXPECT_FALSE(waitedOn(settings, [&] { folder = GetDataFolder(); }));
    // With a FIFO in place of the settings the folder falls back to Documents below HOME, just as
    // for a missing file, and no longer to mine.
    EXPECT_EQ(folder, home + "/Documents/ZelvoxData/");

    PrepareOutputFolder();
    const std::string copy = folder + "Output/templates/template.htm";
    // Proves that a real template stood at this path before it is swapped for a FIFO. Otherwise
    // the empty text below could come from a wrong path.
    ASSERT_EQ(testsupport::ReadFileText(copy), Template());
    fs::remove(copy);
    ASSERT_EQ(mkfifo(copy.c_str(), 0600), 0);
    TOutput out;
    EXPECT_FALSE(waitedOn(copy, [&] { out.SetupWindow(); }));
    EXPECT_EQ(out.Text(), "");
    // The FIFO must still be there: SetupWindow passes it by and does not put a template in its
    // place.
    EXPECT_TRUE(fs::is_fifo(copy));
}

struct TextCase {
    std::string (*function)(std::string);
    const char* input;
    const char* expected;
};

// These wrappers give the text functions one by-value signature, so that a plain function pointer
// in the table can name each of them and every call works on its own copy.
std::string DecimalComma(std::string s) { return ToDecimalComma(s); }
std::string TrailingZeros(std::string s) { return StripTrailingZeros(s); }
std::string Title(std::string s) { return FileTitle(s); }
std::string Folder(std::string s) { return StripFileName(s); }
std::string Point(std::string s) { return CommaToPoint(s); }
std::string CrLf(std::string s) { return ToCrLf(s); }
std::string NoBreaks(std::string s) { return StripLineBreaks(s); }

TEST(TextFunctions, ConvertInPlace)
{
    // Some rows pin limits that are easy to break: a date such as 12.03.2020 keeps its points
    // while 1.5 beside it changes, FileTitle cuts run.1.dat at the first point, and CommaToPoint
    // changes only the first comma, so 1,5,2 becomes 1.5,2.
    const TextCase cases[] = {
        {DecimalComma, "r = 0.25 and p = 0.001", "r = 0,25 and p = 0,001"},
        {DecimalComma, "1.5e-3", "1,5e-3"},
        {DecimalComma, "x.E5 y.-1 z.,", "x,E5 y,-1 z,,"},
        {DecimalComma, "End. Next.", "End. Next."},
        {DecimalComma, "on 12.03.2020 at 1.5", "on 12.03.2020 at 1,5"},
        {DecimalComma, "ends in 3.", "ends in 3."},
        {DecimalComma, ".5 and 0.5", ".5 and 0.5"},
        {DecimalComma, "", ""},
        {DecimalComma, "<a href=\"style.css\">", "<a href=\"style.css\">"},
        {TrailingZeros, "1.000", "1."},
        {TrailingZeros, "100", "10"},
        {TrailingZeros, "0.000", "0."},
        {TrailingZeros, "10", "10"},
        {Title, "/home/u/run.1.dat", "run"},
        {Title, "/home/u/series", "series"},
        {Folder, "/home/u/run.dat", "/home/u"},
        {Point, "1,5,2", "1.5,2"},
        {Point, "", ""},
        {CrLf, "a\nb\r\n", "a\r\nb\r\r\n"},
        {CrLf, "none", "none"},
        {NoBreaks, "a\r\nb\nc\r", "abc"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.function(c.input), c.expected) << "input: " << c.input;
}

TEST(TextEncoding, Windows1252RoundTripAndFallbacks)
{
    const std::string utf8 = "Mittelwert \xC3\xA4 \xE2\x82\xAC \xE2\x80\x93 \xCE\xA9";  // ä € – Ω
    // The omega is U+03A9, decimal 937, and has no place in Windows-1252, so it becomes a numeric
    // reference here and a question mark below. The other three characters have single bytes.
    EXPECT_EQ(Utf8ToWindows1252(utf8, UnmappedCharacter::kHtmlReference),
              "Mittelwert \xE4 \x80 \x96 &#937;");
    EXPECT_EQ(Utf8ToWindows1252(utf8, UnmappedCharacter::kQuestionMark), "Mittelwert \xE4 \x80 \x96 ?");
    std::string every;
    // Byte 0 is left out. The range includes the bytes Windows-1252 leaves undefined, such as
    // 0x81, and these must survive the round trip too; a byte without a way back would show up as
    // a question mark.
    for (int b = 1; b < 256; ++b)
        every += static_cast<char>(b);
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(every), UnmappedCharacter::kQuestionMark), every);
    // An existing CR LF stays as it is here, whereas ToCrLf above puts another CR in front of the
    // LF.
    EXPECT_EQ(ToCrLfLineEnds("a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");
}

}  // namespace
