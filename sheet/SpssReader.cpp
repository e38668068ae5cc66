/*
 * Decodes a bytecode-compressed SPSS file in one forward pass: fixed header, tagged dictionary
 * records, then the case data. Variable records build two parallel lists, the sheet's columns and
 * the elements, and the data pass walks both to decide which cell a value goes to. Names and
 * report text stay raw bytes until the pass is over, because the encoding may be declared after
 * them. A failure travels as a thrown SpssError up to ReadSpssFile, which turns it into a message
 * and drops the columns.
 */
#include "sheet/SpssReader.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "numeric/message_pump.h"
#include "sheet/BufferedFileReader.h"
#include "sheet/CalendarDate.h"
#include "sheet/memory_budget.h"
#include "sheet/sheet_limits.h"
#include "numeric/text_encoding.h"
#include "sheet/utf8_text.h"

namespace {

// Thrown from any depth of the parser and caught in ReadSpssFile, where the text becomes the
// result's message.
struct SpssError {
    std::string message;
};

// Fields have a fixed width and need no terminator, so the scan stops at n as well as at the first
// NUL. Trailing blanks are kept.
std::string TextOfField(const char* bytes, std::size_t n)
{
    std::size_t len = 0;
    while (len < n && bytes[len] != '\0')
        ++len;
    return std::string(bytes, len);
}

// snprintf cuts a text that would overrun the buffer, so a long `what` loses its tail instead of
// writing past the end.
std::string AtByte(const char* what, std::uint64_t offset)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s (byte %" PRIu64 "). Sorry.", what, offset);
    return text;
}

// Good for one run over one file. The header sets caseCount_ and bias_ and the dictionary may set
// encoding_; the data pass and the final conversion in Run use them, so the order of the steps in
// Run matters. The result and the reader belong to the caller and must outlive the parser.
class SpssParser {
public:
    SpssParser(SpssImportResult& result, BufferedFileReader& in, std::uint64_t cellsHeld)
        : r_(result), in_(in), allowance_(cellsHeld)
    {
    }

    // Reads the file that in has open from its start.
    void Run()
    {
        // Tested first, since an empty file would otherwise be reported as one that ends inside
        // its dictionary.
        if (in_.Size() == 0)
            throw SpssError{"File is empty. Sorry."};
        ReadHeader();
        // A dictionary without its filler is no error: the columns are kept, with no rows.
        if (ReadDictionary())
            ReadData();
        // Texts of the file are UTF-8 when its encoding record says so, else Windows-1252.
        std::string name = encoding_;
        // The parameter is unsigned char because toupper is undefined for negative char values
        // other than EOF.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        const bool utf8 = name == "UTF-8" || name == "UTF8";
        for (auto& column : r_.sheet.columns)
            column.name = Utf8Prefix(utf8 ? column.name : Windows1252ToUtf8(column.name), kMaxColumnNameLength);
        if (!utf8)
            r_.reportText = Windows1252ToUtf8(r_.reportText);
    }

private:
    // The four bytes are taken in the machine's own order; nothing is swapped.
    std::int32_t Int()
    {
        std::int32_t v = 0;
        if (!in_.Read(&v, 4))
            throw SpssError{AtByte("The SPSS file ends inside its dictionary", in_.Position())};
        return v;
    }

    void Bytes(void* target, std::size_t n)
    {
        if (!in_.Read(target, n))
            throw SpssError{AtByte("The SPSS file ends inside its dictionary", in_.Position())};
    }

    // A count or length from the file must be non-negative and its bytes
    // must be there.
    void CheckFits(std::int64_t count, std::uint64_t bytesEach)
    {
        // The sign is tested before the cast, which would turn a negative count into a huge one.
        // Callers run this before they skip or allocate, so a corrupt count can't ask for more
        // memory than the file has bytes left.
        if (count < 0 || static_cast<std::uint64_t>(count) * bytesEach > in_.Remaining())
            throw SpssError{AtByte("The SPSS file holds a length or count that does not fit the file",
                                   in_.Position())};
    }

    void SkipChecked(std::uint64_t n)
    {
        // A length above the signed 64-bit range turns negative in the cast and is refused as
        // well.
        CheckFits(static_cast<std::int64_t>(n), 1);
        in_.Skip(n);
    }

    void ReadHeader()
    {
        unsigned char h[176];
        // The header is taken whole, which leaves the reader at the first dictionary record
        // whatever fields are used below.
        Bytes(h, sizeof h);
        // "$FL3" files hold zlib-compressed data.
        if (std::memcmp(h, "$FL3", 4) == 0)
            throw SpssError{"Only bytecode-compressed SPSS files can be imported. Sorry."};
        if (std::memcmp(h, "$FL2", 4) != 0)
            throw SpssError{"Not an SPSS system file. Sorry."};
        std::int32_t compression = 0;
        std::memcpy(&compression, h + 72, 4);
        if (compression != 1)
            throw SpssError{"Only bytecode-compressed SPSS files can be imported. Sorry."};
        // Copied with memcpy because offset 84 is not a multiple of 8, so the double can't be read
        // in place.
        std::memcpy(&caseCount_, h + 80, 4);
        std::memcpy(&bias_, h + 84, 8);
        const char* c = reinterpret_cast<const char*>(h);
        r_.reportText += TextOfField(c + 4, 60) + "\r\n";
        r_.reportText += TextOfField(c + 92, 9) + "\r\n";
        r_.reportText += TextOfField(c + 101, 8) + "\r\n";
    }

    // False when the dictionary ends without its filler, so no data follow.
    bool ReadDictionary()
    {
        // Each record starts with a four-byte type, and its handler must consume the rest of the
        // record exactly. One byte too many or too few and the next type would be read from the
        // middle of other data.
        for (;;) {
            PumpMessages();
            const std::uint64_t at = in_.Position();
            const std::int32_t type = Int();
            switch (type) {
            case 2: ReadVariable(); break;
            case 3: SkipValueLabels(); break;
            case 4: {
                const std::int32_t n = Int();
                CheckFits(n, 4);
                in_.Skip(static_cast<std::uint64_t>(n) * 4);
                break;
            }
            case 6: {
                const std::int32_t n = Int();
                CheckFits(n, 80);
                in_.Skip(static_cast<std::uint64_t>(n) * 80);
                break;
            }
            case 7: ReadExtension(); break;
            case 999: {
                std::int32_t filler = 0;
                return in_.Read(&filler, 4);
            }
            default: {
                char text[120];
                std::snprintf(text, sizeof text, "The SPSS file holds an unknown record of type %" PRId32, type);
                throw SpssError{AtByte(text, at)};
            }
            }
        }
    }

    void ReadVariable()
    {
        // The type has already been read, so the record began four bytes back.
        const std::uint64_t at = in_.Position() - 4;
        const std::int32_t typeCode = Int();
        const std::int32_t hasLabel = Int();
        const std::int32_t missingCount = Int();
        unsigned char print[4], write[4];
        Bytes(print, 4);
        Bytes(write, 4);
        char rawName[8];
        Bytes(rawName, 8);
        // Checked before the result is touched. The bounds also keep the missing-value skip at the
        // end to three values at most.
        if (typeCode < -1 || typeCode > 255 || (hasLabel != 0 && hasLabel != 1) || missingCount < -3 ||
            missingCount > 3)
            throw SpssError{AtByte("The SPSS file holds an invalid variable record", at)};

        std::string name = TextOfField(rawName, 8);
        // Short names are padded with blanks: "AGE     " becomes "AGE". A name without a blank is
        // kept whole.
        name = name.substr(0, name.find(' '));
        const int printType = print[2];

        // Only numeric variables get columns. A date takes three that share its name, for day,
        // month and year; ReadData fills them by the same IsSpssDateFormat test, so the two places
        // must agree.
        if (typeCode == 0) {
            const std::size_t width = IsSpssDateFormat(printType) ? 3 : 1;
            if (r_.sheet.columns.size() + width > static_cast<std::size_t>(kMaxDataColumns))
                throw SpssError{"Too many columns. Sorry."};
            for (std::size_t k = 0; k < width; ++k)
                r_.sheet.columns.push_back({name, {}});
        }
        // Strings and continuations are recorded too: the data holds a code for each element, and
        // leaving one out would shift all values after it.
        r_.elements.push_back({typeCode, printType});

        if (hasLabel == 1) {
            const std::int32_t length = Int();
            CheckFits(length, 1);
            // Rounded up to a multiple of 4: a label of 5 bytes takes 8 in the file.
            const std::uint64_t padded = (static_cast<std::uint64_t>(length) + 3) / 4 * 4;
            // Checked again because the padding may reach past the end of a file that the bare
            // length still fitted.
            CheckFits(static_cast<std::int64_t>(padded), 1);
            std::string label(padded, '\0');
            in_.Read(label.data(), padded);
            label = TextOfField(label.data(), static_cast<std::size_t>(length));
            r_.reportText += "\r\n" + name + " -> " + label + "\r\n";
        }
        // Declared missing values are read past: values equal to them stay ordinary values.
        SkipChecked(static_cast<std::uint64_t>(std::abs(missingCount)) * 8);
    }

    void SkipValueLabels()
    {
        const std::int32_t count = Int();
        CheckFits(count, 16);  // every label takes at least 16 bytes
        for (std::int32_t i = 0; i < count; ++i) {
            SkipChecked(8);
            unsigned char length = 0;
            Bytes(&length, 1);
            // The length byte and its text together fill a multiple of 8 bytes. Length 5 gives 8,
            // of which 7 are left to skip; length 8 gives 16, leaving 15.
            const std::uint64_t padded = (1u + length + 7u) / 8u * 8u;
            SkipChecked(padded - 1);
        }
    }

    void ReadExtension()
    {
        const std::int32_t subtype = Int();
        const std::int32_t size = Int();
        const std::int32_t count = Int();
        // A count of -1 always fails, which raises the shared message. It also keeps the casts
        // below from seeing a negative number.
        if (size < 0 || count < 0)
            CheckFits(-1, 1);
        // Two non-negative 32-bit factors stay below 2^62, so the product can't overflow.
        const std::uint64_t bytes = static_cast<std::uint64_t>(size) * static_cast<std::uint64_t>(count);
        CheckFits(static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, INT64_MAX)), 1);
        if (subtype != 13 && subtype != 20) {
            in_.Skip(bytes);
            return;
        }
        std::string text(bytes, '\0');
        in_.Read(text.data(), bytes);
        if (subtype == 20)
            encoding_ = TextOfField(text.data(), text.size());
        else
            ApplyLongNames(text);
    }

    // "SHORT=long name" pairs separated by TABs.
    void ApplyLongNames(const std::string& text)
    {
        std::unordered_map<std::string, std::string> longNames;
        std::size_t start = 0;
        // The last piece has no TAB after it: end becomes the text's size and start one more,
        // which ends the loop.
        while (start <= text.size()) {
            std::size_t end = text.find('\t', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string pair = TextOfField(text.data() + start, end - start);
            const std::size_t eq = pair.find('=');
            // Split at the first '=', so a long name may itself contain one. If a short name
            // occurs twice, the first pair wins.
            if (eq != std::string::npos)
                longNames.emplace(pair.substr(0, eq), pair.substr(eq + 1));
            start = end + 1;
        }
        // Renames the columns read so far; all three columns of a date match and get the same long
        // name.
        for (auto& column : r_.sheet.columns) {
            const auto found = longNames.find(column.name);
            if (found != longNames.end())
                column.name = found->second;
        }
    }

    // The data is a run of 8-byte blocks of codes. A code 253 has its value stored after the
    // block, in order of the codes, so reading those values while the block is walked leaves the
    // reader at the next block.
    void ReadData()
    {
        const auto& elements = r_.elements;
        auto& columns = r_.sheet.columns;
        if (elements.empty())
            return;
        if (caseCount_ > 0) {
            // This only sizes the reservation; reading goes on until the end code or the end of
            // the file. A code takes a byte, so 800 bytes left and 10 elements allow no more than
            // 81 rows, whatever the header claims.
            const std::uint64_t most = std::min<std::uint64_t>(
                {static_cast<std::uint64_t>(caseCount_), in_.Remaining() / elements.size() + 1,
                 static_cast<std::uint64_t>(kMaxRows)});
            if (allowance_.Fits(most * columns.size()))
                for (auto& column : columns)
                    column.values.reserve(most);
        }
        // `element` moves with each code used, `column` only with numeric elements. Both return to
        // 0 together at the end of a case.
        std::size_t element = 0;
        std::size_t column = 0;
        std::size_t row = 0;
        unsigned char block[8];
        for (long blocks = 0;; ++blocks) {
            if ((blocks & 1023) == 0)
                PumpMessages();
            const std::uint64_t blockStart = in_.Position();
            std::size_t got = 8;
            // Position tells how many codes of the cut-off block were still read; those are
            // decoded before the loop ends.
            if (!in_.Read(block, 8))  // the file ended inside this block
                got = static_cast<std::size_t>(in_.Position() - blockStart);
            for (std::size_t k = 0; k < got; ++k) {
                const unsigned code = block[k];
                // Filler: it stands for no element, so the position in the case must not move.
                if (code == 0)
                    continue;
                // Code 252 ends the data. It is met before the row limit is tested, so a file of
                // exactly kMaxRows cases is accepted.
                if (code == 252)
                    return;
                if (element == 0 && row == static_cast<std::size_t>(kMaxRows))
                    throw SpssError{"Too many rows. Sorry."};
                // Each case fills a cell in every column.
                if (element == 0 && !allowance_.Take(columns.size()))
                    throw SpssError{kNotEnoughMemory};
                double value = kMissingValue;
                bool stored = false;
                if (code == 253) {
                    if (!in_.Read(&value, 8))
                        return;
                    value = StorableValue(value);
                    stored = true;
                } else if (code == 255) {
                    stored = true;
                } else if (code != 254) {
                    // Small whole numbers sit in the code itself: with a bias of 100, code 105 is
                    // the value 5.
                    value = StorableValue(static_cast<double>(code) - bias_);
                    stored = true;
                }
                const SpssElement& e = elements[element];
                // A string element stores nothing, but its eight literal bytes were consumed
                // above, which keeps the stream in step.
                if (e.typeCode == 0) {
                    if (IsSpssDateFormat(e.printType)) {
                        double d = kMissingValue, m = kMissingValue, y = kMissingValue;
                        if (stored && !IsMissing(value))
                            SpssDateToDayMonthYear(value, d, m, y);
                        columns[column++].values.push_back(d);
                        columns[column++].values.push_back(m);
                        columns[column++].values.push_back(y);
                    } else {
                        columns[column++].values.push_back(stored ? value : kMissingValue);
                    }
                }
                if (++element == elements.size()) {
                    element = 0;
                    column = 0;
                    ++row;
                }
            }
            // A file may stop without the end code; what was decoded so far counts as the data.
            if (got < 8)
                return;
        }
    }

    SpssImportResult& r_;
    BufferedFileReader& in_;
    CellAllowance allowance_;
    std::int32_t caseCount_ = 0;
    double bias_ = 100.0;
    std::string encoding_;
};

}  // namespace

void SpssDateToDayMonthYear(double seconds, double& day, double& month, double& year)
{
    CalendarDate date;
    // Day 2299160.5 is the start of 15 October 1582, and taking 1 off puts second 0 a day earlier.
    // 86400 seconds divide down to 1 and give 2299160.5 again.
    date.julianDay = seconds / 60.0 / 60.0 / 24.0 + 2299160.5 - 1.0;
    // Far outside any calendar the integer steps of the conversion overflow.
    if (!(std::fabs(date.julianDay) < 1e9)) {
        // The negated comparison above also catches NaN, which compares false with everything.
        day = month = year = kMissingValue;
        return;
    }
    JulianToCalendar(date);
    day = date.day;
    month = date.month;
    year = date.year;
}

SpssImportResult ReadSpssFile(const std::string& path, std::uint64_t cellsHeld)
{
    SpssImportResult result;
    BufferedFileReader in;
    const FileReadStatus status = ReadUnchanged(path, in, [&] {
        // Each run starts from a fresh result, so nothing is left over should ReadUnchanged call
        // this more than once.
        result = SpssImportResult();
        try {
            SpssParser(result, in, cellsHeld).Run();
            result.ok = true;
        } catch (const SpssError& e) {
            result.ok = false;
            result.message = e.message;
            result.sheet.columns.clear();
        }
    });
    // A bad status overrides even a parse that succeeded: the result is emptied and ok falls back
    // to false.
    if (status != FileReadStatus::Ok) {
        result = SpssImportResult();
        result.message = FileReadMessage(status);
    }
    return result;
}
