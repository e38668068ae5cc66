#pragma once
// The report view: writes the report buffer into the report file of this
// run ("Output/out<N>.htm" in the data folder) and shows that file in an
// HTML view, which starts on the data folder's "Output/start.htm".

#include "numeric/report_file_writer.h"
#include "platform/window.h"

#include <memory>
#include <string>

class TOutput;
namespace platform { class HtmlView; }

class THtmlWindow : public platform::Window {
public:
    // Id of the HTML view inside the window, and the command that scrolls
    // it to the end of the page.
    static constexpr int kViewId = 100;
    // Time after an update until the view scrolls to the end of the report.
    static constexpr int kScrollDelayMs = 1000;

    explicit THtmlWindow(platform::Window* parent = nullptr, const std::string& title = std::string());
    ~THtmlWindow() override;

    // Loads the start page into the HTML view.
    void SetupWindow() override;

    // Appends the buffer's new lines and the footer to the report file and
    // shows it (while a computation runs: once it has returned); called by
    // the buffer's flush.
    void UpdateFromOutput(const TOutput& output);
    // The same as the program ends: the file is brought up to date without
    // serving messages (the windows are going) and nothing is shown.
    void WriteLastUpdate(const TOutput& output);

    // Places the view (the HTML view fills it, 2 pixels in at the sides).
    void MoveWindow(int x, int y, int width, int height, bool repaint = true);

    // Scrolls the HTML view to the end of the page (command 100).
    void ScrollToEnd();

    // "Output/out<N>.htm" of the data folder.
    static std::string ReportFilePath();
    // "file://" URLs of the report file and of the start page.
    static std::string ReportUrl();
    static std::string StartPageUrl();

    platform::HtmlView& View() { return *html_; }
    const ReportFileWriter& Writer() const { return writer_; }

private:
    void EvTimer(unsigned timerId);
    void ShowReport();

    platform::HtmlView* html_;  // a child window, deleted with this one
    ReportFileWriter writer_;
    bool showPending_ = false;
    int shownGeneration_ = -1;  // of the report file the view shows in sections
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // tells a waiting show that the window went
};
