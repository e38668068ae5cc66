#pragma once
// A page of the HTML view as text documents laid out one below the other.
//
// An ordinary page is one document. A page that only grows at its end (the
// report) is read in sections: the caller names the byte offsets where they
// begin, and whatever a section opens it also closes. The sections go into
// documents of a few dozen each; a new section changes only the last
// document, so that showing it costs the same however long the page is. The
// text and its layout are those of the whole page read at once.

#include <QFont>
#include <QTextDocument>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <vector>

class QPaintDevice;

namespace platform::detail {

class HtmlPage {
public:
    // Documents lay text out for device (the view's viewport) in font.
    HtmlPage(const QUrl& url, QPaintDevice* device, const QFont& font);
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    const QUrl& Url() const { return url_; }

    // Reads the whole page into one document; a missing file gives an
    // empty page.
    void LoadWhole();
    // Reads the page in sections beginning at these file offsets (ascending).
    // When keep is set and the offsets continue those of the last call, the
    // page keeps what it read before the last section and reads the file
    // only from there on; otherwise it reads the whole file.
    void LoadSections(const std::vector<std::int64_t>& sectionStarts, bool keep);
    // Whether the page grows by sections (else it is one whole document).
    bool Growing() const { return growing_; }

    // The width the documents are laid out at.
    void SetWidth(int width);
    void SetFont(const QFont& font);
    // Lays out the documents that show page heights top to bottom as the
    // page lies now, and the last one (where the page grows), then places
    // all of them. The others keep their layout at an earlier width, or an
    // estimate of their height, until LayoutStep or FinishLayout comes to
    // them, so that a long page is shown without a long wait.
    void LayoutRange(qreal top, qreal bottom);
    // Lays out documents that wait, those nearest to page height near
    // first, for about budgetMs milliseconds; false when none wait any more.
    bool LayoutStep(qreal near, int budgetMs);
    void FinishLayout();
    // Lays out document i now, so that places in it are exact.
    void LayoutPart(int i);
    bool Waiting() const { return waiting_ > 0; }
    // Width and height of the page as it lies now.
    QSizeF Size() const { return size_; }

    int PartCount() const { return static_cast<int>(parts_.size()); }
    QTextDocument& Document(int i) const { return *parts_[i].doc; }
    qreal PartTop(int i) const { return parts_[i].top; }
    // The part that shows page height y (the first or last when outside).
    int PartAt(qreal y) const;

    // The page as plain text, blocks separated by line ends.
    QString PlainText() const;

private:
    // One document of the page.
    struct Part {
        std::unique_ptr<QTextDocument> doc;
        qreal top = 0;         // page height of the document's top
        int sections = 0;      // sections begun in it
        qint64 bytes = 0;      // file bytes of its finished sections (and the page's start)
        int width = -1;        // the width it is laid out at (-1: not yet)
        bool changed = false;  // its text changed since
        QSizeF size;           // of its layout, or an estimate
        qreal lastBottom = 0;  // where its last block ends in it
        qreal gapBelow = 0;    // between its last block and the next document's first
        int laidCharacters = 0;  // its characters when it was laid out
    };

    void Restart();
    bool ReadLive(QByteArray& bytes);
    bool SectionsFit(const std::vector<std::int64_t>& starts, qint64 fileEnd) const;
    void StartWith(const QByteArray& headBytes, bool complete);
    void RemoveLiveSection();
    void AppendSections(std::size_t part, const QByteArray& bytes);
    bool PartFull(const Part& part) const;
    std::unique_ptr<QTextDocument> NewDocument() const;
    bool NeedsLayout(const Part& part) const { return part.width != width_ || part.changed; }
    void ClearParts();
    void AddPart(std::unique_ptr<QTextDocument> doc);
    void MarkChanged(std::size_t i);
    void CountWaiting();
    void LayOut(std::size_t i);
    void PlaceParts();

    QUrl url_;
    QPaintDevice* device_;
    QFont font_;
    std::vector<Part> parts_;
    QSizeF size_;
    int width_ = -1;
    int waiting_ = 0;              // documents that wait for their layout
    std::size_t placeFrom_ = 0;    // the first document whose place may have changed
    qreal laidHeight_ = 0;         // height and characters of the laid-out documents,
    qreal laidCharacters_ = 0;     // for estimates of the others

    // A growing page.
    bool growing_ = false;
    QString head_;             // the page's start up to its body tag: the setting of every section
    bool utf8_ = false;
    qint64 sniffed_ = 0;       // leading bytes the character set was decided from
    std::size_t taken_ = 0;    // section starts read (the last of them still grows)
    qint64 liveStart_ = 0;     // file offset of the part that still grows (0: the page's start)
    int liveDocPos_ = 0;       // where it begins in the last document
};

}  // namespace platform::detail
