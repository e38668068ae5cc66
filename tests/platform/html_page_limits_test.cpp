// What the report view reads of a page and of what the page names stays
// within limits of its own, whatever the file: a page read whole shows the
// lines within its limit and a note naming the file and the limit; a page
// read in parts never reads a part past the largest window, even where a
// run of it has no row or line to cut at; a style sheet or picture is
// read by the view itself, never waited on at a FIFO.

#include "platform/detail/html_page.h"
#include "platform/detail/html_page_source.h"

#include <gtest/gtest.h>

#include <QTextDocument>
#include <QUrl>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/fifo_watch.h"
#include "support/test_support.h"

namespace {

using platform::detail::HtmlPage;
using platform::detail::PageSource;

QUrl Url(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

std::string Put(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A page read whole within a limit: its lines that lie within it, then a
// note that names the file and the limit; a page within it, whole and
// without a note.
TEST(HtmlPageLimits, APageReadWholeShowsTheLinesWithinItsLimitAndSaysSo)
{
    const std::string folder = testsupport::MakeTempFolder("page-limits");
    // Lines 0-9 take 7 bytes, 10-99 8 and the next ones 9: the first KB
    // ends with line 125, or line 123 after a 13-byte page head.
    std::string lines;
    int lastLine = 0;
    for (; lines.size() < 3000; ++lastLine)
        lines += "line " + std::to_string(lastLine) + "\n";
    const std::string lastOfAll = "line " + std::to_string(lastLine - 1);
    const struct {
        const char* name;
        std::string bytes;
        qint64 limit;
        const char* last;     // the last line shown
        const char* notShown;  // the first line not shown (nullptr: all shown)
    } cases[] = {
        {"text.txt", lines, 1024, "line 125", "line 126"},
        {"page.htm", "<html><body>\n" + lines, 1024, "line 123", "line 124"},
        {"whole.txt", lines, 1 << 20, nullptr, nullptr},
        {"no-line-end.txt", std::string(4096, 'x'), 1024, nullptr, "xxxx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Put(folder + c.name, c.bytes);
        QTextDocument doc;
        doc.setHtml(PageSource(Url(path), c.limit));
        const std::string shown = doc.toPlainText().toStdString();
        const std::string note = "The file " + path + " holds more than 1 KB";
        if (c.limit >= static_cast<qint64>(c.bytes.size())) {
            EXPECT_EQ(shown.find(note), std::string::npos);
            EXPECT_NE(shown.find(lastOfAll), std::string::npos) << "the last line";
            continue;
        }
        EXPECT_NE(shown.find(note), std::string::npos) << shown.substr(shown.size() > 300 ? shown.size() - 300 : 0);
        if (c.last)
            EXPECT_NE(shown.find(c.last), std::string::npos) << shown;
        EXPECT_EQ(shown.find(c.notShown), std::string::npos) << shown;
    }
}

// Tables nested deeper than the view lays out in time: the page is shown
// up to the first deeper table, with a note; tables as deep as it takes,
// side by side or after each other, are shown whole and without one.
TEST(HtmlPageLimits, TablesNestedTooDeepAreCutWithANote)
{
    const std::string folder = testsupport::MakeTempFolder("page-tables");
    const auto nest = [](int depth, bool closed) {
        std::string html;
        for (int i = 0; i < depth; ++i)
            html += "<table><tr><td>";
        html += "cell";
        for (int i = 0; closed && i < depth; ++i)
            html += "</td></tr></TABLE>";
        return html;
    };
    const int deepest = platform::detail::kDeepestTables;
    std::string asDeepAsTaken;
    for (int i = 0; i < 200; ++i)
        asDeepAsTaken += nest(deepest, true) + "\n";
    const struct {
        const char* name;
        std::string body;
        bool cut;
    } cases[] = {
        {"as-deep.htm", asDeepAsTaken + "<p>after</p>", false},
        {"one-deeper.htm", "<p>before</p>" + nest(deepest + 1, true) + "<p>after</p>", true},
        {"deep.htm", "<p>before</p>" + nest(40, true), true},
        {"unclosed.htm", "<p>before</p>" + nest(4000, false), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Put(folder + c.name, "<html><body>" + c.body + "</body></html>\n");
        const QString source = PageSource(Url(path), 64 * 1024);
        EXPECT_EQ(platform::detail::DeeperTablesStart(source), -1);
        QTextDocument doc;
        doc.setHtml(source);
        const std::string shown = doc.toPlainText().toStdString();
        const std::string note = "The file " + path + " nests tables more than " + std::to_string(deepest) + " deep";
        EXPECT_EQ(shown.find(note) != std::string::npos, c.cut) << shown.substr(0, 300);
        EXPECT_EQ(shown.find("after") != std::string::npos, !c.cut);
        if (c.cut)
            EXPECT_NE(shown.find("before"), std::string::npos);
    }
}

// A run of a growing page with no row or line to cut at is cut where the
// largest window ends: no part reads more than that.
TEST(HtmlPageLimits, NoPartOfAGrowingPageIsReadPastTheLargestWindow)
{
    const std::string head = "<html><head></head><body>\r\n";
    std::string file = head;
    const std::int64_t section = static_cast<std::int64_t>(file.size());
    file += "<div><p>" + std::string(20 << 20, 'x') + "</p></div>\r\n</body></html>";
    const std::string path = Put(testsupport::MakeTempFolder("page-limits") + "report.htm", file);
    QWidget device;
    device.resize(600, 400);
    HtmlPage page(Url(path), &device, device.font());
    page.LoadSections({section}, false);
    page.FinishPlanning();
    ASSERT_GT(page.PartCount(), 1);
    qint64 covered = 0;
    for (int i = 0; i < page.PartCount(); ++i) {
        // A window, and what the part held before it began: the page's head.
        EXPECT_LE(page.PartReadEnd(i) - page.PartBegin(i), (qint64{8} << 20) + static_cast<qint64>(head.size()))
            << page.PartRanges().toStdString();
        covered = std::max(covered, page.PartEnd(i));
    }
    EXPECT_EQ(covered, static_cast<qint64>(file.size()));
}

// The style sheet a page names is read by the view within its limit: a FIFO
// at its name is passed by without waiting, and the page shows all the same.
TEST(HtmlPageLimits, WhatAPageNamesIsNeverWaitedOn)
{
    const std::string folder = testsupport::MakeTempFolder("page-limits");
    const std::string page =
        Put(folder + "start.htm",
            "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"common.css\"></head>"
            "<body><img src=\"picture.png\">Welcome</body></html>");
    ASSERT_EQ(mkfifo((folder + "common.css").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((folder + "picture.png").c_str(), 0600), 0);
    QWidget device;
    device.resize(600, 400);
    HtmlPage shown(Url(page), &device, device.font());
    bool blocked = false;
    {
        testsupport::FifoWatch css(folder + "common.css");
        testsupport::FifoWatch picture(folder + "picture.png");
        shown.LoadWhole(1 << 20);
        shown.SetWidth(580);
        shown.FinishLayout();
        blocked = css.Blocked() || picture.Blocked();
    }
    EXPECT_FALSE(blocked) << "waited for a writer of the FIFO";
    EXPECT_NE(shown.PlainText().toStdString().find("Welcome"), std::string::npos);
}

// A style sheet or picture past its limit is left out and refused once for
// the page, naming the file and the limit, however many parts name it and
// however often they are read again; the page shows all the same.
TEST(HtmlPageLimits, WhatAPageNamesPastItsLimitIsRefusedOnceByName)
{
    const std::string folder = testsupport::MakeTempFolder("page-limits");
    Put(folder + "common.css", std::string((1 << 20) + 1, ' '));
    Put(folder + "picture.png", "");
    ASSERT_EQ(truncate((folder + "picture.png").c_str(), (off_t{16} << 20) + 1), 0);
    Put(folder + "small.png", "not a picture, but within its limit");
    const std::string head = "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"common.css\"></head><body>\r\n";
    std::string file = head;
    std::vector<std::int64_t> sections;
    for (int i = 0; i < 400; ++i) {
        sections.push_back(static_cast<std::int64_t>(file.size()));
        file += "<p><img src=\"picture.png\"><img src=\"small.png\">Welcome " + std::to_string(i) + "</p>\r\n";
    }
    file += "</body></html>";
    const std::string path = Put(folder + "report.htm", file);
    QWidget device;
    device.resize(600, 400);
    for (const bool growing : {false, true}) {
        SCOPED_TRACE(growing ? "read in parts" : "read whole");
        std::vector<std::string> refused;
        HtmlPage page(Url(path), &device, device.font());
        page.SetRefusalListener([&](const std::string& refusal) { refused.push_back(refusal); });
        if (growing)
            page.LoadSections(sections, false);
        else
            page.LoadWhole(qint64{32} << 20);
        page.SetWidth(580);
        page.FinishLayout();
        if (growing) {
            ASSERT_GT(page.PartCount(), 2);
            page.ReleaseAll();  // read again below
            page.FinishLayout();
            EXPECT_NE(page.TextBetween(0, 0, page.PartCount() - 1, -1).toStdString().find("Welcome 399"),
                      std::string::npos);
        } else {
            EXPECT_NE(page.PlainText().toStdString().find("Welcome 399"), std::string::npos);
        }
        const std::vector<std::string> expected = {
            "The file " + folder + "common.css holds more than 1 MB, more than can be read here. Sorry.",
            "The file " + folder + "picture.png holds more than 16 MB, more than can be read here. Sorry."};
        EXPECT_EQ(refused, expected);
    }
}

}  // namespace
