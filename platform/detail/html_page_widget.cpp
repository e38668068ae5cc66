#include "platform/detail/html_page_widget.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHintReturnVariant>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextTable>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <limits>

#include "platform/command_failure.h"
#include "platform/detail/html_page_source.h"
#include "platform/detail/window_impl.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "platform/regular_file.h"

namespace platform::detail {

namespace {

// Pixels of one arrow-key or wheel step, as in the program's text views.
constexpr int kScrollStep = 20;
// Relayouts in a row when a scroll bar that comes or goes changes the width.
constexpr int kMaxRelayouts = 3;
// Time for each step of the layout that goes on while the view is idle,
// and of a long copy.
constexpr int kLayoutStepMs = 10;
// How long a step of the keyboard's way to the next link may take.
constexpr qint64 kLinkSeekMs = 50;
constexpr int kCopyStepMs = 100;
// A copy of at most this many parts is done before Copy returns.
constexpr int kCopyNowParts = 64;

bool IsLink(const QTextFragment& fragment)
{
    const QTextCharFormat format = fragment.charFormat();
    return format.isAnchor() && !format.anchorHref().isEmpty();
}

// The link that begins at or after position from of doc (next) or ends at or
// before it: its span [start, end).
bool FindLink(const QTextDocument& doc, int from, bool next, int& start, int& end)
{
    for (QTextBlock block = doc.findBlock(from); block.isValid(); block = next ? block.next() : block.previous()) {
        if (next) {
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.position() < from || !IsLink(fragment))
                    continue;
                const QString href = fragment.charFormat().anchorHref();
                start = fragment.position();
                end = start + fragment.length();
                for (++it; !it.atEnd() && it.fragment().charFormat().anchorHref() == href; ++it)
                    end = it.fragment().position() + it.fragment().length();
                return true;
            }
            continue;
        }
        QTextBlock::iterator it = block.end();
        while (it != block.begin()) {
            --it;
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() > from || !IsLink(fragment))
                continue;
            const QString href = fragment.charFormat().anchorHref();
            start = fragment.position();
            end = start + fragment.length();
            while (it != block.begin()) {
                --it;
                if (it.fragment().charFormat().anchorHref() != href)
                    break;
                start = it.fragment().position();
            }
            return true;
        }
    }
    return false;
}

// Where position pos of doc is drawn, in the document's coordinates.
QRectF PositionRect(const QTextDocument& doc, int pos)
{
    const QTextBlock block = doc.findBlock(pos);
    if (!block.isValid() || !block.layout())
        return QRectF();
    const QRectF blockRect = doc.documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(pos - block.position());
    if (!line.isValid())
        return blockRect;
    const qreal x = line.cursorToX(pos - block.position());
    return QRectF(blockRect.left() + x, blockRect.top() + line.y(), 1, line.height());
}

// Whether html between from and to holds nothing but white space and
// comments.
bool OnlySpaceBetween(const QString& html, qsizetype from, qsizetype to)
{
    while (from < to) {
        if (html[from].isSpace()) {
            ++from;
        } else if (QStringView(html).mid(from).startsWith(u"<!--")) {
            const qsizetype end = html.indexOf(QStringLiteral("-->"), from);
            if (end < 0 || end + 3 > to)
                return false;
            from = end + 3;
        } else {
            return false;
        }
    }
    return true;
}

// Leaves the rows of the table that spans [tableStart, tableEnd) of html
// (the table's start tag to its end tag, rows as <tr>...</tr>) from row
// `first` up to row `last` alone.
void KeepRows(QString& html, qsizetype tableStart, qsizetype tableEnd, int first, int last)
{
    std::vector<qsizetype> rows;
    for (qsizetype at = html.indexOf(QStringLiteral("<tr"), tableStart); at >= 0 && at < tableEnd;
         at = html.indexOf(QStringLiteral("<tr"), at + 3))
        rows.push_back(at);
    if (last + 1 < static_cast<int>(rows.size()))
        html.remove(rows[last + 1], tableEnd - rows[last + 1]);
    if (first > 0 && first < static_cast<int>(rows.size()))
        html.remove(rows[0], rows[first] - rows[0]);
}

// The table of doc (in no other, holding none) whose cells hold position
// pos, and the row that holds it.
QTextTable* PlainTableAt(QTextDocument& doc, int pos, int& row)
{
    QTextCursor cursor(&doc);
    cursor.setPosition(pos);
    QTextTable* table = cursor.currentTable();
    if (!table || table->parentFrame() != doc.rootFrame() || !table->childFrames().isEmpty())
        return nullptr;
    row = table->cellAt(pos).row();
    return row >= 0 ? table : nullptr;
}

// A table that goes on from the copy of one part to the next: the end tag
// that ends the first copy, or the start tag that begins the second, is
// taken away; false where html does not end (begin) with a table.
bool LeaveTableOpen(QString& html)
{
    const qsizetype end = html.lastIndexOf(QStringLiteral("</table>"));
    if (end < 0 || !OnlySpaceBetween(html, end + 8, html.size()))
        return false;
    html.truncate(end);
    return true;
}

bool GoOnInTable(QString& html)
{
    const qsizetype start = html.indexOf(QStringLiteral("<table"));
    const qsizetype tagEnd = start < 0 ? -1 : html.indexOf(QLatin1Char('>'), start);
    if (tagEnd < 0 || !OnlySpaceBetween(html, 0, start))
        return false;
    html.remove(0, tagEnd + 1);
    return true;
}

}  // namespace

HtmlPageWidget::HtmlPageWidget(QWidget* parent) : QAbstractScrollArea(parent)
{
    viewport()->setMouseTracking(true);  // the hand over links
    horizontalScrollBar()->setSingleStep(kScrollStep);
    verticalScrollBar()->setSingleStep(kScrollStep);
    shown_ = NewPage(QUrl());
}

HtmlPageWidget::~HtmlPageWidget() = default;

std::unique_ptr<HtmlPage> HtmlPageWidget::NewPage(const QUrl& url) const
{
    auto page = std::make_unique<HtmlPage>(url, viewport(), font());
    // Said once the event loop is back: a refusal comes while the page is
    // parsed or laid out, which a message box's own events must not enter.
    page->SetRefusalListener([this](const std::string& refusal) {
        QTimer::singleShot(0, this, [refusal] {
            platform::MessageBox(nullptr, refusal, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
        });
    });
    return page;
}

QUrl HtmlPageWidget::Source() const
{
    return shown_->Url();
}

void HtmlPageWidget::Navigate(const QUrl& url, qint64 mostBytes)
{
    LeaveFor(url);
    auto page = NewPage(url);
    page->LoadPieces(mostBytes);
    Show(std::move(page), QPoint());
}

void HtmlPageWidget::ShowGrowingPage(const QUrl& url, const std::vector<std::int64_t>& sectionStarts, bool keep)
{
    if (shown_ && shown_->Url() == url && shown_->Growing()) {
        shown_->LoadSections(sectionStarts, keep);
        ForgetMarks();
        if (keep) {
            Relayout(false);  // the view stays where it is; its timer takes it to the end
        } else {
            Relayout();
            horizontalScrollBar()->setValue(0);
            verticalScrollBar()->setValue(0);
        }
        return;
    }
    // Back from another page: the page kept for it goes on from where it was.
    const bool kept = kept_ && kept_->Url() == url;
    std::unique_ptr<HtmlPage> page = kept ? std::move(kept_) : NewPage(url);
    page->LoadSections(sectionStarts, keep && kept);
    LeaveFor(url);
    Show(std::move(page), QPoint());
}

// The page shown goes into history; a growing page is kept for coming back.
void HtmlPageWidget::Leave(std::vector<Visit>& history)
{
    if (!shown_->Url().isEmpty())
        history.push_back({shown_->Url(), QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()),
                           shown_->WholeLimit()});
    if (shown_->Growing()) {
        kept_ = std::move(shown_);
        kept_->ReleaseAll();  // read again when it is shown again
    }
}

// Another page than the one shown starts a new way forward from this one.
void HtmlPageWidget::LeaveFor(const QUrl& url)
{
    if (shown_->Url() == url)
        return;
    Leave(back_);
    forward_.clear();
}

void HtmlPageWidget::Show(std::unique_ptr<HtmlPage> page, QPoint scroll)
{
    // A copy of the page left goes no further.
    copy_ = CopyJob{};
    copyTimer_.stop();
    shown_ = std::move(page);
    jump_ = Jump{};
    if (kept_ && kept_->Url() == shown_->Url())
        kept_.reset();  // read anew
    ForgetMarks();
    Relayout();
    horizontalScrollBar()->setValue(scroll.x());
    verticalScrollBar()->setValue(scroll.y());
}

void HtmlPageWidget::GoTo(const Visit& visit)
{
    std::unique_ptr<HtmlPage> page;
    if (kept_ && kept_->Url() == visit.url) {
        page = std::move(kept_);
    } else {
        page = NewPage(visit.url);
        page->LoadPieces(visit.mostBytes);
    }
    Show(std::move(page), visit.scroll);
}

bool HtmlPageWidget::Back()
{
    return Travel(back_, forward_);
}

bool HtmlPageWidget::Forward()
{
    return Travel(forward_, back_);
}

// Goes to the last page of one history; the page shown goes into the other.
bool HtmlPageWidget::Travel(std::vector<Visit>& from, std::vector<Visit>& to)
{
    if (from.empty())
        return false;
    const Visit visit = from.back();
    from.pop_back();
    Leave(to);
    GoTo(visit);
    return true;
}

void HtmlPageWidget::ForgetMarks()
{
    selectionStart_ = selectionEnd_ = caret_ = Spot{};
    caretSet_ = selecting_ = dragged_ = linkFocused_ = false;
    seek_ = LinkSeek{};
    pressedLink_.clear();
}

HtmlPageWidget::Anchor HtmlPageWidget::TopAnchor() const
{
    const qreal y = ViewTop();
    const int part = shown_->PartAt(y);
    const int value = verticalScrollBar()->value();
    return Anchor{part, y - shown_->PartTop(part), value > 0 && value == verticalScrollBar()->maximum()};
}

// The view goes where it shows the anchor's place at its top as before: a
// part above laid out at last, which moves the anchor by a fraction of a
// pixel, moves the view by as much, so that what it shows stays still.
void HtmlPageWidget::Restore(const Anchor& anchor, bool stayAtEnd)
{
    QScrollBar* v = verticalScrollBar();
    restoring_ = true;
    if (anchor.atEnd && stayAtEnd) {
        v->setValue(v->maximum());
        drift_ = 0;
    } else if (anchor.part < shown_->PartCount()) {
        const qreal target = shown_->PartTop(anchor.part) + anchor.offset;
        const int value = qRound(target);
        v->setValue(value);
        drift_ = v->value() == value ? target - value : 0;
    }
    restoring_ = false;
}

void HtmlPageWidget::Relayout(bool stayAtEnd)
{
    // A scroll bar that comes or goes changes the width, and the resize
    // that follows asks again from inside; so does the scroll that keeps
    // the view on what it showed.
    if (relayingOut_) {
        relayoutAgain_ = true;
        return;
    }
    relayingOut_ = true;
    int rounds = 0;
    do {
        relayoutAgain_ = false;
        const Anchor anchor = TopAnchor();
        const int height = viewport()->height();
        shown_->SetWidth(viewport()->width());
        KeepAroundView();
        shown_->LayoutRange(verticalScrollBar()->value() - height, verticalScrollBar()->value() + 2 * height);
        UpdateScrollBars();
        Restore(anchor, stayAtEnd);
    } while (relayoutAgain_ && ++rounds < kMaxRelayouts);
    relayingOut_ = false;
    if (shown_->Waiting() && !layoutTimer_.isActive())
        layoutTimer_.start(0, this);
    viewport()->update();
}

// The parts a screen or two above and below what the view shows keep their
// documents; the others are read again when they come into sight.
void HtmlPageWidget::KeepAroundView()
{
    const int height = viewport()->height();
    shown_->KeepAround(verticalScrollBar()->value() - 2 * height, verticalScrollBar()->value() + 3 * height);
}

void HtmlPageWidget::TimerTick(QTimerEvent* e)
{
    if (e->timerId() == copyTimer_.timerId()) {
        CopyStep();
        return;
    }
    if (e->timerId() != layoutTimer_.timerId()) {
        QAbstractScrollArea::timerEvent(e);
        return;
    }
    if (relayingOut_)
        return;
    if (seek_.active)
        ContinueSeek();
    if (shown_->Planning()) {
        // Parts made of a further stretch of the page: those in view are
        // laid out at once.
        shown_->LayoutStep(verticalScrollBar()->value(), kLayoutStepMs);
        Relayout();
        if (jump_.offset >= 0 && JumpNow())
            jump_ = Jump{};
        return;
    }
    const Anchor anchor = TopAnchor();
    KeepAroundView();
    shown_->LayoutStep(verticalScrollBar()->value(), kLayoutStepMs);
    UpdateScrollBars();
    Restore(anchor, true);
    // Asked after the view moved: what it shows now may wait for its layout.
    if (!shown_->Waiting() && !seek_.active)
        layoutTimer_.stop();
    viewport()->update();
}

void HtmlPageWidget::FinishLayout()
{
    const Anchor anchor = TopAnchor();
    KeepAroundView();
    shown_->FinishLayout();
    UpdateScrollBars();
    Restore(anchor, true);
    drift_ = 0;  // all of the page lies where a whole load puts it
    layoutTimer_.stop();
    viewport()->update();
}

void HtmlPageWidget::ScrollContents(int dx, int dy)
{
    QAbstractScrollArea::scrollContentsBy(dx, dy);
    if (!restoring_) {
        drift_ = 0;  // scrolled on: the view's top is where its scroll bar says
        jump_ = Jump{};  // nor does a jump still pending take the view away from there
    }
    // What comes into view is laid out before it is painted.
    Relayout();
}

void HtmlPageWidget::UpdateScrollBars()
{
    const QSize page = shown_->Size().toSize();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setRange(0, std::max(0, page.width() - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, page.height() - view.height()));
}

void HtmlPageWidget::ScrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

bool HtmlPageWidget::AtEnd() const
{
    return verticalScrollBar()->value() == verticalScrollBar()->maximum();
}

bool HtmlPageWidget::ScrollsSideways() const
{
    return horizontalScrollBar()->maximum() > 0;
}

QString HtmlPageWidget::PlainText() const
{
    return shown_->PlainText();
}

void HtmlPageWidget::Resized()
{
    Relayout();
}

void HtmlPageWidget::Changed(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        shown_->SetFont(font());
        if (kept_)
            kept_->SetFont(font());
        Relayout();
    }
}

void HtmlPageWidget::PaintPage(QPaintEvent* e)
{
    QPainter painter(viewport());
    const QPointF offset(horizontalScrollBar()->value(), ViewTop());
    const QRectF exposed = QRectF(e->rect()).translated(offset);
    HtmlPage& page = *shown_;
    if (page.PartCount() == 0)
        return;
    // A page background reaches to the view's edges, as in a browser.
    const QBrush background = page.Background();
    if (background.style() != Qt::NoBrush)
        painter.fillRect(e->rect(), background);

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QAbstractTextDocumentLayout::Selection selected;
    selected.format.setBackground(context.palette.brush(group, QPalette::Highlight));
    selected.format.setForeground(context.palette.brush(group, QPalette::HighlightedText));
    QStyleOption option;
    option.initFrom(this);
    if (style()->styleHint(QStyle::SH_RichText_FullWidthSelection, &option, this))
        selected.format.setProperty(QTextFormat::FullWidthSelection, true);
    QAbstractTextDocumentLayout::Selection focusedLink;
    QStyleHintReturnVariant hint;
    style()->styleHint(QStyle::SH_TextControl_FocusIndicatorTextCharFormat, &option, this, &hint);
    focusedLink.format = qvariant_cast<QTextFormat>(hint.variant).toCharFormat();
    const Spot from = std::min(selectionStart_, selectionEnd_);
    const Spot to = std::max(selectionStart_, selectionEnd_);
    for (int i = page.PartAt(exposed.top()); i < page.PartCount() && page.ShownTop(i) <= exposed.bottom(); ++i) {
        if (!page.Loaded(i))
            continue;  // laid out before it is shown
        QTextDocument& doc = page.Document(i);
        context.selections.clear();
        if (HasSelection() && from.part <= i && i <= to.part) {
            selected.cursor = SelectionIn(i, doc);
            context.selections.append(selected);
        }
        if (linkFocused_ && linkStart_.part == i) {
            focusedLink.cursor = QTextCursor(&doc);
            focusedLink.cursor.setPosition(linkStart_.pos);
            focusedLink.cursor.setPosition(linkEnd_.pos, QTextCursor::KeepAnchor);
            context.selections.append(focusedLink);
        }
        // Pieces of one table overlap by the row the lower one shows.
        const qreal top = page.PartTop(i);
        QRectF shown(exposed);
        shown.setTop(std::max<qreal>(shown.top(), page.ShownTop(i)));
        shown.setBottom(std::min<qreal>(shown.bottom(), page.ShownBottom(i)));
        if (shown.height() <= 0)
            continue;
        const QRectF clip = shown.translated(0, -top);
        painter.save();
        painter.translate(-offset.x(), top - offset.y());
        painter.setClipRect(clip, Qt::IntersectClip);
        context.clip = clip;
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
    }
}

QPointF HtmlPageWidget::PagePoint(QPoint viewportPoint) const
{
    return QPointF(viewportPoint) + QPointF(horizontalScrollBar()->value(), ViewTop());
}

HtmlPageWidget::Spot HtmlPageWidget::SpotAt(QPoint viewportPoint)
{
    const QPointF point = PagePoint(viewportPoint);
    const int part = shown_->PartAt(point.y());
    shown_->LayoutPart(part);
    const QPointF local(point.x(), point.y() - shown_->PartTop(part));
    const int pos = shown_->Document(part).documentLayout()->hitTest(local, Qt::FuzzyHit);
    return Spot{part, std::clamp(pos, shown_->OwnStart(part), shown_->OwnEnd(part))};
}

QString HtmlPageWidget::AnchorAt(QPoint viewportPoint)
{
    const QPointF point = PagePoint(viewportPoint);
    const int part = shown_->PartAt(point.y());
    shown_->LayoutPart(part);
    return shown_->Document(part).documentLayout()->anchorAt(QPointF(point.x(), point.y() - shown_->PartTop(part)));
}

void HtmlPageWidget::ActivateLink(const QString& href)
{
    const QUrl link(href);
    // Web links go to the desktop's browser.
    if (!link.isRelative() && link.scheme() != QStringLiteral("file")) {
        QDesktopServices::openUrl(link);
        return;
    }
    const QUrl target = shown_->Url().resolved(link);
    const QUrl page = target.adjusted(QUrl::RemoveFragment);
    if (target.hasFragment() && page == shown_->Url().adjusted(QUrl::RemoveFragment)) {
        JumpTo(target.fragment());  // a place on this page
        return;
    }
    LeaveFor(page);
    GoTo(Visit{page, QPoint(), kLargestWholePageBytes});
    if (target.hasFragment())
        JumpTo(target.fragment());
}

namespace {

// Where the block that holds the anchor named name begins in doc, -1 where
// doc has none.
int NamedPlace(const QTextDocument& doc, const QString& name)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name))
                return block.position();
    return -1;
}

}  // namespace

void HtmlPageWidget::JumpTo(const QString& name)
{
    jump_ = Jump{};
    const qint64 offset = shown_->AnchorOffset(name);
    if (offset >= 0) {
        // Found in the file: only the part that holds it is read.
        jump_ = Jump{name, offset};
        if (JumpNow())
            jump_ = Jump{};
        else if (!layoutTimer_.isActive())
            layoutTimer_.start(0, this);
        return;
    }
    if (shown_->Growing() || shown_->PartCount() != 1)
        return;  // none on the page
    int place = -1;
    shown_->Read(0, [&](QTextDocument& doc) { place = NamedPlace(doc, name); });
    if (place >= 0)
        ShowPlaceAtTop(0, place);
}

bool HtmlPageWidget::JumpNow()
{
    const int part = shown_->PartOf(jump_.offset);
    if (part < 0)
        return !shown_->Planning();  // not made yet, or never
    // The anchor's element may begin in the part above the one that shows
    // it (a row they share).
    for (const int i : {part, part + 1, part - 1}) {
        if (i < 0 || i >= shown_->PartCount())
            continue;
        int place = -1;
        shown_->Read(i, [&](QTextDocument& doc) { place = NamedPlace(doc, jump_.name); });
        if (place >= shown_->OwnStart(i) && place <= shown_->OwnEnd(i)) {
            ShowPlaceAtTop(i, place);
            return true;
        }
    }
    return true;
}

void HtmlPageWidget::ShowPlaceAtTop(int part, int place)
{
    shown_->LayoutPart(part);
    UpdateScrollBars();
    QTextDocument& doc = shown_->Document(part);
    const QRectF r = doc.documentLayout()->blockBoundingRect(doc.findBlock(place));
    verticalScrollBar()->setValue(qRound(shown_->PartTop(part) + r.top()));
}

bool HtmlPageWidget::FocusLink(bool next)
{
    seek_ = LinkSeek{};
    seek_.active = true;
    seek_.next = next;
    if (linkFocused_)
        seek_.from = next ? linkEnd_ : linkStart_;
    else if (caretSet_)
        seek_.from = caret_;
    else
        seek_.fromEnd = !next;
    viewport()->update();
    return SeekLink();
}

// Goes on to the link seek_ looks for, for a short while: parts are made
// only as far as the page file's next word that may begin a link (its last
// one, from the page's end), and those known to hold no link are passed
// over unread. True when the link is focused or still looked for; false
// when the page has no further link.
bool HtmlPageWidget::SeekLink()
{
    QElapsedTimer clock;
    clock.start();
    LinkSeek& seek = seek_;
    const bool next = seek.next;
    // Whether the parts are made up to the target, or the seek goes on later.
    auto madeToTarget = [&] {
        while (seek.target >= 0 && shown_->Planning() && shown_->PartOf(seek.target) < 0 && clock.elapsed() < kLinkSeekMs)
            shown_->PlanFurther();
        return seek.target < 0 || !shown_->Planning() || shown_->PartOf(seek.target) >= 0;
    };
    auto later = [&] {
        if (!layoutTimer_.isActive())
            layoutTimer_.start(0, this);
        return true;
    };
    if (seek.fromEnd) {
        const int count = shown_->PartCount();
        if (!seek.targetSought && count > 0 && shown_->Unplanned(count - 1)) {
            seek.target = shown_->LinkWordOffset(shown_->PartBegin(count - 1), true);
            seek.targetSought = true;
        }
        if (!madeToTarget())
            return later();
        int last = shown_->PartCount() - 1;
        if (last >= 0 && shown_->Unplanned(last))
            --last;
        // A link in a row shared with the part below is that part's.
        if (seek.target >= 0 && shown_->PartOf(seek.target) >= 0)
            last = std::min(last, shown_->PartOf(seek.target) + 1);
        seek.from = Spot{last, -1};
        seek.fromEnd = false;
        seek.target = -1;
    }
    for (int part = seek.from.part; part >= 0 && part < shown_->PartCount(); part += next ? 1 : -1) {
        if (shown_->Unplanned(part)) {
            if (!next)
                continue;
            if (seek.target < shown_->PartBegin(part)) {
                seek.target = shown_->LinkWordOffset(shown_->PartBegin(part), false);
                if (seek.target < 0)
                    break;  // no further link
            }
            seek.from = Spot{part, -1};
            if (!madeToTarget())
                return later();
            --part;  // the parts made in its place
            continue;
        }
        if (clock.elapsed() >= kLinkSeekMs) {
            seek.from = Spot{part, -1};
            return later();
        }
        if (!shown_->MayHoldLinks(part))
            continue;
        int start = 0;
        int end = 0;
        bool found = false;
        shown_->Read(part, [&](QTextDocument& doc) {
            const int own = shown_->OwnStart(part);
            const int ownEnd = shown_->OwnEnd(part);
            const int pos = part == seek.from.part && seek.from.pos >= 0 ? seek.from.pos : (next ? own : ownEnd);
            // A link in the row that the next part shows is that part's.
            found = FindLink(doc, pos, next, start, end) && start >= own && end <= ownEnd;
        });
        if (found) {
            seek_ = LinkSeek{};
            linkStart_ = Spot{part, start};
            linkEnd_ = Spot{part, end};
            linkFocused_ = true;
            selectionStart_ = selectionEnd_ = Spot{};
            EnsureVisible(linkStart_, linkEnd_);
            viewport()->update();
            return true;
        }
    }
    seek_ = LinkSeek{};
    linkFocused_ = false;
    return false;
}

// A link looked for while the view was idle that the page does not hold
// hands the keyboard on to the next control.
void HtmlPageWidget::ContinueSeek()
{
    const bool next = seek_.next;
    if (!SeekLink() && hasFocus())
        QAbstractScrollArea::focusNextPrevChild(next);
}

void HtmlPageWidget::EnsureVisible(const Spot& from, const Spot& to)
{
    shown_->LayoutPart(from.part);
    UpdateScrollBars();
    const QTextDocument& doc = shown_->Document(from.part);
    QRectF r = PositionRect(doc, from.pos).united(PositionRect(doc, to.pos));
    r.translate(0, shown_->PartTop(from.part));
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    const QSize view = viewport()->size();
    if (r.top() < v->value())
        v->setValue(int(r.top()));
    else if (r.bottom() > v->value() + view.height())
        v->setValue(int(r.bottom()) - view.height() + 1);
    if (r.left() < h->value())
        h->setValue(int(r.left()));
    else if (r.right() > h->value() + view.width())
        h->setValue(int(r.right()) - view.width() + 1);
}

bool HtmlPageWidget::FocusNextPrevious(bool next)
{
    // A view that goes out of sight with the keyboard hands it on to the
    // next control: no link of its page is looked for (that would read the
    // page up to its next link).
    if (!isVisible())
        return QAbstractScrollArea::focusNextPrevChild(next);
    if (FocusLink(next))
        return true;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void HtmlPageWidget::FocusIn(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
}

void HtmlPageWidget::FocusOut(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

// The selected text of document part.
QTextCursor HtmlPageWidget::SelectionIn(int part, QTextDocument& doc)
{
    const Spot from = std::min(selectionStart_, selectionEnd_);
    const Spot to = std::max(selectionStart_, selectionEnd_);
    QTextCursor cursor(&doc);
    cursor.setPosition(part == from.part ? from.pos : shown_->OwnStart(part));
    cursor.setPosition(part == to.part ? to.pos : shown_->OwnEnd(part), QTextCursor::KeepAnchor);
    return cursor;
}

void HtmlPageWidget::Select(int fromPart, int fromPos, int toPart, int toPos)
{
    selectionStart_ = Spot{fromPart, fromPos};
    selectionEnd_ = Spot{toPart, toPos};
    linkFocused_ = false;
    viewport()->update();
}

void HtmlPageWidget::SelectAll()
{
    shown_->FinishPlanning();
    const int last = shown_->PartCount() - 1;
    selectionStart_ = Spot{0, shown_->OwnStart(0)};
    selectionEnd_ = Spot{last, shown_->OwnEnd(last)};
    linkFocused_ = false;
    viewport()->update();
}

// The selected text and its formatted copy go to the clipboard a stretch
// of parts at a time: the first and the last part at once (their text may
// change as the page grows), the parts between in steps while the view is
// idle, read from the page's source where they have let their documents
// go. A copy of a few dozen parts is done before Copy returns.
void HtmlPageWidget::CopySelection(bool toMouseSelection)
{
    if (!HasSelection())
        return;
    // The bytes of the parts between are read at once (below); their text
    // and formatted copy take some times as much memory again.
    constexpr qint64 kLargestCopyBytes = 256 * 1024 * 1024;
    {
        const Spot from = std::min(selectionStart_, selectionEnd_);
        const Spot to = std::max(selectionStart_, selectionEnd_);
        if (to.part > from.part + 1 &&
            shown_->PartReadEnd(to.part - 1) - shown_->PartBegin(from.part + 1) > kLargestCopyBytes) {
            platform::MessageBox(nullptr,
                                 "The selection in " + shown_->Url().toLocalFile().toStdString() + " holds more than " +
                                     ByteCountText(kLargestCopyBytes) + ", more than can be copied. Sorry.",
                                 "Copy", platform::MB_OK | platform::MB_ICONWARNING);
            return;
        }
    }
    copy_ = CopyJob{};
    copyTimer_.stop();
    CopyJob& job = copy_;
    job.active = true;
    job.toMouseSelection = toMouseSelection;
    job.epoch = shown_->Epoch();
    job.from = std::min(selectionStart_, selectionEnd_);
    job.to = std::max(selectionStart_, selectionEnd_);
    const Spot& from = job.from;
    const Spot& to = job.to;
    if (from.part == to.part) {
        job.text = shown_->PartText(from.part, from.pos, to.pos);
        job.html = SelectionHtml(from.part, from.pos, to.pos, false);
        FinishCopy();
        return;
    }
    job.text = shown_->PartText(from.part, from.pos, -1);
    job.lastText = shown_->PartText(to.part, -1, to.pos);
    job.html = shown_->Head().isEmpty() ? QStringLiteral("<html><body>") : shown_->Head();
    QString firstHtml = SelectionHtml(from.part, from.pos, shown_->OwnEnd(from.part));
    job.lastHtml = SelectionHtml(to.part, shown_->OwnStart(to.part), to.pos);
    // A table cut into several parts is copied as one table: the first
    // part's copy leaves it open, the parts between go on in it, and so
    // does the last part's copy.
    const HtmlPage& page = *shown_;
    const bool tableOpen = page.SharesRowBelow(from.part) && LeaveTableOpen(firstHtml);
    job.html += firstHtml;
    auto outsideTable = [](const std::vector<OpenElement>& open) {
        return std::find_if(open.begin(), open.end(), [](const OpenElement& e) { return e.name == "table"; });
    };
    const bool lastGoesOn = page.SharesRowAbove(to.part) && (tableOpen || to.part > from.part + 1) &&
                            GoOnInTable(job.lastHtml);
    // What is open where the first part between begins opens again before
    // it, and what is open where the last part begins ends after them.
    if (to.part > from.part + 1) {
        std::vector<OpenElement> opened = page.PartOpen(from.part + 1);
        if (tableOpen)
            opened.erase(outsideTable(opened), opened.end());
        job.html += HtmlForView(QByteArray::fromStdString(StartTags(opened)), page.Utf8());
        const std::vector<OpenElement>& open = page.PartOpen(to.part);
        const auto end = lastGoesOn ? outsideTable(open) : open.end();
        QString closing;
        for (auto it = open.begin(); it != end; ++it)
            closing.prepend(QStringLiteral("</%1>").arg(QString::fromStdString(it->name)));
        // Where the last part goes on in the table, what is open around it
        // ends after it.
        if (lastGoesOn)
            job.lastHtml += closing;
        else
            job.closing = closing;
    }
    // The bytes of the parts between are read at once (within
    // kLargestCopyBytes): the page file may change while they are copied
    // (a new report).
    if (to.part > from.part + 1) {
        job.sourceBegin = shown_->PartBegin(from.part + 1);
        ReadFileFrom(shown_->Url().toLocalFile(), job.sourceBegin, job.source,
                     shown_->PartReadEnd(to.part - 1) - job.sourceBegin);
    }
    job.next = from.part + 1;
    if (to.part - from.part <= kCopyNowParts)
        CopyStep();
    else
        copyTimer_.start(0, this);
}

void HtmlPageWidget::CopyStep()
{
    CopyJob& job = copy_;
    if (!job.active)
        return;
    // A page read afresh (a new report) holds other parts.
    if (job.epoch != shown_->Epoch() || job.to.part >= shown_->PartCount()) {
        job = CopyJob{};
        copyTimer_.stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    HtmlPage& page = *shown_;
    for (; job.next < job.to.part && clock.elapsed() < kCopyStepMs; ++job.next) {
        const qint64 at = page.PartBegin(job.next) - job.sourceBegin;
        const QByteArray bytes = job.source.mid(at, page.PartReadEnd(job.next) - page.PartBegin(job.next));
        job.text += page.PartSeparator(job.next);
        job.text += page.PartText(job.next, -1, -1, &bytes);
        job.html += page.PartHtml(job.source.mid(at, page.PartEnd(job.next) - page.PartBegin(job.next)));
    }
    if (job.next < job.to.part) {
        if (!copyTimer_.isActive())
            copyTimer_.start(0, this);
        return;
    }
    job.text += page.PartSeparator(job.to.part);
    job.text += job.lastText;
    job.html += job.closing + job.lastHtml + QStringLiteral("</body></html>");
    FinishCopy();
}

void HtmlPageWidget::FinishCopy()
{
    copyTimer_.stop();
    auto* data = new QMimeData;
    data->setText(copy_.text);
    data->setHtml(copy_.html);
    const bool toMouseSelection = copy_.toMouseSelection;
    copy_ = CopyJob{};
    QClipboard* clipboard = QApplication::clipboard();
    if (!toMouseSelection)
        clipboard->setMimeData(data);
    else if (clipboard->supportsSelection())
        clipboard->setMimeData(data, QClipboard::Selection);
    else
        delete data;
}

bool HtmlPageWidget::Copying() const
{
    return copy_.active;
}

// The formatted copy of the piece [start, end) of one part, as its document
// gives it, with or without its page's start and end. A selection that
// begins or ends in a table copies that table's rows from the one where it
// begins to the one where it ends, whole, as a browser copies them (the
// document's own copy holds all rows of a table a selection touches, or,
// for a selection within one table, only the cells between its ends).
QString HtmlPageWidget::SelectionHtml(int part, int start, int end, bool bodyOnly)
{
    QString body;
    shown_->Read(part, [&](QTextDocument& doc) {
        int firstRow = -1;
        int lastRow = -1;
        QTextTable* first = PlainTableAt(doc, start, firstRow);
        QTextTable* last = PlainTableAt(doc, end, lastRow);
        if (first == last && first) {
            // Within one table: its whole rows.
            start = first->cellAt(firstRow, 0).firstPosition();
            end = first->cellAt(lastRow, first->columns() - 1).lastPosition();
            first = last = nullptr;
        }
        QTextCursor cursor(&doc);
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        const QString html = cursor.selection().toHtml();
        const qsizetype open = html.indexOf(QStringLiteral("<body"));
        const qsizetype bodyStart = open < 0 ? -1 : html.indexOf(QLatin1Char('>'), open);
        const qsizetype bodyEnd = html.lastIndexOf(QStringLiteral("</body>"));
        const bool cut = bodyOnly && bodyStart >= 0 && bodyEnd > bodyStart;
        body = cut ? html.mid(bodyStart + 1, bodyEnd - bodyStart - 1) : html;
        // The last table first: the first one's rows move what follows.
        const QString endTag = QStringLiteral("</table>");
        if (last) {
            const qsizetype tableEnd = body.lastIndexOf(endTag);
            const qsizetype tableStart = tableEnd < 0 ? -1 : body.lastIndexOf(QStringLiteral("<table"), tableEnd);
            if (tableStart >= 0)
                KeepRows(body, tableStart, tableEnd, 0, lastRow);
        }
        if (first) {
            const qsizetype tableStart = body.indexOf(QStringLiteral("<table"));
            const qsizetype tableEnd = tableStart < 0 ? -1 : body.indexOf(endTag, tableStart);
            if (tableEnd >= 0)
                KeepRows(body, tableStart, tableEnd, firstRow, std::numeric_limits<int>::max() - 1);
        }
    });
    return body;
}

void HtmlPageWidget::KeyPress(QKeyEvent* e)
{
    seek_ = LinkSeek{};  // another key than Tab goes from where the keyboard is
    QScrollBar* v = verticalScrollBar();
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e == QKeySequence::Copy) {
        CopySelection();
    } else if (e == QKeySequence::SelectAll) {
        SelectAll();
    } else if ((e->key() == Qt::Key_End || e->key() == Qt::Key_Home) && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        v->triggerAction(e->key() == Qt::Key_End ? QAbstractSlider::SliderToMaximum : QAbstractSlider::SliderToMinimum);
    } else if (e->key() == Qt::Key_Space && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        v->triggerAction(mods ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
    } else if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && linkFocused_) {
        QTextCursor link(&shown_->Document(linkStart_.part));
        link.setPosition(linkStart_.pos + 1);
        ActivateLink(link.charFormat().anchorHref());
    } else if ((e->key() == Qt::Key_Left && mods == Qt::AltModifier) || e->key() == Qt::Key_Backspace
               || e->key() == Qt::Key_Back) {
        // Back to the page a link left, as in a browser.
        Back();
    } else if ((e->key() == Qt::Key_Right && mods == Qt::AltModifier) || e->key() == Qt::Key_Forward) {
        Forward();
    } else {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    e->accept();
}

void HtmlPageWidget::MousePress(QMouseEvent* e)
{
    seek_ = LinkSeek{};
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const QPoint p = e->position().toPoint();
    const Spot spot = SpotAt(p);
    pressPoint_ = p;
    pressedLink_ = AnchorAt(p);
    if (!(e->modifiers() & Qt::ShiftModifier) || !caretSet_)
        selectionStart_ = spot;
    selectionEnd_ = spot;
    caret_ = spot;
    caretSet_ = true;
    selecting_ = true;
    dragged_ = false;
    linkFocused_ = false;
    viewport()->update();
}

void HtmlPageWidget::MouseMove(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (selecting_ && (e->buttons() & Qt::LeftButton)) {
        if (!dragged_ && (p - pressPoint_).manhattanLength() < QApplication::startDragDistance())
            return;
        dragged_ = true;
        // Dragging past an edge scrolls on.
        if (p.y() < 0)
            verticalScrollBar()->setValue(verticalScrollBar()->value() - kScrollStep);
        else if (p.y() > viewport()->height())
            verticalScrollBar()->setValue(verticalScrollBar()->value() + kScrollStep);
        selectionEnd_ = SpotAt(p);
        caret_ = selectionEnd_;
        viewport()->update();
    }
    viewport()->setCursor(AnchorAt(p).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void HtmlPageWidget::MouseRelease(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !selecting_) {
        e->ignore();
        return;
    }
    selecting_ = false;
    const QString link = pressedLink_;
    pressedLink_.clear();
    if (!dragged_ && !link.isEmpty() && AnchorAt(e->position().toPoint()) == link) {
        ActivateLink(link);
        return;
    }
    CopySelection(true);
}

void HtmlPageWidget::MouseDoubleClick(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const Spot spot = SpotAt(e->position().toPoint());
    QTextCursor word(&shown_->Document(spot.part));
    word.setPosition(spot.pos);
    word.select(QTextCursor::WordUnderCursor);
    selectionStart_ = Spot{spot.part, word.selectionStart()};
    selectionEnd_ = Spot{spot.part, word.selectionEnd()};
    selecting_ = false;
    viewport()->update();
    CopySelection(true);
}

void HtmlPageWidget::ContextMenu(QContextMenuEvent* e)
{
    QMenu menu(this);
    QAction* back = menu.addAction(QStringLiteral("Back"), this, [this] { OnTheProgramsSide(this, [this] { Back(); }); });
    back->setEnabled(!back_.empty());
    menu.addSeparator();
    const QString link = e->reason() == QContextMenuEvent::Mouse ? AnchorAt(e->pos()) : QString();
    if (!link.isEmpty())
        menu.addAction(QStringLiteral("Copy &Link Location"), this,
                       [this, link] { OnTheProgramsSide(this, [&link] { QApplication::clipboard()->setText(link); }); });
    QAction* copy = menu.addAction(QStringLiteral("&Copy"), this, [this] { OnTheProgramsSide(this, [this] { CopySelection(); }); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(HasSelection());
    menu.addSeparator();
    QAction* all = menu.addAction(QStringLiteral("Select All"), this, [this] { OnTheProgramsSide(this, [this] { SelectAll(); }); });
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(e->globalPos());
}

// The handlers the toolkit calls: the page's own work runs on the
// program's side of the toolkit (OnTheProgramsSide), and a page is read
// or laid out only while the memory reserve is held (a key or a click
// does nothing else meanwhile); what waited for it is laid out as the
// view is next painted.

void HtmlPageWidget::paintEvent(QPaintEvent* e)
{
    OnTheProgramsSide(this, [&] {
        if (layoutWaitsForMemory_ && MemoryAtHand()) {
            layoutWaitsForMemory_ = false;
            Relayout();
        }
        PaintPage(e);
    });
}

bool HtmlPageWidget::LayoutWaitsForMemory()
{
    if (MemoryAtHand())
        return false;
    layoutWaitsForMemory_ = true;
    layoutTimer_.stop();
    return true;
}

void HtmlPageWidget::resizeEvent(QResizeEvent*)
{
    OnTheProgramsSide(this, [&] {
        if (!LayoutWaitsForMemory())
            Resized();
    });
}

void HtmlPageWidget::changeEvent(QEvent* e)
{
    OnTheProgramsSide(this, [&] {
        if (e->type() == QEvent::FontChange && LayoutWaitsForMemory()) {
            QAbstractScrollArea::changeEvent(e);
            shown_->SetFont(font());
            if (kept_)
                kept_->SetFont(font());
            return;
        }
        Changed(e);
    });
}

void HtmlPageWidget::scrollContentsBy(int dx, int dy)
{
    OnTheProgramsSide(this, [&] {
        if (LayoutWaitsForMemory())
            QAbstractScrollArea::scrollContentsBy(dx, dy);
        else
            ScrollContents(dx, dy);
    });
}

void HtmlPageWidget::timerEvent(QTimerEvent* e)
{
    OnTheProgramsSide(this, [&] {
        if (e->timerId() == layoutTimer_.timerId() && LayoutWaitsForMemory())
            return;
        TimerTick(e);
    });
}

void HtmlPageWidget::keyPressEvent(QKeyEvent* e)
{
    OnTheProgramsSide(this, [&] {
        if (!LayoutWaitsForMemory())
            KeyPress(e);
    });
}

void HtmlPageWidget::mousePressEvent(QMouseEvent* e)
{
    OnTheProgramsSide(this, [&] {
        if (!LayoutWaitsForMemory())
            MousePress(e);
    });
}

void HtmlPageWidget::mouseMoveEvent(QMouseEvent* e)
{
    OnTheProgramsSide(this, [&] {
        if (!LayoutWaitsForMemory())
            MouseMove(e);
    });
}

void HtmlPageWidget::mouseReleaseEvent(QMouseEvent* e)
{
    OnTheProgramsSide(this, [&] {
        if (!LayoutWaitsForMemory())
            MouseRelease(e);
    });
}

void HtmlPageWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    OnTheProgramsSide(this, [&] {
        if (!LayoutWaitsForMemory())
            MouseDoubleClick(e);
    });
}

void HtmlPageWidget::contextMenuEvent(QContextMenuEvent* e)
{
    OnTheProgramsSide(this, [&] {
        if (!LayoutWaitsForMemory())
            ContextMenu(e);
    });
}

void HtmlPageWidget::focusInEvent(QFocusEvent* e)
{
    OnTheProgramsSide(this, [&] { FocusIn(e); });
}

void HtmlPageWidget::focusOutEvent(QFocusEvent* e)
{
    OnTheProgramsSide(this, [&] { FocusOut(e); });
}

bool HtmlPageWidget::focusNextPrevChild(bool next)
{
    bool moved = false;
    OnTheProgramsSide(this, [&] { moved = FocusNextPrevious(next); });
    return moved;
}

}  // namespace platform::detail
