#pragma once
// What the HTML view reads of a page file: each page in its character set
// (see page_charset.h), the run's text files as plain text, and a line
// break that closes a block is left out, as a browser shows it.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <string>

namespace platform::detail {

// The run's text files (".txt") are shown line by line, mark-up as text.
bool IsPlainTextPage(const QUrl& url);
QString PlainTextAsPage(const QByteArray& bytes);
// Lines of a text file (whole lines, or a piece of a line) in the character
// set the whole file is read in, as a <pre> of the page holds them; with
// fileStart, from the file's first byte (where a byte order mark is left out).
QString PlainTextPiece(const QByteArray& bytes, bool utf8, bool fileStart);
// The same lines as text, before they are escaped for the <pre>.
QString PlainTextLines(const QByteArray& bytes, bool utf8, bool fileStart);

// How many leading bytes of an HTML page decide its character set.
inline constexpr int kCharsetSniffBytes = 2048;
// Whether the leading bytes of an HTML page declare UTF-8.
bool DeclaresUtf8(const QByteArray& leadingBytes);
// Whether a whole HTML page is read as UTF-8: as it declares, or else as
// its bytes are.
bool HtmlIsUtf8(const QByteArray& bytes);
// HTML bytes (a whole page or a run of whole elements of one) as the view
// parses them.
QString HtmlForView(const QByteArray& bytes, bool utf8);

// The name of a local file as the system takes it.
std::string NativePath(const QString& path);

// The most of a page the view reads whole into one document (a page that a
// link leads to, such as the run's text file of a series of a million
// values, or a report read afresh). The view lays out a megabyte in one to
// six seconds (dense tables take longest), so a page of this size holds it
// up for minutes at most; of a larger one it shows only the first lines
// (PageSource).
inline constexpr qint64 kLargestWholePageBytes = 32 * 1024 * 1024;

// Up to maxBytes bytes of a local file from offset on (fewer at the end of
// the size it had when it was opened); false when it cannot be read.
bool ReadFileFrom(const QString& path, qint64 offset, QByteArray& bytes, qint64 maxBytes);

// Tables nested deeper than this in a page read whole are not shown: the
// text layout takes time that grows with a power of the depth (64 KB of
// tables eight deep take over half a second, one table sixteen deep as
// long, twenty-four deep minutes).
inline constexpr int kDeepestTables = 6;

// Where the first table nested deeper than kDeepestTables starts in html;
// -1 where none is.
qsizetype DeeperTablesStart(const QString& html);

// The whole page at url as the view parses it, read within mostBytes: of a
// larger file the lines that lie within them, and a note below that names
// the file and the limit; of a page whose tables nest deeper than
// kDeepestTables what comes before the first deeper one, and a note. A
// null string when the file cannot be read.
QString PageSource(const QUrl& url, qint64 mostBytes);

// What of a page file of size bytes a view that reads it in parts shows,
// as PageSource shows it within mostBytes: its bytes up to end (the lines
// within the limit, and what comes before tables nested too deep), and a
// note (HTML) below them where the page is cut short; whether it is read
// as UTF-8 (as an HTML page declares, or else as what is shown of it is).
struct PageExtent {
    qint64 end = 0;
    QString note;
    bool utf8 = false;
};
PageExtent ReadPageExtent(const QUrl& url, qint64 size, qint64 mostBytes);

// Where in the first end bytes of the HTML page at path the element named
// name begins its name (a name="name" or an id="name", quoted or not, its
// characters as they are or written as character references), -1 where
// none is: a pass over the file's bytes (in UTF-8, else Latin-1), a window
// at a time, so that a named anchor is found without reading the page into
// documents.
qint64 NamedAnchorOffset(const QString& path, qint64 end, const QString& name, bool utf8);

// A resource that a page names (its style sheet, a picture), read as the
// page is: only a local regular file, within mostBytes; null otherwise,
// and tooLarge set when the file holds more.
QByteArray ResourceBytes(const QUrl& url, qint64 mostBytes, bool* tooLarge = nullptr);

}  // namespace platform::detail
