// The copy of the scaling report converts as it goes: its bytes must be the
// ones the run text file gets when the whole converted report is handed to
// the file's writer in one call, wherever reads and blocks cut the text.

#include "script/commands/scaling_report_copy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "numeric/text_encoding.h"
#include "support/test_support.h"

namespace {

// The report with "#" as TAB and LF as CR LF, converted as TOutput::TextFile
// converts a text for its file.
std::string AsTheRunTextFileWritesIt(std::string_view report)
{
    std::string text;
    for (const char c : report) {
        if (c == '\n')
            text += "\r\n";
        else
            text += c == '#' ? '\t' : c;
    }
    return Utf8ToWindows1252(ToCrLfLineEnds(text), UnmappedCharacter::kQuestionMark);
}

// About 200 KB of coordinate rows: several read chunks and written pieces.
std::string Rows()
{
    std::string rows;
    char line[64];
    for (int i = 0; rows.size() < 200000; ++i) {
        std::snprintf(line, sizeof line, "%9d#        A#%12.4f#\n", i % 1000 + 1, i * 0.0137 - 0.6);
        rows += line;
    }
    return rows;
}

// Rows with characters written over them at the edges of the 64 KB reads
// and of 100-character blocks.
std::string RowsWithCharacters()
{
    std::string text = Rows();
    const struct {
        std::size_t at;
        std::string_view bytes;
    } over[] = {
        {0, "\xC3\xA4"},                   // a letter of Windows-1252
        {98, "\xE2\x82\xAC"},              // the euro sign across a block edge
        {199, "\xCE\xA9"},                 // no Windows-1252 byte: "?"
        {65533, "\xF0\x9F\x98\x80"},       // across the first read's end
        {2 * 65536 - 1, "\xC3\xA4"},       // its lead byte last of a read
        {2 * 65536 + 500, "\xE4 \xC3#\xE2\x82\n\x80"},  // bytes that are no UTF-8
        {2 * 65536 + 600, "\r\n\r"},       // CR LF in the report, a lone CR
    };
    for (const auto& o : over)
        text.replace(o.at, o.bytes.size(), o.bytes);
    return text + "\xE2\x82";  // the file ends in the middle of a sequence
}

TEST(ScalingReportCopy, BytesEqualTheWholeReportConvertedAtOnce)
{
    const std::string folder = testsupport::MakeTempFolder("report-copy");
    const struct {
        const char* what;
        std::string report;
    } cases[] = {
        {"empty", ""},
        {"one short line", "1#A#0.5\n"},
        {"rows", Rows()},
        {"rows with characters", RowsWithCharacters()},
    };
    for (const auto& c : cases) {
        const std::string path = folder + "ALSCAL.OUT";
        std::ofstream(path, std::ios::binary) << c.report;
        std::string copied;
        EXPECT_TRUE(CopyScalingReport(path, [&](std::string_view bytes) { copied += bytes; })) << c.what;
        const std::string expected = AsTheRunTextFileWritesIt(c.report);
        ASSERT_EQ(copied.size(), expected.size()) << c.what;
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(copied[i], expected[i]) << c.what << ": byte " << i;
    }
    EXPECT_FALSE(CopyScalingReport(folder + "missing.out", [](std::string_view) { FAIL(); }));
}

}  // namespace
