/*
 * Passes page requests on to an HtmlPageWidget and remembers the address and size limit, so that a
 * page asked for before the widget exists is loaded by CreateNative. Loading is refused while the
 * memory reserve is not held, and the queries give empty or false answers until there is a widget.
 */
#include "platform/html_view.h"

#include <QUrl>

#include "platform/command_failure.h"
#include "platform/detail/html_page_widget.h"
#include "platform/detail/window_impl.h"

namespace platform {

namespace {

// Null until CreateNative has attached the widget. The cast holds because no other kind is
// attached there.
detail::HtmlPageWidget* WidgetOf(const Window& w)
{
    return static_cast<detail::HtmlPageWidget*>(w.Impl()->widget.data());
}

QUrl ToUrl(const std::string& url)
{
    return QUrl(QString::fromStdString(url));
}

}  // namespace

HtmlView::HtmlView(Window* parent, int id, const std::string& url) : Window(parent, url, id), url_(url) {}

void HtmlView::CreateNative(Window* nativeParent)
{
    QWidget* parentWidget = nativeParent ? nativeParent->Impl()->ChildHost() : nullptr;
    auto* widget = new detail::HtmlPageWidget(parentWidget);
    Impl()->Attach(widget);
    if (!url_.empty())
        widget->Navigate(ToUrl(url_), static_cast<qint64>(mostBytes_));
}

bool HtmlView::Navigate(const std::string& url, std::size_t mostBytes)
{
    // Stored before the memory test, so CurrentUrl names the requested page even when false is
    // returned.
    url_ = url;
    mostBytes_ = mostBytes;
    if (!MemoryAtHand())
        return false;
    if (detail::HtmlPageWidget* widget = WidgetOf(*this))
        widget->Navigate(ToUrl(url), static_cast<qint64>(mostBytes));
    // Also true without a widget: the page is then read at creation, within mostBytes_.
    return true;
}

std::size_t HtmlView::LargestWholePageBytes() { return static_cast<std::size_t>(detail::kLargestWholePageBytes); }

bool HtmlView::ShowGrowingPage(const std::string& url, const std::vector<std::int64_t>& sectionStarts, bool keep)
{
    // Only the address is kept. Called before creation, this leaves CreateNative to load the file
    // as an ordinary page, without the section offsets.
    url_ = url;
    // A page is read and laid out only while the memory reserve is held.
    if (!MemoryAtHand())
        return false;
    if (detail::HtmlPageWidget* widget = WidgetOf(*this))
        widget->ShowGrowingPage(ToUrl(url), sectionStarts, keep);
    return true;
}

std::string HtmlView::PlainText() const
{
    const detail::HtmlPageWidget* widget = WidgetOf(*this);
    return widget ? widget->PlainText().toStdString() : std::string();
}

void HtmlView::ScrollToEnd()
{
    if (detail::HtmlPageWidget* widget = WidgetOf(*this))
        widget->ScrollToEnd();
}

bool HtmlView::ScrollsSideways() const
{
    const detail::HtmlPageWidget* widget = WidgetOf(*this);
    return widget && widget->ScrollsSideways();
}

bool HtmlView::AtEnd() const
{
    const detail::HtmlPageWidget* widget = WidgetOf(*this);
    return widget && widget->AtEnd();
}

}  // namespace platform
