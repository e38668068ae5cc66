// A page that a link, Back or Forward leads to is read and laid out in
// parts, as the report is: the view shows its first screen at once, serves
// events while it reads and lays out the rest, never from inside a step of
// its own, and shows the page's end soon when it is asked to; the page
// reads and looks as the whole file read at once, within the same limits.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/clipboard_text.h"
#include "platform/detail/window_impl.h"
#include "platform/html_view.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "support/followed_pages.h"
#include "support/reference_pace.h"
#include "support/test_support.h"

namespace {

namespace harness = platform::harness;
using testsupport::FollowedPageKinds;
using testsupport::OneWordLines;
using testsupport::PageKind;
using testsupport::Paragraphs;
using testsupport::QuietCpuOf;
using testsupport::Windows1252Lines;

constexpr double kPieceLimit = 0.5;

std::string Put(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Counts the events served while the view handles one of its own (a step of
// its layout) or a key: a nested event loop would serve the probe's timer
// there, and with it anything that could enter the view again.
class NestingProbe : public QObject {
public:
    explicit NestingProbe(QObject* view) : view_(view)
    {
        probe_.start(0);
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~NestingProbe() override { QCoreApplication::instance()->removeEventFilter(this); }
    // Runs work as the view's own handling of an event.
    void Inside(const std::function<void()>& work)
    {
        ++inside_;
        work();
        --inside_;
    }
    int Nested() const { return nested_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == &probe_ && e->type() == QEvent::Timer) {
            nested_ += inside_ > 0;
            return false;
        }
        if (watched == view_ && e->type() == QEvent::Timer && inside_ == 0) {
            Inside([&] { watched->event(e); });
            return true;
        }
        return false;
    }

private:
    QObject* view_;
    QTimer probe_;
    int inside_ = 0;
    int nested_ = 0;
};

class HtmlPagePiecesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = testsupport::MakeTempFolder("page-pieces");
        view_ = new platform::HtmlView(&host_, kViewId, std::string());
        ASSERT_TRUE(host_.Create());
        host_.MoveWindow(0, 0, 600, 400);
        view_->MoveWindow(0, 0, 600, 400);
        host_.ShowWindow(platform::SW_SHOW);
        harness::FocusControl(host_, kViewId);
    }

    // A small page whose one link leads to file.
    void ShowLinkTo(const std::string& file)
    {
        Put(folder_ + "index.htm", "<html><body><p>Pages: <a href=\"" + file + "\">the page</a></p></body></html>");
        view_->Navigate("file://" + folder_ + "index.htm", platform::HtmlView::LargestWholePageBytes());
        harness::ProcessEvents(0);
    }

    bool Shows(const std::string& text) const { return harness::VisibleText(*view_).find(text) != std::string::npos; }
    QObject* Native() const;

    static constexpr int kViewId = 7;
    std::string folder_;
    platform::Window host_{nullptr, "host"};
    platform::HtmlView* view_ = nullptr;
};

QObject* HtmlPagePiecesTest::Native() const
{
    return view_->Impl()->widget.data();
}

// Pages of 5 MB of each kind (which a whole read lays out in seconds, from
// 4 MB on serving events from inside itself): followed by a link, and by
// Forward after Back, each shown at once; laid out while the view is idle
// in steps that serve no event; its end shown on Ctrl+End, with the last
// line; Tab from there soon.
TEST_F(HtmlPagePiecesTest, AFollowedPageIsShownAtOnceAndItsEndSoon)
{
    // And a paragraph of HTML with no break, cut inside its text.
    std::vector<PageKind> kinds = FollowedPageKinds();
    kinds.push_back({"HTML of one paragraph", "paragraph.htm",
                     [](std::size_t bytes) { return "<html><body><p>" + testsupport::OneLine(bytes) + "</p></body></html>"; },
                     "first 0 7 14", "the last word"});
    // And those that offer no row or line to cut at.
    kinds.insert(kinds.end(), testsupport::UncutPageKinds().begin(), testsupport::UncutPageKinds().end());
    for (const PageKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Put(folder_ + kind.file, kind.make(std::size_t{5} << 20));
        ShowLinkTo(kind.file);
        NestingProbe probe(Native());
        const testsupport::PaceGauge gauge;
        const double started = ::ThreadCpuSeconds();
        harness::PressKey(platform::VK_TAB, 0, view_);
        const double follow = QuietCpuOf([&] { probe.Inside([&] { harness::PressKey(platform::VK_RETURN, 0, view_); }); });
        EXPECT_LT(follow, kPieceLimit);
        EXPECT_TRUE(Shows(kind.first)) << harness::VisibleText(*view_).substr(0, 300);
        harness::HtmlViewPicture(*view_, folder_ + kind.file + "-first.png");
        const double longestIdle =
            testsupport::LongestEventLoopPass(60000, [&] { return !harness::HtmlViewLayoutWaits(*view_); });
        EXPECT_LT(longestIdle, kPieceLimit);
        const double end = QuietCpuOf([&] { probe.Inside([&] { harness::PressKey(platform::VK_END, platform::kControl, view_); }); });
        EXPECT_LT(end, kPieceLimit);
        const double longestAtEnd =
            testsupport::LongestEventLoopPass(60000, [&] { return !harness::HtmlViewLayoutWaits(*view_); });
        EXPECT_LT(longestAtEnd, kPieceLimit);
        EXPECT_TRUE(view_->AtEnd());
        EXPECT_TRUE(Shows(kind.last)) << harness::VisibleText(*view_).substr(0, 300);
        harness::HtmlViewPicture(*view_, folder_ + kind.file + "-end.png");
        // The keyboard goes on to the page's links, of which it has none:
        // its parts are passed over unread.
        EXPECT_LT(QuietCpuOf([&] { probe.Inside([&] { harness::PressKey(platform::VK_TAB, platform::kShift, view_); }); }),
                  kPieceLimit);
        const double whole = gauge.Quiet(::ThreadCpuSeconds() - started);
        std::printf("[ measured ] %s, 5 MB: link %.3f s, idle pass %.3f s, Ctrl+End %.3f s, end pass %.3f s, "
                    "%.3f s CPU to the end shown\n",
                    kind.name, follow, longestIdle, end, longestAtEnd, whole);
        EXPECT_LT(whole, 5.0);

        // Back to the page of the link, and Forward to this one again.
        harness::PressKey(platform::VK_LEFT, platform::kAlt, view_);
        EXPECT_TRUE(Shows("the page")) << harness::VisibleText(*view_);
        const double forward = QuietCpuOf([&] { probe.Inside([&] { harness::PressKey(platform::VK_RIGHT, platform::kAlt, view_); }); });
        EXPECT_LT(forward, kPieceLimit);
        // where it was left, near its end
        EXPECT_FALSE(Shows("Pages:"));
        EXPECT_FALSE(Shows(kind.first)) << harness::VisibleText(*view_).substr(0, 300);
        EXPECT_LT(testsupport::LongestEventLoopPass(2000), kPieceLimit);
        EXPECT_EQ(probe.Nested(), 0) << "events served from inside a step of the view";
    }
}

// The report's own page, grown by sections of tiny tables one after
// another (no row or line to cut at), is shown by a call and laid out in
// steps that each serve events within the limit: sections of 20 KB, one
// of 3.5 MB, and one more section read on from there.
TEST_F(HtmlPagePiecesTest, AGrowingPageOfAdjacentTablesIsShownInShortSteps)
{
    const std::string path = folder_ + "report.htm";
    std::string page = "<html><head><title>Report</title></head><body>\n";
    std::vector<std::int64_t> starts;
    auto section = [&](std::size_t bytes) {
        starts.push_back(static_cast<std::int64_t>(page.size()));
        std::string tables = testsupport::AdjacentTables(bytes);
        tables = tables.substr(tables.find("<table>"), tables.rfind("</body>") - tables.find("<table>"));
        page += "<h2>Section " + std::to_string(starts.size()) + "</h2>\n" + tables;
    };
    const struct {
        const char* name;
        int sections;
        std::size_t bytes;
        bool keep;
    } steps[] = {
        {"53 sections of 20 KB", 53, 20 * 1024, false},
        {"a section of 3.5 MB", 1, std::size_t{3584} << 10, true},
        {"one more section", 1, 200 * 1024, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        for (int k = 0; k < step.sections; ++k)
            section(step.bytes);
        Put(path, page + "</body></html>\n");
        const double call = QuietCpuOf([&] { view_->ShowGrowingPage("file://" + path, starts, step.keep); });
        const double longest = testsupport::LongestEventLoopPass(60000, [&] { return !harness::HtmlViewLayoutWaits(*view_); });
        std::printf("[ measured ] growing page, %s: call %.3f s CPU, longest pass %.3f s\n", step.name, call, longest);
        EXPECT_LT(call, kPieceLimit);
        EXPECT_LT(longest, kPieceLimit);
        if (!step.keep)
            EXPECT_TRUE(Shows("Section 1")) << harness::VisibleText(*view_).substr(0, 300);
        const double end = QuietCpuOf([&] { harness::PressKey(platform::VK_END, platform::kControl, view_); });
        EXPECT_LT(end, kPieceLimit);
        EXPECT_LT(testsupport::LongestEventLoopPass(60000, [&] { return !harness::HtmlViewLayoutWaits(*view_); }), kPieceLimit);
        EXPECT_TRUE(Shows("the_last_table")) << harness::VisibleText(*view_).substr(0, 300);
    }
}

// A page read in parts reads as the whole file read at once, and looks the
// same at its top, in its middle and at its end; a line longer than a part
// is shown in lines of a part's length, its text whole.
TEST_F(HtmlPagePiecesTest, APageInPartsReadsAndLooksAsTheWholeFile)
{
    for (const PageKind& kind : FollowedPageKinds()) {
        SCOPED_TRACE(kind.name);
        const std::string bytes = kind.make(200 * 1024);
        Put(folder_ + kind.file, bytes);
        view_->Navigate("file://" + folder_ + kind.file, platform::HtmlView::LargestWholePageBytes());
        harness::ProcessEvents(0);
        ASSERT_GT(harness::ShownPageDocuments(*view_), 10);
        const std::string text = view_->PlainText();
        EXPECT_EQ(text, harness::WholeLoadText(*view_));
        const bool oneLine = std::string(kind.file) == "line.txt";
        if (oneLine) {
            // Each part holds one piece of the line.
            EXPECT_EQ(harness::ShownPageDocuments(*view_), static_cast<int>((bytes.size() + 8191) / 8192));
        } else {
            const std::string pictures = folder_ + kind.file;
            EXPECT_EQ(harness::PixelsDifferingFromWholeLoad(*view_, pictures + "-top-"), 0);
            for (int i = 0; i < 40; ++i)
                harness::PressKey(platform::VK_NEXT, 0, view_);
            EXPECT_EQ(harness::PixelsDifferingFromWholeLoad(*view_, pictures + "-middle-"), 0);
            harness::PressKey(platform::VK_END, platform::kControl, view_);
            EXPECT_EQ(harness::PixelsDifferingFromWholeLoad(*view_, pictures + "-end-"), 0);
        }
        // Select All and Copy, from the parts' documents near what the view
        // shows and from the page file for the others, give the same text.
        harness::PressKey('A', platform::kControl, view_);
        harness::PressKey('C', platform::kControl, view_);
        ASSERT_TRUE(harness::WaitFor([&] { return !harness::HtmlViewCopying(*view_); }, 60000));
        EXPECT_TRUE(platform::GetClipboardText().value_or("") == text);
    }
}

// Copy of a page whose lines are longer than a part gives the text of the
// whole file read at once: nothing lost or added where the parts meet,
// also where a part ends inside a letter of several bytes or in a space,
// and where a piece was cut with no line to cut at.
TEST_F(HtmlPagePiecesTest, CopyOfLongLinesGivesTheirExactText)
{
    auto words = [](std::size_t bytes, const std::string& word) {
        std::string line;
        for (long w = 0; line.size() < bytes; ++w)
            line += (w % 9 ? " " : "  ") + word + std::to_string(w);
        return line;
    };
    auto repeat = [](int times, const std::string& text) {
        std::string repeated;
        for (int i = 0; i < times; ++i)
            repeated += text;
        return repeated;
    };
    const struct {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"letters.txt", words(50 * 1024, "Größe") + "\n" + words(20 * 1024, "Maß€") + "\nshort\n" + words(40 * 1024, "ö")},
        {"euros.txt", repeat(12000, "€") + "\n" + repeat(12000, "€") + "ab"},
        {"latin1.txt", std::string(20000, '\xF6') + "\r\n" + std::string(30000, 'x')},
        {"letters-crlf.txt", words(30 * 1024, "x") + "\r\n" + words(30 * 1024, "é") + "\r\n"},
        {"paragraph.htm", "<html><body><p>" + words(200 * 1024, "word") + "</p><p>" + words(100 * 1024, "b&auml;r &amp;") +
                              "</p></body></html>"},
        {"paragraph-utf8.htm", "<html><head><meta charset=utf-8></head><body><div>" + words(150 * 1024, "Größe") +
                                   "<br>" + words(170 * 1024, "€") + "</div></body></html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Put(folder_ + c.file, c.bytes);
        view_->Navigate("file://" + folder_ + c.file, platform::HtmlView::LargestWholePageBytes());
        harness::ProcessEvents(0);
        ASSERT_GT(harness::ShownPageDocuments(*view_), 5);
        const std::string whole = harness::WholeLoadText(*view_);
        const std::string text = view_->PlainText();
        EXPECT_EQ(text.size(), whole.size());
        EXPECT_TRUE(text == whole);
        harness::PressKey('A', platform::kControl, view_);
        harness::PressKey('C', platform::kControl, view_);
        ASSERT_TRUE(harness::WaitFor([&] { return !harness::HtmlViewCopying(*view_); }, 60000));
        const std::string copied = platform::GetClipboardText().value_or("");
        EXPECT_EQ(copied.size(), whole.size());
        EXPECT_TRUE(copied == whole);
    }
}

// A page read in parts keeps the limits of a page read whole: of a file
// larger than the limit the lines within it and the note, and what comes
// before tables nested too deep, with the note.
TEST_F(HtmlPagePiecesTest, APageInPartsKeepsTheLimitsOfAWholeRead)
{
    std::string deep = Paragraphs(100 * 1024);
    deep.insert(deep.find("<p>Paragraph 300:"), "<table><tr><td><table><tr><td><table><tr><td><table><tr><td><table><tr><td>"
                                                 "<table><tr><td><table><tr><td>deepest");
    const struct {
        const char* file;
        std::string bytes;
        std::size_t limit;
        std::string note;
        const char* shown;
        const char* notShown;
    } cases[] = {
        {"long.txt", OneWordLines(300 * 1024), 100 * 1024, "holds more than 100 KB: only the lines within its first 100 KB",
         "w16000", "w16300"},
        {"deep.htm", deep, std::size_t{32} << 20, "nests tables more than 6 deep", "Paragraph 299", "deepest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = Put(folder_ + c.file, c.bytes);
        view_->Navigate("file://" + path, c.limit);
        harness::ProcessEvents(0);
        EXPECT_GT(harness::ShownPageDocuments(*view_), 3);
        const std::string text = view_->PlainText();
        EXPECT_NE(text.find("The file " + path + " " + c.note), std::string::npos) << text.substr(text.size() - 300);
        EXPECT_NE(text.find(c.shown), std::string::npos);
        EXPECT_EQ(text.find(c.notShown), std::string::npos);
    }
}

// Each page is shown and copied in the letters its file holds: the run's
// text files in Windows-1252 as the program writes them, read whole or in
// parts; other pages as they declare, or else as their bytes are (valid
// UTF-8 is UTF-8, anything else Windows-1252).
TEST_F(HtmlPagePiecesTest, APageIsShownAndCopiedInTheLettersItsFileHolds)
{
    // "Größe über 20°C, 3 €, Maß" in UTF-8, and lines of it in either set.
    const std::string utf8Line = "Gr\xC3\xB6\xC3\x9F" "e \xC3\xBC" "ber 20\xC2\xB0" "C, 3 \xE2\x82\xAC, Ma\xC3\x9F";
    const std::string cp1252Line = "Gr\xF6\xDF" "e \xFC" "ber 20\xB0" "C, 3 \x80, Ma\xDF";
    // count lines, numbered.
    const auto lines = [](const std::string& line, long count, const char* end, const char* start = "") {
        std::string text;
        for (long r = 0; r < count; ++r)
            text += start + std::to_string(r) + " " + line + end;
        return text;
    };
    const auto html = [&lines](const std::string& head, const std::string& line, long count) {
        return "<html><head>" + head + "</head><body>\n" + lines(line, count, "</p>\n", "<p>") + "</body></html>\n";
    };
    const std::string declared = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
    const struct {
        const char* name;
        const char* file;
        std::string bytes;
        std::string text;  // as the view gives it, line ends LF
    } cases[] = {
        {"run text read whole", "short.txt", lines(cp1252Line, 120, "\r\n"), lines(utf8Line, 120, "\n")},
        {"run text in parts", "long.txt", lines(cp1252Line, 9000, "\r\n"), lines(utf8Line, 9000, "\n")},
        {"UTF-8 text in parts", "utf8.txt", lines(utf8Line, 9000, "\n"), lines(utf8Line, 9000, "\n")},
        {"Windows-1252 text, one letter at its end", "last.txt", lines("a", 9000, "\r\n") + "\xF6",
         lines("a", 9000, "\n") + "\xC3\xB6"},
        {"HTML undeclared in Windows-1252", "plain.htm", html("", cp1252Line, 9000), lines(utf8Line, 9000, "\n")},
        {"HTML undeclared in UTF-8", "plain8.htm", html("", utf8Line, 9000), lines(utf8Line, 9000, "\n")},
        {"HTML declared UTF-8", "declared.htm", html(declared, utf8Line, 9000), lines(utf8Line, 9000, "\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Put(folder_ + c.file, c.bytes);
        view_->Navigate("file://" + folder_ + c.file, platform::HtmlView::LargestWholePageBytes());
        harness::ProcessEvents(0);
        // Line ends and spaces after the last line aside.
        const auto trimmed = [](std::string text) {
            while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
                text.pop_back();
            return text;
        };
        const std::string expected = trimmed(c.text);
        const std::string text = trimmed(view_->PlainText());
        const std::size_t differs =
            std::mismatch(text.begin(), text.end(), expected.begin(), expected.end()).first - text.begin();
        EXPECT_TRUE(text == expected) << "from byte " << differs << " of " << text.size() << " (" << expected.size()
                                      << "): " << text.substr(differs > 20 ? differs - 20 : 0, 60);
        EXPECT_NE(harness::VisibleText(*view_).find(expected.substr(0, 16)), std::string::npos)
            << harness::VisibleText(*view_).substr(0, 200);
        harness::PressKey('A', platform::kControl, view_);
        harness::PressKey('C', platform::kControl, view_);
        ASSERT_TRUE(harness::WaitFor([&] { return !harness::HtmlViewCopying(*view_); }, 60000));
        EXPECT_TRUE(trimmed(platform::GetClipboardText().value_or("")) == expected);
    }
}

// A link to a named anchor lands with the anchor's block at the top of the
// view, on a page read whole or in parts, from the page itself or from
// another one, whatever form its name takes.
TEST_F(HtmlPagePiecesTest, ALinkToANamedAnchorLandsOnIt)
{
    const struct {
        const char* name;
        std::size_t bytes;
        const char* anchor;  // put before the target's text
        bool samePage;
        const char* fragment = "target";  // as the link writes it
    } cases[] = {
        {"page read whole", 24 * 1024, "<a name=\"target\"></a>", true},
        {"page read whole, from another", 24 * 1024, "<a name=\"target\"></a>", false},
        {"page in parts", 400 * 1024, "<a name=\"target\"></a>", true},
        {"page in parts, unquoted name", 400 * 1024, "<a name=target></a>", true},
        {"page in parts, from another", 400 * 1024, "<a NAME = 'target'></a>", false},
        // A name with a letter written as a character reference, by its
        // name or its number, in the anchor or the link.
        {"page in parts, named reference", 400 * 1024, "<a name=\"caf&eacute;\"></a>", true, "caf&eacute;"},
        {"page in parts, number reference", 400 * 1024, "<a name=\"caf&#233;\"></a>", true, "caf&#xE9;"},
        {"page in parts, reference, from another", 400 * 1024, "<a name=\"caf&eacute;\"></a>", false, "caf&#233;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string page = Paragraphs(c.bytes);
        page.insert(page.find("<h1>"), "<p><a href=\"#" + std::string(c.fragment) + "\">to the target</a></p>\n");
        const std::size_t at = page.find("<p>Paragraph ", page.size() / 4 * 3) + 3;
        const std::string target = page.substr(at, page.find(':', at) + 1 - at);
        // A name that only looks like the anchor's comes first.
        page.insert(page.find("<p>Paragraph ", page.size() / 2) + 3, "<a name=\"targets\"></a>");
        page.insert(page.find(target), c.anchor);
        Put(folder_ + "page.htm", page);
        if (c.samePage) {
            view_->Navigate("file://" + folder_ + "page.htm", platform::HtmlView::LargestWholePageBytes());
            harness::ProcessEvents(0);
            harness::PressKey(platform::VK_TAB, 0, view_);
        } else {
            ShowLinkTo("page.htm#" + std::string(c.fragment));
            harness::PressKey(platform::VK_TAB, 0, view_);
        }
        harness::PressKey(platform::VK_RETURN, 0, view_);
        ASSERT_TRUE(harness::WaitFor([&] { return !harness::HtmlViewLayoutWaits(*view_); }, 60000));
        EXPECT_EQ(harness::VisibleText(*view_).rfind(target, 0), 0u) << target << " not at the top of: "
                                                                    << harness::VisibleText(*view_).substr(0, 200);
    }
}

}  // namespace
