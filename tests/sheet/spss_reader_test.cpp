/*
 * Checks ReadSpssFile against stored .sav files, and the calendar functions against known dates.
 * Intact files are compared with expected values kept beside them as text. The damage tests load a
 * stored file as bytes, alter, cut or rebuild it in memory, write it to a temporary file and read
 * that back. They hold the reader to one contract: a refused file has ok false and a message that
 * is not empty. Record positions are found by searching the bytes, so they follow the stored file.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sheet/CalendarDate.h"
#include "sheet/ImportedSheet.h"
#include "sheet/SpssReader.h"
#include "support/test_support.h"

namespace {

const std::string kData = ZELVOX_TEST_DATA "/";

std::string Bytes(const std::string& path) { return testsupport::ReadFileText(path); }

std::string WriteTemp(const std::string& bytes, const std::string& tag = "spss")
{
    const std::string path = testsupport::MakeTempFolder(tag) + "f.sav";
    // The unnamed stream is destroyed at the end of this statement, which closes the file before a
    // caller reads it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void PutInt(std::string& bytes, std::size_t at, std::int32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

// Offset of the 32-bit word that opens the record whose short name is `name`.
std::size_t VariableRecordAt(const std::string& bytes, const std::string& name)
{
    std::string key = name;
    // Short names are stored padded with blanks to eight characters. The padding also keeps ID
    // from matching a longer name that starts with it.
    key.resize(8, ' ');
    const std::size_t at = bytes.find(key);
    EXPECT_NE(at, std::string::npos);
    // The name sits behind six 32-bit words, 24 bytes into its record.
    return at - 24;
}

// Splits each line at commas outside quotes and drops the quotes, so 1,"a,b", gives three fields:
// 1, then a,b, then an empty one. A quoted field cannot span lines, because quoted starts false on
// each line.
std::vector<std::vector<std::string>> ReadCsv(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::string field;
        bool quoted = false;
        for (char c : line) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted) {
                fields.push_back(field);
                field.clear();
            } else
                field += c;
        }
        fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

double CsvValue(const std::string& text) { return text.empty() ? kMissingValue : std::stod(text); }

}  // namespace

TEST(SpssReader, ReadsTheValuesReadstatWrote)
{
    const SpssImportResult r = ReadSpssFile(kData + "readstat_visits.sav");
    ASSERT_TRUE(r.ok) << r.message;

    const auto csv = ReadCsv(kData + "readstat_visits.expected.csv");
    ASSERT_EQ(csv.size(), 6u);
    std::ifstream datesFile(kData + "readstat_visits.dates.txt");
    std::string line;
    std::getline(datesFile, line);  // comment

    // Columns: id, respiration, visit as day/month/year, the long name, score; the string is dropped.
    ASSERT_EQ(r.sheet.columns.size(), 7u);
    const std::vector<std::string> names = {"id", "respiration_rate_per_minute", "visit", "visit", "visit",
                                            csv[0][4].substr(0, 59), "score"};
    for (std::size_t c = 0; c < names.size(); ++c)
        EXPECT_EQ(r.sheet.columns[c].name, names[c]) << c;
    // The sheet keeps 59 of these 64 characters, which is why the expected name above is cut.
    EXPECT_EQ(csv[0][4].size(), 64u);

    for (std::size_t row = 0; row < 5; ++row) {
        const auto& f = csv[row + 1];
        EXPECT_DOUBLE_EQ(r.sheet.Cell(row, 0), CsvValue(f[0])) << row;
        EXPECT_DOUBLE_EQ(r.sheet.Cell(row, 1), CsvValue(f[1])) << row;
        // The date fills sheet columns 2 to 4, so from here the indexes differ: CSV field 4
        // belongs to column 5 and field 5 to column 6.
        EXPECT_DOUBLE_EQ(r.sheet.Cell(row, 5), CsvValue(f[4])) << row;
        EXPECT_DOUBLE_EQ(r.sheet.Cell(row, 6), CsvValue(f[5])) << row;
        // One line is read for each row, missing or not, to keep the dates in step with the CSV.
        std::getline(datesFile, line);
        if (line == "missing") {
            for (std::size_t c = 2; c < 5; ++c)
                EXPECT_EQ(r.sheet.Cell(row, c), kMissingValue);
        } else {
            std::istringstream dmy(line);
            double d, m, y;
            dmy >> d >> m >> y;
            EXPECT_EQ(r.sheet.Cell(row, 2), d) << line;
            EXPECT_EQ(r.sheet.Cell(row, 3), m) << line;
            EXPECT_EQ(r.sheet.Cell(row, 4), y) << line;
        }
    }
    EXPECT_EQ(r.sheet.RowCount(), 5u);
    EXPECT_EQ(r.reportText.rfind("@(#) SPSS DATA FILE", 0), 0u);
    EXPECT_NE(r.reportText.find("\r\nID -> Participant\r\n"), std::string::npos);
    EXPECT_NE(r.reportText.find("\r\nNAME -> Given name\r\n"), std::string::npos);
}

// Each line of the expectation file describes one sheet column: its name and its values in rows 0
// and 1, separated by tabs, with M for a missing value.
TEST(SpssReader, HandmadeFileWithEveryRecordKind)
{
    const SpssImportResult r = ReadSpssFile(kData + "handmade.sav");
    ASSERT_TRUE(r.ok) << r.message;
    std::ifstream expected(kData + "handmade.expected.txt");
    std::string line;
    std::size_t column = 0;
    while (std::getline(expected, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name, first, second;
        std::getline(fields, name, '\t');
        std::getline(fields, first, '\t');
        std::getline(fields, second, '\t');
        ASSERT_LT(column, r.sheet.columns.size());
        EXPECT_EQ(r.sheet.columns[column].name, name);
        const auto value = [](const std::string& t) { return t == "M" ? kMissingValue : std::stod(t); };
        EXPECT_DOUBLE_EQ(r.sheet.Cell(0, column), value(first)) << name;
        EXPECT_DOUBLE_EQ(r.sheet.Cell(1, column), value(second)) << name;
        ++column;
    }
    EXPECT_EQ(column, r.sheet.columns.size());
    EXPECT_EQ(r.sheet.RowCount(), 2u);
    EXPECT_EQ(r.reportText.substr(0, 28), "@(#) handmade test file     ");
    EXPECT_NE(r.reportText.find("14 Dec 26\r\n08:42:09\r\n"), std::string::npos);
    EXPECT_NE(r.reportText.find("\r\nC -> " + std::string(255, 'x') + "\r\n"), std::string::npos);
    // String continuations count as elements too: element 1 is a string of width 20, and element
    // 2, with type code -1, continues it. Element indexes are therefore not sheet column indexes.
    ASSERT_EQ(r.elements.size(), 8u);
    EXPECT_EQ(r.elements[1].typeCode, 20);
    EXPECT_EQ(r.elements[2].typeCode, -1);
    EXPECT_EQ(r.elements[5].printType, 20);
}

TEST(SpssReader, DamagedFilesAreRefusedWithAReason)
{
    const std::string good = Bytes(kData + "readstat_visits.sav");
    ASSERT_FALSE(good.empty());
    const std::size_t id = VariableRecordAt(good, "ID");
    // The length 8 is passed because the pattern contains zero bytes, where a plain C string would
    // end.
    const std::size_t ext = good.find(std::string("\x07\0\0\0\x0d\0\0\0", 8));
    ASSERT_NE(ext, std::string::npos);

    struct Case {
        const char* what;
        std::size_t at;
        std::int32_t value;
        const char* message;
    };
    // Offsets count from the start of the record. A variable record has its type at 4, its
    // missing-value count at 12 and its label length at 32; the extension record has its element
    // size at 8 and its count at 12. On a little-endian host 0x334c4624 is written as the
    // characters $FL3.
    const Case cases[] = {
        {"signature", 0, 0x58585858, "Not an SPSS system file. Sorry."},
        {"compression", 72, 0, "Only bytecode-compressed SPSS files can be imported. Sorry."},
        {"zlib signature", 0, 0x334c4624, "Only bytecode-compressed SPSS files can be imported. Sorry."},
        {"label length", id + 32, 0x7fffffff, "does not fit the file"},
        {"negative label length", id + 32, -8, "does not fit the file"},
        {"missing-value count", id + 12, 7, "invalid variable record"},
        {"variable type", id + 4, 300, "invalid variable record"},
        {"record type", id, 5, "unknown record of type 5"},
        {"extension count", ext + 12, 0x7fffffff, "does not fit the file"},
        {"extension size", ext + 8, -1, "does not fit the file"},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        PutInt(bad, c.at, c.value);
        const SpssImportResult r = ReadSpssFile(WriteTemp(bad));
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.what << ": " << r.message;
        EXPECT_TRUE(r.sheet.columns.empty()) << c.what;
    }
}

TEST(SpssReader, TruncationInsideTheDictionaryFailsAndInsideTheDataEndsTheRows)
{
    const std::string good = Bytes(kData + "handmade.sav");
    // The dictionary ends with the word 999, stored as e7 03 00 00, and four filler bytes. Adding
    // 8 steps over both to the first data byte.
    const std::size_t dataStart = good.find(std::string("\xe7\x03\0\0\0\0\0\0", 8)) + 8;
    ASSERT_LT(dataStart, good.size());
    // The header alone, the header and part of a record, and every cut in the dictionary.
    for (std::size_t n = 0; n < dataStart - 4; ++n) {
        const SpssImportResult r = ReadSpssFile(WriteTemp(good.substr(0, n)));
        ASSERT_FALSE(r.ok) << n;
        EXPECT_FALSE(r.message.empty()) << n;
    }
    std::size_t lastRows = 0;
    // With the 999 word present the file must be accepted, even if its filler is cut short. A
    // longer piece may not give fewer rows, and the last pass reads the whole file.
    for (std::size_t n = dataStart - 4; n <= good.size(); ++n) {
        const SpssImportResult r = ReadSpssFile(WriteTemp(good.substr(0, n)));
        ASSERT_TRUE(r.ok) << n << " " << r.message;
        EXPECT_GE(r.sheet.RowCount(), lastRows);
        lastRows = r.sheet.RowCount();
    }
    EXPECT_EQ(lastRows, 2u);
    EXPECT_FALSE(ReadSpssFile(kData + "no such file.sav").ok);
}

// A changed byte may be harmless, so both outcomes are allowed. A success must stay within the
// column and row limits, and a refusal must give a message and leave no columns.
TEST(SpssReader, NoDamagedByteOfTheDictionaryCrashesOrPassesSilently)
{
    const std::string good = Bytes(kData + "handmade.sav");
    const std::size_t dataStart = good.find(std::string("\xe7\x03\0\0\0\0\0\0", 8)) + 8;
    const std::string path = WriteTemp(good);
    for (std::size_t at = 0; at < dataStart; ++at) {
        // In the top byte of a little-endian count, 0xff makes the number negative and 0x7f makes
        // it huge: 2 becomes 0x7f000002.
        for (const char value : {'\xff', '\x7f', '\x00'}) {
            std::string bad = good;
            bad[at] = value;
            std::ofstream(path, std::ios::binary | std::ios::trunc).write(bad.data(), static_cast<std::streamsize>(bad.size()));
            const SpssImportResult r = ReadSpssFile(path);
            if (r.ok) {
                EXPECT_LE(r.sheet.columns.size(), 9999u) << at;
                EXPECT_LE(r.sheet.RowCount(), 1000000u) << at;
            } else {
                EXPECT_FALSE(r.message.empty()) << at;
                EXPECT_TRUE(r.sheet.columns.empty()) << at;
            }
        }
    }
}

TEST(SpssReader, TooManyColumnsIsRefused)
{
    const std::string good = Bytes(kData + "handmade.sav");
    const std::size_t longVar = VariableRecordAt(good, "LONGVAR");
    // The record takes 48 bytes: 32 fixed, 4 for the label length and 12 for the label, whose ten
    // characters are padded to a multiple of four.
    const std::string dateRecord = good.substr(longVar, 32 + 4 + 12);  // with its label "visit date"
    ASSERT_EQ(dateRecord.substr(24, 7), "LONGVAR");
    std::string file = good.substr(0, 176);
    for (int i = 0; i < 3333; ++i)  // 9999 columns: accepted
        file += dateRecord;
    const std::string end("\xe7\x03\0\0\0\0\0\0", 8);
    SpssImportResult r = ReadSpssFile(WriteTemp(file + end));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.sheet.columns.size(), 9999u);
    // A date takes three columns, so one more record makes 3334 * 3 = 10002.
    r = ReadSpssFile(WriteTemp(file + dateRecord + end));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Too many columns. Sorry.");
}

TEST(CalendarDate, JulianDaysAndDayDifferences)
{
    struct Case {
        double jd;
        int year, month, day, dayOfWeek, dayOfYear;
    };
    // Julian day numbers at midnight from the standard tables; weekdays 0 = Sunday.
    const Case cases[] = {
        {2451603.5, 2000, 2, 29, 2, 60},   // Tuesday
        {2440587.5, 1970, 1, 1, 4, 1},     // Thursday
        {2299160.5, 1582, 10, 15, 5, 288}, // first Gregorian day, a Friday
        {2299159.5, 1582, 10, 4, 4, 277},  // last Julian day, a Thursday
        {2415020.5, 1900, 1, 1, 1, 1},     // Monday
    };
    for (const Case& c : cases) {
        CalendarDate d;
        // Julian days begin at noon, so .5 is midnight and 0.75 later is .25 of the next number,
        // 18:00. Quarters are exact in binary, so no rounding disturbs the minute.
        d.julianDay = c.jd + 0.75;  // 18:00
        JulianToCalendar(d);
        EXPECT_EQ(d.year, c.year) << c.jd;
        EXPECT_EQ(d.month, c.month) << c.jd;
        EXPECT_EQ(d.day, c.day) << c.jd;
        EXPECT_EQ(d.hour, 18) << c.jd;
        EXPECT_EQ(d.minute, 0) << c.jd;
        EXPECT_EQ(d.dayOfWeek, c.dayOfWeek) << c.jd;
        // The day of the year follows the calendar date, not the days elapsed: 15 October 1582 is
        // 273 + 15 = 288 although ten dates were skipped.
        EXPECT_EQ(d.dayOfYear, c.dayOfYear) << c.jd;
    }
    // The result is the first date minus the second, each given as day, month, year. February has
    // 29 days in 2000 but 28 in 1900, hence 2 and 1.
    EXPECT_EQ(DayDifference(1, 3, 2000, 28, 2, 2000), 2);
    EXPECT_EQ(DayDifference(1, 3, 1900, 28, 2, 1900), 1);
    EXPECT_EQ(DayDifference(1, 1, 1970, 1, 1, 2000), -10957);
    EXPECT_EQ(DayDifference(14, 12, 2026, 29, 2, 2000), 9785);
}
