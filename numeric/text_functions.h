#pragma once
// Small text conversions shared by the report, the sheet and the file
// readers. Each changes its argument in place and returns it.

#include <string>
#include <string_view>

// Every line feed becomes CR LF; a CR before it stays (CR LF gives CR CR LF).
std::string& ToCrLf(std::string& text);

// Removes trailing "0" characters, never the first two characters.
std::string& StripTrailingZeros(std::string& text);

// The first comma becomes a point.
std::string& CommaToPoint(std::string& text);

// The decimal points of the numbers in the text become commas; sentence
// ends, dates such as 12.03.2020 and a leading or final point stay.
std::string& ToDecimalComma(std::string& text);

// Reduces a "/"-separated path to the file name, cut at its first point.
std::string& FileTitle(std::string& path);

// Cuts a path before its last "/", leaving the folder without the slash.
std::string& StripFileName(std::string& path);

// Removes every CR and LF.
std::string& StripLineBreaks(std::string& text);

// Text taken from data (column names, file contents) made safe to place
// inside HTML: &, <, > and " become entities.
std::string HtmlEscape(std::string_view text);
