// Every reader of a file the user names is as safe as the work-sheet
// loader: a FIFO, a socket, a device or a folder is refused at once with
// "File could not be opened. Sorry." (a FIFO that nobody writes to never
// blocks it), and a file that another program writes while it is read is
// read as it now is or refused with "File changed while it was read.
// Sorry.": part of a file is never taken for the file, and an import that
// is refused leaves the open sheet as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "complexity/pattern_coding_file.h"
#include "dimension/box_count_file.h"
#include "fuzz/values_text.h"
#include "sheet/BufferedFileReader.h"
#include "sheet/FileMerger.h"
#include "sheet/SeriesTextFile.h"
#include "sheet/SheetImports.h"
#include "sheet/TableSplitter.h"
#include "sheet/memory_budget.h"
#include "sheet/sheet_title.h"
#include "sheet_file_fixture.h"
#include "support/fifo_watch.h"

namespace {

using fuzz::ValuesText;
using testsupport::FifoWatch;

// A bytecode-compressed SPSS system file of `cases` cases by four numeric
// variables, whole numbers of one command byte each.
std::string SpssBytes(long cases, int offset)
{
    std::string out = "$FL2";
    const auto putInt = [&out](std::int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    out += std::string("@(#) changing").append(47, ' ');
    for (std::int32_t v : {2, 4, 1, 0, static_cast<std::int32_t>(cases)})
        putInt(v);
    const double bias = 100.0;
    out.append(reinterpret_cast<const char*>(&bias), 8);
    out += "14 Dec 2608:42:09";
    out += std::string(64, ' ') + std::string(3, '\0');
    for (int v = 0; v < 4; ++v) {
        for (std::int32_t field : {2, 0, 0, 0, 0x00050802, 0x00050802})
            putInt(field);
        char name[9];
        std::snprintf(name, sizeof name, "V%-7d", v);
        out.append(name, 8);
    }
    putInt(999);
    putInt(0);
    std::string block;
    for (long c = 0; c < cases; ++c)
        for (int v = 0; v < 4; ++v) {
            block += static_cast<char>(101 + (c * 7 + v + offset) % 50);
            if (block.size() == 8) {
                out += block;
                block.clear();
            }
        }
    block += static_cast<char>(252);
    block.resize(8, '\0');
    return out + block;
}

// A reader as a user meets it, told as text: what it gave and said, and
// the sheet it leaves. The readers of series, labels, tables to split and
// the files of box counting and the pattern analysis take a poll: they show
// how far they have come and hear Stop.
using PolledRead = std::function<std::string(const std::string& path, const ProgressPoll& poll)>;
struct Reader {
    Reader(const char* name, std::function<std::string(const std::string& path)> read)
        : name(name), read(std::move(read))
    {
    }
    Reader(const char* name, PolledRead polled)
        : name(name), read([polled](const std::string& path) { return polled(path, {}); }), readPolled(polled)
    {
    }
    const char* name;
    std::function<std::string(const std::string& path)> read;
    PolledRead readPolled;  // empty for readers without a poll
};

// What a polled reader's status says: "read " for a file read whole.
std::string Told(FileReadStatus status)
{
    return status == FileReadStatus::Ok ? "read " : status == FileReadStatus::Stopped ? "stopped " : FileReadMessage(status);
}

std::string PatternText(const PatternLists& lists)
{
    std::string text;
    for (const PatternRecord& r : lists.joint)
        text += std::to_string(r.Time) + ":" + std::to_string(r.Pattern) + " ";
    return text;
}

class ChangingAndSpecialFiles : public SheetFileTest {
protected:
    ChangingAndSpecialFiles()
    {
        // The open sheet that a refused import keeps.
        Write("keep.dat", "k\n1\n2");
        files.LoadWorkSheet(folder + "keep.dat", 1, 0);
    }
    ~ChangingAndSpecialFiles() override { BufferedFileReader::SetAfterRefillForTesting({}); }

    std::string Sheet()
    {
        std::string text = store.Title() + "|" + store.CurrentFile();
        for (long c = 1; c <= store.GetNumColumns(); ++c)
            text += std::string("|") + store.GetColumnName(c) + ":" + ValuesText(store.ColumnArray(c));
        return text;
    }
    std::string Said()
    {
        std::string text;
        for (const std::string& s : script.asked)
            text += s + ";";
        script.asked.clear();
        return text;
    }

    std::vector<Reader> Readers()
    {
        return {
            {"work sheet", [this](const std::string& path) { return LoadWorkSheet(path, false); }},
            {"work sheet in blocks", [this](const std::string& path) { return LoadWorkSheet(path, true); }},
            {"QLT import", [this](const std::string& path) {
                 SheetImports imports(store);
                 const int loaded = imports.ImportQltSheet(path, 1);
                 return std::to_string(loaded) + Said() + Sheet();
             }},
            {"SPSS import", [this](const std::string& path) {
                 SheetImports imports(store);
                 script.answers = {true};
                 const int loaded = imports.ImportSpssFile(path);
                 std::erase_if(script.asked, [](const std::string& s) { return s.starts_with("Warning?"); });
                 return std::to_string(loaded) + Said() + Sheet();
             }},
            {"series", PolledRead([](const std::string& path, const ProgressPoll& poll) {
                 std::vector<double> series = {7};
                 const FileReadStatus status = ReadSeriesText(path, series, poll);
                 return Told(status) + ValuesText(series);
             })},
            {"labels", PolledRead([](const std::string& path, const ProgressPoll& poll) {
                 LabelTable labels = {"kept"};
                 std::string text = Told(ReadIndexedText(path, labels, poll));
                 for (const std::string& l : labels)
                     text += l + "|";
                 return text;
             })},
            {"merge", PolledRead([](const std::string& path, const ProgressPoll& poll) {
                 std::array<bool, kMergeRows> ticked{};
                 std::array<std::string, kMergeRows> paths{};
                 ticked[0] = ticked[1] = true;
                 paths[0] = paths[1] = path;
                 const MergeInputs m = ReadMergeInputs(ticked, paths, poll);
                 return (m.ok ? "read " : m.stopped ? "stopped " : m.message) + ValuesText(m.series[0]) + "|" +
                        ValuesText(m.series[1]);
             })},
            {"split", PolledRead([this](const std::string& path, const ProgressPoll& poll) {
                 const SplitResult r = SplitTableFile(path, poll);
                 std::string text = (r.ok ? "split " : r.stopped ? "stopped " : r.message);
                 for (const std::string& f : r.files)
                     text += "|" + testsupport::ReadFileText(f);
                 // Nothing but the table and the sheet's own file beside it
                 // when refused; the column files when split.
                 std::size_t entries = 0;
                 for (const auto& e : std::filesystem::directory_iterator(folder))
                     entries += e.path().filename().string().rfind("col", 0) == 0 ||
                                e.path().filename().string().find('.') == std::string::npos;
                 for (const std::string& f : r.files)
                     std::filesystem::remove(f);
                 return text + " files " + std::to_string(entries);
             })},
            {"box counting", PolledRead([](const std::string& path, const ProgressPoll& poll) {
                 const BoxCountFile file = ReadBoxCountFile(path, poll);
                 return Told(file.status) + std::to_string(file.count) + ":" + ValuesText(file.series);
             })},
            {"pattern coding", PolledRead([](const std::string& path, const ProgressPoll& poll) {
                 PatternLists lists;
                 lists.joint = {{1, 2, 3, 4}};  // kept unless the file is read whole
                 return Told(ReadCodingFile(path, 0, 0, lists, poll)) + PatternText(lists);
             })},
        };
    }

    // The work sheet read in one pass, or by worker threads in pieces of
    // a few buffers each, as a file of many megabytes is read.
    std::string LoadWorkSheet(const std::string& path, bool inBlocks)
    {
        const WorkSheetParallelism kept = CurrentWorkSheetParallelism();
        WorkSheetParallelism setting = kept;
        setting.blocks = inBlocks ? 2 : 1;
        if (inBlocks) {
            setting.threadedFromBytes = 0;
            setting.readBytes = 1u << 14;
        }
        SetWorkSheetParallelismForTesting(setting);
        const int loaded = files.LoadWorkSheet(path, 1, 0);
        SetWorkSheetParallelismForTesting(kept);
        return std::to_string(loaded) + Said() + Sheet();
    }

    // Files of several reads of the buffer: a reader that took the bytes
    // it had as the file would show part of it.
    struct FileKind {
        const char* reader;
        const char* name;
        std::string whole;
        std::string other;  // as long, other values
        std::string more;   // a line added
    };
    static std::vector<FileKind> FileKinds()
    {
        std::string series, labels, table = "col a\tcol b\n", qlt = "UserName:;Ann;\r\nDATE:;A;B\r\n";
        for (int i = 0; series.size() < 300000; ++i)
            series += std::to_string(1000 + i % 9000) + "\n";
        for (int i = 0; labels.size() < 300000; ++i)
            labels += std::to_string(i) + "\tlabel " + std::to_string(1000 + i % 9000) + "\n";
        for (int i = 0; table.size() < 300000; ++i)
            table += std::to_string(1000 + i % 9000) + "\t" + std::to_string(2000 + i % 7000) + "\n";
        for (int i = 0; qlt.size() < 300000; ++i)
            qlt += "1" + std::to_string(i % 9) + ".05.2024 10:30:00;" + std::to_string(1000 + i % 9000) + ";4\r\n";
        const auto other = [](std::string s) {
            std::replace(s.begin(), s.end(), '4', '7');
            return s;
        };
        return {
            {"work sheet", "ws.dat", table, other(table), "9\t9\n"},
            {"work sheet in blocks", "wsb.dat", table, other(table), "9\t9\n"},
            {"QLT import", "q.csv", qlt, other(qlt), "12.05.2024 11:30:00;5;5\r\n"},
            {"SPSS import", "s.sav", SpssBytes(80000, 0), SpssBytes(80000, 3), ""},
            {"series", "s.txt", series, other(series), "9\n"},
            {"labels", "l.txt", labels, other(labels), "7\tadded\n"},
            {"merge", "m.txt", series, other(series), "9\n"},
            {"split", "t.txt", table, other(table), "9\t9\n"},
            {"box counting", "b.txt", series, other(series), "9\n"},
            {"pattern coding", "p.txt", series, other(series), "9\n"},
        };
    }

    // Runs write after every read of a reader's buffer, in every reader
    // (the work sheet's workers one at a time); an empty one ends that.
    void AfterEveryRead(std::function<void(bool atEnd)> write)
    {
        BufferedFileReader::SetAfterRefillForTesting(write);
        WorkSheetParallelism setting = setting_;
        if (write) {
            setting.afterBlockRead = [write] { write(false); };
            setting.afterOnePassRead = std::move(write);
        }
        SetWorkSheetParallelismForTesting(setting);
    }

private:
    const WorkSheetParallelism setting_ = CurrentWorkSheetParallelism();
};

// What a reader gives for a file it refuses with message: everything kept,
// as for a file that cannot be opened (absent: what the reader gave for one).
void ExpectRefusedAs(const std::string& message, const std::string& got, const std::string& absent,
                     const std::string& path)
{
    EXPECT_NE(got.find(message), std::string::npos) << got.substr(0, 300);
    // Apart from the message, as a file that cannot be opened.
    std::string asRefused = got;
    for (const std::string& m : {message + "\n", message})
        if (const auto at = asRefused.find(m); at != std::string::npos)
            asRefused.erase(at, m.size());
    const std::string absentPath = path.substr(0, path.rfind('/') + 1) + "absent";
    std::string asAbsent = absent;
    for (const std::string& m : {std::string("File could not be opened. Sorry.\n"),
                                 std::string("File could not be opened. Sorry."),
                                 "File could not be read: " + absentPath + ". Sorry."})
        if (const auto at = asAbsent.find(m); at != std::string::npos)
            asAbsent.erase(at, m.size());
    for (std::string* s : {&asRefused, &asAbsent})
        if (const auto at = s->find(path); at != std::string::npos)
            s->erase(at, path.size());
    EXPECT_EQ(asRefused.substr(0, 2000), asAbsent.substr(0, 2000));
}

// A file that keeps changing is refused with the loaders' message.
void ExpectRefusedAsChanging(const std::string& got, const std::string& absent, const std::string& path)
{
    ExpectRefusedAs("File changed while it was read. Sorry.", got, absent, path);
}

TEST_F(ChangingAndSpecialFiles, AFifoSocketDeviceOrFolderIsRefusedAtOnce)
{
    const std::string fifo = folder + "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = folder + "socket";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    std::filesystem::create_directory(folder + "sub");
    const std::string before = Sheet();
    for (const Reader& reader : Readers()) {
        for (const std::string& path : {fifo, socketPath, std::string("/dev/null"), std::string("/dev/zero"),
                                        folder + "sub"}) {
            SCOPED_TRACE(std::string(reader.name) + " " + path);
            bool blocked;
            std::string got;
            {
                FifoWatch watch(fifo);
                got = reader.read(path);
                blocked = watch.Blocked();
            }
            EXPECT_FALSE(blocked) << "the reader waited for a writer";
            const std::string absent = reader.read(folder + "absent.txt");
            // As a file that is not there, and with the same message
            // (the merge names the file).
            std::string expected = absent;
            for (std::size_t at; (at = expected.find(folder + "absent.txt")) != std::string::npos;)
                expected.replace(at, (folder + "absent.txt").size(), path);
            EXPECT_EQ(got, expected);
            EXPECT_NE(got.find("could not be"), std::string::npos) << got;
            EXPECT_EQ(Sheet(), before);
        }
    }
    close(listener);
}

TEST_F(ChangingAndSpecialFiles, AFileWrittenWhileItIsReadReadsAsItNowIsOrNotAtAll)
{
    const std::vector<FileKind> kinds = FileKinds();
    const std::vector<Reader> readers = Readers();
    for (const FileKind& kind : kinds) {
        const Reader& reader = *std::find_if(readers.begin(), readers.end(),
                                             [&](const Reader& r) { return std::string(r.name) == kind.reader; });
        const std::string path = folder + kind.name;
        const auto put = [&](const std::string& bytes) { Write(kind.name, bytes); };
        int step = 0;
        const struct {
            const char* what;
            std::function<void(bool atEnd)> write;  // after each refill of the reader's buffer
            bool refused;                            // true: refused as changing; false: as the file now reads
        } cases[] = {
            {"emptied after the first buffer", [&](bool) {
                 if (step++ == 0)
                     put("");
             },
             false},
            {"cut short, the rest written after the reader met its end",
             [&](bool atEnd) {
                 if (step == 0)
                     put(kind.whole.substr(0, kind.whole.size() / 2)), ++step;
                 else if (step == 1 && atEnd)
                     put(kind.whole + kind.more), ++step;
             },
             false},
            {"written anew in place, as long as before",
             [&](bool) {
                 if (step++ == 0) {
                     put(kind.other);
                     // Two writes within one tick of the file system's clock
                     // may get the same time; this one gets a time of its own.
                     std::filesystem::last_write_time(
                         path, std::filesystem::last_write_time(path) - std::chrono::seconds(10));
                 }
             },
             false},
            {"touched after every read of the reader's buffer",
             [&](bool) {
                 const timespec times[2] = {{0, UTIME_OMIT}, {1000000 + step++, 0}};
                 utimensat(AT_FDCWD, path.c_str(), times, 0);
             },
             true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.reader) + ": " + c.what);
            put(kind.whole);
            step = 0;
            // What the reader gives for a file that cannot be opened, read
            // before the file starts to change.
            const std::string absent = c.refused ? reader.read(folder + "absent") : std::string();
            AfterEveryRead(c.write);
            const std::string got = reader.read(path);
            AfterEveryRead({});
            if (c.refused) {
                ExpectRefusedAsChanging(got, absent, path);
                continue;
            }
            const std::string afresh = reader.read(path);
            EXPECT_TRUE(got == afresh) << got.substr(0, 300) << "\nafresh:\n" << afresh.substr(0, 300);
        }
    }
}

// A log that another program keeps appending to: after every read of a
// reader's buffer the file has grown by more than the reader took in, so a
// reader that followed the file would never come to its end. Every reader
// reads no further than the size the file had when it opened it, sees the
// growth at its next buffer, and after its few reads refuses the file as
// changing. The appending stops after kMostGrowths, so that a reader that
// follows the file still returns; how often the file grew tells how far
// it went (and so how much it held), not the time.
TEST_F(ChangingAndSpecialFiles, AFileThatKeepsGrowingIsRefusedWithinAFewBuffers)
{
    constexpr int kMostGrowths = 400;
    // The file grows by a buffer (64 KB, 256 KB for the work sheet) at every
    // buffer the reader takes in. A read that asks for the file's stamp
    // before each buffer ends at the buffer after a growth: a reader that
    // read on to the size seen at open would take five buffers of the
    // 300 KB file in its first read and twice as many in each further one.
    constexpr int kGrowthsOfThreeReads = 2 * kMostFileReads;
    const std::vector<Reader> readers = Readers();
    for (const FileKind& kind : FileKinds()) {
        SCOPED_TRACE(kind.reader);
        const Reader& reader = *std::find_if(readers.begin(), readers.end(),
                                             [&](const Reader& r) { return std::string(r.name) == kind.reader; });
        const std::string path = Write(kind.name, kind.whole);
        std::string growth;
        while (growth.size() < (std::string(kind.reader).starts_with("work sheet") ? 1u << 18 : 1u << 16))
            growth += kind.more.empty() ? std::string(64, '\0') : kind.more;
        const std::string absent = reader.read(folder + "absent");
        int growths = 0;
        AfterEveryRead([&](bool) {
            if (growths < kMostGrowths) {
                std::ofstream(path, std::ios::binary | std::ios::app) << growth;
                ++growths;
            }
        });
        const std::string got = reader.read(path);
        AfterEveryRead({});
        EXPECT_LE(growths, kGrowthsOfThreeReads) << "the reader read on after the file grew";
        ExpectRefusedAsChanging(got, absent, path);
    }
}

// Another program appends to a large file while it is read (a thread
// here, writing as fast as it can): each reader ends its read soon after a
// growth and refuses the file, where reading the gigabyte it had at open
// takes 16,384 buffers, three times over. How soon depends on when the
// appending thread gets the processor: on a busy machine a read may take
// many buffers before it does, so the bound is a quarter of one read.
TEST_F(ChangingAndSpecialFiles, AFileAnotherProgramAppendsToIsRefusedWithoutReadingItWhole)
{
    constexpr off_t kSize = off_t(1) << 30;
    constexpr int kFewBuffers = static_cast<int>(kSize >> 16) / 4;
    for (const Reader& reader : Readers()) {
        if (!reader.readPolled)
            continue;
        SCOPED_TRACE(reader.name);
        const std::string path = Write("growing.txt", "a\tb\n1\t2\n");
        ASSERT_EQ(truncate(path.c_str(), kSize), 0);  // sparse: reads as NUL bytes
        const std::string absent = reader.read(folder + "absent");
        std::atomic<bool> done{false};
        std::atomic<long> appends{0};
        std::thread appender([&] {
            const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            while (!done)
                appends += write(fd, "9\t9\n", 4) == 4;
            close(fd);
        });
        while (appends == 0)
            std::this_thread::yield();
        int buffers = 0;
        BufferedFileReader::SetAfterRefillForTesting([&](bool) { ++buffers; });
        const std::string got = reader.read(path);
        BufferedFileReader::SetAfterRefillForTesting({});
        done = true;
        appender.join();
        EXPECT_LE(buffers, kFewBuffers);
        ExpectRefusedAsChanging(got, absent, path);
        std::filesystem::remove(path);
    }
}

// A file of 64 GB (sparse) is read buffer by buffer, never sized from its
// length: every polled reader tells its poll how far it has come, in
// shares that only grow, and ends at the poll's Stop without reading on,
// keeping what its caller had.
TEST_F(ChangingAndSpecialFiles, EveryPolledReaderShowsHowFarItCameAndEndsAtStop)
{
    const std::string path = Write("huge.txt", "a\tb\n1\t2\n");
    ASSERT_EQ(truncate(path.c_str(), off_t(64) << 30), 0);
    constexpr int kStopAtPoll = 5;
    for (const Reader& reader : Readers()) {
        if (!reader.readPolled)
            continue;
        SCOPED_TRACE(reader.name);
        const std::string absent = reader.read(folder + "absent");
        std::vector<int> shares;
        int buffers = 0;
        BufferedFileReader::SetAfterRefillForTesting([&](bool) { ++buffers; });
        const std::string got = reader.readPolled(path, [&](int percent) {
            shares.push_back(percent);
            return shares.size() == kStopAtPoll;
        });
        BufferedFileReader::SetAfterRefillForTesting({});
        EXPECT_EQ(shares.size(), static_cast<std::size_t>(kStopAtPoll)) << "polled after Stop";
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
        EXPECT_LE(buffers, kStopAtPoll);
        ExpectRefusedAs("stopped ", got, absent, path);
    }
}

// Every reader stops at the most its command can use and refuses the rest
// with the reason, without reading on: a column holds 1,000,000 values (the
// series read for the sheet and for merging), a label table the records of
// a file with a line for each point of a column, a column file of a split
// as many lines as a column has rows; what box counting and the pattern
// analysis keep of a file is weighed against the memory budget as it grows.
TEST_F(ChangingAndSpecialFiles, EveryReaderStopsAtTheMostItsCommandCanUse)
{
    const auto lines = [](const std::string& line, std::size_t count) {
        std::string text;
        text.reserve(line.size() * count);
        for (std::size_t k = 0; k < count; ++k)
            text += line;
        return text;
    };
    const std::string tail = lines("1\n", 10u << 20);  // 20 MB the reader must not read
    const std::size_t kRows = kMaxRows;
    struct Case {
        const char* reader;
        std::string atLimit;  // still read
        std::string pastIt;   // followed by the tail
        std::string refusal;
        std::uint64_t budgetBytes;  // 0: the machine's
    };
    const std::size_t kBudgetValues = 65536;  // of a budget of 1 MB
    const std::size_t kBudgetRecords = kBudgetValues / 6;
    const std::string record = lines("1 ", 17) + "1\n";
    const Case cases[] = {
        {"series", lines("1\n", kRows), lines("1\n", kRows + 1), "Too many rows.", 0},
        {"merge", lines("1\n", kRows), lines("1\n", kRows + 1), "Too many rows.\n", 0},
        {"labels", lines("0\tx\n", kMostLabels), lines("0\tx\n", kMostLabels + 1), "Too many rows.", 0},
        {"split", "a\n" + lines("1\n", kRows), "a\n" + lines("1\n", kRows + 1), "Too many rows. Sorry.", 0},
        {"box counting", lines("1\n", kBudgetValues), lines("1\n", kBudgetValues + 1), "Not enough memory. Sorry.",
         1u << 20},
        {"pattern coding", lines(record, kBudgetRecords), lines(record, kBudgetRecords + 1),
         "Not enough memory. Sorry.", 1u << 20},
    };
    const std::vector<Reader> readers = Readers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        const Reader& reader = *std::find_if(readers.begin(), readers.end(),
                                             [&](const Reader& r) { return std::string(r.name) == c.reader; });
        SetMemoryBudgetBytesForTesting(c.budgetBytes);
        const std::string at = reader.read(Write("at.txt", c.atLimit));
        EXPECT_TRUE(at.rfind("read ", 0) == 0 || at.rfind("split ", 0) == 0) << at.substr(0, 200);
        const std::string absent = reader.read(folder + "absent");
        const std::string path = Write("past.txt", c.pastIt + tail);
        int buffers = 0;
        BufferedFileReader::SetAfterRefillForTesting([&](bool) { ++buffers; });
        const std::string got = reader.read(path);
        BufferedFileReader::SetAfterRefillForTesting({});
        SetMemoryBudgetBytesForTesting(0);
        ExpectRefusedAs(c.refusal, got, absent, path);
        EXPECT_LE(buffers, static_cast<int>(c.pastIt.size() >> 16) + 2) << "read on past the limit";
    }
}

}  // namespace

// A file is read from the one open that found it, never by its name again:
// when another file takes the name while the file is read (renamed over
// it, as a program that saves a file anew does), a read that starts once
// more because the file also changed in place reads the file it opened as
// that now is, not the newcomer.
TEST_F(ChangingAndSpecialFiles, AReadAgainIsOfTheFileOpenedNotOfAnotherThatTookItsName)
{
    const std::vector<Reader> readers = Readers();
    for (const FileKind& kind : FileKinds()) {
        // (The merge here reads the name twice, as two files: the second
        // is opened, rightly, after the newcomer took the name.)
        if (std::string(kind.reader) == "merge")
            continue;
        SCOPED_TRACE(kind.reader);
        const Reader& reader = *std::find_if(readers.begin(), readers.end(),
                                             [&](const Reader& r) { return std::string(r.name) == kind.reader; });
        const std::string path = Write(kind.name, kind.whole);
        const std::string newcomer = Write("newcomer", kind.whole + kind.more);
        bool done = false;
        AfterEveryRead([&](bool) {
            if (done)
                return;
            done = true;
            std::ofstream(path, std::ios::binary | std::ios::in) << kind.other;  // in place, as long as before
            std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::seconds(10));
            std::filesystem::rename(newcomer, path);
        });
        const std::string got = reader.read(path);
        AfterEveryRead({});
        ASSERT_TRUE(done);
        Write(kind.name, kind.other);
        const std::string asOpened = reader.read(path);
        EXPECT_TRUE(got == asOpened) << got.substr(0, 300) << "\nthe opened file as it now is:\n" << asOpened.substr(0, 300);
    }
}

// The work sheet is opened once: what decides that it can be read (and
// that its progress dialog opens), and what the user is asked before a
// Reload, looks at the file that is then read. Another file, a FIFO or a
// folder that takes its name meanwhile is not read.
TEST_F(ChangingAndSpecialFiles, TheWorkSheetReadIsTheOneOpenedBeforeItsProgressOrQuestion)
{
    const std::string path = Write("one.dat", "a\tb\n1\t2\n3\t4\n");
    const std::function<void()> replacements[] = {
        [&] { std::filesystem::rename(Write("other.dat", "z\n9\n9\n9\n"), path); },
        [&] {
            std::filesystem::remove(path);
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        },
        [&] {
            std::filesystem::remove(path);
            std::filesystem::create_directory(path);
        },
    };
    // The sheet's columns, after its title and file.
    const auto columns = [this] {
        const std::string sheet = Sheet();
        return sheet.substr(sheet.find('|', sheet.find('|') + 1));
    };
    ASSERT_EQ(files.LoadWorkSheet(path, 1, 0), 1);
    const std::string original = columns();
    const SheetQuestions questions = script.questions;
    for (int read = 0; read < 2; ++read) {
        for (std::size_t k = 0; k < std::size(replacements); ++k) {
            SCOPED_TRACE(std::string(read == 0 ? "load, replaced as its progress opens" : "reload, replaced as it asks")
                         + " " + std::to_string(k));
            std::filesystem::remove_all(path);
            Write("one.dat", "a\tb\n1\t2\n3\t4\n");
            int replaced = 0;
            const auto replace = [&] {
                if (replaced++ == 0)
                    replacements[k]();
            };
            if (read == 0) {
                files.progress.open = [&](const std::string&) { replace(); };
                EXPECT_EQ(files.LoadWorkSheet(path, 1, 0), 1) << Said();
                files.progress.open = {};
            } else {
                files.LoadWorkSheet(folder + "keep.dat", 1, 0);
                store.SetCurrentFile(path, true);
                store.SetModified();
                script.questions.askYesNo = [&](const std::string& text, const std::string& caption) {
                    replace();
                    return questions.askYesNo(text, caption);
                };
                script.answers = {true};
                files.Reload();
                script.questions = questions;
            }
            EXPECT_EQ(replaced, 1);
            EXPECT_EQ(columns(), original) << Said();
        }
    }
}
