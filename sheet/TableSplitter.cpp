#include "sheet/TableSplitter.h"

#include <cstdio>
#include <set>

#include "numeric/message_pump.h"
#include "sheet/BufferedFileReader.h"
#include "sheet/SafeFileName.h"

namespace {

constexpr std::size_t kHeadingNameLimit = 95;
constexpr std::size_t kFlushSize = 1u << 16;
const char* const kCannotSave = "File could not be saved. Sorry.";

struct ColumnFile {
    std::string path;
    std::string temporary;
    std::string pending;  // lines not yet written
};

// Splits one line (without its line end) at TABs; CRs are dropped.
void SplitLine(const std::string& line, std::vector<std::string>& fields)
{
    fields.clear();
    fields.emplace_back();
    for (char c : line) {
        if (c == '\t')
            fields.emplace_back();
        else if (c != '\r')
            fields.back() += c;
    }
}

// Reads the file line by line; handler gets each line and returns false to stop.
template <typename Handler>
bool ForEachLine(BufferedFileReader& in, Handler&& handler)
{
    std::string line;
    int c;
    while ((c = in.Get()) >= 0) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (!handler(line))
            return false;
        line.clear();
    }
    return line.empty() || handler(line);
}

bool Flush(ColumnFile& file)
{
    if (file.pending.empty())
        return true;
    std::FILE* f = std::fopen(file.temporary.c_str(), "ab");
    if (!f)
        return false;
    const bool written = std::fwrite(file.pending.data(), 1, file.pending.size(), f) == file.pending.size();
    const bool closed = std::fclose(f) == 0;
    file.pending.clear();
    return written && closed;
}

void RemoveTemporaries(const std::vector<ColumnFile>& files)
{
    for (const auto& file : files)
        std::remove(file.temporary.c_str());
}

}  // namespace

SplitResult SplitTableFile(const std::string& path, const std::function<void(int)>& progress)
{
    SplitResult result;
    BufferedFileReader in;
    if (!in.Open(path)) {
        result.message = "File could not be opened. Sorry.";
        return result;
    }

    // First pass: headings, and no row may hold more fields than there are headings.
    std::vector<std::string> headings;
    std::vector<std::string> fields;
    bool first = true;
    bool tooWide = false;
    ForEachLine(in, [&](const std::string& line) {
        SplitLine(line, fields);
        if (first) {
            headings = fields;
            first = false;
        } else if (fields.size() > headings.size()) {
            tooWide = true;
            return false;
        }
        return true;
    });
    if (first) {
        result.message = "The table has no heading line. Sorry.";
        return result;
    }
    if (tooWide) {
        result.message = "A row of the table has more fields than the heading line. Sorry.";
        return result;
    }

    const std::string folder = FolderOf(path);
    const std::string ownName = path.substr(folder.size());
    std::set<std::string> taken;
    std::vector<ColumnFile> files;
    for (std::size_t k = 0; k < headings.size(); ++k) {
        const std::string base =
            SafeFileName(headings[k], "Column " + std::to_string(k + 1), kHeadingNameLimit);
        ColumnFile file;
        file.path = folder + UniqueFileName(base, ".txt", taken, ownName);
        file.temporary = file.path + ".part";
        std::remove(file.temporary.c_str());
        files.push_back(std::move(file));
    }

    // Second pass: one line per data row in every column file.
    in.Close();
    if (!in.Open(path)) {
        result.message = "File could not be opened. Sorry.";
        return result;
    }
    int shownPercent = -1;
    bool failed = false;
    first = true;
    ForEachLine(in, [&](const std::string& line) {
        if (first) {
            first = false;
            return true;
        }
        PumpMessages();
        if (progress && in.Size() > 0) {
            const int percent = static_cast<int>(in.Position() * 100 / in.Size());
            if (percent != shownPercent)
                progress(shownPercent = percent);
        }
        if (line.empty() || line == "\r")
            return true;  // a blank line is no row
        SplitLine(line, fields);
        for (std::size_t k = 0; k < files.size(); ++k) {
            auto& file = files[k];
            if (k < fields.size())
                file.pending += fields[k];
            file.pending += "\r\n";
            if (file.pending.size() >= kFlushSize && !Flush(file)) {
                failed = true;
                return false;
            }
        }
        return true;
    });
    for (auto& file : files) {
        // A column without rows still gets its (empty) file.
        std::FILE* touch = failed ? nullptr : std::fopen(file.temporary.c_str(), "ab");
        if (touch)
            std::fclose(touch);
        if (failed || !touch || !Flush(file)) {
            failed = true;
            break;
        }
    }
    if (!failed) {
        for (const auto& file : files) {
            if (std::rename(file.temporary.c_str(), file.path.c_str()) != 0) {
                failed = true;
                break;
            }
            result.files.push_back(file.path);
        }
    }
    if (failed) {
        RemoveTemporaries(files);
        result.message = kCannotSave;
        return result;
    }
    result.ok = true;
    return result;
}
