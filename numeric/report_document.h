#pragma once
// The text of the report: HTML with CR LF line ends, a caret where the
// next insert goes, and an index of its lines so that the report view can
// copy new lines without scanning the whole text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class ReportDocument {
public:
    // Inserts text at the caret and leaves the caret after it.
    void Insert(std::string_view text);
    void MoveCaretToEnd() { caret_ = text_.size(); }
    void Clear();

    const std::string& Text() const { return text_; }
    // Counts the clears, so a reader notices a new text that happens to be
    // as long as the old one.
    int Generation() const { return generation_; }
    std::size_t Caret() const { return caret_; }

    // Lines are separated by CR LF; an empty text has one empty line.
    int LineCount() const { return static_cast<int>(lineStarts_.size()); }
    // Line i without its CR LF; empty for an index out of range.
    std::string_view Line(int i) const;

private:
    void IndexLinesFrom(std::size_t from);

    std::string text_;
    std::vector<std::size_t> lineStarts_{0};
    std::size_t caret_ = 0;
    int generation_ = 0;
};
