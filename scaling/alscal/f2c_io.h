#pragma once
// The engine's file units through libf2c: formatted and unformatted
// sequential files, internal writes into character buffers and reads with
// formats known only at run time. Every statement asks libf2c for an error
// return instead of its abort, and a failure throws AlscalIoFailure, which
// `Alscal` catches to end the run. A unit that failed or was never opened
// takes no further statement (libf2c would otherwise create "fort.N").

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace alscal_io {

inline constexpr int kCardUnit = 1;
inline constexpr int kPunchUnit = 2;
inline constexpr int kReportUnit = 3;
inline constexpr int kConsoleUnit = 6;
inline constexpr int kScratchData = 11;
inline constexpr int kScratchWork = 12;
inline constexpr int kScratchRows = 13;

class Failure : public std::runtime_error {
public:
    Failure(int unit, const std::string& what) : std::runtime_error(what), unit_(unit) {}
    int Unit() const { return unit_; }

private:
    int unit_;
};

// The card file at path for formatted reads of unit, read within
// mostBytes: what the run's cards can fill. It is opened once, only when
// it is a regular file, and taken a piece at a time into a copy in memory
// that the unit reads; betweenPieces runs before each piece (a stop may
// throw from it). A read that fails where the file held more than the copy
// says so, naming the file and the limit.
void OpenCards(int unit, const std::string& path, std::size_t mostBytes, const std::function<void()>& betweenPieces);
// A file of the engine's own name (the report, the punch file), made anew:
// a link at its name is replaced, never written through, and a FIFO there
// is refused.
void OpenOwnFormatted(int unit, const std::string& path);
void OpenScratch(int unit);
// Tests: the unit's write statements fail from the given one on, as on a
// full disk (unit -1: none fails).
void FailWritesForTesting(int unit, int fromStatement);
bool IsOpen(int unit);
// Closes the unit if open; a unit that failed is only forgotten.
void Close(int unit);
void CloseAll();
void Rewind(int unit);

void WriteRecord(int unit, const float* values, long long count);
void ReadRecord(int unit, float* values, long long count);

// One formatted write statement: items collected, then written by End.
class Line {
public:
    explicit Line(const char* format) : format_(format) {}
    Line& I(int v);
    Line& Is(const int* v, int n);
    Line& F(float v);
    Line& Fs(const float* v, int n);
    Line& D(double v);
    Line& A(std::string_view text);
    // Writes to the unit.
    void To(int unit) const;
    // To the report, then the same record to standard output.
    void Twice() const;
    void Report() const { To(kReportUnit); }
    // Internal write into a buffer of the given length (blank-padded).
    std::string Internal(int length) const;

private:
    struct Item {
        char kind = 'i';  // 'i', 'f', 'd', 'a'
        int i = 0;
        float f = 0;
        double d = 0;
        std::string a;
    };
    const char* format_;
    std::vector<Item> items_;
};

// Formatted reads of the card unit.
std::string ReadText(int unit, const char* format, int length);
void ReadFloats(int unit, const std::string& format, float* values, int count);

}  // namespace alscal_io
