/*
 * Writes one result as a table of tab-separated rows with a closing note. A complexity that could
 * not be computed arrives as -1, and the rows that would depend on it print a fixed text instead.
 */
#include "complexity/grammar_report.h"

#include <cstdio>
#include <string>

#include "numeric/TOutput.h"
#include "numeric/distributions.h"

namespace {

constexpr const char* kNotComputable = "not computable";

std::string Format(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace

void WriteGrammarTable(TOutput& report, std::size_t values, const GrammarSurrogateResult& r, double sorted,
                       int surrogates)
{
    const std::size_t n = values;
    // A complexity of -1 (the symbol space ran out) and an empty column give no ratios.
    const bool gcKnown = r.complexity >= 0;
    const bool sortedKnown = sorted >= 0;
    report.TableRow("", kTableOpen);
    report.TableRow("Grammar Complexity\tValue\tp\r\n", kTableHeader);
    report.TableRow("N\t" + std::to_string(n) + "\t\r\n", kTableData);
    report.TableRow("GC\t" + (gcKnown ? Format("%.0f", r.complexity) : kNotComputable) + "\t \r\n", kTableData);
    // The complexity in percent of the original length: GC 40 for 160 values gives 25.000000%. The
    // test on n keeps an empty column from dividing by 0.
    report.TableRow(
        "Compression(1)\t" + (gcKnown && n > 0 ? Format("%f%%", r.complexity / n * 100) : kNotComputable) + "\t\r\n",
        kTableData);
    if (surrogates > 0) {
        const std::string count = std::to_string(surrogates);
        report.TableRow("Surrogates\t \t \r\n", kTableData);
        report.TableRow("AM(surro n = " + count + ")\t" + Format("%f", r.mean) + "\t\r\n", kTableData);
        report.TableRow("SD(surro n = " + count + ")\t" + Format("%f", r.sd) + "\t\r\n", kTableData);
        // r.z is computed even from a complexity of -1, so the row is withheld here. Otherwise p
        // is one minus TDistributionCdf at z, with the second argument fixed at 900; an SD of 0
        // leaves no z to show.
        if (!gcKnown)
            report.TableRow("Z(surro vs. original)\tnot computable\t\r\n", kTableData);
        else if (r.sd != 0)
            report.TableRow("Z(surro vs. original)\t" + Format("%f", r.z) + "\t" +
                                  Format("%f", 1 - TDistributionCdf(r.z, 900)) + "\r\n",
                              kTableData);
        else
            report.TableRow("Z(surro vs. original)\tMissing\t\r\n", kTableData);
    }
    report.TableRow("Sorted Data\t \t \r\n", kTableData);
    report.TableRow("GC(sorted)\t" + (sortedKnown ? Format("%.0f", sorted) : kNotComputable) + "\t\r\n", kTableData);
    // An empty series has a sorted complexity of 0, so this row asks for more than 0 where the row
    // above accepts 0.
    report.TableRow("GC(original)/GC(sorted)\t" +
                          (gcKnown && sorted > 0 ? Format("%f", r.complexity / sorted) : kNotComputable) + "\t\r\n",
                      kTableData);
    report.TableRow("", kTableClose);
    report.AppendStyled("(1) 100% is original length.<br>", kReportResult);
}
