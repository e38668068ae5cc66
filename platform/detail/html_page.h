#pragma once
// A page of the HTML view as text documents laid out one below the other.
//
// An ordinary page is one document. A page that only grows at its end (the
// report) is read in parts: the caller names the byte offsets where its
// sections begin, and whatever a section opens it also closes. A part holds
// a few short sections, or a piece of a long one cut between two rows of a
// table or two lines of text (the pieces of one table keep the same column
// widths; two pieces overlap by the row or line they share, laid one onto
// the other, so that the table or text looks whole). Parts are made from
// the file a stretch at a time, so that a section of any size is shown at
// once. A new section changes only the last part, so that showing it costs
// the same however long the page is. The text and its layout are those of
// the whole page read at once.
//
// Only the parts near what the view shows keep their documents; the others
// keep their place and size and are read again from the page file when
// they come back into sight, so that the page's memory stays small however
// long the page grows.
//
// A page that does not grow (one a link leads to) is read in parts too,
// cut as a section is, when it is larger than a part laid out at once; a
// text file is cut between its lines, and a line longer than a part into
// pieces of a part's length, each shown as a line of its own.

#include <QBrush>
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextDocument>
#include <QTextFrameFormat>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/detail/html_page_source.h"
#include "platform/detail/html_page_split.h"
#include "platform/detail/html_page_text.h"

class QPaintDevice;
class OpenedRegularFile;

namespace platform::detail {

// The text of doc from position from to position to (-1: its end) as Copy
// gives it: a table's cells separated by tabs, its rows by line ends (see
// AsPlainText).
QString DocumentText(const QTextDocument& doc, int from = 0, int to = -1);

// The files a page names (its style sheet, pictures) that hold more than
// the view reads of them: each is refused once for the page, whichever of
// its parts names it and however often they are read again.
class ResourceRefusals {
public:
    void SetListener(std::function<void(const std::string& refusal)> listener) { listener_ = std::move(listener); }
    void Refuse(const QString& path, qint64 mostBytes);

private:
    std::set<QString> said_;
    std::function<void(const std::string&)> listener_;
};

class HtmlPage {
public:
    // Documents lay text out for device (the view's viewport) in font.
    HtmlPage(const QUrl& url, QPaintDevice* device, const QFont& font);
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    const QUrl& Url() const { return url_; }
    // Hears, once for each file, the refusal of what the page names past its
    // limit; the page is shown without it.
    void SetRefusalListener(std::function<void(const std::string& refusal)> listener)
    {
        refusals_->SetListener(std::move(listener));
    }

    // Reads the whole page into one document, at most mostBytes of it (see
    // PageSource); a missing file gives an empty page.
    void LoadWhole(qint64 mostBytes);
    // Reads the page within mostBytes as LoadWhole shows it, but in parts
    // when it is larger than a part laid out at once: only the page's start
    // is read here (see LoadSections), the rest while the view is idle.
    void LoadPieces(qint64 mostBytes);
    // The limit the page was read whole within.
    qint64 WholeLimit() const { return wholeLimit_; }
    // Reads the page in sections beginning at these file offsets (ascending).
    // When keep is set and the offsets continue those of the last call, the
    // page keeps the parts it made before the last one and reads the file
    // only from there on; otherwise it reads the whole file. Only the page's
    // start is read into a document here, and parts are made of the first
    // stretch of what is new (LayoutStep makes the others); the parts are
    // read when they are laid out.
    void LoadSections(const std::vector<std::int64_t>& sectionStarts, bool keep);
    // Whether the page grows by sections (the report; a page read in
    // pieces by LoadPieces does not).
    bool Growing() const { return growing_ && grows_; }
    // The line end that copied text has between part i - 1 and part i:
    // none where a line too long for one part goes on.
    QString PartSeparator(int i) const;

    // The width the documents are laid out at.
    void SetWidth(int width);
    void SetFont(const QFont& font);
    // Lays out the parts that show page heights top to bottom as the page
    // lies now, and the last one (where the page grows), then places all of
    // them. The others keep their layout at an earlier width, or an
    // estimate of their height (from the height of rows and lines laid out,
    // or of bytes), until they come near what the view shows, so that a
    // page of any length is shown and kept without a long wait. A table cut
    // apart has the widths of its widest cells before a piece of it is
    // laid out: the parts that hold them are laid out first.
    void LayoutRange(qreal top, qreal bottom);
    // Makes the parts of a further stretch of the page, or, once all are
    // made, lays out parts that wait near what the view shows (KeepAround),
    // those nearest to page height near first, for about budgetMs
    // milliseconds (at least one part); false when none wait any more.
    bool LayoutStep(qreal near, int budgetMs);
    // Lays out every part (for tests that compare all of the page).
    void FinishLayout();
    // Lays out part i now, so that places in it are exact.
    void LayoutPart(int i);
    // Whether parts are still to be made, or parts near what the view shows
    // (see KeepAround) wait for their layout: the others are laid out only
    // when they come near it.
    bool Waiting() const;
    // Whether parts of the page are still to be made.
    bool Planning() const { return plan_.active; }
    // Makes the parts of all the page now (they are made a stretch at a
    // time as the view shows the page and while it is idle).
    void FinishPlanning();
    // Makes the parts of a further stretch of the page; false once all are
    // made.
    bool PlanFurther();
    // Whether part i stands for the rest of the page, not made into parts
    // yet.
    bool Unplanned(int i) const { return parts_[i].unplanned; }
    // Where the first (with last, the last) word "href" in any case lies in
    // the page file at or after offset from, -1 where none does: no link
    // begins in the bytes before it, so that the keyboard may go on to the
    // next link with only the parts up to it made.
    qint64 LinkWordOffset(qint64 from, bool last) const;
    // Width and height of the page as it lies now.
    QSizeF Size() const { return size_; }
    // The page's background, which reaches to the view's edges.
    QBrush Background() const { return background_; }

    // Page heights whose parts keep their documents: the parts laid out
    // outside them (but the last part) let theirs go.
    void KeepAround(qreal top, qreal bottom);
    // Lets go of the documents of all parts but the last (a page kept while
    // another one is shown); a whole page keeps its one document.
    void ReleaseAll();

    int PartCount() const { return static_cast<int>(parts_.size()); }
    // Part i's document, read again when it was let go (then laid out only
    // by LayoutPart or LayoutRange).
    QTextDocument& Document(int i);
    bool Loaded(int i) const { return parts_[i].doc != nullptr; }
    int LoadedCount() const;
    // How many parts are laid out at the page's width.
    int LaidOutCount() const;
    // Calls use with part i's document: the one it holds, or one read for
    // the moment and let go afterwards.
    void Read(int i, const std::function<void(QTextDocument&)>& use);
    // The page height of the top of part i's document.
    qreal PartTop(int i) const { return parts_[i].top; }
    // The page heights part i shows: the pieces of a table cut apart overlap
    // by a row, which the lower one shows.
    qreal ShownTop(int i) const;
    qreal ShownBottom(int i) const;
    // The part that shows page height y (the first or last when outside).
    int PartAt(qreal y) const;
    // The positions in part i's document of its own text (without the row
    // or line it shares with the part below, which that part shows).
    int OwnStart(int i);
    int OwnEnd(int i);
    // Where the anchor named name lies in the file of a page read in parts
    // (see NamedAnchorOffset), -1 where none is or the page is one document.
    qint64 AnchorOffset(const QString& name) const;
    // The part made of the page whose own bytes hold file offset offset, -1
    // while none is made of them.
    int PartOf(qint64 offset) const { return PartHolding(offset); }
    // Whether part i may hold links or named anchors (false only once its
    // document was read and held none).
    bool MayHoldLinks(int i) const { return parts_[i].links != Content::kNone; }
    bool MayHoldNames(int i) const { return parts_[i].names != Content::kNone; }
    // Whether part i and the part above (below) are pieces of one table.
    bool SharesRowAbove(int i) const { return parts_[i].above != nullptr; }
    bool SharesRowBelow(int i) const { return parts_[i].below != nullptr; }

    // The page as plain text, blocks separated by line ends.
    QString PlainText();
    // The text of parts fromPart to toPart as plain text: of the first from
    // position fromPos on, of the last up to position toPos, of each part
    // its own text, parts separated by line ends. A part without its
    // document is read from the page's source, so that a long selection
    // costs about as much as reading its text.
    QString TextBetween(int fromPart, int fromPos, int toPart, int toPos);
    // The text of part i from position start to position end (-1: from the
    // start, to the end of its own text), read as TextBetween reads it; with
    // bytes, from those (its bytes in the page file) when it has let its
    // document go.
    QString PartText(int i, int start = -1, int end = -1, const QByteArray* bytes = nullptr);
    // The formatted copy of part i's own bytes (read from the page file).
    QString PartHtml(const QByteArray& bytes) const;
    // Changes whenever the parts are made afresh; between two changes a
    // page that grows changes only its last part.
    int Epoch() const { return epoch_; }
    // The page's start up to its body tag (empty for a page read whole).
    const QString& Head() const { return head_; }
    // Where part i lies in the page file, and the elements open at its
    // start.
    qint64 PartBegin(int i) const { return parts_[i].begin; }
    qint64 PartEnd(int i) const { return parts_[i].end; }
    qint64 PartReadEnd(int i) const { return parts_[i].readEnd; }
    const std::vector<OpenElement>& PartOpen(int i) const { return parts_[i].open; }
    bool Utf8() const { return utf8_; }

    // For tests: the section starts read, and the parts as lines of their
    // file ranges ("begin end readEnd", then how they join the parts beside).
    const std::vector<std::int64_t>& SectionStarts() const { return starts_; }
    QString PartRanges() const;

private:
    enum class Content { kUnknown, kNone, kSome };
    // The column widths that the pieces of one table cut apart share: those
    // of its widest cells, as the whole table has them.
    struct TableWidths {
        std::vector<qreal> content;     // the widest cell content of each column yet
        std::vector<qreal> constraint;  // the fixed column widths that give them
        bool set = false;               // constraint found
        bool off = false;               // a table that sets its widths itself
        int version = 0;                // grows when a column widens
        // The cells whose text is widest in each column by the font's
        // advances, found as the table is cut: the parts that hold them are
        // laid out before any other, so that the table has its widths
        // before a piece of it is shown.
        struct Widest {
            qreal estimate = 0;
            qint64 offset = 0;
        };
        std::vector<std::vector<Widest>> widest;
        int widestVersion = 0;  // grows when another cell is found widest
        int widestLaid = -1;    // the widest cells whose parts were laid out
        qreal rowHeight = 0;    // of a row, as a piece of rows alone lays it out
        int rowWidth = -1;      // the width that was at
    };
    // One part of the page.
    struct Part {
        std::unique_ptr<QTextDocument> doc;
        // Where it lies in the page file.
        qint64 begin = 0;
        qint64 end = 0;       // its own bytes end here
        qint64 readEnd = 0;   // it is read up to here (past end by the row it shares)
        std::vector<OpenElement> open;  // elements open at begin (a piece of a section)
        bool pageStart = false;  // the page's start, read as a page of its own
        bool unplanned = false;  // the rest of the page, not yet made into parts
        int sections = 0;        // sections begun in it
        std::shared_ptr<TableWidths> above;  // its first table goes on from the part above
        std::shared_ptr<TableWidths> below;  // its last table goes on in the part below
        bool lineAbove = false;  // its first line of text goes on from the part above
        bool lineBelow = false;  // its last one goes on in the part below
        bool blockAbove = false;  // the line it shares with the part above is a whole block
        bool blockBelow = false;
        bool goesOn = false;     // a line (a run of text) too long for one part goes on in it
        bool note = false;       // the note below a page cut short, not read from the file
        int units = 0;           // its own rows (lines) when it holds nothing else
        bool JoinedAbove() const { return above || lineAbove; }
        bool JoinedBelow() const { return below || lineBelow; }
        int aboveVersion = -1;   // the widths its document was laid out with
        int belowVersion = -1;
        // Its layout.
        qreal top = 0;          // page height of the document's top
        int width = -1;         // the width its size is known at (-1: estimated)
        bool changed = false;   // its text or widths changed since
        bool docLaid = false;   // the document is laid out at that width
        QSizeF size;            // of its layout, or an estimate
        qreal lastBottom = 0;   // where its last block ends in it
        qreal joinTop = 0;      // where the row or line it shares with the part above begins
        qreal joinBottom = 0;   // where the row or line it shares with the part below begins
        qreal firstTopMargin = 0;    // of its first block
        qreal lastBottomMargin = 0;  // of its last block
        qreal gapBelow = 0;     // between its last block and the next part's first
        int ownStart = 0;
        int ownEnd = -1;        // -1: not known before its document is read
        Content links = Content::kUnknown;
        Content names = Content::kUnknown;
    };

    void Restart();
    bool ReadSize(qint64& size);
    bool PlanTextStep(const ::OpenedRegularFile& file, qint64& budget);
    void EndPlan();
    void TextMargins(const Part& part, QTextDocument& doc) const;
    bool SectionsFit(const std::vector<std::int64_t>& starts, qint64 from, qint64 fileEnd) const;
    bool PlanStep(qint64 budget);
    void ForgetUncutTables();
    qint64 BodyStart(qint64 limit) const;
    void ClosePart(qint64 end, qint64 readEnd);
    void DropPlaceholder();
    std::unique_ptr<QTextDocument> NewDocument(bool sized = true) const;
    std::unique_ptr<QTextDocument> ReadDocument(std::size_t i);
    void NoteContent(Part& part, const QTextDocument& doc);
    bool SourceText(std::size_t i, const QByteArray& bytes, HtmlText& text) const;
    static void OwnRange(const Part& part, const HtmlText& text, int& start, int& end);
    void Load(std::size_t i);
    void Unload(std::size_t i);
    bool Kept(std::size_t i) const;
    void ApplyWidths(Part& part, QTextDocument& doc);
    void MeasureWidths(std::size_t i);
    void NoteCells(const std::vector<TableCell>& cells, std::string_view window, qint64 before);
    const std::vector<qreal>& Advances();
    void LayOutWidest(const std::shared_ptr<TableWidths>& widths);
    static bool WidestLaid(const std::shared_ptr<TableWidths>& widths)
    {
        return !widths || widths->off || widths->widestLaid == widths->widestVersion;
    }
    int PartHolding(qint64 offset) const;
    bool NearWaiting() const;
    qreal UnitHeight(const Part& part) const;
    // Whether part holds lines of a text file alone, all of one height (not
    // the first or last, which hold the margins of the page and its <pre>).
    bool TextLines(const Part& part) const
    {
        return text_ && !part.pageStart && !part.note && !part.unplanned && part.end < fileEnd_;
    }
    void NoteUnitHeight(const Part& part);
    bool NeedsLayout(const Part& part) const { return !part.unplanned && (part.width != width_ || part.changed); }
    bool Ready(const Part& part) const { return part.unplanned || (part.doc && part.docLaid && !NeedsLayout(part)); }
    void ClearParts();
    void AddPart(Part part);
    void CountWaiting();
    // With widest, the parts that hold the widest cells of its tables cut
    // apart first.
    void LayOut(std::size_t i, bool widest = true);
    void PlaceParts();

    QUrl url_;
    std::shared_ptr<ResourceRefusals> refusals_;
    qint64 wholeLimit_ = kLargestWholePageBytes;
    int epoch_ = 0;
    QPaintDevice* device_;
    QFont font_;
    std::vector<Part> parts_;
    QSizeF size_;
    QBrush background_;
    int width_ = -1;
    int waiting_ = 0;              // parts that wait for their layout
    std::size_t placeFrom_ = 0;    // the first part whose place may have changed
    qreal laidHeight_ = 0;         // height and bytes of the laid-out parts,
    qreal laidBytes_ = 0;          // for estimates of the others
    qreal lineHeight_ = 0;         // of a line of text, as a piece of lines alone lays it out
    int lineWidth_ = -1;           // the width that was at
    std::vector<qreal> advance_;   // of the font's ASCII characters, for the widest cells
    qreal keepTop_ = 0;            // page heights whose documents are kept
    qreal keepBottom_ = 0;

    // A page read in parts; grows_ for one that grows by sections.
    bool growing_ = false;
    bool grows_ = false;
    bool text_ = false;        // a text file, shown line by line
    QString note_;             // said below a page cut short (LoadPieces)
    QString head_;             // the page's start up to its body tag: the setting of every section
    bool headRead_ = false;    // head_ and root_ were read from the page's start
    QTextFrameFormat root_;    // the frame format of every part below the page's start
    bool utf8_ = false;
    qint64 sniffed_ = 0;       // leading bytes the character set was decided from
    std::size_t taken_ = 0;    // section starts read (the last of them still grows)
    qint64 lastStart_ = 0;     // the offset of the last of them
    std::vector<std::int64_t> starts_;  // all of them
    qint64 fileEnd_ = 0;
    // Where making parts goes on.
    struct Plan {
        bool active = false;
        Part current;              // the part being made, up to pos
        qint64 pos = 0;            // where the file is read on
        std::size_t section = 0;   // the first section starting at or after pos
        std::vector<OpenElement> open;  // elements open at pos
        std::map<std::int64_t, std::shared_ptr<TableWidths>> tables;  // of the tables cut, by their offset
        qint64 window = 0;         // bytes read at once
    };
    Plan plan_;
    QByteArray window_;
};

}  // namespace platform::detail
