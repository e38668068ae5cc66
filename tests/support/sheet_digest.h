#pragma once
// Names, marks and every cell of the sheet as one number, so that a test can
// tell whether a command left the sheet as it was. Trailing missing cells
// read as the missing cells beyond a column.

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
    return h;
}
