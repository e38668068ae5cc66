#pragma once
// Names, marks and every cell of the sheet, its rows, case selection, title,
// file name and modified flag as one number, so that a test can tell
// whether a command left the sheet as it was. Trailing missing cells read
// as the missing cells beyond a column.
//
// SheetCellsInUse counts the cells the columns and the case filter hold,
// whatever room their arrays keep beyond them: what a command really adds
// to a sheet whose arrays are as long as their cells (as AddColumn leaves
// them on a fresh sheet) is the growth of this count, not of the memory the
// arrays took while it ran.

#include <algorithm>
#include <cstdint>
#include <string>

#include "numeric/missing_value.h"
#include "sheet/column_store.h"

inline std::uint64_t SheetDigest(const ColumnStore& store)
{
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    };
    for (long c = 1; c <= kStoreColumns; ++c) {
        const std::string name = store.GetColumnName(c);
        mix(name.data(), name.size());
        const int marked = store.ColumnTable()[c - 1].Marked;
        mix(&marked, sizeof marked);
        const Series& cells = store.ColumnArray(c);
        std::size_t n = cells.size();
        while (n > 0 && IsMissing(cells[n - 1]))
            --n;
        mix(&n, sizeof n);
        if (n > 0)
            mix(cells.data(), n * sizeof(double));
    }
    long rows = 0;
    for (long c = 1; c <= kStoreColumns; ++c)
        rows = std::max(rows, store.LengthOf(c));
    const int flags[] = {store.SelectionActive(), store.Modified(), store.TitleShowsModified(), store.Untitled()};
    mix(&rows, sizeof rows);
    mix(flags, sizeof flags);
    const Series& filter = store.CaseFilter();
    if (!filter.empty())
        mix(filter.data(), filter.size() * sizeof(double));
    mix(store.Title().data(), store.Title().size());
    mix(store.CurrentFile().data(), store.CurrentFile().size());
    return h;
}

inline std::uint64_t SheetCellsInUse(const ColumnStore& store)
{
    std::uint64_t cells = store.CaseFilter().size();
    for (long c = 1; c <= kStoreColumns; ++c)
        cells += store.ColumnArray(c).size();
    return cells;
}

// What a finding tells of a sheet beside its digest: its extent, flags,
// title and the names of its last columns.
inline std::string SheetSummary(const ColumnStore& store)
{
    long columns = 0, rows = 0, marked = 0;
    for (long c = 1; c <= kStoreColumns; ++c) {
        const long length = store.LengthOf(c);
        if (length > 0)
            columns = c;
        rows = std::max(rows, length);
        marked += store.ColumnTable()[c - 1].Marked ? 1 : 0;
    }
    std::string names;
    for (long c = std::max(1L, columns - 2); c <= columns; ++c)
        names += std::string(" ") + store.GetColumnName(c);
    return std::to_string(columns) + " columns of " + std::to_string(rows) + " rows, " + std::to_string(marked) +
           " marked, selection " + std::to_string(store.SelectionActive()) + ", modified " +
           std::to_string(store.Modified()) + "/" + std::to_string(store.TitleShowsModified()) + ", title \"" +
           store.Title() + "\", last names" + names;
}
