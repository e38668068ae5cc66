#pragma once
// Pages of the kinds that a link of the report view leads to, made at any
// size: a script's text output of table rows, an HTML page of paragraphs,
// a text file of one-word lines and one of a single line with no break, and
// a run text file in the program's own encoding (Windows-1252, CR LF).

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Pages of the kinds a link leads to, of about `bytes` bytes each: their
// first and last lines as the view shows them.
struct PageKind {
    const char* name;
    const char* file;
    std::function<std::string(std::size_t bytes)> make;
    const char* first;
    const char* last;
};

inline std::string TableRows(std::size_t bytes)
{
    std::string text = "case\tvalue\tresidual\tweight\n";
    char row[96];
    for (long r = 0; text.size() < bytes; ++r) {
        std::snprintf(row, sizeof row, "%ld\t%.6f\t%.6f\t%.3f\n", r, 0.001 * r, -0.5 + 1e-6 * r, 1.0 + (r % 7));
        text += row;
    }
    return text + "the last line\n";
}

inline std::string Paragraphs(std::size_t bytes)
{
    std::string html = "<html><head><title>Notes</title></head><body>\n<h1>Notes of the run</h1>\n";
    for (long p = 0; html.size() < bytes; ++p) {
        html += "<p>Paragraph " + std::to_string(p) + ": ";
        for (int w = 0; w < 8 + p % 40; ++w)
            html += (w % 5 ? "words " : "<b>bold</b> ");
        html += "</p>\n";
    }
    return html + "<p>the last line</p>\n</body></html>\n";
}

inline std::string OneWordLines(std::size_t bytes)
{
    std::string text = "first\n";
    for (long w = 0; text.size() < bytes; ++w)
        text += "w" + std::to_string(w) + "\n";
    return text + "the last line\n";
}

inline std::string OneLine(std::size_t bytes)
{
    std::string text = "first";
    for (long w = 0; text.size() < bytes; ++w)
        text += " " + std::to_string(w * 7);
    // The last words lie inside the last piece of a part's length (8 KB)
    // that the view shows the line in.
    while ((text.size() + 14) % 8192 < 100)
        text += " x";
    return text + " the last word";
}

// Lines of German words as the program writes them: Windows-1252 with CR LF
// ("ö" F6, "ß" DF, "°" B0, "€" 80, one byte each); in UTF-8 they read
// "Essstörung", "Maß", "20°C", "€".
inline std::string Windows1252Lines(std::size_t bytes)
{
    std::string text = "Essst\xF6rung und Ma\xDF\r\n";
    for (long r = 0; text.size() < bytes; ++r)
        text += "Zeile " + std::to_string(r) + ": Essst\xF6rung, Ma\xDF, 20\xB0" "C, 3 \x80\r\n";
    return text + "Gr\xF6\xDF" "e \xFC" "ber 20\xB0" "C\r\n";
}

// Kinds that offer no row or line to cut at.

// Tiny tables one after another, a line each.
inline std::string AdjacentTables(std::size_t bytes)
{
    std::string html = "<html><body>\n<table><tr><td>first</td></tr></table>\n";
    for (long k = 0; html.size() < bytes; ++k)
        html += "<table><tr><td>" + std::to_string(k) + "</td></tr></table>\n";
    // A cell shows its spaces as no-break spaces: its last words have none.
    return html + "<table><tr><td>the_last_table</td></tr></table>\n</body></html>\n";
}

// Lines of a <pre>, every seventh empty.
inline std::string PreLines(std::size_t bytes)
{
    std::string text;
    for (long k = 0; text.size() < bytes; ++k)
        text += (k % 7 ? "line " + std::to_string(k) : std::string()) + "\n";
    return text;
}

// Words of letters of two and three bytes in UTF-8, with no line break.
inline std::string LetterWords(std::size_t bytes)
{
    std::string text = "erste Größe";
    for (long w = 0; text.size() < bytes; ++w)
        text += (w % 3 ? " Maß" : " €") + std::to_string(w);
    return text + " the last word";
}

// Bytes that are not text, from a fixed seed.
inline std::string NotText(std::size_t bytes)
{
    std::string data = "first";
    unsigned state = 12345;
    while (data.size() < bytes) {
        state = state * 1103515245u + 12345u;
        data += static_cast<char>(state >> 23);
    }
    // Ends whatever tag, quoted value or comment the bytes left open.
    return data + ">\">'>-->\n<p>the last word</p>";
}

inline const std::vector<PageKind>& UncutPageKinds()
{
    static const std::vector<PageKind> kinds = {
        {"adjacent tables", "tables.htm", AdjacentTables, "first", "the_last_table"},
        {"text in one cell", "cell.htm",
         [](std::size_t bytes) {
             return "<html><body><table><tr><td>" + OneLine(bytes) + " the_end</td></tr></table></body></html>";
         },
         "first", "the_end"},
        {"a <pre> block", "pre.htm",
         [](std::size_t bytes) { return "<html><body><pre>first\n" + PreLines(bytes) + "the last line</pre></body></html>"; },
         "first", "the last line"},
        {"bytes that are not text", "data.htm", NotText, "first", "the last word"},
        {"a line of letters of several bytes", "letters.txt", LetterWords, "erste Größe", "the last word"},
    };
    return kinds;
}

inline const std::vector<PageKind>& FollowedPageKinds()
{
    static const std::vector<PageKind> kinds = {
        {"text output of table rows", "out12.txt", TableRows, "case\tvalue", "the last line"},
        {"HTML of paragraphs", "notes.htm", Paragraphs, "Notes of the run", "the last line"},
        {"one-word lines", "words.txt", OneWordLines, "first", "the last line"},
        {"one line with no break", "line.txt", OneLine, "first 0 7 14", "the last word"},
        {"run text in Windows-1252", "run.txt", Windows1252Lines, "Essst\u00F6rung und Ma\u00DF",
         "Gr\u00F6\u00DFe \u00FCber 20\u00B0C"},
    };
    return kinds;
}

}  // namespace testsupport
