/*
 * Steps through the words like an odometer, turns each into its rank code and marks that code in a
 * paged bit set, where a bit found clear adds one to the distinct count. A stop asked for by the
 * poll leaves the loop at once, and the result then holds the count reached so far.
 */
#include "app/ordinal_pattern_count.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <vector>

namespace {

// A bit set over [0, size) whose pages are allocated when first written.
class PagedBitSet {
public:
    static constexpr std::uint64_t kPageBits = 1ULL << 22;
    static constexpr std::uint64_t kPageWords = kPageBits / 64;

    // Rounds up to whole pages, so a size of 1000 still gets one; each page pointer starts null.
    explicit PagedBitSet(std::uint64_t size) : pages_((size + kPageBits - 1) / kPageBits) {}

    // Sets the bit; true when it was clear before.
    bool Set(std::uint64_t index)
    {
        std::unique_ptr<std::uint64_t[]>& page = pages_[index / kPageBits];
        if (!page)
            page = std::make_unique<std::uint64_t[]>(kPageWords);  // zeroed
        const std::uint64_t bit = index % kPageBits;
        std::uint64_t& word = page[bit / 64];
        const std::uint64_t mask = 1ULL << (bit % 64);
        const bool wasClear = (word & mask) == 0;
        word |= mask;
        return wasClear;
    }

private:
    std::vector<std::unique_ptr<std::uint64_t[]>> pages_;
};

}  // namespace

// The clamp keeps a word within the ten slots of the array in Run and each rank within one decimal
// digit.
OrdinalPatternCounter::OrdinalPatternCounter(int length, int values)
    : length_(std::clamp(length, 1, 10)), values_(std::clamp(values, 1, 10))
{
}

OrdinalCountResult OrdinalPatternCounter::Run(const std::function<void(int firstValue)>& onFirstValue,
                                              const std::function<bool(double done)>& poll) const
{
    const int n = length_;
    const int m = values_;
    std::uint64_t codeSpace = 1;
    std::uint64_t words = 1;
    for (int i = 0; i < n; ++i) {
        codeSpace *= 10;
        words *= static_cast<std::uint64_t>(m);
    }
    // A code has n decimal digits, so length 3 needs 1000 bits.
    PagedBitSet seen(std::min(codeSpace, kCodeLimit));

    OrdinalCountResult result;
    std::uint64_t distinct = 0;
    int word[10];
    std::fill(word, word + n, 1);
    std::uint64_t done = 0;
    // No word holds 0, so the first word already triggers onFirstValue.
    int lastFirst = 0;
    for (;;) {
        if (word[0] != lastFirst) {
            lastFirst = word[0];
            if (onFirstValue)
                onFirstValue(lastFirst);
        }
        // Dense ranks from the set of values present: rank = number of
        // smaller present values.
        unsigned present = 0;
        for (int i = 0; i < n; ++i)
            present |= 1u << word[i];
        std::uint64_t code = 0;
        // The mask keeps the bits below the word's value. For 3 7 3, bits 3 and 7 are present, the
        // ranks are 0 1 0 and the code is 10.
        for (int i = 0; i < n; ++i)
            code = code * 10 + static_cast<unsigned>(std::popcount(present & ((1u << word[i]) - 1)));
        if (code >= kCodeLimit) {
            result.endedEarly = 1;
            break;
        }
        if (seen.Set(code))
            ++distinct;

        ++done;
        if (done % kPollInterval == 0 && poll && poll(double(done) / double(words))) {
            result.stopped = true;
            break;
        }
        // Next word: the last position varies fastest.
        int pos = n - 1;
        // Positions at m wrap to 1 and carry left: with m = 3, 1 3 3 becomes 2 1 1. After the word
        // with m everywhere, pos drops below 0 and the loop ends.
        while (pos >= 0 && word[pos] == m)
            word[pos--] = 1;
        if (pos < 0)
            break;
        ++word[pos];
    }
    result.distinctCodes = static_cast<double>(distinct);
    return result;
}
