// Memory that stays short once the program's reserve is given back. The
// toolkit does not survive an allocation of its own that fails, so until
// the reserve is held again no event is pumped, no window painted and no
// page laid out, and each of them catches up once memory comes back. And
// what the page view's own handlers throw where memory runs out is
// answered on the program's side of the toolkit.

#include <gtest/gtest.h>

#include <malloc.h>

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QEvent>
#include <QObject>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/command_failure.h"
#include "platform/detail/memory_reserve.h"
#include "platform/detail/window_impl.h"
#include "platform/event_pump.h"
#include "platform/html_view.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "support/address_space_bound.h"
#include "support/failing_allocations.h"
#include "support/test_support.h"

namespace {

namespace harness = platform::harness;
constexpr auto kThisThread = testsupport::FailingAllocations::Threads::kThisThreadOnly;
constexpr auto kProgramOnly = testsupport::FailingAllocations::Callers::kProgramOnly;

void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A click of the left button where the page view shows its page.
void ClickViewport(platform::HtmlView& view, QPoint at)
{
    QWidget* page = static_cast<QAbstractScrollArea*>(view.Impl()->widget.data())->viewport();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, page->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &click);
    }
}

// Counts its paints.
class PaintCounter : public platform::Window {
public:
    explicit PaintCounter(platform::Window* parent) : platform::Window(parent, "painted", 5) {}
    void Paint(platform::DC&, bool, const platform::Rect&) override { ++paints; }
    int paints = 0;
};

// Counts the events of the program's own kind it is given.
class EventCounter : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++seen;
        return true;
    }
    int seen = 0;
};

// Each way the program could touch the toolkit while memory is short: done
// at once where the reserve is held, left waiting while it cannot be had,
// and done by itself once memory comes back.
TEST(MemoryShort, RealShortageLeavesPumpsPaintsAndPagesWaitingUntilTheReserveIsBack)
{
#ifdef ZELVOX_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves more address space than any bound would leave";
#endif
    if (!testsupport::InAFreshCopy("ZELVOX_MEMORY_SHORT", testsupport::CurrentTestName(), "test_platform",
                                   testsupport::kOneHeap))
        return;
    const std::string folder = testsupport::MakeTempFolder("memory-short");
    Put(folder + "report.htm", "<html><body><p>first section</p></body></html>");
    platform::Window host(nullptr, "host");
    auto* painted = new PaintCounter(&host);
    auto* view = new platform::HtmlView(&host, 7, std::string());
    ASSERT_TRUE(host.Create());
    host.MoveWindow(0, 0, 600, 400);
    painted->MoveWindow(0, 0, 300, 400);
    view->MoveWindow(300, 0, 300, 400);
    host.ShowWindow(platform::SW_SHOW);
    harness::ProcessEvents(50);
    EventCounter counter;
    const std::string url = "file://" + folder + "report.htm";

    struct Case {
        const char* what;
        std::function<void()> act;   // asks for it
        std::function<bool()> done;  // whether it was done
        bool askedAgain = false;     // its caller asks again until it is (the report's view)
    };
    int paintsBefore = 0;
    const Case cases[] = {
        {"an event a computation's pump would dispatch",
         [&] {
             QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
             platform::DispatchPendingMessages(100);
         },
         [&] { return counter.seen > 0; }},
        {"a window's paint",
         [&] {
             paintsBefore = painted->paints;
             painted->Invalidate();
             harness::ProcessEvents(20);
         },
         [&] { return painted->paints > paintsBefore; }},
        {"the report's page read and laid out",
         [&] {
             view->ShowGrowingPage(url, {0}, false);
             harness::ProcessEvents(20);
         },
         [&] { return harness::VisibleText(*view).find("first section") != std::string::npos; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::HoldMemoryReserve();
        ASSERT_TRUE(platform::MemoryReserveHeld());
        {
            // Less room than the reserve takes: it cannot be held again.
            mallopt(M_MMAP_THRESHOLD, 128 * 1024);
            malloc_trim(0);
            platform::detail::GiveBackMemoryReserve();
            testsupport::AddressSpaceBound bound(2ull << 20);
            c.act();
            EXPECT_FALSE(c.done()) << "done while the reserve could not be had";
            EXPECT_FALSE(platform::MemoryReserveHeld());
        }
        // Memory is back: the program takes the reserve again by itself
        // and does what waited, the page through its caller asking again.
        const bool caughtUp = harness::WaitFor([&] {
            if (c.askedAgain)
                view->ShowGrowingPage(url, {0}, false);
            return c.done();
        });
        EXPECT_TRUE(caughtUp) << "not done once memory came back";
        EXPECT_TRUE(platform::MemoryReserveHeld());
    }
}

// The keys, clicks and link of a page view, each with one of the
// program's allocations failing in turn as it follows a link: the view
// answers the failure in its own handler (the message said once, none
// past the toolkit) and the program goes on with the page it had or the
// one followed.
TEST(MemoryShort, APageViewsHandlersAnswerEveryFailedAllocationThemselves)
{
    const std::string folder = testsupport::MakeTempFolder("page-handlers");
    std::string followed = "<html><body>";
    for (int i = 0; i < 200; ++i)
        followed += "<p>line " + std::to_string(i) + " of the followed page</p>";
    followed += "</body></html>";
    Put(folder + "followed.htm", followed);
    Put(folder + "index.htm", "<html><body><p><a href=\"followed.htm\">Pages: the followed page, the followed "
                              "page</a></p></body></html>");
    platform::Window host(nullptr, "host");
    auto* view = new platform::HtmlView(&host, 7, std::string());
    ASSERT_TRUE(host.Create());
    host.MoveWindow(0, 0, 600, 400);
    view->MoveWindow(0, 0, 600, 400);
    host.ShowWindow(platform::SW_SHOW);
    const std::string index = "file://" + folder + "index.htm";

    struct Way {
        const char* what;
        std::function<void()> follow;  // follows the link
    };
    const Way ways[] = {
        {"Enter on the link", [&] { harness::PressKey(platform::VK_RETURN, 0, view); }},
        {"a click on the link", [&] { ClickViewport(*view, QPoint(40, 12)); }},
        {"Back and Forward",
         [&] {
             harness::PressKey(platform::VK_LEFT, platform::kAlt, view);
             harness::PressKey(platform::VK_RIGHT, platform::kAlt, view);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // The page it started from, and the link focused for Enter.
        const auto start = [&] {
            view->Navigate(index, platform::HtmlView::LargestWholePageBytes());
            harness::FocusControl(host, 7);
            harness::ProcessEvents(0);
            if (std::string(way.what).find("Back") != std::string::npos) {
                harness::PressKey(platform::VK_TAB, 0, view);
                harness::PressKey(platform::VK_RETURN, 0, view);
                harness::ProcessEvents(0);
            } else if (std::string(way.what).find("Enter") != std::string::npos) {
                harness::PressKey(platform::VK_TAB, 0, view);
            }
        };
        // Every allocation of the way where it makes few, else a fixed stride.
        start();
        long allocations = 0;
        {
            testsupport::FailingAllocationScope counting(0, kThisThread, kProgramOnly);
            way.follow();
            allocations = counting.End();
        }
        ASSERT_GT(allocations, 0);
        ASSERT_NE(harness::VisibleText(*view).find("of the followed page"), std::string::npos)
            << "the way does not follow the link";
        const long stride = std::max(1L, allocations / 400);
        int failedPoints = 0;
        for (long k = 1; k <= allocations; k += stride) {
            start();
            const long pastBefore = harness::FailuresPastTheHandlers();
            harness::ScriptedAsker asker;
            bool failed = false;
            {
                testsupport::FailingAllocationScope failing(k, kThisThread, kProgramOnly);
                way.follow();
                failed = testsupport::FailingAllocations::Failed();
            }
            harness::ProcessEvents(0);
            EXPECT_EQ(harness::FailuresPastTheHandlers(), pastBefore) << "allocation " << k << " failed past the toolkit";
            int said = 0;
            for (const platform::Question& q : asker.Asked())
                said += q.text == platform::kOutOfMemoryText;
            EXPECT_LE(said, 1) << "allocation " << k;
            const std::string shown = harness::VisibleText(*view);
            EXPECT_TRUE(shown.find("Pages:") != std::string::npos || shown.find("of the followed page") != std::string::npos)
                << "allocation " << k << " left the view showing: " << shown.substr(0, 200);
            if (failed)
                failedPoints += said;
        }
        EXPECT_GT(failedPoints, 0) << "no failure was said: the way allocated nothing of the program's";
        std::printf("%s: %ld of the program's allocations, every %ld failed, %d said\n", way.what, allocations, stride,
                    failedPoints);
    }
}

}  // namespace
