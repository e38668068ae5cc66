#pragma once
// The report's warning after a time-series analysis filled the gaps of its
// series with the last valid value before each (leading ones with the first).

inline constexpr const char* kMissingDataWarning =
    "Warning: Missing data within a time series may cause serious problems. The series you have selected contains "
    "missing data. Missing data was recoded with last valid data point.<br>";
