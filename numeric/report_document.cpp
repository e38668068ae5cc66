/*
 * Holds a report as one string with a caret, and updates an index of line starts at each change so
 * that a line is cut out without a search.
 */
#include "numeric/report_document.h"

#include <algorithm>

void ReportDocument::Insert(std::string_view text)
{
    if (text.empty())
        return;
    const std::size_t at = std::min(caret_, text_.size());
    text_.insert(at, text);
    caret_ = at + text.size();
    if (at == text_.size() - text.size()) {
        // Appending: only the new text (and a CR just before it) can hold new breaks.
        IndexLinesFrom(at == 0 ? 0 : at - 1);
    } else {
        // Text put in the middle shifts later breaks, so the index is rebuilt; a section starting
        // exactly at the caret moves too.
        lineStarts_.assign(1, 0);
        IndexLinesFrom(0);
        for (std::size_t& start : sectionStarts_)
            if (start >= at)
                start += text.size();
    }
}

void ReportDocument::IndexLinesFrom(std::size_t from)
{
    // A CR at the very end waits for its LF: "a\r" followed by "\nb" adds start 3.
    for (std::size_t i = from; i + 1 < text_.size(); ++i) {
        if (text_[i] == '\r' && text_[i + 1] == '\n') {
            lineStarts_.push_back(i + 2);
            ++i;
        }
    }
}

void ReportDocument::Clear()
{
    text_.clear();
    lineStarts_.assign(1, 0);
    sectionStarts_.clear();
    caret_ = 0;
    ++generation_;
}

// The view points into text_ and must not be kept across Insert or Clear.
std::string_view ReportDocument::Line(int i) const
{
    if (i < 0 || i >= LineCount())
        return {};
    const std::size_t start = lineStarts_[i];
    const std::size_t end = (i + 1 < LineCount()) ? lineStarts_[i + 1] - 2 : text_.size();
    return std::string_view(text_).substr(start, end - start);
}
