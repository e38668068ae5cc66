// Text through the clipboard comes back as it went, also where it is long
// enough to be read in slices.

#include <gtest/gtest.h>

#include <string>

#include "platform/clipboard_text.h"

namespace {

TEST(ClipboardText, LongTextComesBackWholeAcrossItsSlices)
{
    // Four-byte characters (a surrogate pair each in UTF-16) lie across
    // every slice end a reader might choose; the rest mixes one-, two- and
    // three-byte characters.
    std::string text;
    const std::string pieces[] = {"1.5\t", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\r\n"};
    for (std::size_t i = 0; text.size() < (std::size_t(1) << 24); ++i)
        text += pieces[(i * 7 + i / 5) % 5];
    // One byte, then nothing but surrogate pairs: every even count of
    // UTF-16 units from the start ends inside a pair.
    std::string pairs = "x";
    for (int i = 0; i < 3000000; ++i)
        pairs += "\xF0\x9F\x98\x80";
    for (const std::string& t : {text, pairs, std::string("x"), std::string("\xF0\x9F\x98\x80")}) {
        ASSERT_TRUE(platform::SetClipboardText(t));
        const auto back = platform::GetClipboardText();
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->size(), t.size());
        EXPECT_TRUE(*back == t);
    }
}

}  // namespace
