// Every reader of outside numbers stores a number that is not finite
// ("1e999", "nan", "inf" and their kin, or the raw bits of one) as a
// missing value, and reads on past it.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "numeric/missing_value.h"
#include "sheet/SeriesTextFile.h"
#include "sheet/SheetClipboard.h"
#include "sheet/SheetImports.h"
#include "sheet_file_fixture.h"

namespace {

const double M = kMissingValue;

// Texts strtod reads as infinite or NaN; the reader must go on after them.
const std::vector<std::string> kNonFinite = {"1e999", "nan", "-1e999", "inf", "-inf", "NAN", "-nan", "Infinity"};

std::string Joined(const std::vector<std::string>& fields, const char* separator)
{
    std::string text;
    for (std::size_t k = 0; k < fields.size(); ++k)
        text += (k ? separator : "") + fields[k];
    return text;
}

}  // namespace

TEST_F(SheetFileTest, EveryReaderStoresNonFiniteNumbersAsMissing)
{
    std::vector<std::string> fields = kNonFinite;
    fields.push_back("2,5");  // a number after them still arrives
    Series expected(kNonFinite.size(), M);
    expected.push_back(2.5);
    SheetImports imports(store);

    // Each reader returns the values it read, in field order.
    struct Reader {
        const char* name;
        std::function<Series()> read;
        Series wanted;
    };
    // A series file holds numbers among other text: a word without a digit
    // ("nan", "inf") is no number there and is passed over.
    const Series seriesWanted{M, M, 2.5};
    const Reader readers[] = {
        {"work sheet",
         [&] {
             EXPECT_EQ(files.LoadWorkSheet(Write("w.dat", "a\tb\r\n" + Joined(fields, "\t") + "\r\n"), 1, 0), 1);
             Series row;
             for (long c = 1; c <= static_cast<long>(fields.size()); ++c)
                 row.push_back(store.GetCell(0, c - 1));
             return row;
         },
         expected},
        {"work sheet appended",
         [&] {
             files.ClearSheet();
             EXPECT_EQ(files.AppendWorkSheet(Write("a.dat", Joined(fields, "\n") + "\n"), 1), 1);
             return Column(1);
         },
         expected},
        {"QLT export",
         [&] {
             const std::string text = "DATE:;" + Joined(fields, ";") + "\r\n13.03.2010 10:30:00;" +
                                      Joined(fields, ";") + "\r\n";
             EXPECT_EQ(imports.ImportQltSheet(Write("q.csv", text), 1), 1);
             Series row;
             for (long c = 7; c < 7 + static_cast<long>(fields.size()); ++c)
                 row.push_back(store.GetCell(0, c - 1));
             return row;
         },
         expected},
        {"series file",
         [&] {
             Series s;
             EXPECT_EQ(ReadSeriesText(Write("s.txt", Joined(fields, " ")), s), FileReadStatus::Ok);
             return s;
         },
         seriesWanted},
        {"pasted text",
         [&] {
             const PastedTable t = ReadPastedTable(Joined(fields, "\n") + "\n", nullptr);
             return t.columns.empty() ? Series() : t.columns[0];
         },
         expected},
    };
    for (const Reader& r : readers)
        EXPECT_EQ(r.read(), r.wanted) << r.name;

    // An SPSS file holds the numbers' bits: its raw value 1e300 (column B,
    // second case) replaced by an infinity or a NaN is missing.
    const std::string sav = testsupport::ReadFileText(ZELVOX_TEST_DATA "/handmade.sav");
    const double original = 1e300;
    const std::size_t at = sav.find(std::string(reinterpret_cast<const char*>(&original), 8));
    ASSERT_NE(at, std::string::npos);
    for (double bits : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()}) {
        std::string patched = sav;
        std::memcpy(patched.data() + at, &bits, 8);
        files.ClearSheet();  // an empty sheet is replaced without a question
        ASSERT_EQ(imports.ImportSpssFile(Write("p.sav", patched)), 1) << bits;
        EXPECT_EQ(std::string(store.GetColumnName(2)), "B");
        EXPECT_EQ(store.GetCell(0, 1), 5);
        EXPECT_EQ(store.GetCell(1, 1), M) << bits;
    }
}
