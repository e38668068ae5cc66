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

    // Lays the documents out at this width (only those not yet laid out at
    // it) and places them.
    void Layout(int width);
    void SetFont(const QFont& font);
    // Width and height of the laid-out page.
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
        qreal top = 0;      // page height of the document's top
        int sections = 0;   // sections begun in it
        qint64 bytes = 0;   // file bytes of its finished sections (and the page's start)
    };

    void Restart();
    bool ReadLive(QByteArray& bytes);
    bool SectionsFit(const std::vector<std::int64_t>& starts, qint64 fileEnd) const;
    void StartWith(const QByteArray& headBytes, bool complete);
    void RemoveLiveSection();
    void AppendSections(std::size_t part, const QByteArray& bytes);
    bool PartFull(const Part& part) const;
    std::unique_ptr<QTextDocument> NewDocument() const;
    void PlaceParts(std::size_t from);

    QUrl url_;
    QPaintDevice* device_;
    QFont font_;
    std::vector<Part> parts_;
    QSizeF size_;
    int width_ = -1;

    // A growing page.
    bool growing_ = false;
    QString head_;             // the page's start up to its body tag: the setting of every section
    bool utf8_ = false;
    qint64 sniffed_ = 0;       // leading bytes the character set was decided from
    std::size_t taken_ = 0;    // section starts read (the last of them still grows)
    qint64 liveStart_ = 0;     // file offset of the part that still grows (0: the page's start)
    int liveDocPos_ = 0;       // where it begins in the last document
    std::size_t firstChanged_ = 0;  // the first document changed since the last layout
};

}  // namespace platform::detail
