#pragma once
// What the HTML view reads of a page file: HTML pages are Windows-1252 unless
// they declare UTF-8, the run's text files are shown as plain text, and a
// line break that closes a block is left out, as a browser shows it.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>

namespace platform::detail {

// The run's text files (".txt") are shown line by line, mark-up as text.
bool IsPlainTextPage(const QUrl& url);
QString PlainTextAsPage(const QByteArray& bytes);

// How many leading bytes of an HTML page decide its character set.
inline constexpr int kCharsetSniffBytes = 2048;
// Whether the leading bytes of an HTML page declare UTF-8.
bool DeclaresUtf8(const QByteArray& leadingBytes);
// HTML bytes (a whole page or a run of whole elements of one) as the view
// parses them.
QString HtmlForView(const QByteArray& bytes, bool utf8);

// The bytes of a local file from offset on (at most maxBytes of them when
// that is not negative); false when it cannot be read.
bool ReadFileFrom(const QString& path, qint64 offset, QByteArray& bytes, qint64 maxBytes = -1);

// Opens a page's file for reading only when it is a regular file: a FIFO at
// its name is never waited on.
bool OpenPageFile(QFile& file, const QString& path);
// The whole page at url as the view parses it; a null string when the
// file cannot be read.
QString PageSource(const QUrl& url);

}  // namespace platform::detail
