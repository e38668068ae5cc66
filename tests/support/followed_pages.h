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
