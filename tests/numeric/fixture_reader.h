#pragma once
// Reading the reference fixtures of tests/numeric/data: lines of a key word
// followed by numbers; blank lines and lines starting with '#' are skipped.

#include <fstream>
#include <sstream>
#include <string>

#include "numeric/missing_value.h"
#include "numeric/series.h"

// The remaining numbers of a line; the word MISSING is the missing code.
inline Series ReadNumbers(std::istream& in)
{
    Series v;
    std::string word;
    while (in >> word)
        v.push_back(word == "MISSING" ? kMissingValue : std::stod(word));
    return v;
}

// Calls f(key, rest of the line, file) for every keyed line of the fixture;
// f may read further lines from the file.
template <class F>
int ForEachFixtureLine(const std::string& name, F f)
{
    std::ifstream file(std::string(ZELVOX_TEST_DATA) + "/" + name);
    std::string line;
    int lines = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string key;
        in >> key;
        f(key, in, file);
        ++lines;
    }
    return lines;
}
