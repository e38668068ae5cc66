/*
 * Rewrites strings in place for line ends, number formats and paths, and builds an escaped copy
 * for HTML. The in-place functions return the reference they were given, so calls can be chained.
 * They keep no state between calls, and text without the character sought comes back unchanged.
 */
#include "numeric/text_functions.h"

#include <algorithm>

std::string& ToCrLf(std::string& text)
{
    if (text.find('\n') == std::string::npos)
        return text;
    std::string out;
    // Room for one added CR per eight characters; text with shorter lines just grows further.
    out.reserve(text.size() + text.size() / 8 + 2);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    text.swap(out);
    return text;
}

std::string& StripTrailingZeros(std::string& text)
{
    // Digits alone decide, not a point: "0.500" becomes "0.5", but "100" becomes "10".
    while (text.size() > 2 && text.back() == '0')
        text.pop_back();
    return text;
}

std::string& CommaToPoint(std::string& text)
{
    const auto pos = text.find(',');
    if (pos != std::string::npos)
        text[pos] = '.';
    return text;
}

namespace {

bool StartsNumberPart(char c)
{
    return (c >= '0' && c <= '9') || c == 'E' || c == 'e' || c == ',' || c == '-' || c == '.';
}

}  // namespace

std::string& ToDecimalComma(std::string& text)
{
    if (text.empty() || text.front() == '.')
        return text;
    const std::size_t n = text.size();
    // Starting at 1 and stopping before the last character keeps text[i + 1] in range.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (text[i] != '.' || !StartsNumberPart(text[i + 1]))
            continue;
        // In "12.03.2020" the point at 2 finds another at 5; i moves there and the loop steps past
        // it.
        if (i + 3 < n && text[i + 3] == '.') {
            i += 3;  // day.month.year: both points stay
            continue;
        }
        text[i] = ',';
    }
    return text;
}

std::string& FileTitle(std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash != std::string::npos)
        path.erase(0, slash + 1);
    // Searched after the folders are gone, so "a.b/c.txt" gives "c".
    const auto point = path.find('.');
    if (point != std::string::npos)
        path.erase(point);
    return path;
}

std::string& StripFileName(std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash != std::string::npos)
        path.erase(slash);
    return path;
}

std::string& StripLineBreaks(std::string& text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

std::string HtmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Plain stretches are copied whole; report rows rarely hold a mark-up character.
    for (std::size_t at = 0; at < text.size();) {
        // The min turns npos into the text's length, so the last stretch is appended before the
        // loop ends.
        const std::size_t special = std::min(text.find_first_of("&<>\"", at), text.size());
        out.append(text, at, special - at);
        if (special == text.size())
            break;
        switch (text[special]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // Only the quote is left here, as the search stops at just four characters.
        default: out += "&quot;"; break;
        }
        at = special + 1;
    }
    return out;
}
