#pragma once
// How a long kernel shows how far it has come and learns that it should end:
// it calls the poll now and then with the share done in percent (0..100);
// a poll that returns true ends the kernel early, with what it had computed.

#include <functional>

using ProgressPoll = std::function<bool(int percent)>;

// The poll of one part of a longer run: the part's 0..100 moves the whole's
// bar over [from, from + width].
inline ProgressPoll PartOfPoll(const ProgressPoll& whole, double from, double width)
{
    return [whole, from, width](int percent) {
        return whole(static_cast<int>(from + width * static_cast<double>(percent) / 100.0));
    };
}
