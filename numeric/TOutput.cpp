#include "numeric/TOutput.h"

#include "numeric/THtmlWindow.h"
#include "numeric/data_folders.h"
#include "numeric/problem_notice.h"
#include "numeric/stopped_run_note.h"
#include "numeric/text_encoding.h"
#include "numeric/text_functions.h"
#include "platform/busy_guard.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <fcntl.h>
#include <set>
#include <unistd.h>

const char* const kReportSectionEnd = "<a href=\"https://zelvox.example/\">Zelvox </a> </div>";
const char* const kReportFooter = "<a href=\"https://zelvox.example/\">Zelvox </a> </div></body></html>";

namespace {

constexpr unsigned kFlushTimer = 1;
constexpr std::string_view kTableEnd = "</tbody></table>  <br>  <br>";
constexpr std::string_view kHeaderRowEnd = "<br></th></tr>";
constexpr std::string_view kDataRowEnd = "<br></td></tr>\r\n";

// Row text of a table row: cell breaks after each TAB, the row end after
// each CR LF. Header rows keep TAB, CR and LF; data rows drop them and
// put a line end after each inserted tag.
std::string BuildRow(std::string_view text, bool header)
{
    const std::string_view cellBreak = header ? "<br></th><th>" : "<br></td><td>\r\n";
    const std::string_view rowEnd = header ? kHeaderRowEnd : kDataRowEnd;
    std::string row;
    row.reserve(text.size() * 2 + 32);
    // Cell text is copied a stretch at a time up to the next tab or line end.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t special = std::min(text.find_first_of("\t\r\n", i), text.size());
        row.append(text, i, special - i);
        if (special == text.size())
            break;
        const char c = text[special];
        if (header)
            row += c;
        if (c == '\t')
            row += cellBreak;
        else if (c == '\n' && special > 0 && text[special - 1] == '\r')
            row += rowEnd;
        i = special + 1;
    }
    return row;
}

// Opens a text block for writing. A block this run wrote before is written
// afresh; a file of that name that another run left is never replaced.
int CreateTextBlock(const std::string& path)
{
    static std::set<std::string> written;
    const bool own = written.count(path) != 0;
    const int handle = OpenOwnFile(path, O_RDWR | O_CREAT | (own ? O_TRUNC : O_EXCL));
    if (handle >= 0)
        written.insert(path);
    return handle;
}

}  // namespace

TOutput::TOutput(THtmlWindow* view, platform::Window* parent, int id)
    : platform::Window(parent, std::string(), id), view_(view)
{
    Responses().OnTimer([this](unsigned timerId) {
        if (timerId == kFlushTimer)
            EvTimer();
    });
}

TOutput::~TOutput()
{
    StopFlushTimer();
    if (!view_ || !(unflushed_ || tableOpen_ || openRow_ != OpenRow::kNone))
        return;
    // The last flush, as the timer's would have been, before the program
    // ends: a run stopped by the close may have left its table open.
    CloseOpenTable();
    StopFlushTimer();
    document_.Insert("\r\n");
    view_->WriteLastUpdate(*this);
}

void TOutput::Append(std::string_view text)
{
    RestartFlushTimer();
    document_.Insert(text);
    unflushed_ = true;
}

void TOutput::CloseOpenRow()
{
    if (openRow_ == OpenRow::kNone)
        return;
    Append(openRow_ == OpenRow::kHeader ? kHeaderRowEnd : kDataRowEnd);
    openRow_ = OpenRow::kNone;
}

void TOutput::CloseOpenTable()
{
    CloseOpenRow();
    if (!tableOpen_)
        return;
    Append(kTableEnd);
    tableOpen_ = false;
}

void TOutput::SetupWindow()
{
    LoadTemplate();
    platform::Window::SetupWindow();
    ShowWindow(platform::SW_HIDE);
}

namespace {
// A template is a page head of a few kilobytes; a larger file is none.
constexpr std::size_t kLargestTemplateBytes = 16u << 20;
}  // namespace

void TOutput::LoadTemplate()
{
    GetDataFolder();
    PrepareOutputFolder();
    // Read as the readers read a user's file: a FIFO or a device at the
    // template's name never holds up the start, and a template of more than
    // a report can take is left out like a missing one, and said once.
    std::string bytes;
    const std::string path = GetDataFolder() + "Output/templates/template.htm";
    const WholeFileRead read = ReadRegularFileWithin(path, kLargestTemplateBytes, bytes);
    if (read == WholeFileRead::kTooLarge)
        SayProblemOnce("template:" + path, FileTooLargeMessage(path, kLargestTemplateBytes), "Warning");
    if (read != WholeFileRead::kRead)
        return;
    // The template is a Windows-1252 file whose lines may end in LF only.
    Append(ToCrLfLineEnds(Windows1252ToUtf8(bytes)));
}

void TOutput::AppendText(std::string_view text)
{
    CloseOpenRow();
    if (text.size() < 2 || text.find("\r\n") == std::string_view::npos) {
        Append(text);
        return;
    }
    std::string converted;
    converted.reserve(text.size() + 64);
    for (std::size_t i = 0; i < text.size(); ++i) {
        converted += text[i];
        if (text[i] == '\n' && i > 0 && text[i - 1] == '\r')
            converted += "<br>";
    }
    Append(converted);
}

void TOutput::AppendStyled(std::string_view text, int style)
{
    CloseOpenTable();
    std::string body(text);
    std::string line;
    if (style == kReportSubheading) {
        line = "<h2>" + body + "<br></h2>";
    } else if (style >= kReportWarning && style <= kReportResult) {
        if (decimalComma_)
            ToDecimalComma(body);
        const char* cls = style == kReportWarning ? "warn" : style == kReportResult ? "result" : "inf";
        line = std::string("<div class=\"") + cls + "\">" + body + "<br></div>";
    }
    Append(line);
}

void TOutput::Heading(std::string_view title)
{
    CloseOpenTable();
    Append(kReportSectionEnd);
    document_.MarkSectionStart();
    Append("<div class=\"box\"><h1>");
    Append(title);
    Append("</h1><br><p>\r\n");
    headingWork_ = platform::BusyGuard::WorkNumber();
    headingGeneration_ = ReportGeneration();
}

void TOutput::BeginNamedSection(std::string title)
{
    namedSections_.push_back({std::move(title), SectionStarts().size(), ReportGeneration()});
}

void TOutput::EndNamedSection()
{
    if (namedSections_.empty())
        return;
    namedSections_.pop_back();
    if (!namedSections_.empty()) {
        namedSections_.back().sectionsAt = SectionStarts().size();
        namedSections_.back().generation = ReportGeneration();
    }
}

void TOutput::OpenStoppedRunSection()
{
    if (namedSections_.empty()) {
        const long work = platform::BusyGuard::WorkNumber();
        if (work == 0 || (work == headingWork_ && headingGeneration_ == ReportGeneration()))
            return;
        std::string title = platform::BusyGuard::WorkTitle();
        if (title.empty())
            title = ProgressTitleOfTheWork();
        if (title.empty())
            return;
        MoveCaretToEnd();
        Heading(HtmlEscape(title));
        return;
    }
    NamedSection& named = namedSections_.back();
    if (named.generation == ReportGeneration() && SectionStarts().size() > named.sectionsAt)
        return;
    MoveCaretToEnd();
    Heading(named.title);
    named.sectionsAt = SectionStarts().size() - 1;
    named.generation = ReportGeneration();
}

void TOutput::TableRow(std::string_view text, int kind)
{
    switch (kind) {
    case kTableOpen:
        CloseOpenTable();
        Append("<table class=\"Rstyle\"><tbody>");
        tableOpen_ = true;
        return;
    case kTableClose:
        CloseOpenRow();
        Append(kTableEnd);
        tableOpen_ = false;
        return;
    case kTableHeader:
    case kTableHeaderDecimal:
    case kTableData:
        break;
    default:
        return;
    }
    CloseOpenRow();
    const bool header = kind != kTableData;
    Append(header ? "<tr><th style=\"text-align: left;\">" : "<tr><td style=\"text-align: left;\">");
    // A row whose text does not end in its line end is closed by whatever
    // the report gets next, so that every section stays well formed.
    openRow_ = header ? OpenRow::kHeader : OpenRow::kData;
    std::string cells = HtmlEscape(text);
    if (decimalComma_ && kind != kTableHeader)
        ToDecimalComma(cells);
    if (cells.size() < 2)
        return;
    if (cells.find('\t') == std::string::npos) {
        Append(cells);
        return;
    }
    const std::string row = BuildRow(cells, header);
    if (row.ends_with(header ? kHeaderRowEnd : kDataRowEnd))
        openRow_ = OpenRow::kNone;
    Append(row);
}

int TOutput::TextFile(std::string_view text, int block, int mode, int handle)
{
    return TextBlockOperation(text, false, block, mode, handle);
}

int TOutput::TextFileBytes(std::string_view bytes, int block, int handle)
{
    return TextBlockOperation(bytes, true, block, kTextFileWrite, handle);
}

int TOutput::TextBlockOperation(std::string_view text, bool alreadyConverted, int block, int mode, int handle)
{
    StopFlushTimer();
    if (mode != kTextFileOpen && mode != kTextFileWrite && mode != kTextFileClose)
        return -1;
    bool opened = false;
    if (mode == kTextFileOpen || handle == -1) {
        const std::string path = TextFilePath(block);
        handle = CreateTextBlock(path);
        if (handle < 0)
            SayProblemOnce("textblock:" + path, "File could not be saved. Sorry.\n" + path, "Out-Problem");
        if (mode == kTextFileOpen || handle < 0)
            return handle < 0 ? -1 : handle;
        opened = true;
    }
    if (mode == kTextFileWrite || opened) {
        if (handle <= 0)
            return handle;
        std::string convertedText;
        if (!alreadyConverted)
            convertedText = Utf8ToWindows1252(ToCrLfLineEnds(text), UnmappedCharacter::kQuestionMark);
        const std::string_view bytes = alreadyConverted ? text : std::string_view(convertedText);
        const ssize_t written = ::write(handle, bytes.data(), bytes.size());
        if (written < 0 || static_cast<std::size_t>(written) != bytes.size()) {
            SayProblem("File could not be saved. Sorry.", "Out-Problem");
            ::close(handle);
            return -1;
        }
        if (mode == kTextFileWrite)
            return handle;
    }
    if (handle > 0)
        ::close(handle);
    LinkTextFile(block);
    return -1;
}

std::string TOutput::TextFilePath(int block)
{
    return GetOutputFolder() + "out" + std::to_string(ReportNumber()) + std::to_string(block) + ".txt";
}

void TOutput::LinkTextFile(int block)
{
    AppendStyled("Text-File-Output", kReportSubheading);
    const std::string n = std::to_string(ReportNumber());
    const std::string b = std::to_string(block);
    Append("<a href=\"out" + n + b + ".txt\">TEXT-OUTPUT(" + b + ")</a><br><br>");
}

void TOutput::NewReport()
{
    StopFlushTimer();
    document_.Clear();
    tableOpen_ = false;
    openRow_ = OpenRow::kNone;
    LoadTemplate();
    Append("");
}

void TOutput::EvTimer()
{
    unflushed_ = false;
    document_.Insert("\r\n");
    // Stopped before the update, which pumps: an append made meanwhile
    // restarts the timer, so a further update follows.
    StopFlushTimer();
    if (view_)
        view_->UpdateFromOutput(*this);
}

void TOutput::RestartFlushTimer()
{
    // Only a buffer that feeds a view flushes; SetTimer restarts the period.
    if (view_)
        SetTimer(kFlushTimer, kFlushDelayMs);
}

void TOutput::StopFlushTimer()
{
    KillTimer(kFlushTimer);
}

int SendCtrlEnd(TOutput& output)
{
    output.MoveCaretToEnd();
    return 1;
}
