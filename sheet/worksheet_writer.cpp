#include "sheet/worksheet_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "numeric/missing_value.h"
#include "sheet/column_store.h"
#include "sheet/sheet_progress.h"
#include "numeric/text_encoding.h"
#include "sheet/worksheet_number.h"

namespace {

constexpr std::size_t kFlushAt = 1 << 20;

// A temporary file beside the target; removed unless it was moved into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) : path_(target + ".XXXXXX")
    {
        fd_ = mkstemp(path_.data());
        created_ = fd_ >= 0;
    }
    ~TemporaryFile()
    {
        if (fd_ >= 0)
            close(fd_);
        if (created_ && !moved_)
            unlink(path_.c_str());
    }
    bool IsOpen() const { return fd_ >= 0; }

    bool WriteAll(const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Gives the file the target's permissions (or the usual ones for a new
    // file), makes it durable and moves it over the target.
    bool MoveOver(const std::string& target)
    {
        struct stat info;
        mode_t mode;
        if (stat(target.c_str(), &info) == 0) {
            mode = info.st_mode & 07777;
        } else {
            const mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        if (fchmod(fd_, mode) != 0 || fsync(fd_) != 0)
            return false;
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0)
            return false;
        if (std::rename(path_.c_str(), target.c_str()) != 0)
            return false;
        moved_ = true;
        return true;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool created_ = false;
    bool moved_ = false;
};

// A name as one field: no TAB or line end inside, Windows-1252.
std::string NameField(const char* name)
{
    std::string field = Utf8ToWindows1252(name ? name : "", UnmappedCharacter::kQuestionMark);
    for (char& c : field)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return field;
}

// Symbolic links are written through, so the link stays a link.
std::string ResolvedTarget(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        const auto resolved = std::filesystem::weakly_canonical(path, ec);
        if (!ec)
            return resolved.string();
    }
    return path;
}

// Replacing a file by rename needs only the folder's permission; a file
// that could not be opened for writing must not be replaced either.
bool MayReplace(const std::string& target)
{
    const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    close(fd);
    return true;
}

}  // namespace

bool WorkSheetWriter::Write(ColumnStore& store, const std::string& path, bool onlyMarked, ProgressScope* progress)
{
    store.Commit();
    const std::string target = ResolvedTarget(path);
    if (!MayReplace(target))
        return false;
    TemporaryFile file(target);
    if (!file.IsOpen())
        return false;

    const long last = store.GetNumColumns();
    std::vector<long> written;
    for (long c = 1; c <= last; ++c)
        if (!onlyMarked || store.ColumnTable()[c - 1].Marked)
            written.push_back(c);

    std::string out;
    out.reserve(kFlushAt + (1 << 16));
    long rows = 0;
    for (long c : written) {
        std::string name = NameField(store.GetColumnName(c));
        // A file that starts like a number is read without a names row;
        // a leading space keeps the names row (and every row) in place.
        const bool looksLikeNumber =
            !name.empty() && std::string_view("0123456789,-.").find(name[0]) != std::string_view::npos;
        if (c == written.front() && looksLikeNumber)
            name.insert(0, 1, ' ');
        out += name;
        if (c != last)
            out += '\t';
        rows = std::max(rows, store.GetColumnLength(c));
    }
    out += "\r\n";
    store.SetRowCount(rows);

    std::vector<const Series*> arrays;
    for (long c : written)
        arrays.push_back(&store.ColumnArray(c));
    char number[32];
    for (long r = 0; r < rows; ++r) {
        for (std::size_t k = 0; k < written.size(); ++k) {
            const Series& col = *arrays[k];
            if (r < static_cast<long>(col.size()) && !IsMissing(col[r]))
                out.append(number, FormatWorkSheetNumber(number, StorableValue(col[r])));
            if (written[k] != last)
                out += '\t';
        }
        if (r + 1 < rows)
            out += "\r\n";
        if (out.size() >= kFlushAt) {
            if (!file.WriteAll(out))
                return false;
            out.clear();
        }
        if (progress && (r & 1023) == 0)
            progress->Update(r, rows);
    }
    if (progress)
        progress->Update(rows, rows);
    return file.WriteAll(out) && file.MoveOver(target);
}
