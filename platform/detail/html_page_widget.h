#pragma once
// The native widget of the HTML view: shows a page (HtmlPage) and works as
// a browser does: links by mouse and keyboard (Tab, Enter), the run's text
// files and other local pages in the view, web links in the desktop's
// browser, Back and Forward, selecting and copying text, scrolling by keys.

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QScrollBar>
#include <QTextCursor>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/detail/html_page.h"

class QTextDocument;

namespace platform::detail {

class HtmlPageWidget : public QAbstractScrollArea {
public:
    explicit HtmlPageWidget(QWidget* parent);
    ~HtmlPageWidget() override;

    // Shows the page at url as read whole within mostBytes (see PageSource),
    // a large one read and laid out in parts (HtmlPage::LoadPieces) while
    // the view is idle; the page shown before goes into the back history.
    // The same url again reads the page again.
    void Navigate(const QUrl& url, qint64 mostBytes);
    // Shows the page at url, which only grows at its end, read in sections
    // (HtmlPage::LoadSections). While it stays shown and keep is set, only
    // what is new is read and the view stays where it is.
    void ShowGrowingPage(const QUrl& url, const std::vector<std::int64_t>& sectionStarts, bool keep);
    QUrl Source() const;

    bool Back();
    bool Forward();
    void ScrollToEnd();
    bool AtEnd() const;
    bool ScrollsSideways() const;
    QString PlainText() const;
    HtmlPage& Page() { return *shown_; }
    // Lays out what still waits for its layout (see HtmlPage::LayoutRange).
    void FinishLayout();
    bool LayoutWaiting() const { return shown_->Waiting(); }
    // Selects the page from position fromPos of part fromPart to position
    // toPos of part toPart.
    void Select(int fromPart, int fromPos, int toPart, int toPos);
    // Whether a copy to the clipboard still goes on (see CopySelection).
    bool Copying() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent* e) override;

private:
    // A place in the page: a document and a position in it.
    struct Spot {
        int part = 0;
        int pos = 0;
        bool operator<(const Spot& o) const { return part != o.part ? part < o.part : pos < o.pos; }
        bool operator==(const Spot& o) const { return part == o.part && pos == o.pos; }
    };
    struct Visit {
        QUrl url;
        QPoint scroll;
        qint64 mostBytes = kLargestWholePageBytes;  // read whole within this
    };
    // A copy of a long selection, made a stretch of parts at a time.
    struct CopyJob {
        bool active = false;
        bool toMouseSelection = false;
        int epoch = 0;         // of the page's parts it copies
        Spot from;
        Spot to;
        int next = 0;          // the next part between them to copy
        QByteArray source;     // the bytes of the parts between, from sourceBegin on
        qint64 sourceBegin = 0;
        QString text;          // copied so far
        QString html;
        QString lastText;      // of the last part, copied at the start
        QString lastHtml;
        QString closing;       // end tags of what is open where the last part begins
    };
    // What the view shows at its top, to keep it there while documents
    // above it are laid out.
    struct Anchor {
        int part = 0;
        qreal offset = 0;
        bool atEnd = false;
    };

    // The handlers' own work, run by the overrides on the program's side.
    void PaintPage(QPaintEvent* e);
    void Resized();
    void Changed(QEvent* e);
    void KeyPress(QKeyEvent* e);
    void MousePress(QMouseEvent* e);
    void MouseMove(QMouseEvent* e);
    void MouseRelease(QMouseEvent* e);
    void MouseDoubleClick(QMouseEvent* e);
    void ContextMenu(QContextMenuEvent* e);
    void FocusIn(QFocusEvent* e);
    void FocusOut(QFocusEvent* e);
    bool FocusNextPrevious(bool next);
    void ScrollContents(int dx, int dy);
    void TimerTick(QTimerEvent* e);
    // True (and the layout left for the next paint) while the memory
    // reserve cannot be had.
    bool LayoutWaitsForMemory();

    std::unique_ptr<HtmlPage> NewPage(const QUrl& url) const;
    void Show(std::unique_ptr<HtmlPage> page, QPoint scroll);
    void Leave(std::vector<Visit>& history);
    void LeaveFor(const QUrl& url);
    bool Travel(std::vector<Visit>& from, std::vector<Visit>& to);
    void GoTo(const Visit& visit);
    void ForgetMarks();
    void Relayout(bool stayAtEnd = true);
    void KeepAroundView();
    void UpdateScrollBars();
    Anchor TopAnchor() const;
    // The page height at the view's top.
    qreal ViewTop() const { return verticalScrollBar()->value() + drift_; }
    void Restore(const Anchor& anchor, bool stayAtEnd);

    // Goes to the anchor named name on the page shown: at once on a page
    // read whole, and on a page read in parts once the part that holds it
    // is made (the layout timer makes parts a stretch at a time).
    void JumpTo(const QString& name);
    // The pending jump, if the part it goes to is made: true once done.
    bool JumpNow();
    // Shows the block of part i's document at position place at the top.
    void ShowPlaceAtTop(int part, int place);

    QPointF PagePoint(QPoint viewportPoint) const;
    Spot SpotAt(QPoint viewportPoint);
    QString AnchorAt(QPoint viewportPoint);
    void ActivateLink(const QString& href);
    bool FocusLink(bool next);
    bool SeekLink();
    void ContinueSeek();
    void EnsureVisible(const Spot& from, const Spot& to);
    bool HasSelection() const { return !(selectionStart_ == selectionEnd_); }
    QTextCursor SelectionIn(int part, QTextDocument& doc);
    void SelectAll();
    void CopySelection(bool toMouseSelection = false);
    void CopyStep();
    void FinishCopy();
    // The formatted copy of [start, end) of a part, with its document's
    // start and end unless bodyOnly.
    QString SelectionHtml(int part, int start, int end, bool bodyOnly = true);

    std::unique_ptr<HtmlPage> shown_;
    std::unique_ptr<HtmlPage> kept_;  // the growing page while another is shown
    std::vector<Visit> back_;
    std::vector<Visit> forward_;

    Spot selectionStart_;   // where the mouse began to select
    Spot selectionEnd_;
    Spot caret_;            // where the last click was: Tab goes on from there
    bool caretSet_ = false;
    bool selecting_ = false;
    bool dragged_ = false;
    QPoint pressPoint_;
    QString pressedLink_;
    Spot linkStart_;        // the link that has the keyboard focus
    Spot linkEnd_;
    bool linkFocused_ = false;
    bool relayingOut_ = false;
    bool restoring_ = false;
    qreal drift_ = 0;       // the view's top lies this far below its scroll bar's value
    bool relayoutAgain_ = false;
    QBasicTimer layoutTimer_;  // lays out the documents that wait, while the view is idle
    bool layoutWaitsForMemory_ = false;
    CopyJob copy_;
    QBasicTimer copyTimer_;    // copies a long selection on
    // A named anchor the view goes to once its part is made.
    struct Jump {
        QString name;
        qint64 offset = -1;  // where it lies in the page file; -1: none pending
    };
    Jump jump_;
    // The keyboard's way to the next (previous) link of a page still being
    // made into parts: gone on while the view is idle, a short while at a
    // time.
    struct LinkSeek {
        bool active = false;
        bool next = true;
        Spot from;             // a pos of -1: from the part's start (end)
        bool fromEnd = false;  // from the page's end (its last link)
        qint64 target = -1;    // the word that may begin a link, in the page file
        bool targetSought = false;
    };
    LinkSeek seek_;
};

}  // namespace platform::detail
