#include "numeric/report_file_writer.h"

#include "numeric/TOutput.h"
#include "numeric/message_pump.h"
#include "numeric/text_encoding.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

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
    file_ = -1;
}

ReportFileWriter::Result ReportFileWriter::Update(const TOutput& output, const std::string& path)
{
    if (updating_) {
        updatePending_ = true;
        return Result::kDeferred;
    }
    updating_ = true;
    Result result;
    do {
        updatePending_ = false;
        result = WriteOnce(output, path);
    } while (updatePending_ && result == Result::kWritten);
    updating_ = false;
    return result;
}

ReportFileWriter::Result ReportFileWriter::WriteOnce(const TOutput& output, const std::string& path)
{
    if (file_ < 0 || output.ReportGeneration() != generation_ || output.GetNumLines() < linesWritten_) {
        Close();
        file_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        linesWritten_ = 0;
        lineOffset_ = 0;
        generation_ = output.ReportGeneration();
        if (file_ < 0)
            return Result::kNotCreated;
    }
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
    for (int i = linesWritten_; i < count; ++i) {
        PumpMessages();
        if (output.ReportGeneration() != generation_ || i >= output.GetNumLines())
            break;  // a new report began meanwhile; the next update starts afresh
        linesWritten_ = i;
        lineOffset_ = offset + static_cast<std::int64_t>(pending.size());
        pending += Utf8ToWindows1252(output.GetLine(i), UnmappedCharacter::kHtmlReference);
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
    if (!WriteAll(file_, kReportFooter) || ::ftruncate(file_, offset + std::strlen(kReportFooter)) != 0) {
        Close();
        return Result::kFooterFailed;
    }
    return Result::kWritten;
}
