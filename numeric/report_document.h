#pragma once
// The text of the report: HTML with CR LF line ends, a caret where the
// next insert goes, an index of its lines so that the report view can
// copy new lines without scanning the whole text, and where each section
// begins, so that the view can show a new one without reading the others.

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
    // Where line i begins in the text (0 for an index out of range).
    std::size_t LineStart(int i) const { return i > 0 && i < LineCount() ? lineStarts_[i] : 0; }

    // Notes that a section begins at the caret; everything before it is
    // closed.
    void MarkSectionStart() { sectionStarts_.push_back(caret_); }
    // Where the sections begin in the text, in order.
    const std::vector<std::size_t>& SectionStarts() const { return sectionStarts_; }

private:
    void IndexLinesFrom(std::size_t from);

    std::string text_;
    std::vector<std::size_t> lineStarts_{0};
    std::vector<std::size_t> sectionStarts_;
    std::size_t caret_ = 0;
    int generation_ = 0;
};
