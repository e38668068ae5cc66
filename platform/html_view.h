#pragma once
// An HTML view control: shows an HTML file given by a "file://" URL and
// follows the links inside it. HTML files are read as Windows-1252 unless
// they declare another character set.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {

class HtmlView : public Window {
public:
    // The view loads url (its window text) when it is created.
    HtmlView(Window* parent, int id, const std::string& url);

    // Loads the page at url (a "file://" URL), read within mostBytes: of a
    // larger file the view shows the lines within them and a note that
    // names the file and the limit. The same URL again reloads the page. A
    // missing file leaves the view empty.
    // False where memory is short (see MemoryAtHand): nothing was read or
    // laid out, and the caller asks again later.
    bool Navigate(const std::string& url, std::size_t mostBytes);
    // What the view reads of a page that a link leads to, or of one read
    // whole by Navigate where no smaller limit applies.
    static std::size_t LargestWholePageBytes();
    // Shows the page at url, a file that only grows at its end, such as the
    // report: sectionStarts are the byte offsets where its sections begin
    // (ascending), and whatever a section opens it also closes. With keep,
    // the file only grew since the last call and the offsets continue
    // those of that call: the view keeps what it laid out before the last
    // section, reads the file from there on, and stays where it is.
    // Otherwise it reads the whole file and shows its top.
    // False where memory is short, as for Navigate.
    bool ShowGrowingPage(const std::string& url, const std::vector<std::int64_t>& sectionStarts, bool keep);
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
    std::size_t mostBytes_ = LargestWholePageBytes();  // url_ is read within this
};

}  // namespace platform
