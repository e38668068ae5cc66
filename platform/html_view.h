#pragma once
// An HTML view control: shows an HTML file given by a "file://" URL and
// follows the links inside it. HTML files are read as Windows-1252 unless
// they declare another character set.

#include <string>

#include "platform/window.h"

namespace platform {

class HtmlView : public Window {
public:
    // The view loads url (its window text) when it is created.
    HtmlView(Window* parent, int id, const std::string& url);

    // Loads the page at url (a "file://" URL); the same URL again reloads
    // the page. A missing file leaves the view empty.
    void Navigate(const std::string& url);
    std::string CurrentUrl() const { return url_; }

    // The shown page as plain text (what the user reads).
    std::string PlainText() const;
    // Scrolls to the end of the page, as Ctrl+End does.
    void ScrollToEnd();
    // Whether the view shows the end of the page.
    bool AtEnd() const;
    // Whether the page is wider than the view, so that it scrolls sideways.
    bool ScrollsSideways() const;

protected:
    void CreateNative(Window* nativeParent) override;

private:
    std::string url_;
};

}  // namespace platform
