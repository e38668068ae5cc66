#include "platform/detail/html_page_text.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace platform::detail {

namespace {

constexpr QChar kBlockEnd(0x2029);
constexpr QChar kLineBreak(0x2028);
constexpr QChar kCellStart(0xFDD0);
constexpr QChar kTableEnd(0xFDD1);
constexpr QChar kNoBreakSpace(0x00A0);

// What an element does to the text.
enum class Kind { kIgnored, kInline, kLineBreak, kDiv, kParagraph, kTable, kRow, kCell, kSkipped, kUnknown };

Kind KindOf(QStringView name)
{
    static const struct {
        std::string_view name;
        Kind kind;
    } kKinds[] = {
        {"td", Kind::kCell},        {"tr", Kind::kRow},          {"br", Kind::kLineBreak},  {"a", Kind::kInline},
        {"b", Kind::kInline},       {"div", Kind::kDiv},         {"p", Kind::kParagraph},   {"th", Kind::kCell},
        {"table", Kind::kTable},    {"tbody", Kind::kIgnored},   {"html", Kind::kIgnored},  {"body", Kind::kIgnored},
        {"meta", Kind::kIgnored},   {"link", Kind::kIgnored},    {"i", Kind::kInline},      {"u", Kind::kInline},
        {"em", Kind::kInline},      {"strong", Kind::kInline},   {"span", Kind::kInline},   {"font", Kind::kInline},
        {"small", Kind::kInline},   {"big", Kind::kInline},      {"code", Kind::kInline},   {"tt", Kind::kInline},
        {"sub", Kind::kInline},     {"sup", Kind::kInline},      {"s", Kind::kInline},      {"h1", Kind::kParagraph},
        {"h2", Kind::kParagraph},   {"h3", Kind::kParagraph},    {"h4", Kind::kParagraph},  {"h5", Kind::kParagraph},
        {"h6", Kind::kParagraph},   {"head", Kind::kSkipped},    {"title", Kind::kSkipped}, {"style", Kind::kSkipped},
        {"script", Kind::kSkipped},
    };
    char lower[8];
    if (name.size() > static_cast<qsizetype>(sizeof lower))
        return Kind::kUnknown;
    for (qsizetype k = 0; k < name.size(); ++k) {
        const char16_t c = name[k].unicode();
        lower[k] = static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
    }
    const std::string_view key(lower, static_cast<std::size_t>(name.size()));
    for (const auto& k : kKinds) {
        if (k.name == key)
            return k.kind;
    }
    return Kind::kUnknown;
}

bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

bool IsNameChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u':';
}

// Reads html as the document's importer does for the mark-up the report
// holds: runs of white space collapse to one space, and none is kept where
// a block or line begins; a paragraph or heading that ends sends text that
// follows into a block of its own, a division does not; a table ends the
// block before it with its first cell.
class Reader {
public:
    explicit Reader(QStringView html) : html_(html) {}

    bool Run(HtmlText& out)
    {
        text_ = &out;
        out = HtmlText{};
        std::size_t i = 0;
        const std::size_t n = static_cast<std::size_t>(html_.size());
        while (i < n) {
            if (html_[i] == u'<') {
                if (!Tag(i))
                    return false;
                continue;
            }
            std::size_t end = i;
            while (end < n && html_[end] != u'<')
                ++end;
            if (!TextNode(html_.mid(i, end - i), end < n))
                return false;
            i = end;
        }
        return tables_.empty() || (tables_.size() == 1 && CloseOpenTable());
    }

private:
    struct Table {
        int rows = 0;
        int cells = 0;       // in the row being read
        int columns = -1;    // of the first row
        bool inCell = false;
        bool outer = false;  // lies in no other table
        std::size_t blocks = 0;  // blocks open outside it
    };
    struct Block {
        QString name;
        bool children = false;  // elements opened in it
    };
    std::size_t Base() const { return tables_.empty() ? 0 : tables_.back().blocks; }

    // Characters.
    void Emit(QChar c)
    {
        text_->chars.append(c);
        fresh_ = false;
    }
    void StartContent()
    {
        if (closed_ && !fresh_) {
            NewBlock();
            closed_ = false;
        }
        fresh_ = false;
    }
    void NewBlock()
    {
        text_->chars.append(kBlockEnd);
        dropSpace_ = true;
    }
    bool InTableOutsideCell() const { return !tables_.empty() && !tables_.back().inCell; }

    // A run of text between two tags: its entities read, its white space
    // collapsed. A single white-space character right after the end of a
    // block shows nothing; a run of white space (or no-break spaces) that
    // follows a paragraph's end stays in its block.
    bool TextNode(QStringView raw, bool beforeTag)
    {
        const bool afterBlockEnd = afterBlockEnd_;
        afterBlockEnd_ = false;
        if (afterBlockEnd && beforeTag && (raw == u" " || raw == u"\t" || raw == u"\n" || raw == u"\r" || raw == u"&nbsp;"))
            return true;
        QString decoded;
        QStringView text = raw;
        if (raw.contains(u'&')) {
            decoded.reserve(raw.size());
            for (qsizetype k = 0; k < raw.size(); ++k) {
                if (raw[k] != u'&') {
                    decoded.append(raw[k]);
                    continue;
                }
                const qsizetype end = raw.indexOf(u';', k);
                if (end < 0 || end - k > 12)
                    return false;
                QChar c;
                if (!EntityChar(raw.mid(k + 1, end - k - 1), c))
                    return false;
                decoded.append(c);
                k = end;
            }
            text = decoded;
        }
        const bool blank = std::all_of(text.begin(), text.end(), [](QChar c) { return IsSpace(c) || c == kNoBreakSpace; });
        if (InTableOutsideCell())
            return blank;
        if (closed_ && !blank && !fresh_)
            NewBlock();
        closed_ = false;
        for (const QChar c : text) {
            if (IsSpace(c)) {
                if (dropSpace_)
                    continue;
                Emit(QChar(u' '));
                dropSpace_ = true;
            } else {
                Emit(c);
                dropSpace_ = false;
            }
        }
        return true;
    }

    static bool EntityChar(QStringView name, QChar& c)
    {
        char32_t code = 0;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            if (!ok || code < 0x21 || code > 0xFFFF || (code >= 0x7F && code < 0xA0))
                return false;
        } else if (name == u"amp") {
            code = u'&';
        } else if (name == u"lt") {
            code = u'<';
        } else if (name == u"gt") {
            code = u'>';
        } else if (name == u"quot") {
            code = u'"';
        } else if (name == u"nbsp") {
            code = kNoBreakSpace.unicode();
        } else {
            return false;
        }
        c = QChar(static_cast<char16_t>(code));
        return true;
    }

    // The tag at html_[i]; i moves past it.
    bool Tag(std::size_t& i)
    {
        const std::size_t n = static_cast<std::size_t>(html_.size());
        if (html_.mid(i).startsWith(u"<!--")) {
            const qsizetype end = html_.indexOf(u"-->", i + 4);
            if (end < 0)
                return false;
            i = static_cast<std::size_t>(end) + 3;
            return true;
        }
        const bool closing = i + 1 < n && html_[i + 1] == u'/';
        const std::size_t nameStart = i + (closing ? 2 : 1);
        if (!closing && i + 1 < n && (html_[i + 1] == u'!' || html_[i + 1] == u'?')) {
            const qsizetype end = html_.indexOf(u'>', i);
            if (end < 0)
                return false;
            i = static_cast<std::size_t>(end) + 1;
            return true;
        }
        std::size_t nameEnd = nameStart;
        while (nameEnd < n && IsNameChar(html_[nameEnd]))
            ++nameEnd;
        if (nameEnd == nameStart)
            return false;  // a '<' in text
        // The tag's end, quoted attribute values skipped.
        std::size_t end = nameEnd;
        QChar quote;
        for (; end < n; ++end) {
            const QChar c = html_[end];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            }
        }
        if (end >= n)
            return false;
        const QStringView name = html_.mid(nameStart, nameEnd - nameStart);
        const QStringView attributes = html_.mid(nameEnd, end - nameEnd);
        i = end + 1;
        const Kind kind = KindOf(name);
        afterBlockEnd_ = false;
        if (kind == Kind::kUnknown || !AttributesKnown(attributes))
            return false;
        if (kind == Kind::kSkipped) {
            if (closing)
                return true;
            // Its content is no text of the page.
            for (qsizetype close = html_.indexOf(u"</", i); close >= 0; close = html_.indexOf(u"</", close + 2)) {
                const QStringView after = html_.mid(close + 2, name.size());
                if (after.compare(name, Qt::CaseInsensitive) == 0) {
                    const qsizetype tagEnd = html_.indexOf(u'>', close);
                    if (tagEnd < 0)
                        return false;
                    i = static_cast<std::size_t>(tagEnd) + 1;
                    return true;
                }
            }
            return false;
        }
        return closing ? Close(kind, name) : Open(kind, name);
    }

    static bool AttributesKnown(QStringView attributes)
    {
        // Spans and display or white-space settings change the text.
        for (const char* word : {"colspan", "rowspan", "display", "white-space", "visibility"}) {
            if (attributes.contains(QLatin1StringView(word), Qt::CaseInsensitive))
                return false;
        }
        return true;
    }

    bool Open(Kind kind, QStringView name)
    {
        // A division that holds elements ends its block when it ends.
        if (blocks_.size() > Base())
            blocks_.back().children = true;
        switch (kind) {
        case Kind::kIgnored:
        case Kind::kInline:
            return true;
        case Kind::kLineBreak:
            if (InTableOutsideCell())
                return false;
            StartContent();
            Emit(kLineBreak);
            dropSpace_ = true;
            return true;
        case Kind::kDiv:
        case Kind::kParagraph:
            if (InTableOutsideCell())
                return false;
            if (name.compare(u"p", Qt::CaseInsensitive) == 0 && blocks_.size() > Base() && blocks_.back().name == u"p") {
                blocks_.pop_back();  // a paragraph ends where the next begins
                closed_ = true;
            }
            if (!fresh_)
                NewBlock();
            fresh_ = true;
            closed_ = false;
            dropSpace_ = true;
            blocks_.push_back(Block{kind == Kind::kParagraph ? name.toString().toLower() : QStringLiteral("div")});
            return true;
        case Kind::kTable: {
            if (InTableOutsideCell() || !tables_.empty())
                return false;  // tables in tables: the caller reads those
            Table table;
            table.outer = true;
            table.blocks = blocks_.size();
            tables_.push_back(table);
            closed_ = false;
            return true;
        }
        case Kind::kRow: {
            if (tables_.empty())
                return false;
            Table& table = tables_.back();
            if (!EndRow(table))
                return false;
            ++table.rows;
            table.cells = 0;
            table.inCell = false;
            return true;
        }
        case Kind::kCell: {
            if (tables_.empty())
                return false;
            Table& table = tables_.back();
            if (table.rows == 0)
                return false;  // a cell outside a row
            const int position = static_cast<int>(text_->chars.size());
            if (table.rows == 1 && table.cells == 0) {
                text_->lastTable = position;
                if (text_->firstCell < 0)
                    text_->firstCell = position + 1;
            }
            if (table.cells == 0) {
                text_->lastRowStart = position;
                text_->rowStarts.push_back(position);
            }
            text_->lastTableRows = table.rows;
            ++table.cells;
            table.inCell = true;
            blocks_.resize(table.blocks);
            text_->chars.append(kCellStart);
            fresh_ = true;
            closed_ = false;
            dropSpace_ = true;
            return true;
        }
        default:
            return false;
        }
    }

    // A row ends: every row has the first one's cells.
    static bool EndRow(Table& table)
    {
        if (table.rows == 0)
            return true;
        if (table.columns < 0)
            table.columns = table.cells;
        return table.cells == table.columns && table.cells > 0;
    }

    bool CloseOpenTable()
    {
        Table& table = tables_.back();
        if (!EndRow(table) || table.rows == 0)
            return false;
        blocks_.resize(table.blocks);
        tables_.pop_back();
        text_->chars.append(kTableEnd);
        // A block that opens next takes the block of an empty last cell.
        closed_ = false;
        dropSpace_ = true;
        return true;
    }

    bool Close(Kind kind, QStringView name)
    {
        switch (kind) {
        case Kind::kIgnored:
        case Kind::kInline:
        case Kind::kLineBreak:
            return true;
        case Kind::kDiv:
        case Kind::kParagraph: {
            // The nearest open block of the name closes, with those inside it.
            const QString lower = kind == Kind::kDiv ? QStringLiteral("div") : name.toString().toLower();
            std::size_t match = blocks_.size();
            for (std::size_t k = blocks_.size(); k > Base(); --k) {
                if (blocks_[k - 1].name == lower) {
                    match = k - 1;
                    break;
                }
            }
            if (match == blocks_.size())
                return false;  // an end tag that ends nothing
            afterBlockEnd_ = true;
            while (blocks_.size() > match) {
                if (blocks_.back().name != u"div" || blocks_.back().children)
                    closed_ = true;
                blocks_.pop_back();
            }
            return true;
        }
        case Kind::kTable:
            if (tables_.empty())
                return true;
            return CloseOpenTable();
        case Kind::kRow:
        case Kind::kCell:
            if (!tables_.empty() && kind == Kind::kCell)
                tables_.back().inCell = false;
            return true;
        default:
            return false;
        }
    }

    QStringView html_;
    HtmlText* text_ = nullptr;
    std::vector<Block> blocks_;  // open divisions, paragraphs and headings
    std::vector<Table> tables_;
    bool fresh_ = true;      // the block holds nothing yet: a block that opens takes it
    bool closed_ = false;    // a paragraph or heading ended: text goes into a block of its own
    bool dropSpace_ = true;  // white space here shows nothing
    bool afterBlockEnd_ = false;  // the last tag ended a block
};

}  // namespace

bool PageText(QStringView html, HtmlText& text)
{
    return Reader(html).Run(text);
}

bool RunText(QStringView html, HtmlText& text)
{
    // Read as the view reads a part: after a block of its own, then left out.
    QString withBlock = QStringLiteral("<p>.</p>");
    withBlock.append(html);
    if (!Reader(withBlock).Run(text))
        return false;
    // The block ends before the run's first block, or at the first cell of
    // a table that begins the run.
    int lead = 0;
    if (text.chars.startsWith(QStringLiteral(".") + kBlockEnd))
        lead = 2;
    else if (text.chars.startsWith(QStringLiteral(".") + kCellStart))
        lead = 1;
    else
        return false;
    text.chars.remove(0, lead);
    for (int* position : {&text.firstCell, &text.lastTable, &text.lastRowStart}) {
        if (*position >= 0)
            *position -= lead;
    }
    for (int& position : text.rowStarts)
        position -= lead;
    return true;
}

QString AsPlainText(QStringView chars, int from, int to, const std::vector<int>& rowStarts)
{
    from = std::clamp(from, 0, static_cast<int>(chars.size()));
    to = std::clamp(to, from, static_cast<int>(chars.size()));
    QString text = chars.mid(from, to - from).toString();
    auto row = std::lower_bound(rowStarts.begin(), rowStarts.end(), from);
    for (qsizetype k = 0; k < text.size(); ++k) {
        QChar& c = text[k];
        if (c == kCellStart) {
            const int at = from + static_cast<int>(k);
            while (row != rowStarts.end() && *row < at)
                ++row;
            c = row != rowStarts.end() && *row == at ? u'\n' : u'\t';
        } else if (c == kBlockEnd || c == kLineBreak || c == kTableEnd) {
            c = u'\n';
        } else if (c == kNoBreakSpace) {
            c = u' ';
        }
    }
    return text;
}

}  // namespace platform::detail
