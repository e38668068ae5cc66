#pragma once
// The report buffer: every analysis writes its results into it as HTML.
//
// Writers move the caret to the end first (SendCtrlEnd), then call the
// report operations below. Texts are UTF-8. About 200 ms after the last
// append the buffer hands its text to the report view, which writes the
// report file of this run into the data folder and shows it.
//
// When the buffer goes (the program ends), what it has not handed to the
// view yet is written into the report file at once, with an open row or
// table closed first, so the file on disk is a whole document.
//
// A buffer made without a report view (TOutput out;) only collects the
// HTML: it starts empty and runs no timer, and only SetupWindow and
// TextFile touch the data folder, so tests of the kernels can compare
// out.Text() with the HTML they expect.
//
// In the program the buffer is an invisible child of the main window; its
// window carries the flush timer. The report text is held here, line by
// line, not in a native edit control.
//
// Texts passed to AppendText, AppendStyled and Heading are HTML and go into
// the report as they are; a caller that places text from data in them
// (column names, file contents) passes it through HtmlEscape
// (numeric/text_functions.h). Table cells are plain text: TableRow escapes
// them itself.

#include "numeric/report_document.h"
#include "platform/window.h"

#include <string>
#include <string_view>
#include <vector>

class THtmlWindow;

// Styles of AppendStyled.
enum ReportStyle : int {
    kReportSubheading = 1,   // <h2>, never with the decimal comma
    kReportWarning = 2,      // <div class="warn">
    kReportInformation = 3,  // <div class="inf">
    kReportInformation2 = 4, // <div class="inf"> as well
    kReportResult = 5,       // <div class="result">
};

// Kinds of TableRow. Row texts separate cells by TAB and end in CR LF.
enum ReportTableRow : int {
    kTableOpen = 1,
    kTableClose = 2,
    kTableHeader = 3,           // <th> cells, numbers as written
    kTableData = 4,             // <td> cells, with the decimal comma when on
    kTableHeaderDecimal = 5,    // <th> cells, with the decimal comma when on
};

// Modes of TextFile.
enum ReportTextFileMode : int {
    kTextFileOpen = 1,
    kTextFileWrite = 2,
    kTextFileClose = 3,
};

class TOutput : public platform::Window {
public:
    // Control id of the buffer inside the main window.
    static constexpr int kControlId = 5009;
    // Quiet time after the last append before the view is updated.
    static constexpr int kFlushDelayMs = 200;

    // view may be null: then the buffer only collects text (see above).
    explicit TOutput(THtmlWindow* view = nullptr, platform::Window* parent = nullptr, int id = kControlId);
    ~TOutput() override;
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;

    // Prepares the data folder's report tree and appends the template
    // "Output/templates/template.htm" of the data folder (none: empty start);
    // the window stays hidden.
    void SetupWindow() override;

    // Plain report text; every CR LF is followed by "<br>".
    void AppendText(std::string_view text);
    // One styled line (ReportStyle); closes an open table first.
    void AppendStyled(std::string_view text, int style);
    // Closes the previous section and starts a new one titled title.
    void Heading(std::string_view title);
    // One table operation (ReportTableRow); cells are escaped. A row whose
    // text does not end in CR LF stays open until the next report operation,
    // which closes it first.
    void TableRow(std::string_view text, int kind);
    // Text block "Output/out<N><block>.txt" linked from the report:
    // mode 1 creates it and returns its handle, 2 writes text to handle
    // (creating the file when handle is -1) and returns the handle, 3 closes
    // it and appends the link; -1 on failure or after closing.
    int TextFile(std::string_view text, int block, int mode, int handle);
    // Mode 2 for bytes already in the text block's form (Windows-1252, CR LF
    // line ends): they are written as they are, with no conversion and no
    // copy, for writers that convert as they go.
    int TextFileBytes(std::string_view bytes, int block, int handle);
    // The path of text block "Output/out<N><block>.txt".
    static std::string TextFilePath(int block);
    // Appends the heading and link of text block block (as mode 3 does)
    // without touching the file, e.g. after a failed write.
    void LinkTextFile(int block);

    // The toolkit's new-report command: clears the text, loads the
    // template again and starts the flush, so the view rewrites the file.
    void NewReport();

    // "German Decimal Number Format": numbers in data rows, header rows of
    // kind 5 and styled lines 2 to 5 get a decimal comma. On at start.
    void SetDecimalComma(bool on) { decimalComma_ = on; }
    bool DecimalComma() const { return decimalComma_; }
    bool TableOpen() const { return tableOpen_; }

    // Caret to the end of the text, as Ctrl+End does in an edit control.
    void MoveCaretToEnd() { document_.MoveCaretToEnd(); }

    // The whole report so far and its lines (CR LF separated).
    const std::string& Text() const { return document_.Text(); }
    int GetNumLines() const { return document_.LineCount(); }
    std::string_view GetLine(int index) const { return document_.Line(index); }
    std::size_t LineStart(int index) const { return document_.LineStart(index); }
    // Where each section (each Heading) begins in the text: after the line
    // that closed the section before it.
    const std::vector<std::size_t>& SectionStarts() const { return document_.SectionStarts(); }
    // Changes with every new report.
    int ReportGeneration() const { return document_.Generation(); }

    // The heading of the command that starts now (StoppedRunHeading of
    // numeric/stopped_run_note.h names it): what the command writes before
    // a heading of its own would otherwise stand in the section before it.
    // Commands nest (a script and its commands); the sections an inner
    // command wrote belong to it, not to the command around it.
    void BeginNamedSection(std::string title);
    void EndNamedSection();
    // Starts the section of the command under way, unless it has written a
    // heading since it began: the innermost named command gets the heading
    // it named; a command that named none, the title of the command the user
    // gave (platform::BusyGuard::WorkTitle: its dialog's caption or menu
    // item, else the text of its first progress window), when a heading of
    // the work under way is missing.
    void OpenStoppedRunSection();

    // The flush that the timer runs: a line end, then the view's update.
    void EvTimer();

    THtmlWindow* ReportView() const { return view_; }

private:
    void LoadTemplate();
    int TextBlockOperation(std::string_view text, bool alreadyConverted, int block, int mode, int handle);
    void Append(std::string_view text);
    void CloseOpenRow();
    void CloseOpenTable();
    void RestartFlushTimer();
    void StopFlushTimer();

    THtmlWindow* view_;
    ReportDocument document_;
    bool tableOpen_ = false;
    enum class OpenRow { kNone, kHeader, kData };
    OpenRow openRow_ = OpenRow::kNone;
    bool decimalComma_ = true;
    bool unflushed_ = false;  // text the view has not been given yet
    struct NamedSection {
        std::string title;
        std::size_t sectionsAt;  // sections of the report when the command began
        int generation;
    };
    std::vector<NamedSection> namedSections_;
    // The work (platform::BusyGuard::WorkNumber) and report that the last
    // heading was written in.
    long headingWork_ = 0;
    int headingGeneration_ = -1;
};

// Moves the report's caret to its end; every writer calls it first.
int SendCtrlEnd(TOutput& output);

// The closing line of a report section; the footer is this followed by
// "</body></html>".
extern const char* const kReportSectionEnd;
extern const char* const kReportFooter;
