#include "platform/detail/page_charset.h"

#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <cstring>

namespace platform::detail {

namespace {

constexpr unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
constexpr int kDeclarationBytes = 2048;

bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

DeclaredCharset CharsetDeclared(const QByteArray& leadingBytes)
{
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

void Utf8Check::Feed(const char* text, std::size_t count)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < count; ++i, ++seen_) {
        if (seen_ < 3 && markBytes_ == static_cast<int>(seen_) && bytes[i] == kByteOrderMark[seen_])
            ++markBytes_;
        if (!valid_) {
            if (seen_ >= 3) {
                seen_ += count - i;
                return;  // nothing changes the answer any more
            }
            continue;
        }
        if (pending_ == 0 && seen_ >= 3) {
            // Runs of ASCII a word at a time.
            std::size_t run = i;
            for (std::uint64_t word; run + 8 <= count; run += 8) {
                std::memcpy(&word, bytes + run, 8);
                if (word & 0x8080808080808080ULL)
                    break;
            }
            while (run < count && bytes[run] < 0x80)
                ++run;
            seen_ += run - i;
            i = run;
            if (i == count)
                return;
        }
        const unsigned char b = bytes[i];
        if (pending_ > 0) {
            if (b < low_ || b > high_) {
                valid_ = false;
                continue;
            }
            --pending_;
            low_ = 0x80;
            high_ = 0xBF;
        } else if (b >= 0x80) {
            // The second byte's range rules out overlong forms, surrogates
            // and code points above U+10FFFF.
            if (b >= 0xC2 && b <= 0xDF) {
                pending_ = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                pending_ = 2;
                low_ = b == 0xE0 ? 0xA0 : 0x80;
                high_ = b == 0xED ? 0x9F : 0xBF;
            } else if (b >= 0xF0 && b <= 0xF4) {
                pending_ = 3;
                low_ = b == 0xF0 ? 0x90 : 0x80;
                high_ = b == 0xF4 ? 0x8F : 0xBF;
            } else {
                valid_ = false;
            }
        }
    }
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
    while (lead > 0 && size - lead < 4) {
        --lead;
        if (!Continues(bytes[lead]))
            break;
    }
    if (lead == size)
        return size;
    const auto first = static_cast<unsigned char>(bytes[lead]);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return lead + length > size ? lead : size;
}

}  // namespace platform::detail
