#pragma once
// The report view: writes the report buffer into the report file of this
// run ("Output/out<N>.htm" in the data folder) and shows that file.

#include "numeric/report_file_writer.h"

#include <string>

class TOutput;

class THtmlWindow {
public:
    THtmlWindow();
    ~THtmlWindow();
    THtmlWindow(const THtmlWindow&) = delete;
    THtmlWindow& operator=(const THtmlWindow&) = delete;

    // Appends the buffer's new lines and the footer to the report file and
    // shows it; called by the buffer's flush.
    void UpdateFromOutput(const TOutput& output);

    // "Output/out<N>.htm" of the data folder.
    static std::string ReportFilePath();
    // "file://" URLs of the report file and of the start page.
    static std::string ReportUrl();
    static std::string StartPageUrl();

    const ReportFileWriter& Writer() const { return writer_; }

private:
    ReportFileWriter writer_;
};
