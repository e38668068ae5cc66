#pragma once
// Writes the report buffer into the report file of this run, a little at a
// time: each update writes the lines added since the last one (starting
// again at the last line written, which was still growing) and closes the
// document with the footer, so the file is always a whole HTML document.
// The file is Windows-1252 with CR LF line ends. The writer also notes
// where each section of the report begins in the file, so that the report
// view can read only what is new.

#include <cstdint>
#include <string>
#include <vector>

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
    // update writes everything afresh. Pumps messages between lines (unless
    // pump is false: the program is ending); an update asked for while one
    // runs is done right after it (kDeferred).
    Result Update(const TOutput& output, const std::string& path, bool pump = true);

    bool IsOpen() const { return file_ >= 0; }
    bool Updating() const { return updating_; }
    int LinesWritten() const { return linesWritten_; }
    void Close();

    // Byte offsets in the file where the report's sections begin (those
    // written so far).
    const std::vector<std::int64_t>& SectionOffsets() const { return sectionOffsets_; }
    // Changes whenever the file may hold other bytes before the place the
    // next update writes at than the last update left there: it was created
    // afresh, or another program changed it.
    int FileGeneration() const { return fileGeneration_; }
    // Whether another program changed the file or put another one at its
    // path since it was created. The writer goes on writing at its place as
    // before, so the file is no longer the report alone.
    bool ChangedOutside() const { return changedOutside_; }

private:
    Result WriteOnce(const TOutput& output, const std::string& path, bool pump);
    bool ChangedSinceLastUpdate(const std::string& path) const;
    void NoteFileState();

    int file_ = -1;
    int linesWritten_ = 0;          // index of the last line written
    std::int64_t lineOffset_ = 0;   // where that line starts in the file
    int generation_ = 0;            // of the report written
    std::vector<std::int64_t> sectionOffsets_;
    int fileGeneration_ = 0;
    bool changedOutside_ = false;
    // The file as the last update left it.
    std::int64_t leftSize_ = -1;
    std::int64_t leftModified_ = -1;   // nanoseconds
    bool updating_ = false;
    bool updatePending_ = false;
};
