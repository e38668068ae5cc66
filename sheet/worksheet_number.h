#pragma once
// Numbers of the work-sheet file: written "%.9g" with a decimal comma,
// read as the leading number of a field. Both ignore the process locale.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The leading number of text[0..length) as strtod reads it in the C locale
// (white space, sign, decimal point, exponent, hex, inf and nan), 0 when
// the text does not start with a number. text[length] must be writable.
double ParseLeadingNumber(char* text, std::size_t length);

// 10^0 .. 10^22: every one a double exactly.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The number that the first count (0 to 8) bytes of word (read
// little-endian from the text) give, all of them digits.
inline std::uint64_t DigitsValue(std::uint64_t word, unsigned count)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    if (count == 0)
        return 0;
    // The digits moved to the word's top, zeros before them; then pairs,
    // fours and eights of digits combined by multiplication.
    std::uint64_t v = (word << (64 - 8 * count)) & (0x0F * kOnes);
    v = (v * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
    return ((v & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
}

// The digits that begin the eight bytes of word (read little-endian from
// the text): how many (8 when all of them are), and in value their number
// when fewer than 8. No branch depends on the digits, so fields of changing
// lengths cost no mispredicted jumps.
inline unsigned LeadingDigits(std::uint64_t word, std::uint64_t& value)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    // A byte is a digit when its high half is 3 and its low half plus 6 stays below 16.
    const std::uint64_t high = (word & (0xF0 * kOnes)) ^ (0x30 * kOnes);
    const std::uint64_t low = ((word & (0x0F * kOnes)) + 0x06 * kOnes) & (0xF0 * kOnes);
    const std::uint64_t notDigit = ((((high | low) >> 4) + 0x0F * kOnes) & (0x10 * kOnes));
    const unsigned count = notDigit ? static_cast<unsigned>(std::countr_zero(notDigit)) / 8 : 8;
    value = DigitsValue(word, count);
    return count;
}

// The common field of a work-sheet file, read at once: an optional minus,
// then at most 19 digits with a decimal comma or point among them, worth at
// most 2^53 without it, up to a TAB, LF or CR LF within bytes[0..count).
// Returns the field's length and its value (the same double that
// ParseLeadingNumber gives), or 0 for any other field, which the caller
// reads through ParseLeadingNumber.
inline std::size_t ReadPlainNumberField(const unsigned char* bytes, std::size_t count, double& value)
{
    // Both operands of the division are doubles exactly, so its one
    // rounding gives the correctly rounded value, as strtod does.
    static constexpr double kSign[] = {1.0, -1.0};
    if constexpr (std::endian::native == std::endian::little) {
        // Fewer than 8 digits before and after the comma, read eight bytes
        // at a time: the most common field by far.
        static constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
        if (count >= 18) {
            const std::size_t negative = bytes[0] == '-';
            std::uint64_t word, whole, fraction = 0;
            std::memcpy(&word, bytes + negative, 8);
            const unsigned wholeDigits = LeadingDigits(word, whole);
            std::size_t i = negative + wholeDigits;
            unsigned decimals = 0;
            if (wholeDigits < 8 && (bytes[i] == ',' || bytes[i] == '.')) {
                std::memcpy(&word, bytes + i + 1, 8);
                decimals = LeadingDigits(word, fraction);
                i += 1 + decimals;
            }
            if (wholeDigits < 8 && decimals < 8) {
                if (wholeDigits + decimals == 0)
                    return 0;
                if (!(bytes[i] == '\t' || bytes[i] == '\n' || (bytes[i] == '\r' && bytes[i + 1] == '\n')))
                    return 0;
                const auto digits = static_cast<double>(whole * kPowersOfTen[decimals] + fraction);
                value = digits / kExactPowersOfTen[decimals] * kSign[negative];
                return i;
            }
        }
    }
    const bool negative = count > 0 && bytes[0] == '-';
    std::size_t i = negative ? 1 : 0;
    std::uint64_t digits = 0;
    std::size_t digitCount = 0;
    for (; i < count && static_cast<unsigned>(bytes[i] - '0') <= 9; ++i, ++digitCount)
        digits = digits * 10 + (bytes[i] - '0');
    std::size_t decimals = 0;
    if (i < count && (bytes[i] == ',' || bytes[i] == '.'))
        for (++i; i < count && static_cast<unsigned>(bytes[i] - '0') <= 9; ++i, ++decimals)
            digits = digits * 10 + (bytes[i] - '0');
    digitCount += decimals;
    // Up to 19 digits the integer cannot wrap. A CR ends the field only
    // before LF: a lone one is left out of the field and the field goes on.
    if (i >= count || digitCount == 0 || digitCount > 19 || digits > (std::uint64_t(1) << 53))
        return 0;
    if (!(bytes[i] == '\t' || bytes[i] == '\n' || (bytes[i] == '\r' && i + 1 < count && bytes[i + 1] == '\n')))
        return 0;
    value = static_cast<double>(digits) / kExactPowersOfTen[decimals] * kSign[negative];
    return i;
}

// ReadPlainNumberField for a field whose length is known already: bytes[length]
// is the first TAB, LF or CR of bytes, and bytes[0, 32) may be read. The
// digits and the comma are told apart for the whole field at once, so the
// reads of the digits before and after the comma need not wait for each
// other. True with the field's value (the double ReadPlainNumberField
// gives) for fewer than 8 digits before and after the comma; false for any
// other field, which the caller reads through ReadPlainNumberField.
inline bool ReadShortNumberField(const unsigned char* bytes, std::size_t length, double& value)
{
#if defined(__SSE2__)
    static constexpr double kSign[] = {1.0, -1.0};
    static constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    const std::size_t negative = bytes[0] == '-';
    const std::size_t digitsLength = length - negative;  // the comma included
    if (digitsLength == 0 || digitsLength > 15 || (bytes[length] == '\r' && bytes[length + 1] != '\n'))
        return false;
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + negative));
    const __m128i fromZero = _mm_sub_epi8(text, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero);
    const unsigned notDigits = ~static_cast<unsigned>(_mm_movemask_epi8(isDigit)) & ((1u << digitsLength) - 1);
    unsigned whole = static_cast<unsigned>(digitsLength), decimals = 0;
    if (notDigits != 0) {
        // One comma or point, and a digit beside it.
        whole = static_cast<unsigned>(std::countr_zero(notDigits));
        const unsigned char comma = bytes[negative + whole];
        if ((notDigits & (notDigits - 1)) != 0 || (comma != ',' && comma != '.') || digitsLength == 1)
            return false;
        decimals = static_cast<unsigned>(digitsLength) - whole - 1;
    }
    if (whole >= 8 || decimals >= 8)
        return false;
    std::uint64_t head, tail;
    std::memcpy(&head, bytes + negative, 8);
    std::memcpy(&tail, bytes + negative + whole + 1, 8);
    const auto digits = static_cast<double>(DigitsValue(head, whole) * kPowersOfTen[decimals] + DigitsValue(tail, decimals));
    value = digits / kExactPowersOfTen[decimals] * kSign[negative];
    return true;
#else
    (void)bytes, (void)length, (void)value;
    return false;
#endif
}

// The most characters FormatWorkSheetNumber writes.
inline constexpr std::size_t kNumberTextBytes = 32;

// Writes value as "%.9g" with its point turned into a comma; returns the
// end of the text written. out must hold kNumberTextBytes characters.
char* FormatWorkSheetNumber(char* out, double value);
