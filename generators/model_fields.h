#pragma once
// The texts of the generator dialog's fields as one generator reads them,
// the reading rules every generator shares, and what a generator hands
// back: named columns, or the reason why it added none.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "numeric/series.h"

struct ModelFields {
    // Parameter fields 1 to 18 of the left column (index 0 stays unused).
    std::array<std::string, 19> parameter;
    std::string number;
    std::string startSavingAt;
    std::string saveEvery;
    std::string resolution;
};

// A field's number: the C library's strtod of its first 29 characters;
// an empty text or one without a leading number reads as 0.
double FieldNumber(const std::string& text);

// A count: the field's number truncated toward zero. False when that does
// not fit 32 bits (or is not a number); such a setting is refused.
bool FieldCount(const std::string& text, std::int32_t& count);

// The leading integer of the text by the rule of every integer field
// (numeric/typed_number.h: "1e9" is a thousand million); false outside 32
// bits.
bool FieldInteger(const std::string& text, std::int32_t& value);

struct GeneratedColumn {
    std::string name;
    Series values;
};

enum class GeneratorStatus {
    Done,            // columns holds the series to append (possibly none)
    InvalidSetting,  // refused before the run; invalidLabel names the field
    NotFinite,       // a tested value became NaN or infinite: no column
};

struct GeneratorOutput {
    GeneratorStatus status = GeneratorStatus::Done;
    std::string invalidLabel;
    std::vector<GeneratedColumn> columns;
    // Henon and the Lorenz Runge-Kutta generator hand their names to the
    // sheet's add-column call and leave the sheet where it is; the others
    // write the names into the column records and send the sheet its
    // first-column command.
    bool namesThroughAddColumn = false;
    // Stop ended the run after done of total items: the columns hold the
    // values computed until then.
    bool stopped = false;
    std::int64_t done = 0;
    std::int64_t total = 0;
    std::string items = "steps";
};

GeneratorOutput Refused(const std::string& label);

// Labels of the four general fields, as refusals name them.
inline constexpr const char* kNumberLabel = "number";
inline constexpr const char* kStartSavingAtLabel = "start saving at";
inline constexpr const char* kSaveEveryLabel = "save every";
inline constexpr const char* kResolutionLabel = "resolution";

// Reads the count of a field into count; on refusal sets out and returns false.
bool ReadCount(const std::string& text, const char* label, std::int64_t& count, GeneratorOutput& out);

// What a long generator needs of its caller: the number of steps the run
// will take, told at its start; then, every few thousand steps, a pump for
// waiting messages, a progress position 0..100, and whether Stop ended the
// run (true: the generator returns what it has computed).
struct GeneratorHooks {
    std::function<void(std::int64_t steps)> start;
    std::function<void()> pump;
    std::function<void(int percent)> progress;
    std::function<bool()> stopped;
};

// Work series stop at one value more than a sheet column may hold: the
// sheet then refuses the column with its "Too many rows." message, and a
// huge count cannot exhaust the memory.
inline constexpr std::size_t kWorkSeriesLimit = 1000001;

inline void StoreValue(Series& series, double value)
{
    if (series.size() < kWorkSeriesLimit)
        series.push_back(value);
}

// Room for the values a run will store (at most the limit), so the series
// does not grow by copying. Large series ask the system for huge pages:
// first touches of fresh memory page by page cost more than the model.
void ReserveFor(Series& series, std::int64_t count);

inline bool WorkSeriesFull(const Series& series) { return series.size() >= kWorkSeriesLimit; }

// Steps between two calls of the pump: reading the clock every step would
// cost more than the step.
inline constexpr std::int64_t kPumpInterval = 4096;
