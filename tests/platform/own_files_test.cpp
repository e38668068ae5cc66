// Every file the program makes is its own: a picture goes to a temporary
// file created new beside its target, so nothing already at a name beside
// it (a link to another file, a FIFO) is written to or waited on; a name
// of the program's own replaces a link instead of writing through it; and
// a FIFO at the target itself is refused at once, with the file named.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/draw/bitmap_dc.h"
#include "platform/draw/bmp_writer.h"
#include "platform/regular_file.h"
#include "support/fifo_watch.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Checks what the picture writers and OpenOwnFile do when a link, a FIFO, a plain file or a folder
// already sits at or beside the name they are given. PlantedCases supplies the situations and
// PictureWriters the ways to save; the first test crosses the two, the second reuses the writers
// for long names, and the third has a table of its own for OpenOwnFile. A planted case runs in a
// fresh folder in a fixed order: plant, note the state, write or open under a FifoWatch, compare,
// remove the folder. Noting the state before the write is what lets later checks tell planted
// entries from new ones.
void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// symlink_status does not follow the link, so a link to no file still counts, and a missing name
// gives false.
bool IsLink(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }

bool IsFifo(const std::string& path)
{
    struct stat info;
    // lstat looks at the name itself: a link leading to a FIFO is not one, and a missing name
    // gives false because the call fails.
    return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// What is at a name beside (or at) the target before the write, and what
// must hold after it.
struct Planted {
    const char* what;
    // Runs before the folder is listed, so whatever it makes belongs to the entries expected
    // afterwards.
    std::function<void(const std::string& folder, const std::string& target)> plant;
    LinkAtName atLink;
    bool written;  // false: refused, with the file named
    // Runs for refused writes too, where it shows that what was planted is still there.
    std::function<void(const std::string& folder, const std::string& target)> check;
};

std::vector<Planted> PlantedCases()
{
    // The name is appended without a separator, so the folder has to end in one.
    const auto victim = [](const std::string& folder) { return folder + "victim.txt"; };
    // Another file, and a link to it at the target's name and the suffix.
    const auto linkToVictim = [=](const std::string& suffix) {
        // Captures by copy, because the returned function is called long after suffix, a reference
        // parameter, has gone.
        return [=](const std::string& folder, const std::string& target) {
            Put(victim(folder), "victim");
            // An empty suffix puts the link at the target itself, ".part" puts it beside the
            // target.
            fs::create_symlink(victim(folder), target + suffix);
        };
    };
    return {
        {"a link at <name>.part to another file",
         linkToVictim(".part"),
         LinkAtName::WriteThrough, true,
         [=](const std::string& folder, const std::string& target) {
             // Had the bytes gone through the planted link, the victim would hold the picture; had
             // that link been renamed onto the target, the target would be a link.
             EXPECT_EQ(testsupport::ReadFileText(victim(folder)), "victim");
             EXPECT_TRUE(IsLink(target + ".part"));
             EXPECT_FALSE(IsLink(target));
         }},
        {"a link at <name>.part to no file",
         [=](const std::string& folder, const std::string& target) {
             // The victim is not made here, so the link dangles; opening it with O_CREAT would
             // bring victim.txt into being, which the check looks for.
             fs::create_symlink(victim(folder), target + ".part");
         },
         LinkAtName::WriteThrough, true,
         [=](const std::string& folder, const std::string&) { EXPECT_FALSE(fs::exists(victim(folder))); }},
        {"a FIFO at <name>.part",
         [](const std::string&, const std::string& target) { ASSERT_EQ(mkfifo((target + ".part").c_str(), 0600), 0); },
         LinkAtName::WriteThrough, true,
         [](const std::string&, const std::string& target) { EXPECT_TRUE(IsFifo(target + ".part")); }},
        {"a link at the name the user gave: written through, the link stays",
         linkToVictim(""),
         LinkAtName::WriteThrough, true,
         [=](const std::string& folder, const std::string& target) {
             EXPECT_TRUE(IsLink(target));
             // Only a change is asserted here; the test itself compares the exact bytes, since
             // reading the target follows the link to the victim.
             EXPECT_NE(testsupport::ReadFileText(victim(folder)), "victim");
         }},
        {"a link at a name of the program's own: replaced, its file left alone",
         linkToVictim(""),
         LinkAtName::Replace, true,
         [=](const std::string& folder, const std::string& target) {
             // The reverse of the case before: the same planted link, but the name must now hold a
             // file of its own and the victim keeps its text.
             EXPECT_FALSE(IsLink(target));
             EXPECT_EQ(testsupport::ReadFileText(victim(folder)), "victim");
         }},
        {"a link to no file at a name of the program's own",
         [=](const std::string& folder, const std::string& target) { fs::create_symlink(victim(folder), target); },
         LinkAtName::Replace, true,
         [=](const std::string& folder, const std::string& target) {
             EXPECT_FALSE(IsLink(target));
             EXPECT_FALSE(fs::exists(victim(folder)));
         }},
        {"a FIFO at the name",
         [](const std::string&, const std::string& target) { ASSERT_EQ(mkfifo(target.c_str(), 0600), 0); },
         LinkAtName::Replace, false,
         [](const std::string&, const std::string& target) { EXPECT_TRUE(IsFifo(target)); }},
        {"a FIFO at the name the user gave",
         [](const std::string&, const std::string& target) { ASSERT_EQ(mkfifo(target.c_str(), 0600), 0); },
         LinkAtName::WriteThrough, false,
         [](const std::string&, const std::string& target) { EXPECT_TRUE(IsFifo(target)); }},
    };
}

// A picture file's writer: the bytes it writes, or false with the reason.
struct PictureWriter {
    const char* name;
    std::function<bool(const std::string& path, LinkAtName atLink, std::string* error)> write;
};

// Six values for a picture of 3 by 2, shared by both writers and by the expected bytes.
const std::uint32_t kPixels[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0, 0x808080};

std::vector<PictureWriter> PictureWriters()
{
    // Both entries must leave identical bytes, as they are compared with one EncodeBmp result: the
    // first passes the pixels to WriteBmpFile, the second encodes in memory and hands over the
    // finished bytes.
    return {
        {"bitmap rows",
         [](const std::string& path, LinkAtName atLink, std::string* error) {
             return platform::WriteBmpFile(path, kPixels, 3, 2, 24, {}, error, atLink);
         }},
        {"whole bytes (PNG, EMF)",
         [](const std::string& path, LinkAtName atLink, std::string* error) {
             return platform::WriteFileAtomically(path, platform::EncodeBmp(kPixels, 3, 2, 24, {}), error, atLink);
         }},
    };
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // directory_iterator gives no particular order, so lists are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(OwnFiles, APictureIsWrittenOnlyToAFileOfItsOwn)
{
    // The length is passed explicitly because the bytes may contain zeros. The temporary behind
    // the pointer lives until the string has copied it.
    const std::string expected(reinterpret_cast<const char*>(platform::EncodeBmp(kPixels, 3, 2, 24, {}).data()),
                               platform::EncodeBmp(kPixels, 3, 2, 24, {}).size());
    for (const PictureWriter& writer : PictureWriters()) {
        for (const Planted& c : PlantedCases()) {
            SCOPED_TRACE(std::string(writer.name) + ": " + c.what);
            const std::string folder = testsupport::MakeTempFolder("own_picture");
            const std::string target = folder + "picture.bmp";
            c.plant(folder, target);
            // Taken after planting and before writing, as the base for the list expected at the
            // end.
            const std::vector<std::string> before = Entries(folder);
            std::string error;
            bool written, blocked;
            {
                // Watches the target if a FIFO was planted there, otherwise the ".part" name. It
                // must exist before the writer starts, since opening a FIFO for writing can wait
                // for a reader.
                testsupport::FifoWatch watch(IsFifo(target) ? target : target + ".part");
                written = writer.write(target, c.atLink, &error);
                blocked = watch.Blocked();
            }
            EXPECT_FALSE(blocked) << "the writer waited on a FIFO";
            EXPECT_EQ(written, c.written) << error;
            if (c.written) {
                EXPECT_EQ(testsupport::ReadFileText(target), expected);
            } else {
                // A refusal has to give the full path, not just a reason.
                EXPECT_NE(error.find(target), std::string::npos) << error;
            }
            c.check(folder, target);
            // No temporary file is left, and nothing else is made.
            std::vector<std::string> expectedEntries = before;
            // The target adds an entry only if nothing was planted at its name. With a link at
            // ".part", the list {picture.bmp.part, victim.txt} gains picture.bmp; with a link at
            // the target it stays as it was.
            if (c.written && std::find(before.begin(), before.end(), "picture.bmp") == before.end())
                expectedEntries.push_back("picture.bmp");
            // The added name went to the end, while Entries returns a sorted list.
            std::sort(expectedEntries.begin(), expectedEntries.end());
            EXPECT_EQ(Entries(folder), expectedEntries);
            fs::remove_all(folder);
        }
    }
}

// A name near the longest the folder takes saves: its temporary file's
// name is cut to fit beside it.
TEST(OwnFiles, APictureOfTheLongestNameIsWritten)
{
    const std::string folder = testsupport::MakeTempFolder("own_long");
    for (const PictureWriter& writer : PictureWriters()) {
        // With the usual limit of 255 bytes for a name, 251 is the shortest that no longer has
        // room for five more characters such as ".part" (256), and 255 has room for none.
        for (const std::size_t length : {251u, 255u}) {
            SCOPED_TRACE(std::string(writer.name) + " " + std::to_string(length));
            // The four characters taken off are those of ".bmp": 251 gives 247 times 'n' and the
            // extension.
            const std::string target = folder + std::string(length - 4, 'n') + ".bmp";
            std::string error;
            EXPECT_TRUE(writer.write(target, LinkAtName::Replace, &error)) << error;
            // The one entry must be the full name, so neither a leftover temporary file nor a
            // shortened target passes.
            EXPECT_EQ(Entries(folder), std::vector<std::string>{target.substr(folder.size())});
            // The next round expects a single entry again, so the folder has to be empty.
            fs::remove(target);
        }
    }
}

// The files the program opens by a name of its own (logs, the report, text
// blocks, a punch file): never through a link, never a FIFO.
TEST(OwnFiles, AFileOfTheProgramsOwnNameIsOpenedOnlyAsItsOwnRegularFile)
{
    const struct {
        const char* what;
        std::function<void(const std::string& folder, const std::string& name)> plant;
        int flags;
        bool opened;
        const char* afterwards;  // the file at the name after "new" was written to it
    } cases[] = {
        {"nothing there", [](const std::string&, const std::string&) {}, O_WRONLY | O_CREAT | O_APPEND, true, "new"},
        {"a file of its own, appended to",
         [](const std::string&, const std::string& name) { Put(name, "old "); }, O_WRONLY | O_CREAT | O_APPEND, true,
         "old new"},
        {"a file of its own, written anew",
         [](const std::string&, const std::string& name) { Put(name, "old "); }, O_RDWR | O_CREAT | O_TRUNC, true,
         "new"},
        {"a link to another file",
         [](const std::string& folder, const std::string& name) {
             Put(folder + "victim.txt", "victim");
             fs::create_symlink(folder + "victim.txt", name);
         },
         O_WRONLY | O_CREAT | O_APPEND, true, "new"},
        {"a link to no file",
         [](const std::string& folder, const std::string& name) { fs::create_symlink(folder + "victim.txt", name); },
         O_WRONLY | O_CREAT | O_TRUNC, true, "new"},
        {"a link, made exclusively: refused, the link stays",
         [](const std::string& folder, const std::string& name) {
             Put(folder + "victim.txt", "victim");
             fs::create_symlink(folder + "victim.txt", name);
         },
         O_RDWR | O_CREAT | O_EXCL, false, "victim"},
        {"a FIFO", [](const std::string&, const std::string& name) { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); },
         O_WRONLY | O_CREAT | O_APPEND, false, nullptr},
        {"a folder", [](const std::string&, const std::string& name) { fs::create_directory(name); },
         O_WRONLY | O_CREAT, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = testsupport::MakeTempFolder("own_file");
        const std::string name = folder + "log.txt";
        c.plant(folder, name);
        // Noted before the open, so that a refusal can be shown to leave a link where it was.
        const bool wasLink = IsLink(name);
        int fd;
        bool blocked;
        {
            testsupport::FifoWatch watch(name);
            fd = OpenOwnFile(name, c.flags);
            blocked = watch.Blocked();
        }
        EXPECT_FALSE(blocked) << "the open waited on a FIFO";
        EXPECT_EQ(fd >= 0, c.opened);
        if (fd >= 0) {
            // What this adds depends on the flags: after "old ", O_APPEND leaves "old new" and
            // O_TRUNC leaves "new".
            EXPECT_EQ(write(fd, "new", 3), 3);
            close(fd);
            EXPECT_FALSE(IsLink(name));
        } else {
            EXPECT_EQ(IsLink(name), wasLink);
        }
        // For the appended link case "new" alone is right: "victimnew" would mean the link was
        // followed. In the exclusive case the link survives, so reading through it gives "victim".
        if (c.afterwards)
            EXPECT_EQ(testsupport::ReadFileText(name), c.afterwards);
        // This also covers the link to no file: a victim.txt created through it would hold "new"
        // and fail the comparison.
        if (fs::exists(folder + "victim.txt"))
            EXPECT_EQ(testsupport::ReadFileText(folder + "victim.txt"), "victim");
        else
            EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "victim.txt")));
        fs::remove_all(folder);
    }
}
