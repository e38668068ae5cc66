/*
 * Scans HTML text for its markup and keeps a stack of the open elements, which start tags push to
 * and end tags must match at the top. Checker goes from one '<' to the next: Markup reads a
 * comment, declaration or tag and returns where to go on, while StartTag and EndTag keep the
 * stack. The first problem stops the scan. The two report checks add the markup expected around
 * their text, run the same scan and judge what is left open.
 */
#include "support/html_balance.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "numeric/TOutput.h"

namespace testsupport {

namespace {

const std::set<std::string> kVoidElements = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                             "input", "link", "meta", "param", "source", "track", "wbr"};

// Start tags before which HTML ends an open p.
const std::set<std::string> kParagraphEnders = {
    "address", "article", "aside", "blockquote", "details", "div", "dl",     "fieldset", "figcaption",
    "figure",  "footer",  "form",  "h1",         "h2",      "h3",  "h4",     "h5",       "h6",
    "header",  "hgroup",  "hr",    "main",       "menu",    "nav", "ol",     "p",        "pre",
    "section", "table",   "ul"};

// Elements whose content is text up to their own end tag.
const std::set<std::string> kRawTextElements = {"script", "style", "textarea", "title"};

// The cast matters: isalnum is undefined for negative values, which a byte above 127 has where
// char is signed.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ':'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string Lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The text around a place, for messages.
std::string Near(std::string_view html, std::size_t at)
{
    const std::size_t from = at > 40 ? at - 40 : 0;
    std::string excerpt(html.substr(from, 100));
    std::replace(excerpt.begin(), excerpt.end(), '\r', ' ');
    std::replace(excerpt.begin(), excerpt.end(), '\n', ' ');
    return " near \"" + excerpt + "\"";
}

class Checker {
public:
    explicit Checker(std::string_view html) : html_(html) {}

    HtmlBalance Run()
    {
        for (std::size_t at = html_.find('<'); at != std::string_view::npos && result_.problem.empty();
             at = html_.find('<', at)) {
            at = Markup(at);
        }
        // Filled after a problem too, then with what was open where the scan stopped, so callers
        // look at the problem first.
        result_.open = open_;
        return result_;
    }

private:
    // Reads the markup that starts at `at`; returns where the text goes on.
    std::size_t Markup(std::size_t at)
    {
        // Tested before the declarations, whose opening a comment matches too and which would end
        // at the first '>' inside it. The search starts past the opening, so its own dashes cannot
        // close it.
        if (html_.compare(at, 4, "<!--") == 0)
            return Skip(at, html_.find("-->", at + 4), 3, "a comment is never closed");
        if (html_.compare(at, 2, "<!") == 0 || html_.compare(at, 2, "<?") == 0)
            return Skip(at, html_.find('>', at), 1, "a declaration is never closed");
        const bool end = html_.compare(at, 2, "</") == 0;
        std::size_t i = at + (end ? 2 : 1);
        const std::size_t nameStart = i;
        while (i < html_.size() && IsNameChar(html_[i]))
            ++i;
        if (i == nameStart || !std::isalpha(static_cast<unsigned char>(html_[nameStart])))
            return Fail(at, "a '<' that starts no tag (write &lt;)");
        const std::string name = Lower(html_.substr(nameStart, i - nameStart));
        bool selfClosing = false;
        i = end ? SkipSpace(i) : Attributes(at, i, selfClosing);
        if (i == std::string_view::npos)
            return html_.size();
        if (i >= html_.size() || html_[i] != '>')
            return Fail(at, "tag <" + name + "> is not ended by '>'");
        ++i;
        // EndTag returns no position, so after a failure there it is the problem test in Run that
        // ends the scan.
        if (end)
            EndTag(at, name);
        else
            i = StartTag(at, name, selfClosing, i);
        return i;
    }

    std::size_t Skip(std::size_t at, std::size_t close, std::size_t closeLength, const std::string& problem)
    {
        if (close == std::string_view::npos)
            return Fail(at, problem);
        return close + closeLength;
    }

    std::size_t SkipSpace(std::size_t i) const
    {
        while (i < html_.size() && IsSpace(html_[i]))
            ++i;
        return i;
    }

    // Attributes up to the closing '>' (returned); npos after a problem.
    std::size_t Attributes(std::size_t at, std::size_t i, bool& selfClosing)
    {
        for (;;) {
            i = SkipSpace(i);
            // The end of the text is returned as a plain position, so that Markup reports the
            // missing '>'; npos is kept for problems already recorded.
            if (i >= html_.size())
                return i;
            if (html_[i] == '>')
                return i;
            if (html_.compare(i, 2, "/>") == 0) {
                selfClosing = true;
                return i + 1;
            }
            const std::size_t nameStart = i;
            while (i < html_.size() && !IsSpace(html_[i]) && html_[i] != '=' && html_[i] != '>' &&
                   html_[i] != '/' && html_[i] != '<' && html_[i] != '"' && html_[i] != '\'')
                ++i;
            // No name could be read, as at a lone quote or a slash without '>'. Without the return
            // a quote would hold the loop at the same place for ever.
            if (i == nameStart) {
                Fail(at, "a tag holds a stray character");
                return std::string_view::npos;
            }
            i = SkipSpace(i);
            if (i >= html_.size() || html_[i] != '=')
                continue;
            i = SkipSpace(i + 1);
            if (i < html_.size() && (html_[i] == '"' || html_[i] == '\'')) {
                const std::size_t close = html_.find(html_[i], i + 1);
                if (close == std::string_view::npos) {
                    Fail(at, "an attribute value is never closed");
                    return std::string_view::npos;
                }
                i = close + 1;
            } else {
                // A slash belongs to an unquoted value: in href=a/> the value is a/ and the tag
                // does not count as self-closing.
                while (i < html_.size() && !IsSpace(html_[i]) && html_[i] != '>')
                    ++i;
            }
        }
    }

    std::size_t StartTag(std::size_t at, const std::string& name, bool selfClosing, std::size_t after)
    {
        // Comes before the test for void elements because hr is in both sets: it ends an open p
        // though it is not pushed itself. Only a p at the top of the stack ends; with a b open
        // inside it, both stay.
        if (!open_.empty() && open_.back() == "p" && kParagraphEnders.count(name))
            open_.pop_back();
        if (kVoidElements.count(name))
            return after;
        if (selfClosing)
            return Fail(at, "<" + name + "/> does not end an element in HTML");
        if (kRawTextElements.count(name)) {
            // Lowered so that an upper-case end tag is found too; the length stays the same, so
            // close fits html_ as well. With after at 8 and the end tag 3 bytes on, the scan
            // resumes at 11 and reads no '<' in between as markup.
            const std::string lower = Lower(html_.substr(after));
            const std::size_t close = lower.find("</" + name);
            if (close == std::string::npos)
                return Fail(at, "<" + name + "> is never closed");
            open_.push_back(name);
            return after + close;
        }
        open_.push_back(name);
        return after;
    }

    void EndTag(std::size_t at, const std::string& name)
    {
        if (kVoidElements.count(name)) {
            Fail(at, "</" + name + "> ends an element that has no end");
            return;
        }
        // The end of the element around a p ends the p as well.
        while (name != "p" && !open_.empty() && open_.back() == "p" && open_.size() >= 2 &&
               open_[open_.size() - 2] == name)
            open_.pop_back();
        if (open_.empty()) {
            Fail(at, "</" + name + "> without its start tag");
            return;
        }
        // Only the innermost element may end: with b and then i open, the end of b is a problem.
        if (open_.back() != name) {
            Fail(at, "</" + name + "> where <" + open_.back() + "> is open");
            return;
        }
        open_.pop_back();
    }

    std::size_t Fail(std::size_t at, const std::string& problem)
    {
        if (result_.problem.empty())
            result_.problem = problem + Near(html_, at);
        return html_.size();
    }

    // A view only: the text must outlive the Checker.
    std::string_view html_;
    std::vector<std::string> open_;
    HtmlBalance result_;
};

}  // namespace

HtmlBalance CheckHtmlBalance(std::string_view html) { return Checker(html).Run(); }

std::string ReportSectionProblems(std::string_view appended)
{
    // The section that was open before the run, as the template or the
    // previous heading left it.
    const bool sections = appended.find(kReportSectionEnd) != std::string_view::npos;
    // The appended text begins by ending a section it did not start, so a div is put in front for
    // that end tag to match.
    const std::string html = (sections ? std::string("<div class=\"box\">") : std::string()) + std::string(appended);
    HtmlBalance b = CheckHtmlBalance(html);
    if (!b.problem.empty())
        return b.problem;
    // Only a p that is innermost is let through; one with other elements open inside it stays in
    // the list and is reported.
    if (!b.open.empty() && b.open.back() == "p")
        b.open.pop_back();
    // How many of the outermost open elements to accept: 1 for the div of the last section,
    // otherwise 0. With div, table and tr open, table and tr are reported.
    const std::size_t kept = sections && !b.open.empty() && b.open[0] == "div" ? 1 : 0;
    if (sections && kept == 0)
        return "the run closes the section it started";
    if (b.open.size() == kept)
        return {};
    std::string problem = "left open:";
    for (std::size_t i = kept; i < b.open.size(); ++i)
        problem += " <" + b.open[i] + ">";
    return problem;
}

std::string WholeReportProblems(std::string_view report)
{
    // Without the template (a data folder that has none) the report starts
    // where the template would have left it.
    const bool templated = report.find("<body") != std::string_view::npos;
    const std::string start = templated ? "" : "<html><body><div class=\"box\">";
    const HtmlBalance b = CheckHtmlBalance(start + std::string(report) + kReportFooter);
    // Nothing is let through here: after the footer even a p still open is reported.
    if (!b.problem.empty() || b.open.empty())
        return b.problem;
    std::string problem = "left open:";
    for (const std::string& element : b.open)
        problem += " <" + element + ">";
    return problem;
}

}  // namespace testsupport
