#include "platform/detail/html_page.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>

#include <algorithm>
#include <cmath>

#include "platform/detail/html_page_source.h"

namespace platform::detail {

namespace {

// A document takes no further section once it holds this many, or this many
// bytes of them (a long section stays whole in one document).
constexpr int kSectionsPerPart = 16;
constexpr qint64 kPartBytes = 128 * 1024;

// Read ahead of a section, so that it is read as one that follows others:
// the first block of a page would take the body's top margin.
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
qreal MarginBetween(const QTextBlock& upper, const QTextBlock& lower, const QPaintDevice* device)
{
    qreal margin = std::max(lower.blockFormat().topMargin(), upper.blockFormat().bottomMargin());
    if (margin > 0 && device) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int defaultDpi = screen ? qRound(screen->logicalDotsPerInchY()) : 100;
        margin *= qreal(device->logicalDpiY()) / qreal(defaultDpi);
    }
    return std::round(margin * 64) / 64;
}

// Makes the changes of one document one edit, laid out once at its end.
class SingleEdit {
public:
    ~SingleEdit() { End(); }
    void Of(QTextDocument* doc)
    {
        if (doc == doc_)
            return;
        End();
        doc_ = doc;
        cursor_ = QTextCursor(doc);
        cursor_.beginEditBlock();
    }
    void End()
    {
        if (doc_)
            cursor_.endEditBlock();
        doc_ = nullptr;
    }

private:
    QTextDocument* doc_ = nullptr;
    QTextCursor cursor_;
};

}  // namespace

HtmlPage::HtmlPage(const QUrl& url, QPaintDevice* device, const QFont& font) : url_(url), device_(device), font_(font)
{
    AddPart(NewDocument());
}

HtmlPage::~HtmlPage() = default;

std::unique_ptr<QTextDocument> HtmlPage::NewDocument() const
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    // Table cells keep their numbers and words whole; a table wider than the
    // view scrolls sideways (also with a style sheet that says nothing).
    doc->setDefaultStyleSheet(QStringLiteral("td, th { white-space: nowrap; }"));
    doc->setDefaultFont(font_);
    doc->setMetaInformation(QTextDocument::DocumentUrl, url_.toString());
    doc->setBaseUrl(url_.adjusted(QUrl::RemoveFilename));
    doc->documentLayout()->setPaintDevice(device_);
    return doc;
}

void HtmlPage::LoadWhole()
{
    growing_ = false;
    ClearParts();
    AddPart(NewDocument());
    const QString html = PageSource(url_);
    if (!html.isEmpty())
        parts_[0].doc->setHtml(html);
}

void HtmlPage::Restart()
{
    growing_ = true;
    ClearParts();
    head_.clear();
    utf8_ = false;
    sniffed_ = 0;
    taken_ = 0;
    liveStart_ = 0;
    liveDocPos_ = 0;
}

bool HtmlPage::ReadLive(QByteArray& bytes)
{
    const QString path = url_.toLocalFile();
    if (!url_.isLocalFile() || !ReadFileFrom(path, liveStart_, bytes))
        return false;
    // The character set is read from the page's leading bytes, which may
    // still be growing.
    if (sniffed_ < kCharsetSniffBytes && liveStart_ + bytes.size() > sniffed_) {
        QByteArray leading = bytes.left(kCharsetSniffBytes);
        if (liveStart_ > 0 && !ReadFileFrom(path, 0, leading, kCharsetSniffBytes))
            return false;
        const bool utf8 = DeclaresUtf8(leading);
        if (utf8 != utf8_ && liveStart_ > 0) {
            Restart();
            return ReadLive(bytes);
        }
        utf8_ = utf8;
        sniffed_ = leading.size();
    }
    return true;
}

bool HtmlPage::SectionsFit(const std::vector<std::int64_t>& starts, qint64 fileEnd) const
{
    qint64 previous = liveStart_;
    for (std::size_t i = taken_; i < starts.size(); ++i) {
        if (starts[i] <= previous || starts[i] > fileEnd)
            return false;
        previous = starts[i];
    }
    return true;
}

bool HtmlPage::PartFull(const Part& part) const
{
    return part.sections >= kSectionsPerPart || part.bytes >= kPartBytes;
}

void HtmlPage::LoadSections(const std::vector<std::int64_t>& starts, bool keep)
{
    const bool continues =
        keep && growing_ && !parts_.empty() && starts.size() >= taken_ && (taken_ == 0 || starts[taken_ - 1] == liveStart_);
    if (!continues)
        Restart();
    QByteArray bytes;
    if (!ReadLive(bytes)) {
        LoadWhole();
        return;
    }
    const qint64 fileEnd = liveStart_ + bytes.size();
    if (!SectionsFit(starts, fileEnd)) {
        LoadWhole();
        return;
    }
    // The pieces read now: what still grew at the last call, then each new section.
    std::vector<qint64> bounds{liveStart_};
    bounds.insert(bounds.end(), starts.begin() + static_cast<std::ptrdiff_t>(taken_), starts.end());
    bounds.push_back(fileEnd);
    const std::size_t pieces = bounds.size() - 1;
    auto piece = [&](std::size_t first, std::size_t last) {  // pieces first..last-1
        return bytes.mid(bounds[first] - liveStart_, bounds[last] - bounds[first]);
    };

    std::size_t next = 0;
    if (taken_ == 0) {
        // The page's start (head, template and what came before the first
        // section) is read as a page of its own.
        const QString html = HtmlForView(piece(0, 1), utf8_);
        ClearParts();
        AddPart(NewDocument());
        parts_[0].doc->setHtml(html);
        parts_[0].bytes = bounds[1];
        head_ = html.left(HeadEnd(html));
        liveDocPos_ = 0;
        next = 1;
    }
    SingleEdit edit;
    if (taken_ > 0) {
        MarkChanged(parts_.size() - 1);
        edit.Of(parts_.back().doc.get());
        QTextCursor live(parts_.back().doc.get());
        live.setPosition(liveDocPos_ > 0 ? liveDocPos_ - 1 : 0);
        live.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        live.removeSelectedText();
        // The section that grew at the last call stays in its document.
        if (pieces > 1) {
            parts_.back().bytes += bounds[1] - bounds[0];
            next = 1;
        }
    }
    // Finished sections are read in one piece for each document; the last
    // section, still growing, is read on its own.
    std::size_t groupStart = taken_ == 0 ? 1 : 0;
    auto readGroup = [&](std::size_t end) {
        if (groupStart < end) {
            edit.Of(parts_.back().doc.get());
            AppendSections(parts_.size() - 1, piece(groupStart, end));
        }
        groupStart = end;
    };
    for (std::size_t i = next; i < pieces; ++i) {
        if (i > 0) {  // a section not read before
            if (PartFull(parts_.back())) {
                readGroup(i);
                auto doc = NewDocument();
                QTextFrameFormat root = parts_[0].doc->rootFrame()->frameFormat();
                root.setTopMargin(0);  // the documents above hold the page's top margin
                doc->rootFrame()->setFrameFormat(root);
                AddPart(std::move(doc));
            }
            ++parts_.back().sections;
        }
        if (i + 1 < pieces) {
            parts_.back().bytes += bounds[i + 1] - bounds[i];
            continue;
        }
        readGroup(i);
        QTextDocument& doc = *parts_.back().doc;
        edit.Of(&doc);
        liveDocPos_ = doc.isEmpty() ? 0 : doc.characterCount();
        AppendSections(parts_.size() - 1, piece(i, i + 1));
    }
    liveStart_ = bounds[pieces - 1];
    taken_ = starts.size();
}

void HtmlPage::AppendSections(std::size_t index, const QByteArray& bytes)
{
    QTextDocument& doc = *parts_[index].doc;
    placeFrom_ = std::min(placeFrom_, index);
    QTextDocument parsed;
    QTextCursor(&parsed).insertFragment(
        QTextDocumentFragment::fromHtml(head_ + kBlockBefore + HtmlForView(bytes, utf8_), &doc));
    const QTextBlock first = parsed.firstBlock().next();
    if (!first.isValid())
        return;
    QTextCursor sections(&parsed);
    sections.setPosition(first.position());
    sections.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    // The first block keeps its own format: a fragment's first block takes
    // the format of the block it goes into, or at the start of a document
    // that of the fragment's start.
    const bool empty = doc.isEmpty();
    QTextCursor at(&doc);
    at.beginEditBlock();
    at.movePosition(QTextCursor::End);
    if (!empty)
        at.insertBlock(first.blockFormat(), first.charFormat());
    at.insertFragment(sections.selection());
    if (empty) {
        QTextCursor start(&doc);
        start.setBlockFormat(first.blockFormat());
        start.setBlockCharFormat(first.charFormat());
    }
    at.endEditBlock();
}

void HtmlPage::ClearParts()
{
    parts_.clear();
    waiting_ = 0;
    placeFrom_ = 0;
    laidHeight_ = laidCharacters_ = 0;
}

void HtmlPage::AddPart(std::unique_ptr<QTextDocument> doc)
{
    parts_.push_back(Part{std::move(doc)});
    placeFrom_ = std::min(placeFrom_, parts_.size() - 1);
    waiting_ += NeedsLayout(parts_.back());
}

void HtmlPage::MarkChanged(std::size_t i)
{
    waiting_ += !NeedsLayout(parts_[i]);
    parts_[i].changed = true;
    placeFrom_ = std::min(placeFrom_, i);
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
    for (Part& part : parts_) {
        part.doc->setDefaultFont(font);
        part.changed = true;
    }
    placeFrom_ = 0;
    CountWaiting();
}

void HtmlPage::LayOut(std::size_t i)
{
    Part& part = parts_[i];
    waiting_ -= NeedsLayout(part);
    if (part.width >= 0) {
        laidHeight_ -= part.size.height();
        laidCharacters_ -= part.laidCharacters;
    }
    QTextDocument& doc = *part.doc;
    if (doc.textWidth() != width_)
        doc.setTextWidth(width_);
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    part.size = layout->documentSize();  // lays out what is left
    part.lastBottom = layout->blockBoundingRect(doc.lastBlock()).bottom();
    part.width = width_;
    part.changed = false;
    part.laidCharacters = doc.characterCount();
    laidHeight_ += part.size.height();
    laidCharacters_ += part.laidCharacters;
    placeFrom_ = std::min(placeFrom_, i);
}

void HtmlPage::LayoutPart(int i)
{
    if (NeedsLayout(parts_[i])) {
        LayOut(i);
        PlaceParts();
    }
}

void HtmlPage::LayoutRange(qreal top, qreal bottom)
{
    // Each layout moves the documents below it, which may bring others
    // into the range.
    for (int round = 0; round < 8; ++round) {
        bool laid = false;
        if (!parts_.empty() && NeedsLayout(parts_.back())) {
            LayOut(parts_.size() - 1);
            laid = true;
        }
        for (int i = PartAt(top); i < PartCount() && parts_[i].top <= bottom; ++i) {
            if (NeedsLayout(parts_[i])) {
                LayOut(i);
                laid = true;
            }
        }
        PlaceParts();
        if (!laid)
            return;
    }
}

bool HtmlPage::LayoutStep(qreal near, int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    const int from = PartAt(near);
    bool laid = false;
    for (int distance = 0; waiting_ > 0 && distance < PartCount() && clock.elapsed() < budgetMs; ++distance) {
        for (const int i : {from + distance, from - distance - 1}) {
            if (i >= 0 && i < PartCount() && NeedsLayout(parts_[i]) && clock.elapsed() < budgetMs) {
                LayOut(i);
                laid = true;
            }
        }
    }
    if (laid)
        PlaceParts();
    return Waiting();
}

void HtmlPage::FinishLayout()
{
    for (std::size_t i = 0; i < parts_.size() && waiting_ > 0; ++i) {
        if (NeedsLayout(parts_[i]))
            LayOut(i);
    }
    PlaceParts();
}

void HtmlPage::PlaceParts()
{
    if (parts_.empty()) {
        size_ = QSizeF();
        return;
    }
    // A document not laid out yet is taken as tall as the laid-out ones
    // are for each character.
    const qreal heightPerCharacter = laidCharacters_ > 0 ? laidHeight_ / laidCharacters_ : 0.25;
    // Each document goes where the whole page would put its first block.
    const std::size_t from = placeFrom_ > 0 ? placeFrom_ - 1 : 0;
    for (std::size_t i = from; i < parts_.size(); ++i) {
        Part& part = parts_[i];
        if (part.width < 0) {
            part.size = QSizeF(width_, part.doc->characterCount() * heightPerCharacter);
            part.lastBottom = part.size.height();
        }
        if (i + 1 < parts_.size())
            part.gapBelow = MarginBetween(part.doc->lastBlock(), parts_[i + 1].doc->firstBlock(), device_);
        if (i > 0)
            part.top = parts_[i - 1].top + parts_[i - 1].lastBottom + parts_[i - 1].gapBelow;
    }
    placeFrom_ = parts_.size();
    qreal width = 0;
    for (const Part& part : parts_)
        width = std::max(width, part.size.width());
    size_ = QSizeF(width, parts_.back().top + parts_.back().size.height());
}

int HtmlPage::PartAt(qreal y) const
{
    const auto above = std::upper_bound(parts_.begin(), parts_.end(), y,
                                        [](qreal value, const Part& part) { return value < part.top; });
    return std::max(0, static_cast<int>(above - parts_.begin()) - 1);
}

QString HtmlPage::PlainText() const
{
    QString text;
    for (const Part& part : parts_) {
        if (!text.isEmpty() || &part != &parts_.front())
            text += QChar('\n');
        text += part.doc->toPlainText();
    }
    return text;
}

}  // namespace platform::detail
