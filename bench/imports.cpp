/*
 * Times the import of SPSS system files and QLT exports. Each benchmark first writes a synthetic
 * file into the temporary directory, outside the timed loop, reads it three times and then removes
 * it. The SPSS file is read once into a result object alone and once through to a column store, so
 * the two times can be compared. Row counts are checked in each pass, so an import that fails or
 * drops rows is reported as an error instead of as a fast time.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sheet/QltImport.h"
#include "sheet/SheetImports.h"
#include "sheet/SpssReader.h"
#include "sheet/column_store.h"

namespace {

// The bytes go out in the machine's own order, with no padding between fields.
void PutInt(std::string& out, std::int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void PutDouble(std::string& out, double v) { out.append(reinterpret_cast<const char*>(&v), 8); }

// A bytecode-compressed system file of `cases` cases by ten numeric
// variables: small whole numbers take one command byte, the rest 8 raw bytes.
std::string MakeSpssFile(long cases)
{
    const std::string path = (std::filesystem::temp_directory_path() / "zelvox-bench-imports.sav").string();
    std::string out;
    out += "$FL2";
    // 14 characters and 46 spaces fill the fixed 60-byte product field; a different length would
    // shift every field after it.
    out += std::string("@(#) benchmark").append(46, ' ');
    PutInt(out, 2);
    // Values per case; it has to match the ten variable records and the ten cells written per case
    // below.
    PutInt(out, 10);
    PutInt(out, 1);
    PutInt(out, 0);
    PutInt(out, static_cast<std::int32_t>(cases));
    PutDouble(out, 100.0);
    // A 9-character date and an 8-character time, run together without a separator.
    out += "14 Dec 2608:42:09";
    out += std::string(64, ' ');
    out += std::string(3, '\0');
    for (int v = 0; v < 10; ++v) {
        PutInt(out, 2);
        PutInt(out, 0);
        PutInt(out, 0);
        PutInt(out, 0);
        PutInt(out, 0x00050802);
        PutInt(out, 0x00050802);
        char name[9];
        // "V" and a number padded to 7 give exactly 8 characters, as in "V0" with six spaces; the
        // ninth byte of the buffer is for the terminator.
        std::snprintf(name, sizeof name, "V%-7d", v);
        out.append(name, 8);
    }
    PutInt(out, 999);
    PutInt(out, 0);

    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), f);
    std::vector<unsigned char> block;
    std::string raw;
    std::uint32_t seed = 12345;
    // Eight command bytes come first, then the raw doubles they announce, in the same order. A
    // short block is filled up with zeros, which stand for no value.
    const auto flush = [&] {
        block.resize(8, 0);
        std::fwrite(block.data(), 1, 8, f);
        std::fwrite(raw.data(), 1, raw.size(), f);
        block.clear();
        raw.clear();
    };
    for (long c = 0; c < cases; ++c) {
        for (int v = 0; v < 10; ++v) {
            seed = seed * 1103515245u + 12345u;
            if (v < 5) {
                // The value is the byte less the bias of 100 from the header: bytes 1 to 200 give
                // -99 to 100.
                block.push_back(static_cast<unsigned char>(1 + (seed >> 16) % 200));
            } else if (v == 9 && (seed >> 16) % 10 == 0) {
                // System-missing, in about a tenth of the last variable's cases; it has no raw
                // bytes.
                block.push_back(255);
            } else {
                block.push_back(253);
                PutDouble(raw, static_cast<double>(seed) / 1000.0);
            }
            if (block.size() == 8)
                flush();
        }
    }
    // The end-of-data command. A million cases make 10,000,000 commands, exactly 1,250,000 blocks,
    // so it opens a block of its own.
    block.push_back(252);
    flush();
    std::fclose(f);
    return path;
}

std::string MakeQltFile(long rows)
{
    const std::string path = (std::filesystem::temp_directory_path() / "zelvox-bench-imports.csv").string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("QLT export;\r\nUserName:;Bench;\r\nQUESTIONNAIRE:;Speed;\r\nDATE:;", f);
    for (int i = 1; i <= 20; ++i)
        std::fprintf(f, "Item%d;", i);
    std::fputs("\r\n", f);
    for (long r = 0; r < rows; ++r) {
        // Days stop at 28, so every day and month pair is a real date. Only the first row's date
        // is preceded by an "x".
        std::fprintf(f, "%s%02ld.%02ld.2010 %02ld:%02ld:00", r == 0 ? "x" : "", r % 28 + 1, r % 12 + 1, r % 24,
                     r % 60);
        // Numbers have a decimal comma: row 3, item 4 gives 12 % 7 and 4 % 10, written "5,4".
        for (int i = 1; i <= 20; ++i)
            std::fprintf(f, ";%ld,%d", (r * i) % 7, i % 10);
        std::fputs(";\r\n", f);
    }
    std::fclose(f);
    return path;
}

void BM_ReadSpss1MBy10(benchmark::State& state)
{
    const std::string path = MakeSpssFile(1000000);
    for (auto _ : state) {
        SpssImportResult r = ReadSpssFile(path);
        if (!r.ok || r.sheet.RowCount() != 1000000)
            state.SkipWithError("SPSS file not read");
        benchmark::DoNotOptimize(r.sheet.columns.data());
    }
    state.SetLabel(std::to_string(std::filesystem::file_size(path) >> 20) + " MiB");
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadSpss1MBy10)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportSpss1MBy10IntoSheet(benchmark::State& state)
{
    const std::string path = MakeSpssFile(1000000);
    ColumnStore store;
    SheetImports imports(store);
    for (auto _ : state) {
        // Emptied in every pass, so the row count below is that of one import; the clearing is
        // part of the time.
        store.Clear();
        if (imports.ImportSpssFile(path) != 1 || store.GetNumRows() != 1000000)
            state.SkipWithError("SPSS file not imported");
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_ImportSpss1MBy10IntoSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportQlt100kRowsIntoSheet(benchmark::State& state)
{
    const std::string path = MakeQltFile(100000);
    ColumnStore store;
    SheetImports imports(store);
    for (auto _ : state) {
        store.Clear();
        // One row fewer than the 100,000 written is expected.
        if (imports.ImportQltSheet(path, 1) != 1 || store.GetNumRows() != 99999)
            state.SkipWithError("QLT file not imported");
    }
    // Whole mebibytes, rounded down: rows of 102 bytes make about 10.2 million bytes, shown as 9
    // MiB. The size has to be taken before the file is removed.
    state.SetLabel(std::to_string(std::filesystem::file_size(path) >> 20) + " MiB");
    std::filesystem::remove(path);
}
BENCHMARK(BM_ImportQlt100kRowsIntoSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
