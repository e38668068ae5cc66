#pragma once
// What the built-in statistics and column transforms of the main window
// work with: the column store (marked columns in, new columns out), the
// report buffer, the main window's series workspace, the user's choice in
// the selection dialog and the main window's work vectors. The main window
// owns all of them; the analyses only borrow them for one command.

#include <array>
#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "sheet/column_store.h"
#include "sheet/marked_columns.h"

namespace platform {
class Window;
}

// The block the selection dialog writes for the analysis it starts.
struct AnalysisSelection {
    static constexpr int kOptionCount = 16;
    static constexpr int kListEntries = 10000;

    int NumericOption = 0;
    std::array<int, kOptionCount> Options{};
    const ColumnRecord* Table = nullptr;
    int MissingDefined = 0;
    double MissingCode = 0;
    std::array<int, kListEntries> Lists{};
};

// Indexes into AnalysisSelection::Options.
enum SelectionOption : int {
    kOptionMean = 0,
    kOptionMedian = 1,
    kOptionQuartiles = 2,
    kOptionMode = 3,
    kOptionSd = 4,
    kOptionVariance = 5,
    kOptionRange = 7,
    kOptionQuartileDifference = 8,
    kOptionCi95 = 9,
    kOptionMinimum = 14,
    kOptionMaximum = 15,
};

// The main window's work vectors that the commands leave behind.
struct MainWorkVectors {
    Series& gMainInput;
    Series& gMainResult;
    Series& gMainListA;
    Series& gMainListB;
};

struct BuiltinContext {
    ColumnStore& store;
    TOutput& report;
    TDataVerwaltenNew& workspace;
    AnalysisSelection& selection;
    MainWorkVectors& work;
    // Owner of message boxes and dialogs; may be null.
    platform::Window* owner = nullptr;
    // "Echo as Script" (read when a command runs) and the append at the end
    // of the script editor.
    std::function<bool()> echoAsScript;
    std::function<void(const std::string&)> appendToScript;

    void Echo(const std::vector<const char*>& lines) const
    {
        if (lines.empty() || !echoAsScript || !echoAsScript() || !appendToScript)
            return;
        std::string text;
        for (const char* line : lines)
            text.append(line).append("\r\n");
        appendToScript(text);
    }

    // The name of a column as the sheet keeps it.
    std::string ColumnName(long column) const
    {
        const char* name = store.GetColumnName(column);
        return name ? name : "";
    }

    // Column c read whole (1 to its last valid row) into v.
    void ReadColumn(Series& v, long column) const { store.GetColumn(v, column, 1, 1, -1, 0); }

    // As ReadColumn; a column without values is noted in leftOut and gives false.
    bool ReadOrLeaveOut(Series& v, long column, MarkedColumnsLeftOut& leftOut) const
    {
        ReadColumn(v, column);
        if (!v.empty())
            return true;
        leftOut.Empty(ColumnName(column));
        return false;
    }

    // The marked columns of the sheet in column order.
    std::vector<long> MarkedColumns() const { return ::MarkedColumns(store); }
};

// printf into a string of any length (report rows hold names from data).
inline std::string Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

// A name pattern with one "%s" filled by the source column's name.
inline std::string ResultName(const std::string& pattern, const std::string& source)
{
    std::string name = pattern;
    const auto at = name.find("%s");
    if (at != std::string::npos)
        name.replace(at, 2, source);
    return name;
}
