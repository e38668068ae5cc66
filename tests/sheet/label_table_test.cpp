#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "sheet/SeriesTextFile.h"
#include "support/test_support.h"

namespace {

// The table by the rule itself: each line's text inserted at its index,
// after blank records extend a table that is too short.
LabelTable InsertOneByOne(const std::vector<std::pair<long, std::string>>& lines, long largestIndex)
{
    LabelTable table;
    for (const auto& [index, text] : lines) {
        if (index < 0 || index > largestIndex)
            continue;
        const auto at = static_cast<std::size_t>(index);
        if (table.size() < at)
            table.resize(at + 2, " ");
        table.insert(table.begin() + static_cast<std::ptrdiff_t>(at), text);
    }
    return table;
}

}  // namespace

TEST(LabelTable, EqualsInsertingLineByLine)
{
    const std::string folder = testsupport::MakeTempFolder("labels");
    std::mt19937 random(11);
    struct Case {
        const char* name;
        long lines;
        long largestIndex;
        long readersLargestIndex = kLargestLabelIndex;  // a harness lowers it
    };
    // Indexes that repeat, go back, leave gaps, fall below 0 or beyond the largest one.
    const Case cases[] = {{"small", 12, 6},
                          {"front-heavy", 400, 3},
                          {"gaps", 300, 2000},
                          {"wide", 60, 1000010},
                          {"beyond a lowered largest index", 300, 60, 25}};
    for (const Case& c : cases) {
        std::vector<std::pair<long, std::string>> lines;
        std::string file;
        std::uniform_int_distribution<long> index(-2, c.largestIndex);
        for (long k = 0; k < c.lines; ++k) {
            lines.emplace_back(index(random), "label " + std::to_string(k));
            file += std::to_string(lines.back().first) + "\t" + lines.back().second + (k % 2 ? "\r\n" : "\n");
        }
        std::ofstream(folder + "labels.txt", std::ios::binary) << file;
        LabelTable read = {"left from before"};
        SetLargestLabelIndexForTesting(c.readersLargestIndex);
        const FileReadStatus status = ReadIndexedText(folder + "labels.txt", read);
        SetLargestLabelIndexForTesting(kLargestLabelIndex);
        ASSERT_EQ(status, FileReadStatus::Ok);
        EXPECT_EQ(read, InsertOneByOne(lines, c.readersLargestIndex)) << c.name;
    }

    // The largest index first: each later line adds a record beyond it, and
    // the file is read all the same.
    std::ofstream(folder + "labels.txt", std::ios::binary) << "1000000\ta\n0\tb\n7\tc\n1000000\td\n";
    LabelTable read;
    ASSERT_EQ(ReadIndexedText(folder + "labels.txt", read), FileReadStatus::Ok);
    EXPECT_EQ(read, InsertOneByOne({{1000000, "a"}, {0, "b"}, {7, "c"}, {1000000, "d"}}, kLargestLabelIndex));
}
