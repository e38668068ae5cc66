#pragma once
// The whole work sheet as a square matrix for the scaling engine: with N
// columns of N values each, the part below the diagonal goes, column by
// column, into a single-precision array of N x N + 1 elements at positions
// j (N + 1) + 1 .. j (N + 1) + N - j for column j. The engine's report file
// is then copied into the report as escaped plain text and deleted.

#include <string>
#include <vector>

class ColumnStore;
class TOutput;

struct ScalingInput {
    std::vector<float> data;  // N x N + 1 elements, position 0 unused
    int columns = 0;          // N
    int highestPosition = 0;  // the last position written
};

class SheetScaling {
public:
    static constexpr int kFewestColumns = 4;

    // False (nothing to scale) with fewer than four columns or a column
    // whose length is not the number of columns.
    static bool Pack(ColumnStore& store, ScalingInput& input);
    // "test=%i nn=%i\r\n" with the highest position and N x N + 1.
    static std::string TestLine(const ScalingInput& input);
    // Appends the file as plain text, every line end one line break and
    // every character escaped, then deletes it; false when it cannot be read.
    static bool CopyReport(const std::string& path, TOutput& report);
    // Command 11349: packs the sheet, writes the test line, runs the scaling
    // engine with the command's fixed record and copies its report.
    static void Run(ColumnStore& store, TOutput& report);
};
