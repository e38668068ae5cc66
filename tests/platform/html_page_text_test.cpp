// The report's text read from its HTML without a document: the characters
// are those a document reading the same HTML holds, and a page read in
// parts gives, for any stretch of its parts, the text their documents give.

#include "platform/detail/html_page.h"
#include "platform/detail/html_page_source.h"
#include "platform/detail/html_page_text.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QWidget>

#include <random>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using platform::detail::HtmlPage;
using platform::detail::HtmlText;
using platform::detail::PageText;

// What the report is written of: its template, a section's start and end,
// tables, styled lines, text lines with inline mark-up, links, entities.
const char* const kHead =
    "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\r\n"
    "<title>Zelvox report</title>\r\n<link rel=\"stylesheet\" type=\"text/css\" href=\"style/common.css\">\r\n</head>\r\n"
    "<body>\r\n<div class=\"box\">\r\n";
const char* const kSectionEnd = "<a href=\"https://zelvox.example/\">Zelvox </a> </div>";
const char* const kPieces[] = {
    "text line<br>\r\n",
    "\r\nLoading variable: x3\r\n<br>\r\n<br>",
    "<b>bold</b>",
    " word ",
    "<div class=\"warn\">Warning: few cases<br></div>",
    "<div class=\"inf\">N = 12<br></div>",
    "<div class=\"result\">Mean = 2.5<br></div>",
    "<h2>Settings<br></h2>",
    "<table class=\"Rstyle\"><tbody><tr><th style=\"text-align: left;\">a<br></th><th>b<br></th></tr>"
    "<tr><td style=\"text-align: left;\">1<br></td><td>\r\n2<br></td></tr>\r\n</tbody></table>  <br>  <br>",
    "<table class=\"Rstyle\"><tbody><tr><th style=\"text-align: left;\">m<br></th><th>D2<br></th></tr></tbody></table>  <br>  <br>",
    "<a href=\"https://zelvox.example/\">Zelvox </a> </div><div class=\"box\"><h1>Title</h1><br><p>\r\n",
    "<br>",
    "<br> ",
    "&nbsp;",
    "&amp;x &lt;tag&gt; &#956;",
    "  ",
    " ",
    "<a href=\"out1.txt\">TEXT-OUTPUT(1)</a>",
    "<font color=\"red\">red</font>",
    "<i> it </i>",
    "case 3: matched <b>(twice)</b><br>\r\n",
    "3000 cases",
    " matched\r\n<br>",
    "\xc3\x9c" "bersicht",
};

QString DocumentCharacters(const QTextDocument& doc)
{
    QString chars;
    for (int p = 0; p + 1 < doc.characterCount(); ++p)
        chars += doc.characterAt(p);
    return chars;
}

QString Shown(const QString& chars)
{
    QString shown;
    for (const QChar c : chars) {
        switch (c.unicode()) {
        case 0x2029: shown += "[PS]"; break;
        case 0x2028: shown += "[LS]"; break;
        case 0xFDD0: shown += "[CELL]"; break;
        case 0xFDD1: shown += "[END]"; break;
        case 0x00A0: shown += "[NBSP]"; break;
        default: shown += c;
        }
    }
    return shown;
}

// Reads html as a page whole, both ways.
void ExpectSameCharacters(const QString& html)
{
    SCOPED_TRACE(html.toStdString());
    const QString page = platform::detail::HtmlForView(html.toUtf8(), true);
    QTextDocument doc;
    doc.setDefaultStyleSheet(QStringLiteral("td, th { white-space: nowrap; }"));
    doc.setHtml(page);
    HtmlText text;
    ASSERT_TRUE(PageText(page, text));
    EXPECT_EQ(Shown(text.chars).toStdString(), Shown(DocumentCharacters(doc)).toStdString());
}

// The cases where the white space, the blocks after a paragraph's or a
// division's end and the table separators each go their own way.
TEST(HtmlText, ReadsTheReportsMarkUpAsADocumentDoes)
{
    const char* const cases[] = {
        "<p>a</p> <b>x</b>",            // one space after a block's end shows nothing
        "<p>a</p>  <br>x",              // two stay in the paragraph's block
        "<div>a</div>b",                // a division without elements ends no block
        "<div><b>a</b></div>b",         // one with elements does
        "<div>a</div> x",
        "<div>a</div>&nbsp;<b>x</b>",
        "<div>a</div>&nbsp;",
        "<p>a<h2>b</h2>c</p>d",
        "<p>a<div>b</div>c</p>d",
        "<p>a<p>b</p>c",
        "<p>a</p><p></p><p>b</p>",
        "<h2>H</h2><table><tr><td>1</td></tr></table>x",
        "<table><tr><td>1</td><td> </td></tr></table><div>x</div>",  // an empty last cell
        "<table><tr><td>1</td></tr></table><div>x</div>",
        "a<br> <br>b",
        "<div> c </div>",
        "x &amp; &lt;&nbsp;&#65;&#x42;",
    };
    for (const char* html : cases)
        ExpectSameCharacters(QString::fromUtf8(html));
}

TEST(HtmlText, ReadsMixedReportPiecesAsADocumentDoes)
{
    std::mt19937 random(7);
    for (int trial = 0; trial < 1500; ++trial) {
        QString html = QString::fromUtf8(kHead);
        for (int k = 1 + static_cast<int>(random() % 12); k > 0; --k)
            html += QString::fromUtf8(kPieces[random() % std::size(kPieces)]);
        html += QString::fromUtf8(kSectionEnd) + QStringLiteral("</body></html>");
        ExpectSameCharacters(html);
        if (HasFailure())
            return;
    }
}

// A run read after another block, as the view reads a part that does not
// begin the page: the same characters as a document that reads it so,
// also where the run begins with a table (a block before the report's
// first heading without a template).
TEST(HtmlText, RunsReadAsTheDocumentOfAPart)
{
    const char* const runs[] = {
        "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>x",
        "<table><tbody><tr><td>1.5<br></td><td>\r\n1<br></td></tr></tbody></table>  <br>  <br>after",
        "<div class=\"box\"><table><tr><td>a</td></tr></table>x</div>",
        "<div class=\"box\"><h1>T</h1><br><p>\r\nline<br>",
        "text<br>more",
    };
    for (const char* run : runs) {
        SCOPED_TRACE(run);
        const QString html = QString::fromUtf8(run);
        // The part's document: what follows the block before it.
        QTextDocument parsed;
        QTextCursor(&parsed).insertFragment(QTextDocumentFragment::fromHtml(QStringLiteral("<p>.</p>") + html));
        QTextCursor content(&parsed);
        content.setPosition(parsed.firstBlock().next().position());
        content.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        QTextDocument doc;
        QTextCursor(&doc).insertFragment(content.selection());
        HtmlText text;
        ASSERT_TRUE(platform::detail::RunText(html, text));
        EXPECT_EQ(Shown(text.chars).toStdString(), Shown(DocumentCharacters(doc)).toStdString());
    }
}

// What it does not know it leaves to the document.
TEST(HtmlText, GivesUpOnMarkUpItDoesNotKnow)
{
    const char* const cases[] = {
        "<table><tr><td><table><tr><td>a</td></tr></table></td></tr></table>",
        "<table><tr><td colspan=\"2\">a</td></tr></table>",
        "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>",
        "<ul><li>a</li></ul>",
        "<pre>a  b</pre>",
        "<img src=\"x.png\">",
        "a</div>b",
        "&eacute;",
        "<div style=\"white-space: pre\">a  b</div>",
    };
    for (const char* html : cases) {
        HtmlText text;
        EXPECT_FALSE(PageText(QString::fromUtf8(html), text)) << html;
    }
}

// A report file with a long block before its first heading, a long table
// and a long run of text lines, read in parts: the text of any stretch of
// parts read from the source is the text their documents give.
TEST(HtmlPageText, StretchesOfPartsReadAsTheirDocuments)
{
    std::mt19937 random(11);
    std::string file = kHead;
    auto table = [&](int rows) {
        file += "<table class=\"Rstyle\"><tbody><tr><th style=\"text-align: left;\">x<br></th><th>Frequency<br></th></tr>";
        for (int r = 0; r < rows; ++r)
            file += "<tr><td style=\"text-align: left;\">" + std::to_string(1.5 * r) + "<br></td><td>\r\n1<br></td></tr>\r\n";
        file += "</tbody></table>  <br>  <br>";
    };
    for (int k = 0; k < 40; ++k)
        file += kPieces[random() % 8];
    table(300);
    std::vector<std::int64_t> starts;
    for (int s = 0; s < 12; ++s) {
        file += kSectionEnd;
        starts.push_back(static_cast<std::int64_t>(file.size()));
        file += "<div class=\"box\"><h1>Analysis " + std::to_string(s) + "</h1><br><p>\r\n";
        for (int k = static_cast<int>(random() % 6); k > 0; --k)
            file += kPieces[random() % std::size(kPieces)];
        if (s == 4)
            table(1500);
        if (s == 8) {
            for (int line = 0; line < 1500; ++line)
                file += "case " + std::to_string(line) + ": matched" + (line % 10 == 0 ? " <b>(twice)</b>" : "") + "<br>\r\n";
        }
    }
    file += std::string(kSectionEnd) + "</body></html>";
    const std::string path = testsupport::MakeTempFolder("page-text") + "report.htm";
    QFile out(QString::fromStdString(path));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file.data(), static_cast<qint64>(file.size()));
    out.close();

    QWidget device;
    device.resize(600, 400);
    HtmlPage page(QUrl::fromLocalFile(QString::fromStdString(path)), &device, device.font());
    page.LoadSections(starts, false);
    page.FinishPlanning();
    page.SetWidth(580);
    // The block before the first heading lies in several parts.
    int beforeFirstSection = 0;
    for (int i = 0; i < page.PartCount() && page.PartBegin(i) < starts.front(); ++i)
        ++beforeFirstSection;
    EXPECT_GT(beforeFirstSection, 2);
    ASSERT_GT(page.PartCount(), 15);

    const int last = page.PartCount() - 1;
    const QString whole = page.PlainText();
    page.ReleaseAll();
    EXPECT_EQ(page.TextBetween(0, page.OwnStart(0), last, page.OwnEnd(last)).toStdString(), whole.toStdString());
    for (int trial = 0; trial < 150; ++trial) {
        const int from = static_cast<int>(random() % page.PartCount());
        const int to = std::min(last, from + static_cast<int>(random() % 4));
        const int fromPos = page.OwnStart(from) + static_cast<int>(random() % std::max(1, page.OwnEnd(from) - page.OwnStart(from)));
        int toPos = page.OwnStart(to) + static_cast<int>(random() % std::max(1, page.OwnEnd(to) - page.OwnStart(to)));
        if (from == to)
            toPos = std::max(toPos, fromPos);
        QString expected;
        for (int i = from; i <= to; ++i) {
            page.Read(i, [&](QTextDocument& doc) {
                const int start = i == from ? fromPos : page.OwnStart(i);
                const int end = i == to ? toPos : page.OwnEnd(i);
                // Parts meet at a line end, or nothing where text goes on.
                expected += (i > from ? page.PartSeparator(i) : QString()) + platform::detail::DocumentText(doc, start, end);
            });
        }
        page.ReleaseAll();
        ASSERT_EQ(page.TextBetween(from, fromPos, to, toPos).toStdString(), expected.toStdString())
            << "parts " << from << " to " << to;
    }
}

}  // namespace
