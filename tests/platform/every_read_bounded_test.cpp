// Every file the program reads is opened by the one bounded open
// (platform/regular_file), once, and read within a limit its reader states
// beside the read. The program's sources are read as text: a call that
// opens or reads a file by its name anywhere else fails the check, naming
// the file and line, unless the list of exceptions below says why it reads
// nothing; and every source that reads through the bounded open is on the
// list of reads with the name of its limit, which must stand in it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The bounded open: the only place that opens files by name for reading.
const std::string kHome = "platform/regular_file.cpp";

// Ways of opening or reading a file by its name, and of letting a library
// do so (a text document reads the files its HTML names by itself).
struct Primitive {
    const char* name;
    const char* literal;  // a quick filter: lines without it are passed over
    std::regex pattern;
};

const std::vector<Primitive>& Primitives()
{
    static const std::vector<Primitive> primitives = {
        {"stream", "stream", std::regex(R"(\b(i|basic_i|basic_)?fstream\b|\bifstream\b)")},
        {"fopen", "open", std::regex(R"(\b(fopen|fopen64|freopen)\s*\()")},
        // open() and its kin (with their O_ flags), but not a member
        // function or a variable called open.
        {"open", "open", std::regex(R"((^|[^.>\w])(::)?(open|open64|openat)\s*\([^;]*\bO_[A-Z]+)")},
        {"f2c open", "f_open", std::regex(R"(\bf_open\s*\()")},
        {"mmap", "mmap", std::regex(R"(\bmmap\s*\((?![^;]*MAP_ANONYMOUS))")},
        {"copy", "copy", std::regex(R"(\bcopy_file\s*\(|\bcopy_file_range\s*\(|\bsendfile\s*\(|QFile::copy)")},
        {"QFile", "QFile", std::regex(R"(\bQ(Save)?File\b(?!::(encodeName|decodeName)))")},
        {"readAll", "readAll", std::regex(R"(\breadAll\s*\()")},
        {"Qt reader", "Q", std::regex(R"(\bQ(TextStream|DataStream|Settings|ImageReader|Movie|TextBrowser)\b)")},
        {"text document", "QTextDocument",
         std::regex(R"(\bQTextDocument\s+\w+\s*[;({]|<QTextDocument>\s*\(|new\s+QTextDocument\b)")},
    };
    return primitives;
}

// Where a primitive stands outside the home, and why it reads no file
// by a name, or none that is not the program's own.
struct Exception {
    const char* file;
    const char* primitive;
    const char* why;
};

const std::vector<Exception>& Exceptions()
{
    static const std::vector<Exception> exceptions = {
        {"numeric/data_folders.cpp", "open", "creates the report file empty and exclusively; reads nothing"},
        {"platform/safe_file_replacement.cpp", "open", "a handle on the folder of a file being saved; reads nothing"},
        {"scaling/alscal/f2c_io.cpp", "f2c open",
         "the engine's units, handed to its runtime by the name of a descriptor of the program's own: the files it "
         "writes, and the copy of the card file taken within its limit"},
        {"platform/test_harness.cpp", "Qt reader", "the tests' reference: a report read whole as a browser does"},
    };
    return exceptions;
}

// A source that reads through the bounded open, and the name of the limit
// it states beside its read.
struct Read {
    const char* file;
    const char* limit;
    const char* what;
};

const std::vector<Read>& Reads()
{
    static const std::vector<Read> reads = {
        // Streamed a buffer at a time, never past the size at the open, to
        // the most the reader's command can use, hearing Stop.
        {"sheet/BufferedFileReader.cpp", "size_", "a buffer at a time, up to the size at the open"},
        {"sheet/SpssReader.cpp", "kMaxRows", "an SPSS file's cases"},
        {"sheet/QltImport.cpp", "kMaxRows", "a QLT file's rows"},
        {"sheet/TableSplitter.cpp", "kMaxRows", "a table split into column files"},
        {"sheet/SeriesTextFile.cpp", "kMostLabels", "series and label files"},
        {"sheet/worksheet_reader.cpp", "kMaxRows", "a work sheet"},
        {"sheet/worksheet_files.cpp", "OpenRegularFile", "asks only whether a work sheet can be opened"},
        {"sheet/SheetClipboard.cpp", "largestCopyBytes", "the clipboard's copy of the sheet"},
        {"complexity/pattern_coding_file.cpp", "kMostCodingRecords", "a pattern coding file"},
        {"dimension/box_count_file.cpp", "kMostBoxCountValues", "a file of values for box counting"},
        {"app/sheet_scaling.cpp", "kLargestScalingReportBytes", "the engine's report into the report"},
        {"script/commands/scaling_report_copy.cpp", "kLargestScalingReportBytes", "the engine's report into the run text"},
        // Read whole, or a piece at a time, within a limit of their own.
        {"numeric/TOutput.cpp", "kLargestTemplateBytes", "the report's template"},
        {"numeric/data_folders.cpp", "kLargestFolderSettingsBytes", "the user's folder settings, the installed files"},
        {"numeric/THtmlWindow.cpp", "kLargestStartPageBytes", "the start page"},
        {"platform/html_view.cpp", "kLargestWholePageBytes", "a page read whole"},
        {"platform/detail/html_page_source.cpp", "maxBytes", "a page's bytes, whole or a piece"},
        {"platform/detail/html_page.cpp", "kLargestPlanWindowBytes", "the report's parts, a page, what a page names"},
        {"platform/detail/html_page_widget.cpp", "kLargestCopyBytes", "pages a link leads to, a copy of a selection"},
        {"platform/draw/metafile_dc.cpp", "kLargestRecordingBytes", "a picture's recording"},
        {"platform/test_harness.cpp", "kLargestReferencePageBytes", "the tests' reference page"},
        {"scaling/alscal/f2c_io.cpp", "mostBytes", "the card file's copy"},
        {"scaling/alscal/alscal_initial_configuration.cpp", "CardFileLimit", "the card file"},
    };
    return reads;
}

// Calls that read through the bounded open (or a reader built on it).
const std::regex& BoundedRead()
{
    static const std::regex read(
        R"(\b(OpenRegularFile|OpenedRegularFile|ReadRegularFileWithin|BufferedFileReader|ReadFileFrom|PageSource|)"
        R"(ResourceBytes|OpenCards|LoadWhole|Navigate)\s*[\s(<{]|\bBufferedFileReader\s+\w+)");
    return read;
}

// The folders of the source tree that hold no program: the tests and
// benchmarks, build trees, tools.
bool ProgramFolder(const std::string& name)
{
    static const std::set<std::string> others = {"tests", "bench", "cmake", "scripts", "examples"};
    return !name.empty() && name[0] != '.' && name.rfind("build", 0) != 0 && others.count(name) == 0;
}

// The source with comments and the contents of string and character
// literals blanked, line breaks kept.
std::string CodeOnly(const std::string& text)
{
    std::string out = text;
    enum { kCode, kLine, kBlock, kString, kChar, kRaw } state = kCode;
    std::string rawEnd;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (state) {
        case kCode:
            if (c == '/' && next == '/') {
                state = kLine;
                out[i] = ' ';
            } else if (c == '/' && next == '*') {
                state = kBlock;
                out[i] = ' ';
            } else if (c == 'R' && next == '"' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
                const std::size_t open = text.find('(', i + 2);
                rawEnd = ")" + text.substr(i + 2, open - i - 2) + "\"";
                state = kRaw;
                i = open;
            } else if (c == '"') {
                state = kString;
            } else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1])))) {
                state = kChar;  // not a digit separator
            }
            break;
        case kLine:
            if (c == '\n')
                state = kCode;
            else
                out[i] = ' ';
            break;
        case kBlock:
            if (c == '*' && next == '/') {
                out[i] = out[i + 1] = ' ';
                ++i;
                state = kCode;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case kString:
        case kChar:
            if (c == '\\') {
                out[i] = ' ';
                if (next != '\n')
                    out[++i] = ' ';
            } else if (c == (state == kString ? '"' : '\'')) {
                state = kCode;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case kRaw:
            if (text.compare(i, rawEnd.size(), rawEnd) == 0) {
                i += rawEnd.size() - 1;
                state = kCode;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        }
    }
    return out;
}

struct Source {
    std::string path;  // relative to the source tree
    std::string code;  // CodeOnly
};

std::vector<Source> ProgramSources()
{
    std::vector<Source> sources;
    const fs::path root = ZELVOX_SOURCE_DIR;
    for (const fs::directory_entry& top : fs::directory_iterator(root)) {
        if (!top.is_directory() || !ProgramFolder(top.path().filename().string()))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top.path())) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c"))
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            sources.push_back({fs::relative(entry.path(), root).generic_string(), CodeOnly(text.str())});
        }
    }
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
    return sources;
}

// "file:line: text" of every line of a source that matches.
std::vector<std::string> Matches(const Source& source, const std::string& literal, const std::regex& pattern)
{
    std::vector<std::string> found;
    std::istringstream lines(source.code);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '#')
            continue;  // an include names a header, not a file read
        if (line.find(literal) != std::string::npos && std::regex_search(line, pattern))
            found.push_back(source.path + ":" + std::to_string(number) + ": " +
                            line.substr(line.find_first_not_of(' ') == std::string::npos ? 0
                                                                                          : line.find_first_not_of(' ')));
    }
    return found;
}

// The checks themselves see through comments and literals, and find each
// way of reading past the bounded open.
TEST(EveryReadBounded, TheScanFindsEachWayOfReadingAFileAndNoCommentOrText)
{
    const struct {
        const char* code;
        const char* primitive;  // nullptr: none
    } cases[] = {
        {"std::ifstream in(path);", "stream"},
        {"std::fstream f(path, std::ios::in);", "stream"},
        {"FILE* f = fopen(name, \"r\");", "fopen"},
        {"const int fd = ::open(path.c_str(), O_RDONLY);", "open"},
        {"int fd = open(p, O_RDONLY);", "open"},
        {"f_open(&o);", "f2c open"},
        {"fs::copy_file(from, to, ec);", "copy"},
        {"QFile file(path);", "QFile"},
        {"bytes = device.readAll();", "readAll"},
        {"QSettings settings(path, QSettings::IniFormat);", "Qt reader"},
        {"QTextDocument doc;", "text document"},
        {"auto doc = std::make_unique<QTextDocument>();", "text document"},
        {"progress_->open(message);", nullptr},
        {"std::vector<char> open(rows);", nullptr},
        {"void* at = mmap(nullptr, n, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);", nullptr},
        {"void* at = mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd, 0);", "mmap"},
        {"file.open(fd, QIODevice::ReadOnly);", nullptr},
        {"QFile::encodeName(path)", nullptr},
        {"OpenRegularFile(path);", nullptr},
        {"// std::ifstream in(path);", nullptr},
        {"/* fopen(name, \"r\") */ int x;", nullptr},
        {"Say(\"QFile readAll( fopen(\");", nullptr},
        {"const char* s = R\"(std::ifstream in(x);)\";", nullptr},
        {"const int n = 1'000'000; fd = reopen_count;", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const Source source{"case.cpp", CodeOnly(c.code)};
        std::vector<std::string> found;
        for (const Primitive& p : Primitives())
            if (!Matches(source, p.literal, p.pattern).empty())
                found.push_back(p.name);
        if (c.primitive)
            EXPECT_EQ(found, std::vector<std::string>{c.primitive});
        else
            EXPECT_TRUE(found.empty()) << found.front();
    }
}

TEST(EveryReadBounded, NoSourceReadsAFileByItsNameOutsideTheBoundedOpen)
{
    const std::vector<Source> sources = ProgramSources();
    ASSERT_TRUE(std::any_of(sources.begin(), sources.end(), [](const Source& s) { return s.path == kHome; }))
        << "no sources found under " << ZELVOX_SOURCE_DIR;
    std::set<std::pair<std::string, std::string>> used;
    std::vector<std::string> bypasses;
    for (const Source& source : sources) {
        if (source.path == kHome)
            continue;
        for (const Primitive& p : Primitives()) {
            const std::vector<std::string> found = Matches(source, p.literal, p.pattern);
            if (found.empty())
                continue;
            const auto allowed = std::find_if(Exceptions().begin(), Exceptions().end(), [&](const Exception& e) {
                return source.path == e.file && std::string(p.name) == e.primitive;
            });
            if (allowed != Exceptions().end()) {
                used.insert({source.path, p.name});
                continue;
            }
            for (const std::string& at : found)
                bypasses.push_back(at + "  (" + p.name + ")");
        }
    }
    std::string said;
    for (const std::string& at : bypasses)
        said += "\n  " + at;
    EXPECT_TRUE(bypasses.empty()) << "reads that bypass the bounded open of " << kHome
                                  << " (read through it within a stated limit):" << said;
    for (const Exception& e : Exceptions())
        EXPECT_TRUE(used.count({e.file, e.primitive})) << "an exception no source needs any more: " << e.file << " "
                                                       << e.primitive;
}

TEST(EveryReadBounded, EveryReadIsListedWithTheLimitItStatesBesideIt)
{
    std::map<std::string, const Read*> listed;
    for (const Read& r : Reads())
        listed[r.file] = &r;
    std::set<std::string> reading;
    for (const Source& source : ProgramSources()) {
        if (source.path == kHome || source.path.size() < 4 || source.path.compare(source.path.size() - 2, 2, ".h") == 0)
            continue;
        const std::vector<std::string> found = Matches(source, "", BoundedRead());
        if (found.empty())
            continue;
        reading.insert(source.path);
        const auto entry = listed.find(source.path);
        if (entry == listed.end()) {
            ADD_FAILURE() << "a read not on the list of reads: " << found.front()
                          << "\n  (add it with the limit its reader states beside it)";
            continue;
        }
        const std::regex limit(std::string("\\b") + entry->second->limit + "\\b");
        EXPECT_TRUE(std::regex_search(source.code, limit))
            << source.path << " reads " << entry->second->what << " without its limit " << entry->second->limit;
    }
    for (const Read& r : Reads())
        EXPECT_TRUE(reading.count(r.file)) << "listed, but reads nothing any more: " << r.file;
}

}  // namespace
