#pragma once
// The field separators of a work-sheet file (TAB, LF and CR) found 64 bytes
// at a time, one bit a byte. A parser that takes each field's end from here
// need not wait for the field's digits before it starts on the next field,
// so the processor reads several fields at once.

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class FieldSeparators {
public:
    // The separators of bytes[from, count).
    FieldSeparators(const unsigned char* bytes, std::size_t count, std::size_t from)
        : bytes_(bytes), count_(count), base_(from), mask_(MaskAt(from))
    {
    }

    // The first separator not taken yet, which is then taken; false when
    // none lies before count.
    bool Next(std::size_t& at)
    {
        while (mask_ == 0) {
            base_ += 64;
            if (base_ >= count_)
                return false;
            mask_ = MaskAt(base_);
        }
        at = base_ + static_cast<std::size_t>(std::countr_zero(mask_));
        mask_ &= mask_ - 1;
        return true;
    }

private:
    // Bit k: bytes[at + k] is a separator (for at + k < count).
    std::uint64_t MaskAt(std::size_t at) const
    {
        const unsigned char* p = bytes_ + at;
#if defined(__SSE2__)
        if (count_ - at >= 64) {
            const __m128i tab = _mm_set1_epi8('\t');
            const __m128i lineFeed = _mm_set1_epi8('\n');
            const __m128i carriageReturn = _mm_set1_epi8('\r');
            std::uint64_t mask = 0;
            for (int k = 0; k < 4; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
                const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lineFeed)),
                                                 _mm_cmpeq_epi8(v, carriageReturn));
                mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << (16 * k);
            }
            return mask;
        }
#endif
        const std::size_t n = count_ - at < 64 ? count_ - at : 64;
        std::uint64_t mask = 0;
        for (std::size_t k = 0; k < n; ++k)
            mask |= static_cast<std::uint64_t>((p[k] == '\t') | (p[k] == '\n') | (p[k] == '\r')) << k;
        return mask;
    }

    const unsigned char* bytes_;
    std::size_t count_;
    std::size_t base_;
    std::uint64_t mask_;
};
