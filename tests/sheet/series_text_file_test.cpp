/*
 * Pins down what the two text readers, ReadSeriesText and ReadIndexedText, make of raw bytes. Each
 * table row is written to a file, read into a container that already holds something, and compared
 * as a whole. That starting content shows the difference between them: numbers are appended to the
 * series, while labels replace the table.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "sheet/SeriesTextFile.h"
#include "support/test_support.h"

namespace {

// Binary mode keeps line ends, Ctrl-Z and non-ASCII bytes exactly as the case spells them.
std::string WriteText(const std::string& text)
{
    const std::string path = testsupport::MakeTempFolder("series") + "s.txt";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace

TEST(SeriesTextFile, NumbersOfATextInOrder)
{
    struct Case {
        std::string text;
        std::vector<double> values;
    };
    // Some literals are split after a hex escape because the escape would otherwise swallow the
    // hex digits that follow it, as in "\x1a" "34".
    const Case cases[] = {
        {"1,5 2,5", {1.5, 2.5}},
        {"1e+5\r\n2,5E-3\r\n-3.5e2x", {1e5, 2.5e-3, -350}},
        {"Time Series\n1\n2\n", {1, 2}},   // words without digits give nothing
        {"3\n0", {3, 0}},                  // last token without line end
        {"5\n-", {5}},
        {"-- e E , . a-b", {}},
        {"", {}},
        {"1,234.5;x+5;7e+", {1.234, 5, 7}},  // a thousands comma cuts at the second point
        {"12\x1a" "34", {12}},               // Ctrl-Z ends the text
        {"Test1 0.25", {1, 0.25}},
        {"\xEF\xBB\xBF" "1\n2", {1, 2}},  // a byte-order mark is no number
    };
    for (const Case& c : cases) {
        std::vector<double> series = {42};  // readers append
        ASSERT_EQ(ReadSeriesText(WriteText(c.text), series), FileReadStatus::Ok) << c.text;
        std::vector<double> expected = {42};
        expected.insert(expected.end(), c.values.begin(), c.values.end());
        EXPECT_EQ(series, expected) << c.text;
    }
    std::vector<double> untouched = {1};
    EXPECT_EQ(ReadSeriesText("/nonexistent/folder/x.txt", untouched), FileReadStatus::CannotOpen);
    EXPECT_EQ(untouched, std::vector<double>{1});
}

TEST(SeriesTextFile, IndexedLabels)
{
    struct Case {
        std::string text;
        LabelTable labels;
    };
    const std::string longText(300, 'L');
    const std::string kSize = "Gr\xC3\xB6\xC3\x9F" "e";  // Größe
    std::string longUtf8, cutUtf8;
    // The first 199 rounds fill cutUtf8 and the other 101 fill longUtf8; joined below, they make
    // 300 characters in 900 bytes, of which 597 bytes are expected back.
    for (int i = 0; i < 300; ++i)
        (i < 199 ? cutUtf8 : longUtf8) += "\xE2\x82\xAC";  // €
    longUtf8 = cutUtf8 + longUtf8;
    LabelTable lastOnly(1000003, " ");
    lastOnly[1000000] = "last";
    // An index equal to the table's size appends one entry. A larger one pads with " " and leaves
    // two spare entries behind it: index 5 after one label gives 8 entries, index 1 in an empty
    // table gives 4, and 1000000 gives 1000003. A repeated index inserts before the earlier label,
    // so "b" moves to place 1. The indexes -1 and 2000000 are skipped.
    const Case cases[] = {
        {"0\ta\n5\tf\n", {"a", " ", " ", " ", " ", "f", " ", " "}},
        {"-1\tneg\n2000000\tbig\n1\tb\r\n", {" ", "b", " ", " "}},
        {"1000000\tlast\n", lastOnly},
        {"0\t" + longText + "\n", {std::string(199, 'L')}},
        {"0\ta\n1\tb", {"a"}},  // a last line without line end is not stored
        {"0\tb\n0\ta\n", {"a", "b"}},
        // Valid UTF-8 (or a byte-order mark) is UTF-8, anything else Windows-1252.
        {"0\tGr\xF6\xDF" "e\n", {kSize}},
        {"0\tGr\xC3\xB6\xC3\x9F" "e\n", {kSize}},
        {"\xEF\xBB\xBF" "1\tGr\xC3\xB6\xC3\x9F" "e\n", {" ", kSize, " ", " "}},
        {"0\t\xC3\xB6\n1\t\xF6\n", {"\xC3\x83\xC2\xB6", "\xC3\xB6"}},  // the whole file decides
        {"0\t" + longUtf8 + "\n", {cutUtf8}},  // 199 characters, not bytes
    };
    for (const Case& c : cases) {
        LabelTable labels = {"old"};
        ASSERT_EQ(ReadIndexedText(WriteText(c.text), labels), FileReadStatus::Ok) << c.text.substr(0, 20);
        EXPECT_EQ(labels, c.labels) << c.text.substr(0, 20);
    }
    LabelTable kept = {"old"};
    EXPECT_EQ(ReadIndexedText("/nonexistent/folder/x.txt", kept), FileReadStatus::CannotOpen);
    EXPECT_EQ(kept, LabelTable{"old"});
}
