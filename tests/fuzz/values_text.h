#pragma once
// Values as text, bit for bit (hexadecimal floating point), as the reader
// harnesses and the readers' tests tell what a read gave.

#include <cstdio>
#include <string>
#include <vector>

namespace fuzz {

inline std::string ValuesText(const std::vector<double>& values)
{
    std::string text;
    char number[40];
    for (double v : values) {
        std::snprintf(number, sizeof number, "%a ", v);
        text += number;
    }
    return text;
}

}  // namespace fuzz
