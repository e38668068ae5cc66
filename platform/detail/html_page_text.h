#pragma once
// The text of a run of a page as the view's documents hold it, read from
// the page's HTML without making a document: what Copy gives for a long
// selection costs about as much as reading its text. Knows the mark-up the
// report is written in (blocks, line breaks, tables, inline mark-up and
// entities); anything else makes it give up, and the caller reads the run
// into a document instead.

#include <QString>
#include <QStringView>

#include <vector>

namespace platform::detail {

struct HtmlText {
    // The document's characters, its last block end left out: a block ends
    // in U+2029, a line break is U+2028, each table cell begins with U+FDD0
    // and a table ends with U+FDD1, as the document's own characters are.
    QString chars;
    // Of the tables that lie in no other table: the position of the first
    // one's first cell, and of the last one the position of its first
    // separator, of the separator that begins its last row, and its rows.
    int firstCell = -1;
    int lastTable = -1;
    int lastRowStart = -1;
    int lastTableRows = 0;
    // The positions of the separators that begin a row, ascending.
    std::vector<int> rowStarts;
};

// The characters of a whole page (its head left out), as a document reading
// it with setHtml holds them; false where the page holds mark-up this
// reading does not know.
bool PageText(QStringView html, HtmlText& text);
// The same for a run of whole elements read after another block, as a part
// that does not begin the page is read.
bool RunText(QStringView html, HtmlText& text);

// Characters [from, to) of a document as plain text, as a browser copies
// them: block ends, line breaks and table ends become line ends, the
// separator that begins a row (rowStarts, ascending, of all the
// characters) a line end and that of any other cell a tab, so that a table
// pastes as rows of cells; no-break spaces become spaces.
QString AsPlainText(QStringView chars, int from, int to, const std::vector<int>& rowStarts);

}  // namespace platform::detail
