#pragma once
// Counts over the bytes of a work-sheet file that tell its shape before it
// is parsed: the reader's first look at every piece of a large file.

#include <cstddef>

// Adds the line ends of bytes to lineEnds and the fields that hold anything
// (a byte other than TAB, LF and CR after one of them) to filledFields;
// afterSeparator carries over from the bytes before (true where a line
// starts) and tells the next call about the last byte. True when every
// byte is ASCII (below 0x80).
bool CountLinesAndFields(const unsigned char* bytes, std::size_t count, bool& afterSeparator, std::size_t& lineEnds,
                         std::size_t& filledFields);
