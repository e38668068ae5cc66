#pragma once
// Where a long run of a growing page (a section of the report) may be cut
// into pieces that the HTML view reads and lays out one at a time: between
// two rows of a table that lies in no other table, or between two lines of
// running text that a line break ends. The piece before a cut reads on to
// the end of the row or line after it, and the piece after it starts with
// that row or line, so that the view can lay the two pieces one onto the
// other where it lies in both. Works on the page's bytes: mark-up is ASCII
// in every character set a page may have.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

// An element still open at some place of a page.
struct OpenElement {
    std::string name;         // lower case
    std::string tag;          // its start tag as written
    std::int64_t offset = 0;  // where that tag begins in the page
    // A table closed in it, and no other block began or ended in it since:
    // text that follows lies in a block of its own with a plain format.
    bool afterTable = false;
};

// A place where a run may be cut.
struct RowCut {
    std::int64_t at = 0;      // where the row (or line) after the cut begins
    std::int64_t rowEnd = 0;  // where it ends
    std::vector<OpenElement> open;  // the elements open at `at`, outermost first
    std::int64_t table = 0;   // where the start tag of the table cut begins
    bool line = false;        // a cut between lines of text, not rows
    // A cut before a block of text that its own start tag begins (a styled
    // line): the piece before reads on to its end tag, and the lines the
    // pieces share are that whole block (line is set too).
    bool block = false;
    // A cut where a long run has no row, line or block to cut at (inside
    // its text, or before a block in a table cell or between tables): the
    // piece after opens again what is open there and begins a block of its
    // own, and the two share nothing (rowEnd is at).
    bool inText = false;
    // Such a cut inside text: the text goes on across it, so that copied
    // text has nothing between the pieces.
    bool goesOn = false;
};

// A cell of a table that lies in no other table, spanning one column: where
// its content lies in the page. The view guesses from them which rows hold
// the widest cells of a table it cuts apart.
struct TableCell {
    std::int64_t table = 0;   // where the start tag of its table begins
    int column = 0;
    std::int64_t begin = 0;   // its content, after its start tag
    std::int64_t end = 0;     // up to the next tag of its table
};

// The cuts of html, a run of a page that begins at page offset `offset`
// with the elements `open` open: the first at a row or line that begins at
// least at page offset firstAt, each next one at least `spacing` bytes
// after the one before, none whose row or line ends beyond page offset
// `last`. Rows that a cell of a row above spans into are never cut from the
// row above; a line is cut from the one above only where it holds text and
// inline mark-up alone and a line break ends it, outside tables, lists and
// headings, and not in a block that the text engine begins after the end
// of another block than a table (no start tag gives its format again). A
// block (div; with paragraphs, a paragraph in none too) that holds text
// and inline mark-up alone, where lines may be cut, is cut from what comes
// before it. Where none of these comes for 32 KB, a run of text where
// lines may be cut is cut inside its text, after a space where one comes
// soon, never inside a character or a character reference. Anything else
// is cut too, so that no piece grows long whatever the page holds: after
// 32 KB before the start tag of a block (a table among tables, a block in
// a cell), after 48 KB inside text wherever it lies (a cell, a <pre>,
// where it is cut after a line end that comes soon).
// With cells, the cells of such tables that end in html go there too.
std::vector<RowCut> FindRowCuts(std::string_view html, std::int64_t offset, const std::vector<OpenElement>& open,
                                std::int64_t firstAt, std::int64_t spacing, std::int64_t last,
                                std::vector<TableCell>* cells = nullptr, bool paragraphs = false);

// The start tags of `open`, one after the other: what reopens them (a
// <pre> with the line end that its first line end, dropped after the tag,
// needs). For
// a piece that begins with a line of text, `lines` also gives an empty
// table after each element that a table closed in last, so that the line
// lies in a block of the format it has in the page.
std::string StartTags(const std::vector<OpenElement>& open, bool lines = false);

}  // namespace platform::detail
