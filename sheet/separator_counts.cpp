/*
 * Counts line feeds and non-empty fields in one pass over a piece of a file, and notes whether a
 * byte has its high bit set. With SSE2, whole blocks of 16 bytes go first and the plain loop
 * finishes the tail; otherwise the plain loop does it all. The separator state passes from block
 * to block, to the tail and back to the caller, so a field split between two pieces counts once.
 */
#include "sheet/separator_counts.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline bool IsSeparator(unsigned char b) { return b == '\t' || b == '\n' || b == '\r'; }

}  // namespace

bool CountLinesAndFields(const unsigned char* bytes, std::size_t count, bool& afterSeparator, std::size_t& lineEnds,
                         std::size_t& filledFields)
{
    std::size_t i = 0;
    bool after = afterSeparator;
    unsigned char highBits = 0;
#if defined(__SSE2__)
    // 16 bytes side by side, each load compared once: a byte's separator
    // flag, shifted one lane up, is the next byte's "after a separator".
    // Up to 255 counts are kept in byte lanes before they are summed.
    if (count >= 16) {
        const __m128i tab = _mm_set1_epi8('\t');
        const __m128i lineFeed = _mm_set1_epi8('\n');
        const __m128i carriageReturn = _mm_set1_epi8('\r');
        const __m128i zero = _mm_setzero_si128();
        __m128i before = _mm_set1_epi8(after ? -1 : 0);  // its top lane: the byte before
        __m128i anyByte = zero;
        while (count - i >= 16) {
            __m128i lines = zero, fields = zero;
            // A byte lane holds at most 255 and gains at most 1 per block, so a round ends after
            // 255 blocks (4080 bytes), before a lane can wrap.
            const std::size_t end = i + std::min<std::size_t>(255 * 16, (count - i) / 16 * 16);
            for (; i < end; i += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
                const __m128i isLineFeed = _mm_cmpeq_epi8(v, lineFeed);
                const __m128i separator = _mm_or_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(v, tab), isLineFeed), _mm_cmpeq_epi8(v, carriageReturn));
                // Lane 0 has no neighbour below it in this block, so it takes the top lane of the
                // block before.
                const __m128i previous = _mm_or_si128(_mm_slli_si128(separator, 1), _mm_srli_si128(before, 15));
                anyByte = _mm_or_si128(anyByte, v);
                // A match is 0xFF, which is -1 in a byte, so subtracting it adds 1.
                lines = _mm_sub_epi8(lines, isLineFeed);
                fields = _mm_sub_epi8(fields, _mm_andnot_si128(separator, previous));
                before = separator;
            }
            // Each half of the register sums its 8 lanes to at most 2040, so the low 16 bits of
            // each half hold the whole sum.
            const __m128i lineSums = _mm_sad_epu8(lines, zero);
            const __m128i fieldSums = _mm_sad_epu8(fields, zero);
            lineEnds += static_cast<std::size_t>(_mm_cvtsi128_si32(lineSums) + _mm_extract_epi16(lineSums, 4));
            filledFields += static_cast<std::size_t>(_mm_cvtsi128_si32(fieldSums) + _mm_extract_epi16(fieldSums, 4));
        }
        after = IsSeparator(bytes[i - 1]);
        highBits = _mm_movemask_epi8(anyByte) != 0 ? 0x80 : 0;
    }
#endif
    for (; i < count; ++i) {
        const bool separator = IsSeparator(bytes[i]);
        lineEnds += bytes[i] == '\n';
        // A field counts at its first byte: from a line start, "a\t\tb\n" gives 2 fields and 1
        // line end.
        filledFields += after && !separator;
        after = separator;
        highBits |= bytes[i];
    }
    afterSeparator = after;
    return highBits < 0x80;
}
