#pragma once
// Reads the table rows of a report's HTML back as rows of plain cells.

#include <string>
#include <vector>

using ReportRows = std::vector<std::vector<std::string>>;

// The rows of every table written at or after offset `from` of html.
inline ReportRows ReadReportRows(const std::string& html, std::size_t from = 0)
{
    ReportRows rows;
    std::size_t at = html.find("<tr>", from);
    while (at != std::string::npos) {
        const std::size_t end = html.find("</tr>", at);
        if (end == std::string::npos)
            break;
        std::vector<std::string> cells;
        std::string cell;
        for (std::size_t i = at + 4; i < end; ++i) {
            const char c = html[i];
            if (c == '<') {
                const std::size_t close = html.find('>', i);
                const std::string tag = html.substr(i + 1, close - i - 1);
                if (tag == "/td" || tag == "/th") {
                    cells.push_back(cell);
                    cell.clear();
                }
                i = close;
            } else if (c != '\r' && c != '\n' && c != '\t') {
                cell += c;
            }
        }
        rows.push_back(cells);
        at = html.find("<tr>", end);
    }
    return rows;
}

// The first row whose first cell is key (empty when there is none).
inline std::vector<std::string> FindReportRow(const ReportRows& rows, const std::string& key)
{
    for (const auto& r : rows)
        if (!r.empty() && r[0] == key)
            return r;
    return {};
}
