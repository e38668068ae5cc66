#include "numeric/THtmlWindow.h"

#include "numeric/TOutput.h"
#include "numeric/data_folders.h"
#include "numeric/kernel_progress.h"
#include "numeric/problem_notice.h"
#include "numeric/send_ctrl_end.h"
#include "platform/busy_guard.h"
#include "platform/html_view.h"

namespace {
constexpr unsigned kScrollTimer = 1;
// Asks again, from the loop, whether a long kernel still runs.
constexpr unsigned kShowTimer = 2;
constexpr unsigned kShowRetryMs = 100;
}

THtmlWindow::THtmlWindow(platform::Window* parent, const std::string& title)
    : platform::Window(parent, title), html_(new platform::HtmlView(this, kViewId, std::string()))
{
    Responses().Command(kViewId, [this] { ScrollToEnd(); });
    Responses().OnTimer([this](unsigned timerId) { EvTimer(timerId); });
    Responses().OnSize([this](int, platform::Size size) { html_->MoveWindow(0, 0, size.cx, size.cy, true); });
}

THtmlWindow::~THtmlWindow()
{
    KillTimer(kScrollTimer);
    KillTimer(kShowTimer);
    writer_.Close();
}

void THtmlWindow::SetupWindow()
{
    // The start page is a welcome page of a few KB, read at every start
    // before the window serves events (a larger one in parts, as every page
    // the view shows). The limit keeps what a start reads small: of a larger
    // file the view shows the lines within the limit and says so.
    constexpr std::size_t kLargestStartPageBytes = 64 * 1024;
    html_->Navigate(StartPageUrl(), kLargestStartPageBytes);
    platform::Window::SetupWindow();
    const platform::Rect r = GetClientRect();
    html_->MoveWindow(0, 0, r.Width(), r.Height(), false);
}

std::string THtmlWindow::ReportFilePath()
{
    return GetOutputFolder() + "out" + std::to_string(ReportNumber()) + ".htm";
}

std::string THtmlWindow::ReportUrl()
{
    return "file://" + ReportFilePath();
}

std::string THtmlWindow::StartPageUrl()
{
    return "file://" + GetDataFolder() + "Output/start.htm";
}

void THtmlWindow::UpdateFromOutput(const TOutput& output)
{
    const std::string path = ReportFilePath();
    switch (writer_.Update(output, path)) {
    case ReportFileWriter::Result::kWritten:
        break;
    case ReportFileWriter::Result::kDeferred:
        return;  // the running update writes these lines too and shows the file
    case ReportFileWriter::Result::kNotCreated:
        SayProblemOnce("report:" + path, "File could not be saved. Sorry.\n" + path, "Out-Problem");
        break;
    // A file cut short by a failed write is not shown; the view keeps its page.
    case ReportFileWriter::Result::kLineFailed:
        SayProblemOnce("report:" + path, "File could not be saved. Sorry.\n" + path, "Out-Problem");
        return;
    case ReportFileWriter::Result::kFooterFailed:
        SayProblemOnce("report:" + path, "File could not be saved. Sorry.\n" + path, "Mist");
        return;
    }
    ShowReport();
}

void THtmlWindow::WriteLastUpdate(const TOutput& output)
{
    // Nothing is said of a failure: no window is left to say it in.
    writer_.Update(output, ReportFilePath(), false);
}

void THtmlWindow::ShowReport()
{
    // While a computation runs (a guarded command, or a long kernel showing
    // progress), the file keeps growing and the view shows it once the
    // computation has returned, so the computation's pumps never lay out
    // report text.
    if (KernelProgress::Running()) {
        SetTimer(kShowTimer, kShowRetryMs);
        return;
    }
    if (platform::BusyGuard::Active()) {
        if (!showPending_) {
            // Marked pending only once queued: a queueing that fails leaves
            // the report to be shown at the next call.
            platform::BusyGuard::WhenIdle([this, alive = std::weak_ptr<bool>(alive_)] {
                if (alive.expired())
                    return;
                showPending_ = false;
                ShowReport();
            });
            showPending_ = true;
        }
        return;
    }
    // An update that is writing shows the file once it is whole.
    if (writer_.Updating())
        return;
    // The view reads only the sections it has not shown yet, unless the file
    // was started afresh; a file that another program changed is read whole.
    // Where memory is short the view shows nothing new, and is asked again.
    if (writer_.IsOpen() && !writer_.ChangedOutside()) {
        if (!html_->ShowGrowingPage(ReportUrl(), writer_.SectionOffsets(), writer_.FileGeneration() == shownGeneration_)) {
            SetTimer(kShowTimer, kShowRetryMs);
            return;
        }
        shownGeneration_ = writer_.FileGeneration();
    } else {
        if (!html_->Navigate(ReportUrl(), platform::HtmlView::LargestWholePageBytes())) {
            SetTimer(kShowTimer, kShowRetryMs);
            return;
        }
        shownGeneration_ = -1;
    }
    SetTimer(kScrollTimer, kScrollDelayMs);
}

void THtmlWindow::MoveWindow(int x, int y, int width, int height, bool repaint)
{
    platform::Window::MoveWindow(x + 2, y, width - 4, height, repaint);
    html_->MoveWindow(0, 0, width - 4, height, repaint);
}

void THtmlWindow::ScrollToEnd()
{
    SendCtrlEnd(*html_);
}

void THtmlWindow::EvTimer(unsigned timerId)
{
    if (timerId == kShowTimer) {
        KillTimer(kShowTimer);
        ShowReport();
        return;
    }
    if (timerId != kScrollTimer)
        return;
    ScrollToEnd();
    KillTimer(kScrollTimer);
}
