// Where the HTML view cuts a long section of a growing page: between two
// rows of a table that lies in no other table, never where a cell spans
// across, never in mark-up that is text; between two lines of running text.

#include "platform/detail/html_page_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/followed_pages.h"
#include "support/reference_pace.h"

namespace {

using platform::detail::FindRowCuts;
using platform::detail::OpenElement;
using platform::detail::RowCut;
using platform::detail::StartTags;
using platform::detail::TableCell;

// The rows of the test pages carry their number, <tr id=r7>, and so do
// their lines of text: L7; a block is D and its first text: <div>A<br> is DA.
std::string RowAt(const std::string& html, std::int64_t offset, std::int64_t at)
{
    const std::string tag = html.substr(static_cast<std::size_t>(at - offset), 12);
    if (tag.rfind("<tr id=r", 0) == 0)
        return tag.substr(8, tag.find('>') - 8);
    if (tag.rfind('L', 0) == 0)
        return tag.substr(0, tag.find_first_not_of("L0123456789"));
    if (tag.rfind("<div", 0) == 0) {
        const std::size_t text = html.find('>', static_cast<std::size_t>(at - offset)) + 1;
        return "D" + html.substr(text, html.find('<', text) - text);
    }
    return "neither row nor line: " + tag;
}

std::vector<std::string> CutRows(const std::string& html, const std::vector<RowCut>& cuts, std::int64_t offset = 0)
{
    std::vector<std::string> rows;
    for (const RowCut& cut : cuts)
        rows.push_back(RowAt(html, offset, cut.at));
    return rows;
}

std::string Rows(int from, int to)
{
    std::string rows;
    for (int r = from; r < to; ++r)
        rows += "<tr id=r" + std::to_string(r) + "><td>" + std::to_string(r) + ".5<br></td><td>\r\nx</td></tr>\r\n";
    return rows;
}

// A report section as the report buffer writes it, with a table of 40 rows.
const std::string kSection = "<div class=\"box\"><h1>Frequency Table</h1><br><p>\r\n<table class=\"Rstyle\"><tbody>" +
                             Rows(0, 40) + "</tbody></table>  <br>  <br><a href=\"https://zelvox.example/\">Zelvox </a> </div>";

TEST(RowCuts, ReportTableIsCutBetweenRowsAboutEverySpacingBytes)
{
    const std::int64_t offset = 5000;
    const std::int64_t end = offset + static_cast<std::int64_t>(kSection.size());
    const std::vector<RowCut> cuts = FindRowCuts(kSection, offset, {}, offset + 400, 300, end);
    ASSERT_GE(cuts.size(), 5u);
    const std::int64_t table = offset + static_cast<std::int64_t>(kSection.find("<table"));
    EXPECT_GE(cuts.front().at, offset + 400);
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        SCOPED_TRACE(i);
        const RowCut& cut = cuts[i];
        EXPECT_EQ(RowAt(kSection, offset, cut.at).rfind("not", 0), std::string::npos);
        // The row after the cut ends where the next row or the table body ends.
        const std::size_t rowEnd = kSection.find("<tr", static_cast<std::size_t>(cut.at - offset) + 1);
        const std::size_t bodyEnd = kSection.find("</tbody>");
        EXPECT_EQ(cut.rowEnd, offset + static_cast<std::int64_t>(std::min(rowEnd, bodyEnd)));
        EXPECT_EQ(cut.table, table);
        EXPECT_EQ(StartTags(cut.open), "<div class=\"box\"><p><table class=\"Rstyle\"><tbody>");
        if (i > 0) {
            EXPECT_GE(cut.at - cuts[i - 1].at, 300);
            EXPECT_LT(cut.at - cuts[i - 1].at, 300 + 100);  // the next row after the spacing
        }
    }
}

TEST(RowCuts, CutsOnlyWhereNothingSpansAcross)
{
    struct Case {
        const char* what;
        std::string html;
        std::vector<std::string> cuts;  // rows cut before, with a cut allowed at every row
        std::int64_t lastFromEnd = 0;   // how far before the end rows must end
    };
    const std::vector<Case> cases = {
        {"a plain table: every row but the first",
         "<table><tbody>" + Rows(0, 4) + "</tbody></table>", {"1", "2", "3"}},
        {"rows without end tags",
         "<table><tr id=r0><td>a<tr id=r1><td>b<tr id=r2><td>c</table>", {"1", "2"}},
        {"a cell spanning three rows",
         "<table>" + Rows(0, 2) + "<tr id=r2><td ROWSPAN=\"3\">s</td><td>y</td></tr>" + Rows(3, 7) + "</table>",
         {"1", "2", "5", "6"}},
        {"a table inside a cell",
         "<table>" + Rows(0, 1) + "<tr id=r1><td><table><tr><td>i</td></tr><tr><td>j</td></tr></table></td></tr>" +
             Rows(2, 4) + "</table>",
         {"1", "2", "3"}},
        {"rows in a comment, a script and a quoted attribute",
         "<table>" + Rows(0, 2) + "<!-- <tr id=r9> --><tr id=r2><td title=\"a><tr>b\">x</td></tr>" +
             "<script>var s = \"<tr id=r8>\";</script>" + Rows(3, 4) + "</table>",
         {"1", "2", "3"}},
        {"two tables one after the other, each from its second row",
         "<table>" + Rows(0, 3) + "</table><p>text</p><table>" + Rows(3, 5) + "</table>", {"1", "2", "4"}},
        {"header rows in a head",
         "<table><thead><tr id=r0><th>h</th></tr><tr id=r1><th>h</th></tr></thead><tbody>" + Rows(2, 4) +
             "</tbody></table>",
         {"3"}},
        {"the last row ends past the limit", "<table>" + Rows(0, 4) + "</table>", {"1", "2"}, 9},
        {"a table that does not end in the run", "<table>" + Rows(0, 4), {"1", "2"}},
        {"lines of text that line breaks end", "<div class=\"box\"><p>\r\nL0 a\r\n<br>L1 b\r\n<br>L2 c\r\n<br></div>",
         {"L1", "L2"}},
        {"an empty line, and a line that a block ends",
         "<p>L0 a<br><br>L2 b<br>L3 c</p><div>x</div>", {"L2", "Dx"}},
        {"inline mark-up in a line", "<div>L0 a<br>L1 <b>bold</b> <font color=red>x</font><br>L2<br></div>",
         {"DL0 a", "L1", "L2"}},
        {"styled lines, each a block of its own, but those without text, with other blocks or long",
         "<div class=\"box\"><p><div class=\"result\">A<br></div><div class=\"inf\"> <br></div>"
         "<div class=\"warn\">B<b>b</b><br></div><div class=\"inf\"><p>E</p></div><div class=\"inf\">" +
             std::string(1100, 'x') + "</div><div class=\"result\">C<br></div><table><tr id=r0><td><div>F</div>"
             "</td></tr></table></div>",
         {"DA", "DB", "DC"}},
        {"lines after a table in the block that holds it",
         "<div class=\"box\"><table>" + Rows(0, 2) + "</table>  <br>  <br>L0 a<br>L1 b<br>L2<br></div>",
         {"1", "L0", "L1", "L2"}},
        {"lines after another block in the block that holds it, then in a block of their own",
         "<div>x<div class=inf>y<br></div>L0 a<br>L1 b<br><h2>h</h2>L2<br>L3<br><p>L4<br>L5<br></p></div>", {"Dy", "L5"}},
        {"lines in a list item, a heading and a table cell",
         "<ul><li>L0<br>L1<br>L2<br></li></ul><h2>L3<br>L4<br></h2><table><tr id=r0><td>L5<br>L6<br></td></tr></table>",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t last = static_cast<std::int64_t>(c.html.size()) - c.lastFromEnd;
        EXPECT_EQ(CutRows(c.html, FindRowCuts(c.html, 0, {}, 0, 1, last)), c.cuts);
    }
}

// The last part of a growing page is read again from where it begins,
// often at a cut: the cuts found from there are those found in one go.
TEST(RowCuts, ReadingOnFromACutFindsTheSameCuts)
{
    const std::int64_t offset = 300;
    const std::int64_t end = offset + static_cast<std::int64_t>(kSection.size());
    const std::vector<RowCut> whole = FindRowCuts(kSection, offset, {}, offset, 250, end);
    ASSERT_GE(whole.size(), 4u);
    const RowCut& from = whole[1];
    const std::string rest = kSection.substr(static_cast<std::size_t>(from.at - offset));
    const std::vector<RowCut> again = FindRowCuts(rest, from.at, from.open, from.at + 250, 250, end);
    ASSERT_EQ(again.size(), whole.size() - 2);
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].at, whole[i + 2].at);
        EXPECT_EQ(again[i].rowEnd, whole[i + 2].rowEnd);
        EXPECT_EQ(again[i].table, whole[i + 2].table);
        EXPECT_EQ(StartTags(again[i].open), StartTags(whole[i + 2].open));
    }
}

// Text after a table lies in a block of its own with a plain format: a
// piece that begins with such a line reopens its block with an empty table
// before it, also where the cuts are found again from a cut on.
TEST(RowCuts, LinesAfterATableReopenTheirBlockAfterATable)
{
    std::string html = "<div class=\"box\"><h1>T</h1><table>" + Rows(0, 2) + "</table>  <br>  <br>";
    for (int line = 0; line < 6; ++line)
        html += "L" + std::to_string(line) + " <b>x</b><br>";
    html += "<p>L6<br>L7<br></p></div>";
    const std::int64_t end = static_cast<std::int64_t>(html.size());
    const std::vector<RowCut> cuts = FindRowCuts(html, 0, {}, 0, 1, end);
    ASSERT_EQ(CutRows(html, cuts), (std::vector<std::string>{"1", "L0", "L1", "L2", "L3", "L4", "L5", "L7"}));
    const std::string afterTable = "<div class=\"box\"><table><tr><td></td></tr></table>";
    for (const std::size_t i : {1, 3, 6}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(StartTags(cuts[i].open), "<div class=\"box\">");
        EXPECT_EQ(StartTags(cuts[i].open, true), afterTable);
    }
    // The row of the table, and a line in a paragraph of its own, need none.
    EXPECT_EQ(StartTags(cuts[0].open, true), "<div class=\"box\"><table>");
    EXPECT_EQ(StartTags(cuts[7].open, true), "<div class=\"box\"><p>");

    const RowCut& from = cuts[2];
    const std::vector<RowCut> again =
        FindRowCuts(std::string_view(html).substr(static_cast<std::size_t>(from.at)), from.at, from.open, from.at + 1, 1, end);
    ASSERT_EQ(again.size(), cuts.size() - 3);
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].at, cuts[i + 3].at);
        EXPECT_EQ(StartTags(again[i].open, true), StartTags(cuts[i + 3].open, true));
    }
}

// The cells of a table that lies in no other table, each with its column
// and its content up to the next tag of its table: cells that span columns
// are left out but count, cells of a table inside a cell are the outer
// cell's content, and cells after the run's last cut are read again from
// there with the same columns.
TEST(RowCuts, CellsOfTheOuterTableWithTheirColumns)
{
    const std::string html = "<p>x</p><table class=\"t\"><thead><tr><th>Value</th><th colspan=\"2\">Both</th><th>Last</th></tr></thead>"
                             "<tbody><tr><td>1.5<br></td><td>ab<td><table><tr><td>in</td></tr></table>c</td><TD>z</TD></tr>\r\n"
                             "<tr><td>-12.25</td><td></td><td>&amp;</td><td>end</td></tr></tbody></table><p>after</p>";
    const std::int64_t offset = 1000;
    std::vector<TableCell> cells;
    const std::vector<RowCut> cuts = FindRowCuts(html, offset, {}, offset, 1, offset + static_cast<std::int64_t>(html.size()), &cells);
    ASSERT_EQ(cuts.size(), 1u);  // before the last row: the first of the body follows the head
    auto read = [&](const std::vector<TableCell>& found) {
        std::vector<std::string> shown;
        for (const TableCell& cell : found) {
            EXPECT_EQ(cell.table, offset + static_cast<std::int64_t>(html.find("<table")));
            shown.push_back(std::to_string(cell.column) + ":" +
                            html.substr(static_cast<std::size_t>(cell.begin - offset), static_cast<std::size_t>(cell.end - cell.begin)));
        }
        return shown;
    };
    const std::vector<std::string> all = {"0:Value", "3:Last", "0:1.5<br>", "1:ab", "2:<table><tr><td>in</td></tr></table>c",
                                          "3:z", "0:-12.25", "1:", "2:&amp;", "3:end"};
    EXPECT_EQ(read(cells), all);

    const RowCut& from = cuts.back();
    std::vector<TableCell> again;
    FindRowCuts(std::string_view(html).substr(static_cast<std::size_t>(from.at - offset)), from.at, from.open, from.at + 1, 1,
                offset + static_cast<std::int64_t>(html.size()), &again);
    EXPECT_EQ(read(again), std::vector<std::string>(all.end() - 4, all.end()));
}

// Paragraphs of a page that does not grow are cut from what comes before
// them, as styled lines are, when their end tag ends them; not one in a
// paragraph left open, which the piece after it would open again.
TEST(RowCuts, ParagraphsAreCutWhereAsked)
{
    const std::string html = "<body><p>P0 a</p>\n<p>P1 <b>b</b></p>\n<p>P2 c<br>d</p><p>open<p>P4 e</p></body>";
    const std::int64_t end = static_cast<std::int64_t>(html.size());
    std::vector<std::string> at;
    for (const RowCut& cut : FindRowCuts(html, 0, {}, 1, 1, end, nullptr, true)) {
        at.push_back(html.substr(static_cast<std::size_t>(cut.at), 5));
        EXPECT_TRUE(cut.block && cut.line);
        EXPECT_EQ(StartTags(cut.open), "<body>");
    }
    // Neither the paragraph that another one ends nor the one inside it.
    EXPECT_EQ(at, (std::vector<std::string>{"<p>P0", "<p>P1", "<p>P2"}));
    EXPECT_TRUE(FindRowCuts(html, 0, {}, 1, 1, end).empty());
}

// A long run of text with nothing else to cut at is cut inside its text
// every 32 KB or so: after a space where one comes soon, else never inside
// a character of more than one byte or a character reference; the piece
// after reopens what is open there.
TEST(RowCuts, ALongRunOfTextIsCutInsideItsText)
{
    std::string words;
    while (words.size() < 100 * 1024)
        words += "word &amp; \xC3\xA9t\xC3\xA9 ";
    std::string unbroken;
    while (unbroken.size() < 100 * 1024)
        unbroken += "\xC3\xA9&amp;\xE2\x82\xAC";
    for (const std::string& text : {words, unbroken}) {
        const std::string html = "<div class=\"box\"><p><b>" + text + "</b></p></div>";
        const std::int64_t end = static_cast<std::int64_t>(html.size());
        const std::vector<RowCut> cuts = FindRowCuts(html, 0, {}, 8192, 8192, end);
        ASSERT_GE(cuts.size(), 2u);
        std::int64_t before = 0;
        for (const RowCut& cut : cuts) {
            const std::size_t at = static_cast<std::size_t>(cut.at);
            EXPECT_TRUE(cut.inText);
            EXPECT_EQ(cut.rowEnd, cut.at);
            EXPECT_GE(cut.at - before, 32 * 1024);
            EXPECT_LT(cut.at - before, 34 * 1024);
            EXPECT_EQ(StartTags(cut.open), "<div class=\"box\"><p><b>");
            EXPECT_NE(static_cast<unsigned char>(html[at]) & 0xC0, 0x80) << at;
            const std::size_t reference = html.rfind('&', at - 1);
            EXPECT_TRUE(reference == std::string::npos || html.find(';', reference) < at) << at;
            if (&text == &words)
                EXPECT_EQ(html[at - 1], ' ') << at;
            before = cut.at;
        }
    }
}

// A run that offers no row or line to cut at is cut all the same, never
// more than about 48 KB after the cut before (8 KB more in a cell's text),
// and finding its cuts costs time in proportion to its length.
TEST(RowCuts, ARunWithNoRowOrLineIsCutAllTheSame)
{
    for (const testsupport::PageKind& kind : testsupport::UncutPageKinds()) {
        if (std::string(kind.file).ends_with(".txt"))
            continue;  // a text file is cut line by line
        SCOPED_TRACE(kind.name);
        const std::string html = kind.make(std::size_t{3584} << 10);
        const std::int64_t end = static_cast<std::int64_t>(html.size());
        std::vector<RowCut> cuts;
        const double quiet = testsupport::QuietCpuOf([&] { cuts = FindRowCuts(html, 0, {}, 8192, 8192, end); });
        std::printf("[ measured ] %s, 3.5 MB: %zu cuts in %.3f s CPU at the quiet pace\n", kind.name, cuts.size(), quiet);
        EXPECT_LT(quiet, 0.2);
        ASSERT_FALSE(cuts.empty());
        std::int64_t before = 0;
        std::int64_t widest = 0;
        for (const RowCut& cut : cuts) {
            widest = std::max(widest, cut.at - before);
            before = cut.at;
        }
        widest = std::max(widest, end - before);
        EXPECT_LE(widest, 50 * 1024);
        for (const RowCut& cut : cuts)
            EXPECT_LE(cut.open.size(), 64u);
    }
}

}  // namespace
