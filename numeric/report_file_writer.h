#pragma once
// Writes the report buffer into the report file of this run, a little at a
// time: each update writes the lines added since the last one (starting
// again at the last line written, which was still growing) and closes the
// document with the footer, so the file is always a whole HTML document.
// The file is Windows-1252 with CR LF line ends.

#include <cstdint>
#include <string>

class TOutput;

class ReportFileWriter {
public:
    enum class Result { kWritten, kNotCreated, kLineFailed, kFooterFailed, kDeferred };

    ReportFileWriter() = default;
    ~ReportFileWriter();
    ReportFileWriter(const ReportFileWriter&) = delete;
    ReportFileWriter& operator=(const ReportFileWriter&) = delete;

    // Brings the file at path up to date with output. The file is created
    // (truncated) when none is open or when output holds a new report. A failure closes the file, so the next
    // update writes everything afresh. Pumps messages between lines; an
    // update asked for while one runs is done right after it (kDeferred).
    Result Update(const TOutput& output, const std::string& path);

    bool IsOpen() const { return file_ >= 0; }
    int LinesWritten() const { return linesWritten_; }
    void Close();

private:
    Result WriteOnce(const TOutput& output, const std::string& path);

    int file_ = -1;
    int linesWritten_ = 0;          // index of the last line written
    std::int64_t lineOffset_ = 0;   // where that line starts in the file
    int generation_ = 0;            // of the report written
    bool updating_ = false;
    bool updatePending_ = false;
};
