#pragma once
// Whether report HTML is well formed: every tag closed, in the order opened.
//
// Void elements (br, img, meta, link, hr, input, ...) need no end tag. A p
// may end where HTML ends it without its end tag (at the start of a block
// such as div, table or h1, or at the end of the element around it), as
// the paragraph that follows every report heading does; every other element
// needs its own end tag, so an unclosed table row or cell is a problem.
// A '<' that starts no tag must be written as &lt;.

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct HtmlBalance {
    // The first problem found, with its offset into the text; empty when none.
    std::string problem;
    // The elements still open at the end, outermost first.
    std::vector<std::string> open;
};

HtmlBalance CheckHtmlBalance(std::string_view html);

// The problems of the HTML one run appended to the report buffer (empty
// when none). A run that starts a section with a heading begins with the
// end of the section before it, and leaves its own last section open for
// the next heading or the report's footer to close; both are taken as the
// report writes them.
std::string ReportSectionProblems(std::string_view appended);

// The problems of a whole report as the report view writes it out: its
// text (after the template, when there is one) followed by the footer.
std::string WholeReportProblems(std::string_view report);

}  // namespace testsupport
