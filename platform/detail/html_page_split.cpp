#include "platform/detail/html_page_split.h"

#include <algorithm>
#include <cstring>

namespace platform::detail {

namespace {

constexpr char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':';
}

// An element name as a number: its first eight letters in lower case, so
// that the scan compares numbers, not strings (longer names that agree in
// their first eight letters count as one, which no element here needs).
using Name = std::uint64_t;

constexpr Name NameOf(std::string_view text)
{
    Name name = 0;
    for (std::size_t i = 0; i < text.size() && i < 8; ++i)
        name |= static_cast<Name>(static_cast<unsigned char>(Lower(text[i]))) << (8 * i);
    return name;
}

constexpr Name kTable = NameOf("table");
constexpr Name kTbody = NameOf("tbody");
constexpr Name kThead = NameOf("thead");
constexpr Name kTfoot = NameOf("tfoot");
constexpr Name kTr = NameOf("tr");
constexpr Name kTd = NameOf("td");
constexpr Name kTh = NameOf("th");
constexpr Name kLi = NameOf("li");
constexpr Name kBr = NameOf("br");
constexpr Name kDiv = NameOf("div");
constexpr Name kP = NameOf("p");
constexpr Name kPre = NameOf("pre");

// A block of text is cut from what comes before it only when it ends within
// this many bytes: a styled line (div), or a paragraph, which pages that a
// link leads to are made of.
constexpr std::size_t kShortBlockBytes = 1024;
constexpr std::size_t kShortParagraphBytes = 16 * 1024;
// A run of text is cut inside its text once this many bytes have passed
// since the last cut with no other cut.
constexpr std::int64_t kLongRunBytes = 32 * 1024;
// Where lines may not be cut apart (a table, a <pre>), a run is cut before
// the start tag of a block once this many bytes have passed with no other
// cut, and inside its text once as many again have passed: far below what
// the view lays out in a short while, whatever the run holds.
constexpr std::int64_t kForcedBlockBytes = 32 * 1024;
constexpr std::int64_t kForcedTextBytes = 48 * 1024;
// Text in a table cell stays on one line: its layout grows faster than its
// length, so it is cut sooner.
constexpr std::int64_t kForcedCellTextBytes = 8 * 1024;
// Elements open at once that the scan follows: no page nests deeper, and
// bytes that are not HTML (whose stray start tags are never closed) would
// have every piece open thousands again.
constexpr std::size_t kDeepestOpen = 64;
// How far a cut inside text looks on for a space (a line end in a <pre>)
// to cut after.
constexpr std::size_t kSpaceLookahead = 1024;

// Elements that a line of text may hold without ending it.
bool IsInline(Name name)
{
    static constexpr Name kInline[] = {NameOf("b"),   NameOf("i"),    NameOf("u"),      NameOf("em"),  NameOf("strong"),
                                       NameOf("small"), NameOf("big"), NameOf("sub"),   NameOf("sup"), NameOf("span"),
                                       NameOf("font"), NameOf("a"),   NameOf("code"),   NameOf("tt"),  NameOf("img")};
    return std::find(std::begin(kInline), std::end(kInline), name) != std::end(kInline);
}

// Elements inside which lines of text may be cut apart.
bool HoldsLines(Name name)
{
    static constexpr Name kHolders[] = {NameOf("html"), NameOf("body"), NameOf("div"), NameOf("p"),
                                        NameOf("center"), NameOf("blockquote")};
    return IsInline(name) || std::find(std::begin(kHolders), std::end(kHolders), name) != std::end(kHolders);
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Elements that have no end tag.
bool IsVoid(Name name)
{
    static constexpr Name kVoid[] = {NameOf("br"),    NameOf("hr"),     NameOf("img"),    NameOf("meta"),
                                     NameOf("link"),  NameOf("input"),  NameOf("col"),    NameOf("area"),
                                     NameOf("base"),  NameOf("wbr"),    NameOf("param"),  NameOf("source"),
                                     NameOf("embed"), NameOf("track"),  NameOf("basefont"), NameOf("frame"),
                                     NameOf("keygen"), NameOf("isindex")};
    return std::find(std::begin(kVoid), std::end(kVoid), name) != std::end(kVoid);
}

// Elements whose content is text, not mark-up.
bool IsRawText(Name name)
{
    return name == NameOf("script") || name == NameOf("style") || name == NameOf("textarea") || name == NameOf("title");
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

// The value of attribute name (rowspan, colspan) in a start tag (1 without it).
int Span(std::string_view tag, std::string_view name)
{
    std::size_t i = 0;
    for (; i + name.size() <= tag.size(); ++i) {
        std::size_t k = 0;
        while (k < name.size() && Lower(tag[i + k]) == name[k])
            ++k;
        if (k == name.size())
            break;
    }
    if (i + name.size() > tag.size())
        return 1;
    i += name.size();
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '=' || tag[i] == '"' || tag[i] == '\''))
        ++i;
    int span = 0;
    for (; i < tag.size() && tag[i] >= '0' && tag[i] <= '9' && span < 100000; ++i)
        span = span * 10 + (tag[i] - '0');
    return std::max(span, 1);
}

// An element open while the run is read: its tag lies in the run, or it was
// open at the run's start (given).
// What ended last in an element: the block that text after it lies in.
enum class Closed { kNothing, kTable, kBlock };

struct Open {
    Name name = 0;
    std::int64_t offset = 0;  // page offset of its start tag
    std::size_t length = 0;   // of its start tag
    int given = -1;           // index in the elements open at the start
    Closed closed = Closed::kNothing;
};

class RowScanner {
public:
    RowScanner(std::string_view html, std::int64_t offset, const std::vector<OpenElement>& open, std::int64_t firstAt,
               std::int64_t spacing, std::int64_t last, std::vector<TableCell>* cells, bool paragraphs)
        : html_(html), offset_(offset), given_(open), nextCut_(firstAt), spacing_(std::max<std::int64_t>(spacing, 1)),
          last_(last), cells_(cells), paragraphs_(paragraphs)
    {
        for (std::size_t i = 0; i < open.size(); ++i) {
            stack_.push_back(Open{NameOf(open[i].name), open[i].offset, open[i].tag.size(), static_cast<int>(i),
                                  open[i].afterTable ? Closed::kTable : Closed::kNothing});
            if (stack_.back().name == kTable && ++tables_ == 1)
                table_ = open[i].offset;
        }
        if (tables_ != 1)
            table_ = -1;
    }

    std::vector<RowCut> Run()
    {
        std::size_t i = 0;
        while (i < html_.size()) {
            const void* found = std::memchr(html_.data() + i, '<', html_.size() - i);
            const std::size_t tag = found ? static_cast<std::size_t>(static_cast<const char*>(found) - html_.data()) : html_.size();
            if (pending_ && cut_.line && !lineText_)
                lineText_ = std::any_of(html_.begin() + i, html_.begin() + tag, [](char c) { return !IsSpace(c); });
            DropLongPending(offset_ + static_cast<std::int64_t>(tag));
            if (!pending_)
                LongRun(i, tag);
            if (!found)
                break;
            i = tag;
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
        if (nameEnd == nameStart)
            return end;  // <!DOCTYPE ...>, <?...?>
        const std::string_view nameText = html_.substr(nameStart, nameEnd - nameStart);
        const Name name = NameOf(nameText);
        const std::int64_t page = offset_ + static_cast<std::int64_t>(at);
        const bool lineBreak = !closing && name == kBr;
        if (pending_ && cut_.line) {
            if (lineBreak && lineText_)
                EndPendingRow(offset_ + static_cast<std::int64_t>(end));
            else if (lineBreak || !IsInline(name))
                pending_ = false;  // an empty line, or one that mark-up other than text ends
        }
        if (closing) {
            if (tables_ == 1 && table_ >= 0 &&
                (name == kTd || name == kTh || name == kTr || name == kTbody || name == kThead || name == kTfoot || name == kTable))
                EndCell(page);
            Close(name, page);
            return end;
        }
        if (IsRawText(name))
            return RawTextEnd(nameText, end);
        OpenTag(name, html_.substr(at, end - at), page);
        if (lineBreak && !pending_)
            Line(offset_ + static_cast<std::int64_t>(end));
        return end;
    }

    // Where the element whose text starts at html_[from] ends (past its end tag).
    std::size_t RawTextEnd(std::string_view name, std::size_t from) const
    {
        for (std::size_t close = html_.find("</", from); close != std::string_view::npos; close = html_.find("</", close + 2)) {
            const std::string_view candidate = html_.substr(close + 2, name.size());
            if (candidate.size() == name.size() && NameOf(candidate) == NameOf(name) &&
                (close + 2 + name.size() >= html_.size() || !IsNameChar(html_[close + 2 + name.size()])))
                return TagEnd(html_, close);
        }
        return std::string_view::npos;
    }

    Name Top() const { return stack_.empty() ? 0 : stack_.back().name; }

    // The innermost open element that is not inline mark-up.
    Open& Container()
    {
        auto it = std::find_if(stack_.rbegin(), stack_.rend(), [](const Open& e) { return !IsInline(e.name); });
        return it == stack_.rend() ? stack_.front() : *it;
    }

    void Push(const Open& element)
    {
        if (stack_.size() >= kDeepestOpen && element.name != kTable)
            return;
        stack_.push_back(element);
        tables_ += element.name == kTable;
    }

    void Pop()
    {
        tables_ -= stack_.back().name == kTable;
        stack_.pop_back();
    }

    void PopWhile(std::initializer_list<Name> names)
    {
        while (!stack_.empty() && std::find(names.begin(), names.end(), Top()) != names.end())
            Pop();
    }

    void OpenTag(Name name, std::string_view tag, std::int64_t page)
    {
        if (tables_ > 0) {
            if (name == kTr)
                PopWhile({kTd, kTh, kTr});
            else if (name == kTd || name == kTh)
                PopWhile({kTd, kTh});
            else if (name == kTbody || name == kThead || name == kTfoot)
                PopWhile({kTd, kTh, kTr, kTbody, kThead, kTfoot});
        }
        if (name == kLi)
            PopWhile({kLi});
        DropLongPending(page);
        if (!IsInline(name) && name != kBr && name != kTd && name != kTh && !pending_)
            ForcedBlock(page);

        const bool outerTable = tables_ == 1 && table_ >= 0;
        if (outerTable && (name == kTbody || name == kThead || name == kTfoot || name == kTr || name == kTd || name == kTh))
            EndCell(page);
        if (outerTable && (name == kTbody || name == kThead || name == kTfoot))
            EndPendingRow(page);
        if (name == kTr && outerTable && (Top() == kTbody || Top() == kTable))
            Row(page);
        if ((name == kTd || name == kTh) && outerTable && Top() == kTr) {
            spanUntil_ = std::max(spanUntil_, row_ + Span(tag, "rowspan") - 1);
            const int columns = Span(tag, "colspan");
            if (columns == 1)
                cellBegin_ = page + static_cast<std::int64_t>(tag.size());
            cellColumn_ = column_;
            column_ += columns;
        }

        if (tag.ends_with("/>") || IsVoid(name)) {
            // A rule or another block without content ends the block before it.
            if (!IsInline(name) && name != kBr && !stack_.empty())
                Container().closed = Closed::kBlock;
            return;
        }
        // A paragraph in another one that was left open would open that
        // one again in the piece after it.
        const bool inParagraph = std::any_of(stack_.begin(), stack_.end(), [](const Open& e) { return e.name == kP; });
        if ((name == kDiv || (name == kP && paragraphs_ && !inParagraph)) && !pending_)
            Block(name, page, static_cast<std::size_t>(page - offset_) + tag.size());
        // Text in the new element lies in its blocks, whatever ended before it.
        if (!IsInline(name) && !stack_.empty())
            Container().closed = Closed::kNothing;
        Push(Open{name, page, tag.size(), -1, Closed::kNothing});
        if (name == kTable && tables_ == 1) {
            table_ = page;
            row_ = -1;
            spanUntil_ = -1;
            pending_ = false;
            cellBegin_ = -1;
            column_ = 0;
        }
    }

    void Close(Name name, std::int64_t page)
    {
        // An end tag closes the nearest open element of its name, but never
        // reaches out of a table.
        std::size_t match = stack_.size();
        for (std::size_t i = stack_.size(); i > 0; --i) {
            if (stack_[i - 1].name == name) {
                match = i - 1;
                break;
            }
            if (stack_[i - 1].name == kTable)
                break;
        }
        if (match == stack_.size())
            return;
        if (tables_ == 1 && table_ >= 0 && (name == kTbody || name == kThead || name == kTfoot || name == kTable))
            EndPendingRow(page);
        while (stack_.size() > match)
            Pop();
        if (!stack_.empty() && !IsInline(name))
            Container().closed = name == kTable ? Closed::kTable : Closed::kBlock;
        if (tables_ == 0 && table_ >= 0) {
            pending_ = false;
            table_ = -1;
        }
    }

    // The cell of the outer table read last ends at page offset page.
    void EndCell(std::int64_t page)
    {
        if (cellBegin_ >= 0 && cells_)
            cells_->push_back(TableCell{table_, cellColumn_, cellBegin_, page});
        cellBegin_ = -1;
    }

    // A row of the outer table begins at page offset page.
    void Row(std::int64_t page)
    {
        EndPendingRow(page);
        column_ = 0;
        ++row_;
        if (row_ == 0 || page < nextCut_ || spanUntil_ >= row_)
            return;
        Pending(page);
        cut_.table = table_;
    }

    // A line of text may begin at page offset page, after a line break.
    void Line(std::int64_t page)
    {
        if (tables_ > 0 || page < nextCut_)
            return;
        if (!std::all_of(stack_.begin(), stack_.end(), [](const Open& e) { return HoldsLines(e.name); }))
            return;
        if (!stack_.empty() && Container().closed == Closed::kBlock)
            return;
        Pending(page);
        cut_.table = -1;
        cut_.line = true;
        lineText_ = false;
    }

    // A block of its own may begin at page offset page, its start tag
    // ending at html_[from]: its start tag gives its format, whatever ended
    // before it. It is cut from what comes before it when it ends soon after
    // and holds text, inline mark-up and line breaks alone (a styled line);
    // a longer one is cut between its lines.
    void Block(Name block, std::int64_t page, std::size_t from)
    {
        if (tables_ > 0 || page < nextCut_)
            return;
        if (!std::all_of(stack_.begin(), stack_.end(), [](const Open& e) { return HoldsLines(e.name); }))
            return;
        const std::size_t limit = std::min(html_.size(), from + (block == kP ? kShortParagraphBytes : kShortBlockBytes));
        bool text = false;
        for (std::size_t i = from; i < limit;) {
            const std::size_t tag = html_.find('<', i);
            if (tag == std::string_view::npos || tag >= limit)
                return;
            text = text || std::any_of(html_.begin() + i, html_.begin() + tag, [](char c) { return !IsSpace(c); });
            const bool closing = tag + 1 < html_.size() && html_[tag + 1] == '/';
            std::size_t nameEnd = tag + (closing ? 2 : 1);
            const std::size_t nameStart = nameEnd;
            while (nameEnd < html_.size() && IsNameChar(html_[nameEnd]))
                ++nameEnd;
            const std::size_t end = TagEnd(html_, tag);
            if (nameEnd == nameStart || end == std::string_view::npos)
                return;  // a comment, or a tag that does not end in the run
            const Name name = NameOf(html_.substr(nameStart, nameEnd - nameStart));
            if (closing && name == block) {
                if (!text)
                    return;
                Pending(page);
                for (OpenElement& element : cut_.open)
                    element.afterTable = false;
                cut_.table = -1;
                cut_.line = true;
                cut_.block = true;
                EndPendingRow(offset_ + static_cast<std::int64_t>(end));
                return;
            }
            if (!IsInline(name) && name != kBr)
                return;
            i = end;
        }
    }

    // The page offset from which a run with no other cut is cut anyway:
    // `bytes` after the last cut.
    std::int64_t Overdue(std::int64_t bytes) const { return nextCut_ - spacing_ + bytes; }

    // A row or line that a cut waits for the end of, gone on to page
    // offset page, too long to wait for any more: the run is cut as one
    // with no row or line.
    void DropLongPending(std::int64_t page)
    {
        if (pending_ && !cut_.block && page - cut_.at > (cut_.line ? kLongRunBytes : kForcedTextBytes))
            pending_ = false;
    }

    // A block begins at page offset page (the elements it closes closed):
    // where the run has gone on too long with no cut, and lines may not be
    // cut where it lies, it is cut before the block.
    void ForcedBlock(std::int64_t page)
    {
        if (page < Overdue(kForcedBlockBytes) || page < nextCut_)
            return;
        Pending(page);
        cut_.table = -1;
        cut_.inText = true;
        EndPendingRow(page);
    }

    // Cuts the text html_[from, to) where the run has gone on too long with
    // no other cut, as often as it does: soon where lines may be cut, else
    // later (a block may come to cut before).
    void LongRun(std::size_t from, std::size_t to)
    {
        const bool lines =
            tables_ == 0 && std::all_of(stack_.begin(), stack_.end(), [](const Open& e) { return HoldsLines(e.name); });
        const bool pre = std::any_of(stack_.begin(), stack_.end(), [](const Open& e) { return e.name == kPre; });
        for (;;) {
            std::int64_t earliest = Overdue(lines ? kLongRunBytes : tables_ > 0 ? kForcedCellTextBytes : kForcedTextBytes);
            if (!lines && tables_ > 0) {
                // Only a long cell: short ones are cut before their table's
                // blocks, and the space between rows holds no text.
                const auto cell = std::find_if(stack_.rbegin(), stack_.rend(),
                                               [](const Open& e) { return e.name == kTd || e.name == kTh; });
                if (cell == stack_.rend())
                    return;
                earliest = std::max(earliest, cell->offset + kForcedCellTextBytes);
            }
            if (offset_ + static_cast<std::int64_t>(to) <= earliest)
                return;
            std::size_t at = std::max(from, static_cast<std::size_t>(std::max<std::int64_t>(earliest - offset_, 0)));
            // In a <pre> its lines are kept whole where they are short; a
            // word is kept whole where a space comes soon before it too.
            auto breaks = [&](std::size_t k) { return pre ? html_[k] == '\n' : IsSpace(html_[k]); };
            std::size_t after = std::string_view::npos;
            for (std::size_t k = at; k < to && k < at + kSpaceLookahead; ++k) {
                if (breaks(k)) {
                    after = k + 1;
                    break;
                }
            }
            for (std::size_t k = at; after == std::string_view::npos && k > from && k + kSpaceLookahead > at; --k) {
                if (breaks(k - 1))
                    after = k;
            }
            if (after != std::string_view::npos)
                at = after;
            while (at < to && (static_cast<unsigned char>(html_[at]) & 0xC0) == 0x80)
                ++at;
            // Never inside a character reference (a few bytes long).
            const std::size_t low = at > from + 11 ? at - 11 : from;
            const std::size_t reference = html_.substr(low, at - low).rfind('&');
            if (reference != std::string_view::npos) {
                const std::size_t end = html_.find(';', low + reference);
                if (end != std::string_view::npos && end >= at && end - (low + reference) < 12)
                    at = end + 1;
            }
            if (at >= to)
                return;
            const std::size_t made = cuts_.size();
            Pending(offset_ + static_cast<std::int64_t>(at));
            cut_.table = -1;
            cut_.inText = true;
            cut_.goesOn = true;
            EndPendingRow(offset_ + static_cast<std::int64_t>(at));
            if (cuts_.size() == made)
                return;  // past the last place a cut may lie
            from = at;
        }
    }

    // A cut at page offset page that waits for the end of its row or line.
    void Pending(std::int64_t page)
    {
        pending_ = true;
        cut_ = RowCut{};
        cut_.at = page;
        cut_.open.reserve(stack_.size());
        for (const Open& e : stack_) {
            if (e.given >= 0) {
                cut_.open.push_back(given_[static_cast<std::size_t>(e.given)]);
                cut_.open.back().afterTable = e.closed == Closed::kTable;
                continue;
            }
            const std::string_view tag = html_.substr(static_cast<std::size_t>(e.offset - offset_), e.length);
            std::size_t nameEnd = 1;
            while (nameEnd < tag.size() && IsNameChar(tag[nameEnd]))
                ++nameEnd;
            std::string name(tag.substr(1, nameEnd - 1));
            std::transform(name.begin(), name.end(), name.begin(), Lower);
            cut_.open.push_back(OpenElement{std::move(name), std::string(tag), e.offset, e.closed == Closed::kTable});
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
    int tables_ = 0;           // tables open
    std::int64_t table_ = -1;  // the outer table being read
    int row_ = -1;             // its row being read
    int spanUntil_ = -1;       // the last of its rows that a cell spans into
    bool pending_ = false;     // cut_ waits for the end of its row or line
    bool lineText_ = false;    // the line after cut_ holds text
    RowCut cut_;
    std::vector<RowCut> cuts_;
    std::vector<TableCell>* cells_;
    bool paragraphs_;  // paragraphs are cut from what comes before them
    std::int64_t cellBegin_ = -1;  // the content of the outer table's cell being read
    int cellColumn_ = 0;
    int column_ = 0;               // the column the next cell of its row begins in
};

}  // namespace

std::vector<RowCut> FindRowCuts(std::string_view html, std::int64_t offset, const std::vector<OpenElement>& open,
                                std::int64_t firstAt, std::int64_t spacing, std::int64_t last, std::vector<TableCell>* cells,
                                bool paragraphs)
{
    return RowScanner(html, offset, open, firstAt, spacing, last, cells, paragraphs).Run();
}

std::string StartTags(const std::vector<OpenElement>& open, bool lines)
{
    std::string tags;
    for (const OpenElement& e : open) {
        tags += e.tag;
        if (e.name == "pre")
            tags += '\n';
        if (lines && e.afterTable)
            tags += "<table><tr><td></td></tr></table>";
    }
    return tags;
}

}  // namespace platform::detail
