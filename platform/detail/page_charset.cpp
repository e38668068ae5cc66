/*
 * Finds the character set a page declares, checks whether a whole file is UTF-8, and finds where a
 * piece of UTF-8 text can end without splitting a character.
 */
#include "platform/detail/page_charset.h"

#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <cstring>

namespace platform::detail {

namespace {

constexpr int kDeclarationBytes = 2048;

bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

DeclaredCharset CharsetDeclared(const QByteArray& leadingBytes)
{
    // Only the first match counts, with or without a quote before the name.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Mark-up is ASCII in every character set a page may have.
    const QRegularExpressionMatch declared = charset.match(QString::fromLatin1(leadingBytes.left(kDeclarationBytes)));
    if (!declared.hasMatch())
        return DeclaredCharset::kNone;
    const QString name = declared.captured(1).toLower();
    return name == QStringLiteral("utf-8") || name == QStringLiteral("utf8") ? DeclaredCharset::kUtf8
                                                                               : DeclaredCharset::kOther;
}

bool IsUtf8File(const QByteArray& bytes)
{
    Utf8Check check;
    check.Feed(bytes);
    return check.IsUtf8();
}

std::size_t WholeCharactersEnd(const char* bytes, std::size_t size)
{
    std::size_t lead = size;
    // Steps back over at most four bytes, the longest UTF-8 character. For 41 E2 82, lead stops at
    // 1, length is 3, and 1 + 3 > 3 returns 1, leaving the cut character out.
    while (lead > 0 && size - lead < 4) {
        --lead;
        if (!Continues(bytes[lead]))
            break;
    }
    // Only an empty piece gets here; it has no byte to read.
    if (lead == size)
        return size;
    const auto first = static_cast<unsigned char>(bytes[lead]);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return lead + length > size ? lead : size;
}

}  // namespace platform::detail
