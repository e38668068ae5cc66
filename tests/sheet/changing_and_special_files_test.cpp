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
#include <unistd.h>
#include <vector>

#include "fuzz/values_text.h"
#include "sheet/BufferedFileReader.h"
#include "sheet/FileMerger.h"
#include "sheet/SeriesTextFile.h"
#include "sheet/SheetImports.h"
#include "sheet/TableSplitter.h"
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
// the sheet it leaves.
struct Reader {
    const char* name;
    std::function<std::string(const std::string& path)> read;
};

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
            {"work sheet", [this](const std::string& path) {
                 const int loaded = files.LoadWorkSheet(path, 1, 0);
                 return std::to_string(loaded) + Said() + Sheet();
             }},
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
            {"series", [](const std::string& path) {
                 std::vector<double> series = {7};
                 const FileReadStatus status = ReadSeriesText(path, series);
                 return std::string(status == FileReadStatus::Ok ? "read " : FileReadMessage(status)) + ValuesText(series);
             }},
            {"labels", [](const std::string& path) {
                 LabelTable labels = {"kept"};
                 const FileReadStatus status = ReadIndexedText(path, labels);
                 std::string text = status == FileReadStatus::Ok ? "read " : FileReadMessage(status);
                 for (const std::string& l : labels)
                     text += l + "|";
                 return text;
             }},
            {"merge", [](const std::string& path) {
                 std::array<bool, kMergeRows> ticked{};
                 std::array<std::string, kMergeRows> paths{};
                 ticked[0] = ticked[1] = true;
                 paths[0] = paths[1] = path;
                 const MergeInputs m = ReadMergeInputs(ticked, paths);
                 return (m.ok ? "read " : m.message) + ValuesText(m.series[0]) + "|" + ValuesText(m.series[1]);
             }},
            {"split", [this](const std::string& path) {
                 const SplitResult r = SplitTableFile(path);
                 std::string text = (r.ok ? "split " : r.message);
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
             }},
            {"whole file", [](const std::string& path) {
                 std::string bytes = "kept";
                 const FileReadStatus status = ReadFileBytes(path, bytes);
                 return std::string(status == FileReadStatus::Ok ? "read " : FileReadMessage(status)) +
                        std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>()(bytes));
             }},
        };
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
            {"QLT import", "q.csv", qlt, other(qlt), "12.05.2024 11:30:00;5;5\r\n"},
            {"SPSS import", "s.sav", SpssBytes(80000, 0), SpssBytes(80000, 3), ""},
            {"series", "s.txt", series, other(series), "9\n"},
            {"labels", "l.txt", labels, other(labels), "7\tadded\n"},
            {"merge", "m.txt", series, other(series), "9\n"},
            {"split", "t.txt", table, other(table), "9\t9\n"},
            {"whole file", "w.bin", series, other(series), "9\n"},
        };
    }

    // Runs write after every read of a reader's buffer, in every reader
    // (the work sheet read in one pass); an empty one ends that.
    void AfterEveryRead(std::function<void(bool atEnd)> write)
    {
        BufferedFileReader::SetAfterRefillForTesting(write);
        WorkSheetParallelism setting = setting_;
        if (write) {
            setting.blocks = 1;
            setting.afterOnePassRead = std::move(write);
        }
        SetWorkSheetParallelismForTesting(setting);
    }

private:
    const WorkSheetParallelism setting_ = CurrentWorkSheetParallelism();
};

// What a reader gives for a file that keeps changing: a refusal with the
// loader's message that keeps everything, as for a file that cannot be
// opened (absent: what the reader gave for one).
void ExpectRefusedAsChanging(const std::string& got, const std::string& absent, const std::string& path)
{
    EXPECT_NE(got.find("File changed while it was read. Sorry."), std::string::npos) << got.substr(0, 300);
    // Apart from the message, as a file that cannot be opened.
    std::string asRefused = got;
    for (const char* m : {"File changed while it was read. Sorry.\n", "File changed while it was read. Sorry."})
        if (const auto at = asRefused.find(m); at != std::string::npos)
            asRefused.erase(at, std::strlen(m));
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
// reads no further than the size the file had when it opened it, and then
// refuses the file as changing. The appending stops after kMostGrowths, so
// that a reader that follows the file still returns; how often the file
// grew tells how far it went (and so how much it held), not the time.
TEST_F(ChangingAndSpecialFiles, AFileThatKeepsGrowingIsReadNoFurtherThanItsSizeAtOpen)
{
    constexpr int kMostGrowths = 400;
    // The file grows by a buffer (64 KB, 256 KB for the work sheet) at every
    // buffer the reader takes in. Each of the three reads of a reader that
    // stops at the size seen at open takes twice the buffers of the read
    // before: from 300 KB fewer than 50 growths, 100 for a reader that reads
    // the file twice.
    constexpr int kGrowthsOfThreeReads = 200;
    const std::vector<Reader> readers = Readers();
    for (const FileKind& kind : FileKinds()) {
        SCOPED_TRACE(kind.reader);
        const Reader& reader = *std::find_if(readers.begin(), readers.end(),
                                             [&](const Reader& r) { return std::string(r.name) == kind.reader; });
        const std::string path = Write(kind.name, kind.whole);
        std::string growth;
        while (growth.size() < (std::string(kind.reader) == "work sheet" ? 1u << 18 : 1u << 16))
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
        EXPECT_LT(growths, kGrowthsOfThreeReads) << "the reader followed the file as it grew";
        ExpectRefusedAsChanging(got, absent, path);
    }
}

}  // namespace
