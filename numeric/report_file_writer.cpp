/*
 * Keeps an open report file in step with the report buffer by rewriting only its tail. Update runs
 * WriteOnce, which either creates the file afresh or goes back to lineOffset_, and from there
 * writes the lines and the footer. The line index and offset kept between calls say where to
 * resume, and NoteFileState records the size and time by which the next call notices changes from
 * outside.
 */
#include "numeric/report_file_writer.h"

#include "numeric/TOutput.h"
#include "numeric/message_pump.h"
#include "numeric/text_encoding.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A write may take fewer bytes than asked, so the loop goes on from done; an empty string succeeds
// without a call.
bool WriteAll(int file, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(file, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

ReportFileWriter::~ReportFileWriter()
{
    Close();
}

void ReportFileWriter::Close()
{
    if (file_ >= 0)
        ::close(file_);
    // With -1 a second Close does nothing, and the next WriteOnce creates the file again.
    file_ = -1;
}

ReportFileWriter::Result ReportFileWriter::Update(const TOutput& output, const std::string& path, bool pump)
{
    // Pumping messages inside WriteOnce can lead back here. The nested call must not move the file
    // position or the counters, so it only leaves a flag, and the outer call repeats with its own
    // arguments.
    if (updating_) {
        updatePending_ = true;
        return Result::kDeferred;
    }
    updating_ = true;
    Result result;
    do {
        // Cleared before the pass, so that a request arriving during it brings another one.
        updatePending_ = false;
        result = WriteOnce(output, path, pump);
    } while (updatePending_ && result == Result::kWritten);
    updating_ = false;
    return result;
}

namespace {

std::int64_t ModifiedNs(const struct stat& st)
{
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

bool ReportFileWriter::ChangedSinceLastUpdate(const std::string& path) const
{
    struct stat open {};
    struct stat named {};
    if (::fstat(file_, &open) != 0 || ::stat(path.c_str(), &named) != 0)
        return true;
    // Inode and device tell whether the path still names the open file; size and time tell whether
    // that file was written to.
    return open.st_ino != named.st_ino || open.st_dev != named.st_dev || open.st_size != leftSize_
           || ModifiedNs(open) != leftModified_;
}

void ReportFileWriter::NoteFileState()
{
    struct stat st {};
    if (::fstat(file_, &st) == 0) {
        leftSize_ = st.st_size;
        leftModified_ = ModifiedNs(st);
    }
}

ReportFileWriter::Result ReportFileWriter::WriteOnce(const TOutput& output, const std::string& path, bool pump)
{
    if (file_ < 0 || output.ReportGeneration() != generation_ || output.GetNumLines() < linesWritten_) {
        Close();
        file_ = OpenOwnFile(path, O_RDWR | O_CREAT | O_TRUNC);
        linesWritten_ = 0;
        lineOffset_ = 0;
        generation_ = output.ReportGeneration();
        sectionOffsets_.clear();
        changedOutside_ = false;
        ++fileGeneration_;
        if (file_ < 0)
            return Result::kNotCreated;
    } else if (ChangedSinceLastUpdate(path)) {
        changedOutside_ = true;
        ++fileGeneration_;
    }
    // The last update ended behind the footer; going back lets the new lines overwrite it.
    if (::lseek(file_, lineOffset_, SEEK_SET) < 0) {
        Close();
        return Result::kLineFailed;
    }
    // Lines are collected and written in large pieces; a failed write closes
    // the file, so the next update writes everything again.
    constexpr std::size_t kPiece = 1 << 16;
    std::string pending;
    std::int64_t offset = lineOffset_;  // where pending starts in the file
    const int count = output.GetNumLines();
    // Sections that begin in the lines written again are placed again.
    const std::vector<std::size_t>& starts = output.SectionStarts();
    // With sections at 0, 500 and 900 and the resumed line at 800, placed is 2: two offsets stay
    // and the third is worked out again.
    const auto placed = std::lower_bound(starts.begin(), starts.end(), output.LineStart(linesWritten_)) - starts.begin();
    sectionOffsets_.resize(std::min(sectionOffsets_.size(), static_cast<std::size_t>(placed)));
    for (int i = linesWritten_; i < count; ++i) {
        if (pump)
            PumpMessages();
        if (output.ReportGeneration() != generation_ || i >= output.GetNumLines())
            break;  // a new report began meanwhile; the next update starts afresh
        linesWritten_ = i;
        // Pending bytes count too: offset 65600 with 120 bytes pending puts the line at 65720.
        lineOffset_ = offset + static_cast<std::int64_t>(pending.size());
        const std::string_view line = output.GetLine(i);
        const std::size_t lineStart = output.LineStart(i);
        // A section's place in the file: its line's, and the bytes that the
        // text before it on the line takes in the file.
        while (sectionOffsets_.size() < starts.size() && starts[sectionOffsets_.size()] <= lineStart + line.size()) {
            const std::size_t start = starts[sectionOffsets_.size()];
            // Lengths differ between the encodings, so the converted prefix is measured: "abcé" is
            // 5 bytes in the buffer but 4 in the file.
            const std::string_view before = line.substr(0, start > lineStart ? start - lineStart : 0);
            sectionOffsets_.push_back(lineOffset_ + static_cast<std::int64_t>(
                                                        Utf8ToWindows1252(before, UnmappedCharacter::kHtmlReference).size()));
        }
        pending += Utf8ToWindows1252(line, UnmappedCharacter::kHtmlReference);
        // The last line gets no line end, since it may still grow; the next update writes it
        // again.
        if (i + 1 < count)
            pending += "\r\n";
        if (pending.size() >= kPiece) {
            if (!WriteAll(file_, pending)) {
                Close();
                return Result::kLineFailed;
            }
            offset += static_cast<std::int64_t>(pending.size());
            pending.clear();
        }
    }
    if (!WriteAll(file_, pending)) {
        Close();
        return Result::kLineFailed;
    }
    offset += static_cast<std::int64_t>(pending.size());
    // The footer is left out of offset, and the cut removes whatever older bytes reach past it.
    if (!WriteAll(file_, kReportFooter) || ::ftruncate(file_, offset + std::strlen(kReportFooter)) != 0) {
        Close();
        return Result::kFooterFailed;
    }
    // Must follow the last write and the cut, or the next update would take them for an outside
    // change.
    NoteFileState();
    return Result::kWritten;
}
