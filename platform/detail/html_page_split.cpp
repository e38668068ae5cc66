#include "platform/detail/html_page_split.h"

#include <algorithm>
#include <cstring>

namespace platform::detail {

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':';
}

// Elements that have no end tag.
bool IsVoid(std::string_view name)
{
    static constexpr std::string_view kVoid[] = {"br",    "hr",  "img",   "meta",  "link",   "input",
                                                 "col",   "area", "base", "wbr",   "param",  "source",
                                                 "embed", "track", "basefont", "frame", "keygen", "isindex"};
    return std::find(std::begin(kVoid), std::end(kVoid), name) != std::end(kVoid);
}

// Elements whose content is text, not mark-up.
bool IsRawText(std::string_view name)
{
    return name == "script" || name == "style" || name == "textarea" || name == "title";
}

// Where the tag that starts at html[from] ('<') ends (one past its '>'),
// quoted attribute values skipped; npos when it does not end in html.
std::size_t TagEnd(std::string_view html, std::size_t from)
{
    char quote = 0;
    for (std::size_t i = from + 1; i < html.size(); ++i) {
        const char c = html[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// The value of attribute rowspan in a start tag (1 without it).
int RowSpan(std::string_view tag)
{
    constexpr std::string_view kName = "rowspan";
    std::size_t i = 0;
    for (; i + kName.size() <= tag.size(); ++i) {
        std::size_t k = 0;
        while (k < kName.size() && Lower(tag[i + k]) == kName[k])
            ++k;
        if (k == kName.size())
            break;
    }
    if (i + kName.size() > tag.size())
        return 1;
    i += kName.size();
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '=' || tag[i] == '"' || tag[i] == '\''))
        ++i;
    int span = 0;
    for (; i < tag.size() && tag[i] >= '0' && tag[i] <= '9' && span < 100000; ++i)
        span = span * 10 + (tag[i] - '0');
    return std::max(span, 1);
}

// An element open while the run is read: its tag lies in the run, or it was
// open at the run's start (given).
struct Open {
    std::string name;
    std::int64_t offset = 0;  // page offset of its start tag
    std::size_t length = 0;   // of its start tag
    int given = -1;           // index in the elements open at the start
};

class RowScanner {
public:
    RowScanner(std::string_view html, std::int64_t offset, const std::vector<OpenElement>& open, std::int64_t firstAt,
               std::int64_t spacing, std::int64_t last)
        : html_(html), offset_(offset), given_(open), nextCut_(firstAt), spacing_(std::max<std::int64_t>(spacing, 1)),
          last_(last)
    {
        for (std::size_t i = 0; i < open.size(); ++i)
            stack_.push_back(Open{open[i].name, open[i].offset, open[i].tag.size(), static_cast<int>(i)});
        if (Tables() == 1)
            table_ = TableOffset();
    }

    std::vector<RowCut> Run()
    {
        std::size_t i = 0;
        while (i < html_.size()) {
            const void* found = std::memchr(html_.data() + i, '<', html_.size() - i);
            if (!found)
                break;
            i = static_cast<std::size_t>(static_cast<const char*>(found) - html_.data());
            const std::size_t next = Tag(i);
            if (next == std::string_view::npos)
                break;  // the run ends inside a tag
            i = next;
        }
        return std::move(cuts_);
    }

private:
    // Reads the tag at html_[at] and gives where reading goes on.
    std::size_t Tag(std::size_t at)
    {
        const std::string_view rest = html_.substr(at);
        if (rest.starts_with("<!--")) {
            const std::size_t end = html_.find("-->", at + 4);
            return end == std::string_view::npos ? end : end + 3;
        }
        const bool closing = rest.size() > 1 && rest[1] == '/';
        const std::size_t nameStart = at + (closing ? 2 : 1);
        if (rest.size() < 2 || (!closing && !IsNameChar(rest[1]) && rest[1] != '!' && rest[1] != '?'))
            return at + 1;  // a '<' in text
        const std::size_t end = TagEnd(html_, at);
        if (end == std::string_view::npos)
            return end;
        std::size_t nameEnd = nameStart;
        while (nameEnd < end && IsNameChar(html_[nameEnd]))
            ++nameEnd;
        std::string name(html_.substr(nameStart, nameEnd - nameStart));
        std::transform(name.begin(), name.end(), name.begin(), Lower);
        if (name.empty())
            return end;  // <!DOCTYPE ...>, <?...?>
        const std::int64_t page = offset_ + static_cast<std::int64_t>(at);
        if (closing) {
            Close(name, page);
            return end;
        }
        const std::string_view tag = html_.substr(at, end - at);
        if (IsRawText(name)) {
            const std::string endTag = "</" + name;
            std::size_t close = end;
            while (true) {
                close = html_.find("</", close);
                if (close == std::string_view::npos)
                    return close;
                std::string candidate(html_.substr(close, endTag.size()));
                std::transform(candidate.begin(), candidate.end(), candidate.begin(), Lower);
                if (candidate == endTag)
                    break;
                close += 2;
            }
            const std::size_t closeEnd = TagEnd(html_, close);
            return closeEnd;
        }
        OpenTag(name, tag, page);
        return end;
    }

    int Tables() const
    {
        return static_cast<int>(std::count_if(stack_.begin(), stack_.end(), [](const Open& e) { return e.name == "table"; }));
    }

    std::int64_t TableOffset() const
    {
        for (const Open& e : stack_) {
            if (e.name == "table")
                return e.offset;
        }
        return -1;
    }

    const std::string& Top() const
    {
        static const std::string none;
        return stack_.empty() ? none : stack_.back().name;
    }

    void PopWhile(std::initializer_list<std::string_view> names)
    {
        while (!stack_.empty() && std::find(names.begin(), names.end(), Top()) != names.end())
            stack_.pop_back();
    }

    void OpenTag(const std::string& name, std::string_view tag, std::int64_t page)
    {
        const bool inTable = Tables() > 0;
        if (name == "tr" && inTable)
            PopWhile({"td", "th", "tr"});
        else if ((name == "td" || name == "th") && inTable)
            PopWhile({"td", "th"});
        else if ((name == "tbody" || name == "thead" || name == "tfoot") && inTable)
            PopWhile({"td", "th", "tr", "tbody", "thead", "tfoot"});
        else if (name == "li")
            PopWhile({"li"});

        const bool outerTable = Tables() == 1 && table_ >= 0;
        if (outerTable && (name == "tbody" || name == "thead" || name == "tfoot"))
            EndPendingRow(page);
        if (name == "tr" && outerTable && (Top() == "tbody" || Top() == "table"))
            Row(page);
        if ((name == "td" || name == "th") && outerTable && Top() == "tr")
            spanUntil_ = std::max(spanUntil_, row_ + RowSpan(tag) - 1);

        if (tag.ends_with("/>") || IsVoid(name))
            return;
        stack_.push_back(Open{name, page, tag.size(), -1});
        if (name == "table" && Tables() == 1) {
            table_ = page;
            row_ = -1;
            spanUntil_ = -1;
            pending_ = false;
        }
    }

    void Close(const std::string& name, std::int64_t page)
    {
        // An end tag closes the nearest open element of its name, but never
        // reaches out of a table.
        auto match = stack_.end();
        for (auto it = stack_.end(); it != stack_.begin();) {
            --it;
            if (it->name == name) {
                match = it;
                break;
            }
            if (it->name == "table")
                break;
        }
        if (match == stack_.end())
            return;
        const bool outerTable = Tables() == 1 && table_ >= 0;
        if (outerTable && (name == "tbody" || name == "thead" || name == "tfoot" || name == "table"))
            EndPendingRow(page);
        const bool closesOuterTable = std::any_of(match, stack_.end(), [](const Open& e) { return e.name == "table"; })
                                      && Tables() == 1;
        stack_.erase(match, stack_.end());
        if (closesOuterTable) {
            pending_ = false;
            table_ = -1;
        }
    }

    // A row of the outer table begins at page offset page.
    void Row(std::int64_t page)
    {
        EndPendingRow(page);
        ++row_;
        if (row_ == 0 || page < nextCut_ || spanUntil_ >= row_)
            return;
        pending_ = true;
        cut_ = RowCut{};
        cut_.at = page;
        cut_.table = table_;
        cut_.open.reserve(stack_.size());
        for (const Open& e : stack_) {
            std::string tag = e.given >= 0 ? given_[static_cast<std::size_t>(e.given)].tag
                                           : std::string(html_.substr(static_cast<std::size_t>(e.offset - offset_), e.length));
            cut_.open.push_back(OpenElement{e.name, std::move(tag), e.offset});
        }
    }

    void EndPendingRow(std::int64_t page)
    {
        if (!pending_)
            return;
        pending_ = false;
        if (page > last_)
            return;
        cut_.rowEnd = page;
        nextCut_ = cut_.at + spacing_;
        cuts_.push_back(std::move(cut_));
    }

    std::string_view html_;
    std::int64_t offset_;
    const std::vector<OpenElement>& given_;
    std::int64_t nextCut_;
    std::int64_t spacing_;
    std::int64_t last_;
    std::vector<Open> stack_;
    std::int64_t table_ = -1;  // the outer table being read
    int row_ = -1;             // its row being read
    int spanUntil_ = -1;       // the last of its rows that a cell spans into
    bool pending_ = false;     // cut_ waits for the end of its row
    RowCut cut_;
    std::vector<RowCut> cuts_;
};

}  // namespace

std::vector<RowCut> FindRowCuts(std::string_view html, std::int64_t offset, const std::vector<OpenElement>& open,
                                std::int64_t firstAt, std::int64_t spacing, std::int64_t last)
{
    return RowScanner(html, offset, open, firstAt, spacing, last).Run();
}

std::string StartTags(const std::vector<OpenElement>& open)
{
    std::string tags;
    for (const OpenElement& e : open)
        tags += e.tag;
    return tags;
}

}  // namespace platform::detail
