// The character set a page is read in: as it declares, or else UTF-8 when
// all of it is valid UTF-8 or it starts with a byte order mark, whatever
// the pieces it is read in; and a page cut where no row ends is cut between
// characters.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/detail/page_charset.h"

namespace {

using platform::detail::CharsetDeclared;
using platform::detail::DeclaredCharset;
using platform::detail::Utf8Check;
using platform::detail::WholeCharactersEnd;

TEST(PageCharset, TheDeclarationIsReadFromTheLeadingBytes)
{
    const struct {
        const char* head;
        DeclaredCharset declared;
    } cases[] = {
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">", DeclaredCharset::kOther},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">", DeclaredCharset::kUtf8},
        {"<meta charset=\"utf-8\">", DeclaredCharset::kUtf8},
        {"<meta charset='utf8'>", DeclaredCharset::kUtf8},
        {"<META CHARSET = iso-8859-1>", DeclaredCharset::kOther},
        {"<title>charset</title>", DeclaredCharset::kNone},
        {"<title>none</title>", DeclaredCharset::kNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharsetDeclared(QByteArray("<html><head>") + c.head), c.declared) << c.head;
    // Past the leading bytes a declaration counts no more.
    EXPECT_EQ(CharsetDeclared(QByteArray(4096, ' ') + "<meta charset=\"utf-8\">"), DeclaredCharset::kNone);
}

TEST(PageCharset, AFileIsUtf8WhenAllOfItIsOrItStartsWithTheMark)
{
    const std::string ascii(100, 'a');
    const struct {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {ascii, true},
        {ascii + "Gr\xC3\xB6\xC3\x9F" "e 3 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {ascii + "Gr\xF6\xDF" "e 3 \x80", false},                 // Windows-1252
        {ascii + "\xC3", false},                                   // cut off at the end
        {ascii + "\xC0\xAF", false},                               // overlong
        {ascii + "\xED\xA0\x80", false},                           // a surrogate
        {ascii + "\xF4\x90\x80\x80", false},                       // above U+10FFFF
        {"\xEF\xBB\xBF" + ascii + "Gr\xF6\xDF" "e", true},         // the mark decides
        {"\xEF\xBB" + ascii, false},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, c.bytes.size()}) {
            Utf8Check check;
            for (std::size_t from = 0; from < c.bytes.size(); from += piece)
                check.Feed(c.bytes.data() + from, std::min(piece, c.bytes.size() - from));
            EXPECT_EQ(check.IsUtf8(), c.utf8) << c.bytes.substr(100) << " in pieces of " << piece;
        }
    }
}

TEST(PageCharset, ACutNeverFallsInsideACharacter)
{
    const struct {
        std::string bytes;
        std::size_t end;
    } cases[] = {
        {"abc", 3},
        {"ab\xC3\xB6", 4},
        {"ab\xC3", 2},
        {"ab\xE2\x82\xAC", 5},
        {"ab\xE2\x82", 2},
        {"ab\xE2", 2},
        {"ab\xF0\x9F\x98", 2},
        {"ab\xF0\x9F\x98\x80", 6},
        {"\xC3\xB6\xC3\xB6\xC3", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WholeCharactersEnd(c.bytes.data(), c.bytes.size()), c.end) << c.bytes;
}

}  // namespace
