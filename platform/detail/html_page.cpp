#include "platform/detail/html_page.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QRegularExpression>
#include <QScreen>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "platform/detail/html_page_source.h"
#include "platform/detail/page_charset.h"
#include "platform/regular_file.h"

namespace platform::detail {

namespace {

// A part takes no further section once it holds this many, or this many
// bytes of them; a longer section is cut into pieces of about this many
// bytes (some hundred table rows), each read and laid out in a short while.
constexpr int kSectionsPerPart = 16;
constexpr qint64 kPartBytes = 8 * 1024;
// A page that does not grow is read whole up to this size, as a few parts
// are laid out at once; a larger one in parts.
constexpr qint64 kWholeReadBytes = 4 * kPartBytes;
// Parts are made from the file a window at a time: as many bytes as the
// call that shows a page may read, and as each step while the view is idle.
constexpr qint64 kPlanWindowBytes = 256 * 1024;
constexpr qint64 kPlanNowBytes = 1024 * 1024;
constexpr qint64 kPlanStepBytes = 2 * 1024 * 1024;
// A window grows (doubles) while it holds no row or line to cut at, up to
// this: a part is laid out at once, and a row of the widest table a report
// holds takes far less. A longer run without one is cut where the window
// ends, so that no read of the page goes further.
constexpr qint64 kLargestPlanWindowBytes = 8 * 1024 * 1024;
// The end of a growing page is written again as it grows (its closing
// tags): the last part always holds this much of it, so that the parts
// before it never change.
constexpr qint64 kTailBytes = 4 * 1024;
// How often the column widths of a table cut apart are corrected until
// its pieces lay them out as the whole table does.
// The first guess lies this far above the content widths, more than any
// cell's padding and borders, so that the table takes it as it is.
constexpr int kWidthRounds = 4;
constexpr qreal kWidthTolerance = 0.01;
constexpr qreal kWidthSlack = 256;
// The cells kept as the widest of each column of a table cut apart.
constexpr std::size_t kWidestCells = 3;
// The parts that hold them are laid out for about this many milliseconds
// before a piece of the table is shown.
constexpr qint64 kWidestBudgetMs = 150;
constexpr int kMaxColumns = 1024;

// What the view reads of what a page names: a style sheet of a few KB, a
// picture no larger than a screen's worth of pixels uncompressed.
constexpr qint64 kLargestStyleSheetBytes = 1024 * 1024;
constexpr qint64 kLargestPictureBytes = 16 * 1024 * 1024;

// A document of the page. The style sheet and pictures its HTML names are
// read as the page is, within limits of their own, and never by the text
// engine itself (which would read any file at their names whole, and wait
// on a FIFO there for a writer). A file past its limit is left out of the
// page and said to the page's refusals.
class PageDocument : public QTextDocument {
public:
    explicit PageDocument(std::shared_ptr<ResourceRefusals> refusals = nullptr) : refusals_(std::move(refusals)) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (name.scheme().compare(QStringLiteral("data"), Qt::CaseInsensitive) == 0)
            return QTextDocument::loadResource(type, name);  // the bytes are in the page
        qint64 mostBytes = 0;
        if (type == QTextDocument::StyleSheetResource)
            mostBytes = kLargestStyleSheetBytes;
        else if (type == QTextDocument::ImageResource)
            mostBytes = kLargestPictureBytes;
        if (mostBytes <= 0)
            return QVariant();
        bool tooLarge = false;
        const QByteArray bytes = ResourceBytes(name, mostBytes, &tooLarge);
        if (tooLarge && refusals_)
            refusals_->Refuse(name.toLocalFile(), mostBytes);
        if (bytes.isNull())
            return QVariant();
        addResource(type, name, bytes);  // read once for the document
        return bytes;
    }

private:
    std::shared_ptr<ResourceRefusals> refusals_;
};

// Read ahead of a part, so that it is read as one that follows others: the
// first block of a page would take the body's top margin.
const QString kBlockBefore = QStringLiteral("<p>.</p>");

// How much of a page's start every section is read after: up to the end
// of the body's start tag, else of the head, else nothing (a page without
// them has no style sheet that could apply).
qsizetype HeadEnd(const QString& html)
{
    static const QRegularExpression bodyTag(QStringLiteral("<body\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression headEnd(QStringLiteral("</head\\s*>"), QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch match = bodyTag.match(html);
    if (!match.hasMatch())
        match = headEnd.match(html);
    return match.hasMatch() ? match.capturedEnd() : 0;
}

// The space between two blocks that follow each other in one document: the
// larger of the upper one's bottom and the lower one's top margin, scaled
// and rounded as the text layout does.
qreal MarginBetween(qreal upperBottom, qreal lowerTop, const QPaintDevice* device)
{
    qreal margin = std::max(lowerTop, upperBottom);
    if (margin > 0 && device) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int defaultDpi = screen ? qRound(screen->logicalDotsPerInchY()) : 100;
        margin *= qreal(device->logicalDpiY()) / qreal(defaultDpi);
    }
    return std::round(margin * 64) / 64;
}

// The first and the last table that lies directly in the document's frame.
QTextTable* FirstTable(const QTextDocument& doc)
{
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    }
    return nullptr;
}

QTextTable* LastTable(const QTextDocument& doc)
{
    const QList<QTextFrame*> frames = doc.rootFrame()->childFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(*it))
            return table;
    }
    return nullptr;
}

// Where the first block of a cell begins in its document.
qreal CellTop(const QTextDocument& doc, QTextTable* table, int row)
{
    const QTextBlock block = table->cellAt(row, 0).firstCursorPosition().block();
    return doc.documentLayout()->blockBoundingRect(block).top();
}

// The first block that holds text (a part cut between lines begins with the
// line it shares with the part above; the start tags before it hold none).
QTextBlock FirstTextBlock(const QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (!block.text().trimmed().isEmpty())
            return block;
    }
    return doc.begin();
}

// Where the line that a part cut between lines shares with the part below
// begins: its last block ends in that line and the line break after it.
// -1 when it does not.
int SharedLineStart(const QTextDocument& doc)
{
    const QTextBlock block = doc.lastBlock();
    const QString text = block.text();
    const qsizetype end = text.lastIndexOf(QChar::LineSeparator);
    if (end <= 0)
        return -1;
    const qsizetype before = text.lastIndexOf(QChar::LineSeparator, end - 1);
    return before < 0 ? -1 : block.position() + static_cast<int>(before) + 1;
}

// Where the line that holds position pos begins in its document.
qreal LineTop(const QTextDocument& doc, int pos)
{
    const QTextBlock block = doc.findBlock(pos);
    const qreal top = doc.documentLayout()->blockBoundingRect(block).top();
    const QTextLayout* layout = block.layout();
    const QTextLine line = layout ? layout->lineForTextPosition(pos - block.position()) : QTextLine();
    return line.isValid() ? top + line.y() : top;
}

// The width of each column's cell content, read from cells that span one
// column only (empty when some column has none near the table's end).
std::vector<qreal> ColumnContent(const QTextDocument& doc, QTextTable* table)
{
    const int columns = table->columns();
    std::vector<qreal> widths(static_cast<std::size_t>(columns), -1);
    int missing = columns;
    for (int row = table->rows() - 1; row >= 0 && row >= table->rows() - 64 && missing > 0; --row) {
        for (int column = 0; column < columns; ++column) {
            if (widths[column] >= 0)
                continue;
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column || cell.rowSpan() != 1 || cell.columnSpan() != 1)
                continue;
            widths[column] = doc.documentLayout()->blockBoundingRect(cell.firstCursorPosition().block()).width();
            --missing;
        }
    }
    return missing > 0 ? std::vector<qreal>() : widths;
}

void SetColumnWidths(QTextTable* table, const std::vector<qreal>& widths)
{
    QTextTableFormat format = table->format();
    QList<QTextLength> lengths;
    for (const qreal width : widths)
        lengths.append(QTextLength(QTextLength::FixedLength, width));
    format.setColumnWidthConstraints(lengths);
    table->setFormat(format);
}

bool HasColumnWidths(QTextTable* table, const std::vector<qreal>& widths)
{
    const QList<QTextLength> given = table->format().columnWidthConstraints();
    if (given.size() != static_cast<qsizetype>(widths.size()))
        return false;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        if (given[c].type() != QTextLength::FixedLength || given[c].rawValue() != widths[c])
            return false;
    }
    return true;
}

// The separators that begin the rows of the tables in frame, nested ones
// too: those before each row's first cell of its own.
void NoteRowStarts(QTextFrame* frame, std::vector<int>& starts)
{
    if (auto* table = qobject_cast<QTextTable*>(frame)) {
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.row() == row) {
                    starts.push_back(cell.firstPosition() - 1);
                    break;
                }
            }
        }
    }
    for (QTextFrame* child : frame->childFrames())
        NoteRowStarts(child, starts);
}

// Reads html (whole elements) after the page's head into the empty doc.
void Fill(QTextDocument& doc, const QString& head, const QString& html)
{
    PageDocument parsed;
    QTextCursor(&parsed).insertFragment(QTextDocumentFragment::fromHtml(head + kBlockBefore + html, &doc));
    const QTextBlock first = parsed.firstBlock().next();
    if (!first.isValid())
        return;
    QTextCursor content(&parsed);
    content.setPosition(first.position());
    content.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCursor at(&doc);
    at.beginEditBlock();
    at.insertFragment(content.selection());
    // The first block keeps its own format: a fragment's first block takes
    // the format of the document's start.
    QTextCursor start(&doc);
    start.setBlockFormat(first.blockFormat());
    start.setBlockCharFormat(first.charFormat());
    at.endEditBlock();
}


// How many tags of this name (lower case) begin in html.
int CountTags(std::string_view html, std::string_view name)
{
    int count = 0;
    for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
        std::size_t k = 0;
        while (k < name.size() && at + 1 + k < html.size() && (html[at + 1 + k] | 0x20) == name[k])
            ++k;
        if (k == name.size() && at + 1 + k < html.size()) {
            const char after = html[at + 1 + k];
            count += !((after >= 'a' && after <= 'z') || (after >= 'A' && after <= 'Z') || (after >= '0' && after <= '9'));
        }
    }
    return count;
}

// Whether html holds word (lower case) in any case.
bool HoldsWord(std::string_view html, std::string_view word)
{
    return std::search(html.begin(), html.end(), word.begin(), word.end(),
                       [](char a, char b) { return (a | 0x20) == b; }) != html.end();
}

// The width of a cell's text in the font whose character advances are
// given: its longest line, tags left out, spaces run together, each
// character reference and character beyond ASCII as wide as a digit. Only
// good to tell wide cells from narrow ones.
qreal TextAdvance(std::string_view html, const std::vector<qreal>& advance)
{
    qreal widest = 0;
    qreal line = 0;
    bool space = false;
    const qreal digit = advance['0'];
    for (std::size_t i = 0; i < html.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(html[i]);
        if (c == '<') {
            const std::size_t end = html.find('>', i);
            if (end == std::string_view::npos)
                break;
            if (end > i + 2 && (html[i + 1] | 0x20) == 'b' && (html[i + 2] | 0x20) == 'r' &&
                (end == i + 3 || html[i + 3] == ' ' || html[i + 3] == '/')) {
                widest = std::max(widest, line);
                line = 0;
                space = false;
            }
            i = end;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            space = line > 0;
        } else {
            if (space)
                line += advance[' '];
            space = false;
            if (c == '&') {
                const std::size_t end = html.find(';', i);
                if (end != std::string_view::npos && end - i < 10)
                    i = end;
                line += digit;
            } else if (c < 0x80) {
                line += advance[c];
            } else if ((c & 0xC0) != 0x80) {
                line += digit;
            }
        }
    }
    return std::max(widest, line);
}

}  // namespace

void ResourceRefusals::Refuse(const QString& path, qint64 mostBytes)
{
    if (!said_.insert(path).second)
        return;
    if (listener_)
        listener_(FileTooLargeMessage(NativePath(path), static_cast<std::size_t>(mostBytes)));
}

HtmlPage::HtmlPage(const QUrl& url, QPaintDevice* device, const QFont& font)
    : url_(url), refusals_(std::make_shared<ResourceRefusals>()), device_(device), font_(font)
{
    Part part;
    part.doc = NewDocument();
    AddPart(std::move(part));
}

HtmlPage::~HtmlPage() = default;

std::unique_ptr<QTextDocument> HtmlPage::NewDocument(bool sized) const
{
    std::unique_ptr<QTextDocument> doc = std::make_unique<PageDocument>(refusals_);
    doc->setUndoRedoEnabled(false);
    // Table cells keep their numbers and words whole; a table wider than the
    // view scrolls sideways (also with a style sheet that says nothing).
    doc->setDefaultStyleSheet(QStringLiteral("td, th { white-space: nowrap; }"));
    doc->setDefaultFont(font_);
    doc->setMetaInformation(QTextDocument::DocumentUrl, url_.toString());
    doc->setBaseUrl(url_.adjusted(QUrl::RemoveFilename));
    if (!sized)
        return doc;
    doc->documentLayout()->setPaintDevice(device_);
    if (width_ >= 0)
        doc->setTextWidth(width_);
    return doc;
}

void HtmlPage::LoadWhole(qint64 mostBytes)
{
    wholeLimit_ = mostBytes;
    growing_ = false;
    grows_ = false;
    text_ = false;
    note_.clear();
    plan_ = Plan{};
    ClearParts();
    Part part;
    part.doc = NewDocument();
    const QString html = PageSource(url_, mostBytes);
    if (!html.isEmpty())
        part.doc->setHtml(html);
    background_ = part.doc->rootFrame()->frameFormat().background();
    NoteContent(part, *part.doc);
    AddPart(std::move(part));
    PlaceParts();
}

void HtmlPage::LoadPieces(qint64 mostBytes)
{
    qint64 size = 0;
    if (url_.isLocalFile()) {
        const OpenedRegularFile file(NativePath(url_.toLocalFile()));
        size = file.IsOpen() ? static_cast<qint64>(file.Size()) : 0;
    }
    if (size <= kWholeReadBytes) {
        LoadWhole(mostBytes);
        return;
    }
    Restart();
    grows_ = false;
    wholeLimit_ = mostBytes;
    text_ = IsPlainTextPage(url_);
    if (!ReadSize(size)) {
        LoadWhole(mostBytes);
        return;
    }
    const PageExtent extent = ReadPageExtent(url_, size, mostBytes);
    note_ = extent.note;
    fileEnd_ = extent.end;
    utf8_ = extent.utf8;
    if (text_) {
        // Every part is a piece of one <pre> in the page's body.
        headRead_ = true;
        head_ = QStringLiteral("<html><body>");
        const std::unique_ptr<QTextDocument> doc = NewDocument(false);
        doc->setHtml(head_ + QStringLiteral("</body></html>"));
        root_ = doc->rootFrame()->frameFormat();
        root_.setTopMargin(0);
    }
    plan_ = Plan{};
    plan_.window = kPlanWindowBytes;
    plan_.current.pageStart = true;
    plan_.pos = text_ ? 0 : BodyStart(fileEnd_);
    plan_.active = true;
    PlanStep(kPlanNowBytes);
}

QString HtmlPage::PartHtml(const QByteArray& bytes) const
{
    if (text_)
        return QStringLiteral("<pre>") + PlainTextPiece(bytes, utf8_, false) + QStringLiteral("</pre>");
    return HtmlForView(bytes, utf8_);
}

QString HtmlPage::PartSeparator(int i) const
{
    return i > 0 && parts_[i].goesOn ? QString() : QStringLiteral("\n");
}

void HtmlPage::Restart()
{
    growing_ = true;
    ClearParts();
    head_.clear();
    headRead_ = false;
    root_ = QTextFrameFormat();
    background_ = QBrush();
    utf8_ = false;
    sniffed_ = 0;
    taken_ = 0;
    lastStart_ = 0;
    plan_ = Plan{};
    starts_.clear();
}

bool HtmlPage::ReadSize(qint64& size)
{
    if (!url_.isLocalFile())
        return false;
    const OpenedRegularFile file(NativePath(url_.toLocalFile()));
    if (!file.IsOpen())
        return false;
    size = static_cast<qint64>(file.Size());
    // The character set is read from the page's leading bytes, which may
    // still be growing; another one than before reads the page afresh.
    if (sniffed_ < kCharsetSniffBytes && size > sniffed_) {
        QByteArray leading(kCharsetSniffBytes, '\0');
        leading.truncate(std::max<long long>(file.ReadAt(0, leading.data(), kCharsetSniffBytes), 0));
        const bool utf8 = DeclaresUtf8(leading);
        if (utf8 != utf8_ && !parts_.empty())
            Restart();
        utf8_ = utf8;
        sniffed_ = leading.size();
    }
    return true;
}

bool HtmlPage::SectionsFit(const std::vector<std::int64_t>& starts, qint64 from, qint64 fileEnd) const
{
    qint64 previous = std::max(from, lastStart_);
    for (std::size_t i = taken_; i < starts.size(); ++i) {
        if (starts[i] <= previous || starts[i] > fileEnd)
            return false;
        previous = starts[i];
    }
    return true;
}

void HtmlPage::LoadSections(const std::vector<std::int64_t>& starts, bool keep)
{
    const bool continues = keep && growing_ && grows_ && !parts_.empty() && starts.size() >= taken_ &&
                           (taken_ == 0 || starts[taken_ - 1] == lastStart_);
    if (!continues)
        Restart();
    grows_ = true;
    text_ = false;
    note_.clear();
    qint64 fileEnd = 0;
    if (!ReadSize(fileEnd)) {
        LoadPieces(kLargestWholePageBytes);
        return;
    }
    // Parts are made again from the start of the last one: the section in
    // it may have grown.
    DropPlaceholder();
    Part resumed;
    bool resume = false;
    if (plan_.active) {
        resumed = std::move(plan_.current);
        resume = true;
    } else if (!parts_.empty()) {
        Part& last = parts_.back();
        resumed.begin = last.begin;
        resumed.open = std::move(last.open);
        resumed.above = last.above;
        resumed.lineAbove = last.lineAbove;
        resumed.blockAbove = last.blockAbove;
        resumed.pageStart = last.pageStart;
        if (last.width >= 0) {
            laidHeight_ -= last.size.height();
            laidBytes_ -= static_cast<qreal>(last.end - last.begin);
        }
        waiting_ -= NeedsLayout(last);
        parts_.pop_back();
        placeFrom_ = std::min(placeFrom_, parts_.size());
        resume = true;
    }
    const qint64 from = resume ? resumed.begin : 0;
    if (!SectionsFit(starts, from, fileEnd)) {
        LoadPieces(kLargestWholePageBytes);
        return;
    }
    starts_ = starts;
    fileEnd_ = fileEnd;
    taken_ = starts.size();
    lastStart_ = starts.empty() ? 0 : starts.back();
    plan_ = Plan{};
    plan_.window = kPlanWindowBytes;
    if (!resume || resumed.pageStart) {
        // The page's start (head, template and what comes before the first
        // section) is read as a page of its own; what follows its body tag
        // is cut into parts as a section is, so that a long block written
        // before the first heading is shown at once too.
        plan_.current = Part{};
        plan_.current.pageStart = true;
        plan_.pos = BodyStart(std::min<qint64>(fileEnd, starts.empty() ? fileEnd : starts.front()));
    } else {
        plan_.current = std::move(resumed);
        plan_.current.sections = 0;  // counted again
        plan_.pos = plan_.current.begin;
        plan_.open = plan_.current.open;
        if (plan_.current.above) {
            for (const OpenElement& element : plan_.open) {
                if (element.name == "table") {
                    plan_.tables[element.offset] = plan_.current.above;
                    break;
                }
            }
        }
    }
    plan_.section = static_cast<std::size_t>(std::lower_bound(starts_.begin(), starts_.end(), plan_.pos) - starts_.begin());
    plan_.active = plan_.pos < fileEnd_;
    PlanStep(kPlanNowBytes);
}

// Where what the page's body holds begins (after its start tag), at most
// at limit: the page's start is read up to there at least.
qint64 HtmlPage::BodyStart(qint64 limit) const
{
    QByteArray leading;
    if (limit <= 0 || !ReadFileFrom(url_.toLocalFile(), 0, leading, std::min<qint64>(limit, kPlanWindowBytes)))
        return 0;
    // Mark-up is ASCII in every character set a page may have.
    return std::min<qint64>(limit, HeadEnd(QString::fromLatin1(leading)));
}

void HtmlPage::ClosePart(qint64 end, qint64 readEnd)
{
    Part& part = plan_.current;
    part.end = end;
    part.readEnd = readEnd;
    AddPart(std::move(part));
    part = Part{};
    part.begin = end;
}

void HtmlPage::DropPlaceholder()
{
    if (!parts_.empty() && parts_.back().unplanned) {
        parts_.pop_back();
        placeFrom_ = std::min(placeFrom_, parts_.size());
    }
}

// Makes parts of about budget bytes of the page, from where the last step
// ended: small sections go into one part, a long one is cut between rows.
// The page's rest stands in one part of estimated height until its parts
// are made.
bool HtmlPage::PlanStep(qint64 budget)
{
    if (!plan_.active)
        return false;
    DropPlaceholder();
    Plan& plan = plan_;
    const OpenedRegularFile file(NativePath(url_.toLocalFile()));
    const bool readable = file.IsOpen();
    while (plan.active && budget > 0) {
        if (plan.pos >= fileEnd_ || !readable) {
            EndPlan();
            break;
        }
        if (text_) {
            PlanTextStep(file, budget);
            continue;
        }
        if (plan.section < starts_.size() && starts_[plan.section] <= plan.pos) {
            // A section begins: it goes on in the part before it until that
            // one is full.
            Part& current = plan.current;
            if (current.begin < plan.pos && (current.sections >= kSectionsPerPart || plan.pos - current.begin >= kPartBytes))
                ClosePart(plan.pos, plan.pos);
            ++plan.current.sections;
            ++plan.section;
            plan.open.clear();
            plan.tables.clear();
            plan.window = kPlanWindowBytes;
        }
        const qint64 sectionEnd = plan.section < starts_.size() ? starts_[plan.section] : fileEnd_;
        const qint64 windowEnd = std::min(sectionEnd, plan.pos + plan.window);
        window_.resize(windowEnd - plan.pos);
        if (file.ReadAt(static_cast<unsigned long long>(plan.pos), window_.data(), static_cast<std::size_t>(window_.size())) !=
            window_.size()) {
            EndPlan();
            break;
        }
        budget -= window_.size();
        // The last bytes of a growing page are written again as it grows.
        const qint64 last = grows_ && sectionEnd == fileEnd_ ? fileEnd_ - kTailBytes : sectionEnd;
        const std::string_view bytes(window_.constData(), static_cast<std::size_t>(window_.size()));
        std::vector<TableCell> cells;
        const std::vector<RowCut> cuts =
            FindRowCuts(bytes, plan.pos, plan.open, plan.current.begin + kPartBytes, kPartBytes, last, &cells, !grows_);
        for (const RowCut& cut : cuts) {
            std::shared_ptr<TableWidths> widths;
            if (!cut.line && !cut.inText) {
                std::shared_ptr<TableWidths>& table = plan.tables[cut.table];
                if (!table)
                    table = std::make_shared<TableWidths>();
                widths = table;
            }
            Part& current = plan.current;
            current.below = widths;
            current.lineBelow = cut.line;
            current.blockBelow = cut.block;
            // A piece of rows (lines) alone is as tall as its rows are, each
            // as tall as in the pieces of them laid out.
            if (current.begin >= plan.pos && !cut.block && !cut.inText && !current.blockAbove &&
                (cut.line ? current.lineAbove : current.above == widths))
                current.units = CountTags(bytes.substr(static_cast<std::size_t>(current.begin - plan.pos),
                                                       static_cast<std::size_t>(cut.at - current.begin)),
                                          cut.line ? "br" : "tr");
            // A part whose bytes name no link is passed over unread when
            // the keyboard goes from link to link.
            if (current.begin >= plan.pos && !HoldsWord(bytes.substr(static_cast<std::size_t>(current.begin - plan.pos),
                                                                    static_cast<std::size_t>(cut.rowEnd - current.begin)),
                                                       "href"))
                current.links = Content::kNone;
            ClosePart(cut.at, cut.rowEnd);
            plan.current.open = cut.open;
            plan.current.above = widths;
            plan.current.lineAbove = cut.line;
            plan.current.blockAbove = cut.block;
            plan.current.goesOn = cut.goesOn;
        }
        // Cells after the last cut are read again with the next window.
        NoteCells(cells, bytes,
                  windowEnd == sectionEnd ? std::numeric_limits<qint64>::max() : cuts.empty() ? plan.pos : cuts.back().at);
        if (windowEnd == sectionEnd) {
            plan.pos = sectionEnd;
            plan.open.clear();
            plan.window = kPlanWindowBytes;
        } else if (!cuts.empty()) {
            // On from the last cut, where the elements open are known.
            plan.pos = cuts.back().at;
            plan.open = cuts.back().open;
            plan.window = kPlanWindowBytes;
        } else if (plan.window < kLargestPlanWindowBytes) {
            plan.window = std::min(plan.window * 2, kLargestPlanWindowBytes);  // no row to cut at yet: read further
        } else {
            // Never inside a character.
            const qint64 cut = utf8_ ? plan.pos + static_cast<qint64>(WholeCharactersEnd(
                                                      window_.constData(), static_cast<std::size_t>(window_.size())))
                                     : windowEnd;
            ClosePart(cut, cut);
            plan.current.open = plan.open;
            plan.pos = cut;
        }
        ForgetUncutTables();
    }
    if (plan.active) {
        Part rest;
        rest.unplanned = true;
        rest.begin = plan.current.begin;
        rest.end = rest.readEnd = fileEnd_;
        AddPart(std::move(rest));
    }
    window_.clear();
    PlaceParts();
    return plan.active;
}

// The widest cells of the tables that ended before the plan's position
// without being cut apart are of no use: a page of many small tables
// would keep them all.
void HtmlPage::ForgetUncutTables()
{
    qint64 open = -1;  // the outer table open where the plan goes on
    for (const OpenElement& element : plan_.open) {
        if (element.name == "table") {
            open = element.offset;
            break;
        }
    }
    std::map<std::int64_t, std::shared_ptr<TableWidths>>& tables = plan_.tables;
    for (auto it = tables.begin(); it != tables.end() && it->first < plan_.pos;) {
        if (it->second.use_count() == 1 && it->first != open)
            it = tables.erase(it);
        else
            ++it;
    }
}

// Cuts a text file between its lines, a part of about kPartBytes at a
// time, from a window of it read at the plan's position; a line longer than
// that is cut into pieces of that length, never inside a character.
bool HtmlPage::PlanTextStep(const OpenedRegularFile& file, qint64& budget)
{
    Plan& plan = plan_;
    const qint64 windowEnd = std::min(fileEnd_, plan.pos + kPlanWindowBytes);
    window_.resize(windowEnd - plan.pos);
    if (file.ReadAt(static_cast<unsigned long long>(plan.pos), window_.data(), static_cast<std::size_t>(window_.size())) !=
        window_.size()) {
        EndPlan();
        return false;
    }
    budget -= window_.size();
    const qint64 base = plan.pos;
    // The window's byte at page offset offset.
    auto at = [this, base](qint64 offset) { return window_.constData() + (offset - base); };
    // The lines of [from, to): its line ends, and a last line without one.
    auto lines = [&at](qint64 from, qint64 to) {
        const int ends = static_cast<int>(std::count(at(from), at(to), '\n'));
        return ends + (to > from && *at(to - 1) != '\n' ? 1 : 0);
    };
    qint64 begin = plan.pos;
    for (;;) {
        Part& current = plan.current;
        current.links = current.names = Content::kNone;
        const qint64 target = begin + kPartBytes;
        if (target >= fileEnd_ && windowEnd == fileEnd_) {
            current.units = lines(begin, fileEnd_);
            begin = fileEnd_;  // EndPlan closes the last part
            break;
        }
        if (target + 1 > windowEnd)
            break;  // read on from here
        const void* end = memrchr(at(begin), '\n', static_cast<std::size_t>(target - begin + 1));
        qint64 cut = end ? begin + (static_cast<const char*>(end) - at(begin)) + 1 : target;
        const bool longLine = end == nullptr;
        if (longLine) {
            while (utf8_ && cut > begin + 1 && (static_cast<unsigned char>(*at(cut)) & 0xC0) == 0x80)
                --cut;
            if (cut > begin + 1 && *at(cut - 1) == '\r')
                --cut;
        }
        current.units = lines(begin, cut);
        ClosePart(cut, cut);
        plan.current.goesOn = longLine;
        begin = cut;
    }
    plan.pos = begin;
    return true;
}

// All the page is made into parts: the last one ends at its end, and a
// page cut short has the note below.
void HtmlPage::EndPlan()
{
    ClosePart(fileEnd_, fileEnd_);
    plan_.active = false;
    if (note_.isEmpty())
        return;
    Part note;
    note.note = true;
    note.begin = note.end = note.readEnd = fileEnd_;
    AddPart(std::move(note));
}

void HtmlPage::FinishPlanning()
{
    PlanStep(std::numeric_limits<qint64>::max());
}

bool HtmlPage::PlanFurther()
{
    return PlanStep(kPlanStepBytes);
}

qint64 HtmlPage::LinkWordOffset(qint64 from, bool last) const
{
    if (text_ || !url_.isLocalFile())
        return -1;
    constexpr qint64 kWindow = 1024 * 1024;
    constexpr std::string_view kWord = "href";
    qint64 found = -1;
    QByteArray window;
    for (qint64 at = std::max<qint64>(from, 0); at < fileEnd_;) {
        if (!ReadFileFrom(url_.toLocalFile(), at, window, std::min(kWindow, fileEnd_ - at)) || window.isEmpty())
            return found;
        const std::string_view bytes(window.constData(), static_cast<std::size_t>(window.size()));
        const auto same = [](char a, char b) { return (a | 0x20) == b; };
        for (auto it = std::search(bytes.begin(), bytes.end(), kWord.begin(), kWord.end(), same); it != bytes.end();
             it = std::search(it + 1, bytes.end(), kWord.begin(), kWord.end(), same)) {
            found = at + (it - bytes.begin());
            if (!last)
                return found;
        }
        if (at + window.size() >= fileEnd_)
            break;
        at += window.size() - static_cast<qint64>(kWord.size() - 1);  // a word across the windows' edge
    }
    return found;
}

std::unique_ptr<QTextDocument> HtmlPage::ReadDocument(std::size_t i)
{
    Part& part = parts_[i];
    if (part.unplanned)
        return NewDocument();  // the rest of the page, not yet made into parts
    QByteArray bytes;
    if (url_.isLocalFile() && part.readEnd > part.begin)
        ReadFileFrom(url_.toLocalFile(), part.begin, bytes, part.readEnd - part.begin);
    // A document without its layout is not laid out while it is read and
    // its tables take their widths: LayOut makes the layout, once.
    auto doc = NewDocument(false);
    if (part.note || (text_ && !part.pageStart)) {
        if (!headRead_ && !parts_.empty() && parts_[0].pageStart && !parts_[0].doc && i != 0)
            Load(0);  // the setting every part is read in
        doc->rootFrame()->setFrameFormat(root_);
        // A line end right after <pre> is not shown: one more keeps an
        // empty first line.
        Fill(*doc, head_, part.note ? note_ : QStringLiteral("<pre>\n") + PlainTextPiece(bytes, utf8_, false) + QStringLiteral("</pre>"));
        if (text_ && !part.note)
            TextMargins(part, *doc);
    } else if (text_) {
        doc->setHtml(QStringLiteral("<html><body><pre>") + PlainTextPiece(bytes, utf8_, part.begin == 0) +
                     QStringLiteral("</pre></body></html>"));
        background_ = doc->rootFrame()->frameFormat().background();
        TextMargins(part, *doc);
    } else if (part.pageStart) {
        const QString html = HtmlForView(bytes, utf8_);
        doc->setHtml(html);
        background_ = doc->rootFrame()->frameFormat().background();
        if (!headRead_) {
            headRead_ = true;
            head_ = html.left(HeadEnd(html));
            root_ = doc->rootFrame()->frameFormat();
            root_.setTopMargin(0);  // the parts above hold the page's top margin
        }
    } else {
        if (!headRead_ && !parts_.empty() && parts_[0].pageStart && !parts_[0].doc && i != 0)
            Load(0);  // the setting every part is read in
        doc->rootFrame()->setFrameFormat(root_);
        QByteArray html = QByteArray::fromStdString(StartTags(part.open, part.lineAbove));
        html += bytes;
        Fill(*doc, head_, HtmlForView(html, utf8_));
    }
    ApplyWidths(part, *doc);
    NoteContent(part, *doc);
    placeFrom_ = std::min(placeFrom_, i);
    return doc;
}

// The parts of a text file are pieces of one <pre>, laid one under the
// other: only its first line keeps the margin above it, and its last the
// one below.
void HtmlPage::TextMargins(const Part& part, QTextDocument& doc) const
{
    if (!part.pageStart) {
        QTextCursor first(&doc);
        QTextBlockFormat format = first.blockFormat();
        format.setTopMargin(0);
        first.setBlockFormat(format);
    }
    if (part.end < fileEnd_) {
        QTextCursor last(&doc);
        last.movePosition(QTextCursor::End);
        QTextBlockFormat format = last.blockFormat();
        format.setBottomMargin(0);
        last.setBlockFormat(format);
    }
}

const std::vector<qreal>& HtmlPage::Advances()
{
    if (advance_.empty()) {
        const QFontMetricsF metrics(font_, device_);
        advance_.resize(128);
        for (int c = 0; c < 128; ++c)
            advance_[c] = metrics.horizontalAdvance(QChar(c));
    }
    return advance_;
}

// Keeps the widest of the cells read in window (read at the plan's
// position) that begin before offset before, for each column of the table
// they lie in.
void HtmlPage::NoteCells(const std::vector<TableCell>& cells, std::string_view window, qint64 before)
{
    const std::vector<qreal>& advance = Advances();
    TableWidths* widths = nullptr;
    qint64 table = -1;
    for (const TableCell& cell : cells) {
        if (cell.begin >= before || cell.column >= kMaxColumns)
            continue;
        if (cell.table != table || !widths) {
            std::shared_ptr<TableWidths>& found = plan_.tables[cell.table];
            if (!found)
                found = std::make_shared<TableWidths>();
            widths = found.get();
            table = cell.table;
        }
        const qreal estimate = TextAdvance(window.substr(static_cast<std::size_t>(cell.begin - plan_.pos),
                                                         static_cast<std::size_t>(cell.end - cell.begin)),
                                           advance);
        if (widths->widest.size() <= static_cast<std::size_t>(cell.column))
            widths->widest.resize(static_cast<std::size_t>(cell.column) + 1);
        std::vector<TableWidths::Widest>& column = widths->widest[static_cast<std::size_t>(cell.column)];
        if (column.size() == kWidestCells && estimate <= column.back().estimate)
            continue;
        if (std::any_of(column.begin(), column.end(), [&](const TableWidths::Widest& w) { return w.offset == cell.begin; }))
            continue;  // read again where the page was read on from
        const auto at = std::upper_bound(column.begin(), column.end(), estimate,
                                         [](qreal e, const TableWidths::Widest& w) { return e > w.estimate; });
        column.insert(at, TableWidths::Widest{estimate, cell.begin});
        if (column.size() > kWidestCells)
            column.pop_back();
        ++widths->widestVersion;
    }
}

// The part whose own bytes hold page offset offset (-1: none).
int HtmlPage::PartHolding(qint64 offset) const
{
    const auto after = std::upper_bound(parts_.begin(), parts_.end(), offset,
                                        [](qint64 o, const Part& part) { return o < part.begin; });
    if (after == parts_.begin())
        return -1;
    const int i = static_cast<int>(after - parts_.begin()) - 1;
    return !parts_[i].unplanned && offset < parts_[i].end ? i : -1;
}

qint64 HtmlPage::AnchorOffset(const QString& name) const
{
    if (!growing_ || text_ || !url_.isLocalFile())
        return -1;
    return NamedAnchorOffset(url_.toLocalFile(), fileEnd_, name, utf8_);
}

// Lays out the parts that hold a table's widest cells (and its start), so
// that the pieces laid out after them take the widths of the whole table.
void HtmlPage::LayOutWidest(const std::shared_ptr<TableWidths>& widths)
{
    if (WidestLaid(widths))
        return;
    widths->widestLaid = widths->widestVersion;
    // The widest cell of each column first, then the runners-up, as long as
    // that keeps the wait short (a table of many columns whose widest cells
    // lie in many parts may have its columns widened later).
    std::vector<int> holders;
    for (std::size_t rank = 0; rank < kWidestCells; ++rank) {
        for (const std::vector<TableWidths::Widest>& column : widths->widest) {
            if (rank >= column.size())
                continue;
            const int k = PartHolding(column[rank].offset);
            if (k >= 0 && (parts_[k].above == widths || parts_[k].below == widths) &&
                std::find(holders.begin(), holders.end(), k) == holders.end())
                holders.push_back(k);
        }
    }
    QElapsedTimer clock;
    clock.start();
    for (const int k : holders) {
        if (clock.elapsed() >= kWidestBudgetMs)
            break;
        Part& holder = parts_[k];
        if (!NeedsLayout(holder))
            continue;  // laid out at this width: its widths are taken
        // Only this table's widths are wanted of it: another table in it
        // that has not its widths yet has it laid out again when it is shown.
        LayOut(static_cast<std::size_t>(k), false);
        if (!WidestLaid(holder.above) || !WidestLaid(holder.below)) {
            holder.changed = true;
            ++waiting_;
        }
        if (!Kept(static_cast<std::size_t>(k)))
            Unload(static_cast<std::size_t>(k));
    }
}

// The height of one of part's own rows (lines) as the pieces of them laid
// out at this width have it; 0 when none was.
qreal HtmlPage::UnitHeight(const Part& part) const
{
    if (part.units <= 0)
        return 0;
    if (part.above && part.above == part.below)
        return part.above->rowWidth == width_ ? part.above->rowHeight : 0;
    if ((part.lineAbove && part.lineBelow) || TextLines(part))
        return lineWidth_ == width_ ? lineHeight_ : 0;
    return 0;
}

void HtmlPage::NoteUnitHeight(const Part& part)
{
    if (part.units <= 0)
        return;
    const qreal height = (part.joinBottom - part.joinTop) / part.units;
    qreal* unit = nullptr;
    int* at = nullptr;
    if (part.above && part.above == part.below) {
        unit = &part.above->rowHeight;
        at = &part.above->rowWidth;
    } else if ((part.lineAbove && part.lineBelow) || TextLines(part)) {
        unit = &lineHeight_;
        at = &lineWidth_;
    }
    if (!unit || (*at == width_ && *unit == height))
        return;
    *unit = height;
    *at = width_;
    placeFrom_ = 0;  // the pieces not laid out are estimated again
}

bool HtmlPage::Waiting() const
{
    return plan_.active || NearWaiting();
}

bool HtmlPage::NearWaiting() const
{
    if (waiting_ <= 0)
        return false;
    if (!growing_)
        return true;
    if (NeedsLayout(parts_.back()))
        return true;
    for (int i = PartAt(keepTop_); i < PartCount() && ShownTop(i) <= keepBottom_; ++i) {
        if (NeedsLayout(parts_[i]))
            return true;
    }
    return false;
}

void HtmlPage::NoteContent(Part& part, const QTextDocument& doc)
{
    part.firstTopMargin = doc.firstBlock().blockFormat().topMargin();
    part.lastBottomMargin = doc.lastBlock().blockFormat().bottomMargin();
    // Its own text leaves out the row or line that the part above shows,
    // and begins with the one it shares with the part below.
    QTextTable* first = part.above ? FirstTable(doc) : nullptr;
    if (first)
        part.ownStart = first->cellAt(0, 0).firstPosition();
    else if (part.lineAbove)
        part.ownStart = FirstTextBlock(doc).position();
    else
        part.ownStart = 0;
    QTextTable* last = part.below ? LastTable(doc) : nullptr;
    const int sharedLine = !part.lineBelow ? -1 : part.blockBelow ? doc.lastBlock().position() : SharedLineStart(doc);
    if (last && last->rows() >= 2)
        part.ownEnd = last->cellAt(last->rows() - 2, last->columns() - 1).lastPosition();
    else if (last)
        part.ownEnd = std::max(part.ownStart, last->firstPosition() - 1);
    else if (sharedLine > 0)
        part.ownEnd = sharedLine - 1;  // before the line break that ends the line above it
    else
        part.ownEnd = doc.characterCount() - 1;
    bool links = false;
    bool names = false;
    for (QTextBlock block = doc.begin(); block.isValid() && !(links && names); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor()) {
                links = links || !format.anchorHref().isEmpty();
                names = names || !format.anchorNames().isEmpty();
            }
        }
    }
    part.links = links ? Content::kSome : Content::kNone;
    part.names = names ? Content::kSome : Content::kNone;
}

void HtmlPage::ApplyWidths(Part& part, QTextDocument& doc)
{
    // Widths not found yet (or found anew) leave the table its own.
    auto apply = [](QTextTable* table, const TableWidths& widths) {
        if (!table || widths.off)
            return;
        if (!widths.set) {
            QTextTableFormat format = table->format();
            format.clearColumnWidthConstraints();
            table->setFormat(format);
        } else if (table->columns() == static_cast<int>(widths.constraint.size())) {
            SetColumnWidths(table, widths.constraint);
        }
    };
    if (part.above)
        apply(FirstTable(doc), *part.above);
    if (part.below)
        apply(LastTable(doc), *part.below);
    part.aboveVersion = part.above ? part.above->version : -1;
    part.belowVersion = part.below ? part.below->version : -1;
}

// Gives the pieces of a table cut apart the widths of the widest cells
// found in any of them: the first piece laid out finds the fixed column
// widths that give its own (laid out with them, a table shows them as a
// table without them does), a later one with a wider cell widens them.
void HtmlPage::MeasureWidths(std::size_t i)
{
    Part& part = parts_[i];
    QTextDocument& doc = *part.doc;
    bool widened = false;
    for (const bool above : {true, false}) {
        const std::shared_ptr<TableWidths>& widths = above ? part.above : part.below;
        if (!widths || widths->off || (!above && part.below == part.above && FirstTable(doc) == LastTable(doc)))
            continue;
        QTextTable* table = above ? FirstTable(doc) : LastTable(doc);
        if (!table)
            continue;
        std::vector<qreal> content = ColumnContent(doc, table);
        if (content.empty() || (widths->set && content.size() != widths->content.size())) {
            widths->off = true;
            continue;
        }
        if (!widths->set) {
            const QTextTableFormat format = table->format();
            const QList<QTextLength> given = format.columnWidthConstraints();
            const bool setsWidths = std::any_of(given.begin(), given.end(), [](const QTextLength& length) {
                return length.type() != QTextLength::VariableLength;
            });
            if (setsWidths || format.width().type() != QTextLength::VariableLength) {
                widths->off = true;  // the table sets its widths itself, the same in every piece
                continue;
            }
            widths->content = content;
            std::vector<qreal> constraint = content;
            for (qreal& width : constraint)
                width += kWidthSlack;
            bool found = false;
            for (int round = 0; round < kWidthRounds && !found; ++round) {
                SetColumnWidths(table, constraint);
                doc.documentLayout()->documentSize();
                const std::vector<qreal> shown = ColumnContent(doc, table);
                found = shown.size() == content.size();
                for (std::size_t c = 0; found && c < content.size(); ++c) {
                    if (std::abs(shown[c] - content[c]) > kWidthTolerance)
                        found = false;
                }
                for (std::size_t c = 0; !found && c < content.size() && c < shown.size(); ++c)
                    constraint[c] += content[c] - shown[c];
            }
            if (!found) {
                widths->off = true;
                QTextTableFormat plain = table->format();
                plain.clearColumnWidthConstraints();
                table->setFormat(plain);
                doc.documentLayout()->documentSize();
                continue;
            }
            widths->constraint = constraint;
            widths->set = true;
            ++widths->version;
            widened = true;
            continue;
        }
        bool narrower = false;
        for (std::size_t c = 0; c < content.size(); ++c) {
            if (content[c] > widths->content[c] + kWidthTolerance) {
                widths->constraint[c] += content[c] - widths->content[c];
                widths->content[c] = content[c];
                widened = true;
            } else if (content[c] < widths->content[c] - kWidthTolerance) {
                narrower = true;
            }
        }
        if (widened)
            ++widths->version;
        // A piece laid out with the widths it has now is not laid out again:
        // setting the same widths lays out the whole table anew.
        if (narrower && !HasColumnWidths(table, widths->constraint)) {
            SetColumnWidths(table, widths->constraint);
            doc.documentLayout()->documentSize();
        }
    }
    part.aboveVersion = part.above ? part.above->version : -1;
    part.belowVersion = part.below ? part.below->version : -1;
    if (!widened)
        return;
    // The parts near the view laid out with the narrower widths lay out
    // again; the others take the new ones when they are read again (their
    // rows keep their height, their cells staying on one line).
    for (std::size_t k = 0; k < parts_.size(); ++k) {
        Part& other = parts_[k];
        if (k == i || !other.doc)
            continue;
        const bool stale = (other.above && other.aboveVersion != other.above->version) ||
                           (other.below && other.belowVersion != other.below->version);
        if (!stale)
            continue;
        if (!Kept(k)) {
            Unload(k);
            continue;
        }
        ApplyWidths(other, *other.doc);
        waiting_ += !NeedsLayout(other);
        other.changed = true;
        other.docLaid = false;
    }
}

void HtmlPage::Load(std::size_t i)
{
    Part& part = parts_[i];
    if (part.doc)
        return;
    part.doc = ReadDocument(i);
    part.docLaid = false;
}

void HtmlPage::Unload(std::size_t i)
{
    parts_[i].doc.reset();
    parts_[i].docLaid = false;
}

bool HtmlPage::Kept(std::size_t i) const
{
    if (!growing_ || i + 1 == parts_.size())
        return true;
    const Part& part = parts_[i];
    return part.top + part.size.height() >= keepTop_ && part.top <= keepBottom_;
}

void HtmlPage::KeepAround(qreal top, qreal bottom)
{
    keepTop_ = top;
    keepBottom_ = bottom;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (parts_[i].doc && !Kept(i))
            Unload(i);
    }
}

void HtmlPage::ReleaseAll()
{
    if (!growing_)
        return;
    for (std::size_t i = 0; i + 1 < parts_.size(); ++i)
        Unload(i);
}

int HtmlPage::LoadedCount() const
{
    return static_cast<int>(std::count_if(parts_.begin(), parts_.end(), [](const Part& part) { return part.doc != nullptr; }));
}

int HtmlPage::LaidOutCount() const
{
    return static_cast<int>(std::count_if(parts_.begin(), parts_.end(), [this](const Part& part) { return !part.unplanned && !NeedsLayout(part); }));
}

QTextDocument& HtmlPage::Document(int i)
{
    Load(i);
    return *parts_[i].doc;
}

void HtmlPage::Read(int i, const std::function<void(QTextDocument&)>& use)
{
    if (parts_[i].doc) {
        use(*parts_[i].doc);
        return;
    }
    const std::unique_ptr<QTextDocument> doc = ReadDocument(i);
    use(*doc);
}

int HtmlPage::OwnStart(int i)
{
    if (parts_[i].ownEnd < 0)
        Read(i, [](QTextDocument&) {});
    return parts_[i].ownStart;
}

int HtmlPage::OwnEnd(int i)
{
    if (parts_[i].ownEnd < 0)
        Read(i, [](QTextDocument&) {});
    return parts_[i].ownEnd;
}

void HtmlPage::ClearParts()
{
    ++epoch_;
    parts_.clear();
    waiting_ = 0;
    placeFrom_ = 0;
    laidHeight_ = laidBytes_ = 0;
}

void HtmlPage::AddPart(Part part)
{
    parts_.push_back(std::move(part));
    placeFrom_ = std::min(placeFrom_, parts_.size() - 1);
    waiting_ += NeedsLayout(parts_.back());
}

void HtmlPage::CountWaiting()
{
    waiting_ = static_cast<int>(std::count_if(parts_.begin(), parts_.end(), [this](const Part& part) { return NeedsLayout(part); }));
}

void HtmlPage::SetWidth(int width)
{
    if (width == width_)
        return;
    width_ = width;
    CountWaiting();
}

void HtmlPage::SetFont(const QFont& font)
{
    font_ = font;
    advance_.clear();
    lineWidth_ = -1;
    for (Part& part : parts_) {
        if (part.doc)
            part.doc->setDefaultFont(font);
        part.changed = true;
        part.docLaid = false;
        // The tables cut apart find their widths anew in the new font,
        // from the same cells.
        for (TableWidths* widths : {part.above.get(), part.below.get()}) {
            if (widths && (widths->set || widths->widestLaid >= 0)) {
                TableWidths fresh;
                fresh.version = widths->version + 1;
                fresh.widest = std::move(widths->widest);
                fresh.widestVersion = widths->widestVersion;
                *widths = std::move(fresh);
            }
        }
    }
    placeFrom_ = 0;
    CountWaiting();
}

void HtmlPage::LayOut(std::size_t i, bool widest)
{
    if (widest && !parts_[i].unplanned) {
        LayOutWidest(parts_[i].above);
        LayOutWidest(parts_[i].below);
    }
    Load(i);
    Part& part = parts_[i];
    if ((part.above && part.aboveVersion != part.above->version) || (part.below && part.belowVersion != part.below->version))
        ApplyWidths(part, *part.doc);
    waiting_ -= NeedsLayout(part);
    if (part.width >= 0) {
        laidHeight_ -= part.size.height();
        laidBytes_ -= static_cast<qreal>(part.end - part.begin);
    }
    QTextDocument& doc = *part.doc;
    if (doc.documentLayout()->paintDevice() != device_)
        doc.documentLayout()->setPaintDevice(device_);
    if (doc.textWidth() != width_)
        doc.setTextWidth(width_);
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    layout->documentSize();  // lays out what is left
    MeasureWidths(i);
    part.size = layout->documentSize();
    part.lastBottom = layout->blockBoundingRect(doc.lastBlock()).bottom();
    QTextTable* first = part.above ? FirstTable(doc) : nullptr;
    if (first)
        part.joinTop = CellTop(doc, first, 0);
    else if (part.lineAbove)
        part.joinTop = LineTop(doc, FirstTextBlock(doc).position());
    else
        part.joinTop = 0;
    QTextTable* last = part.below ? LastTable(doc) : nullptr;
    const int sharedLine = !part.lineBelow ? -1 : part.blockBelow ? doc.lastBlock().position() : SharedLineStart(doc);
    if (last)
        part.joinBottom = CellTop(doc, last, last->rows() - 1);
    else if (sharedLine >= 0)
        part.joinBottom = LineTop(doc, sharedLine);
    else
        part.joinBottom = part.lastBottom;
    part.width = width_;
    part.changed = false;
    part.docLaid = true;
    NoteUnitHeight(part);
    laidHeight_ += part.size.height();
    laidBytes_ += static_cast<qreal>(part.end - part.begin);
    placeFrom_ = std::min(placeFrom_, i);
}

void HtmlPage::LayoutPart(int i)
{
    if (!Ready(parts_[i])) {
        LayOut(i);
        PlaceParts();
    }
}

void HtmlPage::LayoutRange(qreal top, qreal bottom)
{
    // Each layout moves the parts below it, which may bring others into
    // the range.
    for (int round = 0; round < 8; ++round) {
        bool laid = false;
        PlaceParts();
        if (!parts_.empty() && !Ready(parts_.back())) {
            LayOut(parts_.size() - 1);
            laid = true;
        }
        for (int i = PartAt(top); i < PartCount() && ShownTop(i) <= bottom; ++i) {
            if (!Ready(parts_[i])) {
                LayOut(i);
                laid = true;
            }
        }
        if (!laid)
            break;
    }
    PlaceParts();
}

bool HtmlPage::LayoutStep(qreal near, int budgetMs)
{
    if (plan_.active) {
        PlanStep(kPlanStepBytes);
        return Waiting();
    }
    QElapsedTimer clock;
    clock.start();
    // Only the parts near what the view shows: the others are estimated
    // until they come near it.
    const int from = PartAt(near);
    const int first = growing_ ? PartAt(keepTop_) : 0;
    int last = PartCount() - 1;
    if (growing_) {
        last = first;
        while (last + 1 < PartCount() && ShownTop(last + 1) <= keepBottom_)
            ++last;
    }
    bool laid = false;
    // The last part is laid out wherever the view is (see NearWaiting): a
    // page made into parts to its end outside LayoutRange would wait for it
    // for ever.
    if (growing_ && NeedsLayout(parts_.back())) {
        LayOut(parts_.size() - 1);
        laid = true;
    }
    for (int distance = 0; waiting_ > 0 && distance < PartCount() && (!laid || clock.elapsed() < budgetMs); ++distance) {
        for (const int i : {from + distance, from - distance - 1}) {
            if (i >= first && i <= last && NeedsLayout(parts_[i]) && (!laid || clock.elapsed() < budgetMs)) {
                LayOut(i);
                laid = true;
                if (!Kept(i))
                    Unload(i);
            }
        }
    }
    if (laid)
        PlaceParts();
    return Waiting();
}

void HtmlPage::FinishLayout()
{
    FinishPlanning();
    for (std::size_t i = 0; i < parts_.size() && waiting_ > 0; ++i) {
        if (NeedsLayout(parts_[i])) {
            LayOut(i);
            if (!Kept(i))
                Unload(i);
        }
    }
    PlaceParts();
}

void HtmlPage::PlaceParts()
{
    if (parts_.empty()) {
        size_ = QSizeF();
        return;
    }
    // A part not laid out yet is taken as tall as the laid-out ones are for
    // each byte.
    const qreal heightPerByte = laidBytes_ > 0 ? laidHeight_ / laidBytes_ : 0.25;
    // Each part goes where the whole page would put its first block, or,
    // where a table goes on from the part above, its first row where that
    // part has it.
    const std::size_t from = placeFrom_ > 0 ? placeFrom_ - 1 : 0;
    for (std::size_t i = from; i < parts_.size(); ++i) {
        Part& part = parts_[i];
        if (part.width < 0) {
            const qreal unit = UnitHeight(part);
            const qreal height = unit > 0 ? part.units * unit : static_cast<qreal>(part.end - part.begin) * heightPerByte;
            // The row or line it shares with the part below; a text file's
            // parts share none.
            const qreal shared = text_ ? 0 : unit;
            part.size = QSizeF(std::max(width_, 0), height + shared);
            part.lastBottom = height + shared;
            part.joinBottom = height;
            part.joinTop = 0;
        }
        if (i + 1 < parts_.size())
            part.gapBelow = MarginBetween(part.lastBottomMargin, parts_[i + 1].firstTopMargin, device_);
        if (i > 0) {
            const Part& up = parts_[i - 1];
            part.top = part.JoinedAbove() ? up.top + up.joinBottom - part.joinTop : up.top + up.lastBottom + up.gapBelow;
        }
    }
    placeFrom_ = parts_.size();
    qreal width = 0;
    for (const Part& part : parts_)
        width = std::max(width, part.size.width());
    size_ = QSizeF(width, parts_.back().top + parts_.back().size.height());
}

qreal HtmlPage::ShownTop(int i) const
{
    const Part& part = parts_[i];
    return part.JoinedAbove() ? part.top + part.joinTop : part.top;
}

qreal HtmlPage::ShownBottom(int i) const
{
    const Part& part = parts_[i];
    return part.JoinedBelow() ? part.top + part.joinBottom : std::numeric_limits<qreal>::max();
}

int HtmlPage::PartAt(qreal y) const
{
    int low = 0;
    int high = PartCount();  // the first part that begins below y
    while (low < high) {
        const int mid = (low + high) / 2;
        if (y < ShownTop(mid))
            high = mid;
        else
            low = mid + 1;
    }
    return std::max(0, low - 1);
}

QString DocumentText(const QTextDocument& doc, int from, int to)
{
    std::vector<int> rowStarts;
    NoteRowStarts(doc.rootFrame(), rowStarts);
    std::sort(rowStarts.begin(), rowStarts.end());
    const QString chars = doc.toRawText();
    return AsPlainText(chars, from, to < 0 ? static_cast<int>(chars.size()) : to, rowStarts);
}

QString HtmlPage::PlainText()
{
    FinishPlanning();
    QString text;
    for (int i = 0; i < PartCount(); ++i) {
        Read(i, [&](QTextDocument& doc) {
            if (i > 0)
                text += PartSeparator(i);
            const Part& part = parts_[i];
            text += DocumentText(doc, part.ownStart, part.ownEnd);
        });
    }
    return text;
}

bool HtmlPage::SourceText(std::size_t i, const QByteArray& bytes, HtmlText& text) const
{
    const Part& part = parts_[i];
    if (!growing_ || part.unplanned || part.note)
        return false;
    if (text_) {
        // Each line a block of the <pre>: the line end right after its
        // start tag and the last one are not shown.
        QString lines = PlainTextLines(bytes, utf8_, part.begin == 0);
        if (part.pageStart && lines.startsWith(QLatin1Char('\n')))
            lines.remove(0, 1);
        if (lines.endsWith(QLatin1Char('\n')))
            lines.chop(1);
        text = HtmlText{};
        text.chars = lines.replace(QLatin1Char('\n'), QChar(0x2029));
        return true;
    }
    if (part.pageStart)
        return PageText(HtmlForView(bytes, utf8_), text);
    QByteArray html = QByteArray::fromStdString(StartTags(part.open, part.lineAbove));
    html += bytes;
    return RunText(HtmlForView(html, utf8_), text);
}

// A part's own text in its characters, as NoteContent finds it in its
// document.
void HtmlPage::OwnRange(const Part& part, const HtmlText& text, int& start, int& end)
{
    const QString& chars = text.chars;
    auto isSeparator = [](QChar c) { return c == QChar(0x2029) || c == QChar(0xFDD0) || c == QChar(0xFDD1); };
    start = 0;
    if (part.above && text.firstCell >= 0) {
        start = text.firstCell;
    } else if (part.lineAbove) {
        for (int block = 0; block <= chars.size();) {
            int blockEnd = block;
            while (blockEnd < chars.size() && !isSeparator(chars[blockEnd]))
                ++blockEnd;
            if (!QStringView(chars).mid(block, blockEnd - block).trimmed().isEmpty()) {
                start = block;
                break;
            }
            block = blockEnd + 1;
        }
    }
    end = static_cast<int>(chars.size());
    if (part.below && text.lastTable >= 0) {
        end = text.lastTableRows >= 2 ? text.lastRowStart : std::max(start, text.lastTable);
    } else if (part.lineBelow) {
        int lastBlock = static_cast<int>(chars.size());
        while (lastBlock > 0 && !isSeparator(chars[lastBlock - 1]))
            --lastBlock;
        if (part.blockBelow) {
            if (lastBlock > 0)
                end = lastBlock - 1;
            return;
        }
        const QStringView block = QStringView(chars).mid(lastBlock);
        const qsizetype lineEnd = block.lastIndexOf(QChar::LineSeparator);
        const qsizetype before = lineEnd <= 0 ? -1 : block.lastIndexOf(QChar::LineSeparator, lineEnd - 1);
        const int shared = before < 0 ? -1 : lastBlock + static_cast<int>(before) + 1;
        if (shared > 0)
            end = shared - 1;
    }
}

QString HtmlPage::PartText(int i, int start, int end, const QByteArray* bytes)
{
    Part& part = parts_[i];
    QByteArray source;
    if (bytes)
        source = *bytes;
    else if (!growing_ || !url_.isLocalFile() || !ReadFileFrom(url_.toLocalFile(), part.begin, source, part.readEnd - part.begin))
        source.clear();
    HtmlText chars;
    if (!part.doc && growing_ && source.size() == part.readEnd - part.begin &&
        SourceText(static_cast<std::size_t>(i), source, chars)) {
        int own = 0;
        int ownEnd = 0;
        OwnRange(part, chars, own, ownEnd);
        if (part.ownEnd < 0) {
            part.ownStart = own;
            part.ownEnd = ownEnd;
        }
        const int from = start < 0 ? own : start;
        const int to = end < 0 ? ownEnd : end;
        return AsPlainText(chars.chars, from, to, chars.rowStarts);
    }
    QString text;
    Read(i, [&](QTextDocument& doc) {
        const int from = start < 0 ? part.ownStart : start;
        const int to = end < 0 ? part.ownEnd : end;
        text = DocumentText(doc, from, to);
    });
    return text;
}

QString HtmlPage::TextBetween(int fromPart, int fromPos, int toPart, int toPos)
{
    QString text;
    if (fromPart > toPart || toPart >= PartCount())
        return text;
    for (int i = fromPart; i <= toPart; ++i) {
        if (i > fromPart)
            text += PartSeparator(i);
        text += PartText(i, i == fromPart ? fromPos : -1, i == toPart ? toPos : -1);
    }
    return text;
}

QString HtmlPage::PartRanges() const
{
    QString ranges;
    for (const Part& part : parts_) {
        ranges += QStringLiteral("%1 %2 %3%4%5%6%7\n")
                      .arg(part.begin)
                      .arg(part.end)
                      .arg(part.readEnd)
                      .arg(part.above ? QStringLiteral(" row above") : QString())
                      .arg(part.lineAbove ? QStringLiteral(" line above") : QString())
                      .arg(part.below ? QStringLiteral(" row below") : QString())
                      .arg(part.lineBelow ? (part.blockBelow ? QStringLiteral(" block below") : QStringLiteral(" line below")) : QString());
    }
    return ranges;
}

}  // namespace platform::detail
