#include "platform/detail/html_page_source.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <unistd.h>

#include "platform/regular_file.h"

namespace platform::detail {

bool IsPlainTextPage(const QUrl& url)
{
    return url.path().endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
}

QString PlainTextAsPage(const QByteArray& bytes)
{
    // Valid UTF-8 is read as such, anything else as Windows-1252.
    QStringDecoder utf8("UTF-8");
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QStringDecoder("windows-1252")(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.remove(QChar('\r'));
    return QStringLiteral("<html><body><pre>") + text.toHtmlEscaped() + QStringLiteral("</pre></body></html>");
}

bool DeclaresUtf8(const QByteArray& leadingBytes)
{
    return leadingBytes.left(kCharsetSniffBytes).toLower().contains("charset=utf-8");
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

bool OpenPageFile(QFile& file, const QString& path)
{
    const int fd = OpenRegularFile(QFile::encodeName(path).toStdString());
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool ReadFileFrom(const QString& path, qint64 offset, QByteArray& bytes, qint64 maxBytes)
{
    QFile file;
    if (!OpenPageFile(file, path) || (offset > 0 && !file.seek(offset)))
        return false;
    // No further than the size the file had when it was opened.
    const qint64 rest = std::max<qint64>(file.size() - offset, 0);
    bytes = file.read(maxBytes < 0 ? rest : std::min(maxBytes, rest));
    return true;
}

QString PageSource(const QUrl& url)
{
    QByteArray bytes;
    if (!url.isLocalFile() || !ReadFileFrom(url.toLocalFile(), 0, bytes))
        return QString();
    if (IsPlainTextPage(url))
        return PlainTextAsPage(bytes);
    return HtmlForView(bytes, DeclaresUtf8(bytes));
}

}  // namespace platform::detail
