#include "platform/detail/html_page_source.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cstring>

#include "platform/detail/page_charset.h"
#include "platform/regular_file.h"

namespace platform::detail {

bool IsPlainTextPage(const QUrl& url)
{
    return url.path().endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
}

QString PlainTextLines(const QByteArray& bytes, bool utf8, bool fileStart)
{
    // A byte order mark is left out only where the file begins.
    const QStringConverter::Flags flags = fileStart ? QStringConverter::Flag::Default
                                                    : QStringConverter::Flag::ConvertInitialBom;
    QString text = QStringDecoder(utf8 ? "UTF-8" : "windows-1252", flags)(bytes);
    if (fileStart && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.remove(QChar('\r'));
    return text;
}

QString PlainTextPiece(const QByteArray& bytes, bool utf8, bool fileStart)
{
    return PlainTextLines(bytes, utf8, fileStart).toHtmlEscaped();
}

QString PlainTextAsPage(const QByteArray& bytes)
{
    return QStringLiteral("<html><body><pre>") + PlainTextPiece(bytes, IsUtf8File(bytes), true) +
           QStringLiteral("</pre></body></html>");
}

bool DeclaresUtf8(const QByteArray& leadingBytes)
{
    return CharsetDeclared(leadingBytes.left(kCharsetSniffBytes)) == DeclaredCharset::kUtf8;
}

bool HtmlIsUtf8(const QByteArray& bytes)
{
    const DeclaredCharset declared = CharsetDeclared(bytes.left(kCharsetSniffBytes));
    return declared == DeclaredCharset::kNone ? IsUtf8File(bytes) : declared == DeclaredCharset::kUtf8;
}

QString HtmlForView(const QByteArray& bytes, bool utf8)
{
    QStringDecoder decoder(utf8 ? "UTF-8" : "windows-1252");
    QString page = decoder(bytes);
    // A line break that ends a table cell, heading, paragraph or list item
    // adds no empty line in a browser, while the text engine would show one
    // (a report table row twice as tall). The file keeps its bytes; only the
    // shown page leaves such breaks out.
    static const QRegularExpression closingBreak(QStringLiteral("<br\\s*/?>(\\s*</(?:td|th|h[1-6]|p|li|div)\\s*>)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    return page.replace(closingBreak, QStringLiteral("\\1"));
}

std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool ReadFileFrom(const QString& path, qint64 offset, QByteArray& bytes, qint64 maxBytes)
{
    bytes.clear();
    const OpenedRegularFile file(NativePath(path));
    if (!file.IsOpen() || offset < 0 || maxBytes < 0)
        return false;
    const unsigned long long from = static_cast<unsigned long long>(offset);
    const unsigned long long rest = file.Size() > from ? file.Size() - from : 0;
    bytes.resize(static_cast<qsizetype>(std::min<unsigned long long>(static_cast<unsigned long long>(maxBytes), rest)));
    const long long got = file.ReadAt(from, bytes.data(), static_cast<std::size_t>(bytes.size()));
    if (got < 0) {
        bytes.clear();
        return false;
    }
    bytes.truncate(static_cast<qsizetype>(got));
    return true;
}

qsizetype DeeperTablesStart(const QString& html)
{
    static const QRegularExpression tableTag(QStringLiteral("<(/?)table\\b"), QRegularExpression::CaseInsensitiveOption);
    int depth = 0;
    for (QRegularExpressionMatchIterator it = tableTag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch tag = it.next();
        if (!tag.captured(1).isEmpty())
            depth = std::max(depth - 1, 0);
        else if (++depth > kDeepestTables)
            return tag.capturedStart();
    }
    return -1;
}

namespace {

QString LimitNote(const QString& path, qint64 mostBytes)
{
    const QString limit = QString::fromStdString(ByteCountText(static_cast<std::size_t>(mostBytes)));
    return QStringLiteral("<p><b>The file %1 holds more than %2: only the lines within its first %2 are shown.</b></p>")
        .arg(path.toHtmlEscaped(), limit);
}

QString DeepTablesNote(const QString& path)
{
    return QStringLiteral("<p><b>The file %1 nests tables more than %2 deep: only what comes before the deeper "
                          "ones is shown.</b></p>")
        .arg(path.toHtmlEscaped())
        .arg(kDeepestTables);
}

bool IsWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

PageExtent ReadPageExtent(const QUrl& url, qint64 size, qint64 mostBytes)
{
    PageExtent extent;
    const QString path = url.toLocalFile();
    const bool text = IsPlainTextPage(url);
    extent.end = size;
    constexpr qint64 kWindow = 1024 * 1024;
    QByteArray window;
    if (size > mostBytes) {
        // Only whole lines within the limit: the last line end before it.
        extent.end = 0;
        for (qint64 to = mostBytes; to > 0 && extent.end == 0;) {
            const qint64 from = std::max<qint64>(0, to - kWindow);
            if (!ReadFileFrom(path, from, window, to - from))
                break;
            const qsizetype at = window.lastIndexOf('\n');
            if (at >= 0)
                extent.end = from + at + 1;
            to = from;
        }
        extent.note = LimitNote(path, mostBytes);
    }
    // One pass over what is shown: the depth of its tables, and whether it
    // is UTF-8.
    Utf8Check utf8;
    DeclaredCharset declared = DeclaredCharset::kNone;
    const auto decided = [&] {
        return declared == DeclaredCharset::kNone ? utf8.IsUtf8() : declared == DeclaredCharset::kUtf8;
    };
    int depth = 0;
    for (qint64 from = 0; from < extent.end;) {
        if (!ReadFileFrom(path, from, window, std::min(kWindow, extent.end - from)) || window.isEmpty())
            break;
        const bool last = from + window.size() >= extent.end;
        if (text) {
            utf8.Feed(window);
            from += window.size();
            continue;
        }
        if (from == 0)
            declared = CharsetDeclared(window.left(kCharsetSniffBytes));
        qsizetype next = window.size();
        for (qsizetype at = window.indexOf('<'); at >= 0; at = window.indexOf('<', at + 1)) {
            if (!last && at + 8 > window.size()) {
                next = at;  // read again with the next window
                break;
            }
            qsizetype name = at + 1;
            const bool closing = name < window.size() && window[name] == '/';
            name += closing;
            if (window.mid(name, 5).toLower() != "table" || (name + 5 < window.size() && IsWordByte(window[name + 5])))
                continue;
            if (closing) {
                depth = std::max(depth - 1, 0);
            } else if (++depth > kDeepestTables) {
                extent.end = from + at;
                extent.note = DeepTablesNote(path);
                utf8.Feed(window.constData(), static_cast<std::size_t>(at));
                extent.utf8 = decided();
                return extent;
            }
        }
        utf8.Feed(window.constData(), static_cast<std::size_t>(next));
        from += next;
    }
    extent.utf8 = decided();
    return extent;
}

QString PageSource(const QUrl& url, qint64 mostBytes)
{
    if (!url.isLocalFile())
        return QString();
    const QString path = url.toLocalFile();
    QByteArray bytes;
    // One byte more than the limit tells a larger file.
    if (!ReadFileFrom(path, 0, bytes, mostBytes + 1))
        return QString();
    const bool cut = bytes.size() > mostBytes;
    if (cut) {
        // Only whole lines: a line break never lies inside a character or
        // (in the run's pages) inside a tag.
        bytes.truncate(std::max<qsizetype>(bytes.lastIndexOf('\n', mostBytes - 1) + 1, 0));
    }
    QString page = IsPlainTextPage(url) ? PlainTextAsPage(bytes) : HtmlForView(bytes, HtmlIsUtf8(bytes));
    if (cut) {
        const QString note = LimitNote(path, mostBytes);
        const qsizetype bodyEnd = IsPlainTextPage(url) ? page.lastIndexOf(QStringLiteral("</body>")) : -1;
        if (bodyEnd >= 0)
            page.insert(bodyEnd, note);
        else
            page += note;
    }
    if (!IsPlainTextPage(url)) {
        const qsizetype deeper = DeeperTablesStart(page);
        if (deeper >= 0) {
            page.truncate(deeper);
            page += DeepTablesNote(path);
        }
    }
    return page;
}

namespace {

bool IsSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Whether the value at at of window (name's bytes) is the value of a name
// or id attribute: the attribute, =, maybe a quote before it, and the same
// quote (or, unquoted, a space or the tag's end) after it.
bool IsNameValue(const QByteArray& window, qsizetype at, qsizetype length)
{
    qsizetype before = at;
    char quote = 0;
    if (before > 0 && (window[before - 1] == '"' || window[before - 1] == '\'')) {
        quote = window[before - 1];
        --before;
    }
    const qsizetype after = at + length;
    if (after >= window.size())
        return false;
    if (quote ? window[after] != quote : !(IsSpaceByte(window[after]) || window[after] == '>' || window[after] == '/'))
        return false;
    while (before > 0 && IsSpaceByte(window[before - 1]))
        --before;
    if (before == 0 || window[before - 1] != '=')
        return false;
    --before;
    while (before > 0 && IsSpaceByte(window[before - 1]))
        --before;
    for (const char* attribute : {"name", "id"}) {
        const qsizetype n = static_cast<qsizetype>(std::strlen(attribute));
        if (before >= n + 1 && window.mid(before - n, n).toLower() == attribute && IsSpaceByte(window[before - n - 1]))
            return true;
    }
    return false;
}

}  // namespace

namespace {

// Where the value of a name or id attribute that begins at at of window
// and holds a character reference ends (at its closing quote, or, unquoted,
// at a space or the tag's end); -1 when at begins no such value.
qsizetype ReferenceValueEnd(const QByteArray& window, qsizetype at)
{
    const char quote = at > 0 && (window[at - 1] == '"' || window[at - 1] == '\'') ? window[at - 1] : 0;
    qsizetype after = at;
    while (after < window.size() && (quote ? window[after] != quote
                                          : !(IsSpaceByte(window[after]) || window[after] == '>')))
        ++after;
    if (after >= window.size() || window.indexOf('&', at) < 0 || window.indexOf('&', at) >= after)
        return -1;
    return IsNameValue(window, at, after - at) ? after : -1;
}

// The file's offset of what find finds in the file's first end bytes, read
// a window at a time; -1 when nothing is found or the file cannot be read.
// find is given a window and the span [first, beyond) where a match of at
// most longest bytes may start with the bytes around it that tell its
// attribute (kAround on each side) in the window too: windows overlap by
// as much.
template <class Find>
qint64 FirstInWindows(const QString& path, qint64 end, qsizetype longest, Find&& find)
{
    constexpr qint64 kWindow = 1024 * 1024;
    constexpr qsizetype kAround = 64;
    const qint64 overlap = longest + 2 * kAround;
    QByteArray window;
    for (qint64 from = 0; from < end;) {
        if (!ReadFileFrom(path, from, window, std::min(kWindow, end - from)) || window.isEmpty())
            return -1;
        const bool last = from + window.size() >= end;
        const qsizetype first = from == 0 ? 0 : kAround;
        const qsizetype beyond = last ? window.size() : window.size() - longest - kAround;
        const qsizetype at = find(window, first, beyond);
        if (at >= 0)
            return from + at;
        if (last)
            break;
        from += window.size() - overlap;
    }
    return -1;
}

// The first named anchor whose name the page writes with a character
// reference (caf&eacute; for café): a value that begins as name does up to
// its first character that may be written so, read as the view reads it.
qint64 ReferencedAnchorOffset(const QString& path, qint64 end, const QString& name, bool utf8)
{
    qsizetype plain = 0;
    while (plain < name.size() && name[plain].unicode() < 0x80 && (name[plain].isLetterOrNumber() || name[plain] == u'-' || name[plain] == u'_'))
        ++plain;
    if (plain == name.size())
        return -1;  // a name that no page writes otherwise
    const QByteArray lead = name.left(plain).toLatin1() + '&';
    // A value is at most as long as each of the name's characters written
    // as the longest reference.
    const qsizetype longest = lead.size() + 12 * (name.size() - plain);
    return FirstInWindows(path, end, longest, [&](const QByteArray& window, qsizetype first, qsizetype beyond) -> qsizetype {
        for (qsizetype at = window.indexOf(lead, first); at >= 0 && at < beyond; at = window.indexOf(lead, at + 1)) {
            const qsizetype valueEnd = ReferenceValueEnd(window, at);
            if (valueEnd < 0 || valueEnd - at > longest)
                continue;
            const QByteArray value = window.mid(at, valueEnd - at);
            const QString text = utf8 ? QString::fromUtf8(value) : QString::fromLatin1(value);
            if (QTextDocumentFragment::fromHtml(text).toPlainText() == name)
                return at;
        }
        return -1;
    });
}

}  // namespace

qint64 NamedAnchorOffset(const QString& path, qint64 end, const QString& anchor, bool utf8)
{
    const QByteArray name = utf8 ? anchor.toUtf8() : QStringEncoder(QStringEncoder::Latin1)(anchor);
    if (name.isEmpty() || name.size() > 4096)
        return -1;
    const qint64 found = FirstInWindows(path, end, name.size(), [&](const QByteArray& window, qsizetype first, qsizetype beyond) -> qsizetype {
        for (qsizetype at = window.indexOf(name, first); at >= 0 && at < beyond; at = window.indexOf(name, at + 1))
            if (IsNameValue(window, at, name.size()))
                return at;
        return -1;
    });
    if (found >= 0)
        return found;
    return ReferencedAnchorOffset(path, end, anchor, utf8);
}

QByteArray ResourceBytes(const QUrl& url, qint64 mostBytes, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    if (!url.isLocalFile())
        return QByteArray();
    std::string bytes;
    const WholeFileRead read = ReadRegularFileWithin(NativePath(url.toLocalFile()), static_cast<std::size_t>(mostBytes), bytes);
    if (tooLarge)
        *tooLarge = read == WholeFileRead::kTooLarge;
    if (read != WholeFileRead::kRead)
        return QByteArray();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace platform::detail
