// The script command "GrammarComplexity": the grammar complexity of one
// column or of every column, with shuffled surrogates and the sorted series
// as references, as a report table and one line of the run text file.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "complexity/grammar_generieren.h"
#include "complexity/grammar_report.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/text_functions.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;

void GrammarComplexity(ScriptRun& run)
{
    const std::string columnLine = run.NextLine(kLine);
    const bool all = columnLine.find("ALL") != std::string::npos;
    const long column = all ? 0 : ReadScriptInteger(columnLine).integer;
    if (!all && (column < 1 || column > kMaxDataColumns))
        run.NoteOutOfRange(std::to_string(column), "1.." + std::to_string(kMaxDataColumns));
    const long first = run.Integer(kLine, AnyInteger());
    const long last = run.Integer(kLine, AnyInteger());
    // -1: the values as they are; otherwise at least one class.
    IntRange classRange = UpToLongestSeries(1);
    classRange.hasExtra = true;
    classRange.extra = -1;
    classRange.text.insert(0, "-1 or ");
    const long classes = run.Integer(kLine, classRange);
    // Every surrogate is compressed as a whole series of its own.
    const long surrogates = run.Integer(kLine, IntBetween(0, kMostSurrogates));
    run.Integer(kLine, AnyInteger());  // n-gram orders: the engine always compresses pairs and triples
    run.Integer(kLine, AnyInteger());
    if (!run.ParametersValid())
        return;
    std::vector<long> columns;
    if (all)
        for (long c = 1; c <= run.Store().GetNumColumns(); ++c)
            columns.push_back(c);
    else
        columns.push_back(column);
    if (!run.State().grammar)
        run.State().grammar = std::make_shared<grammar_generieren>();
    grammar_generieren& engine = *run.State().grammar;
    TOutput* report = run.Report();
    const ReportLineWriter writer = [report](const std::string& line, bool warning) {
        if (!report)
            return;
        if (warning)
            report->AppendStyled(line, kReportWarning);
        else
            report->AppendText(line);
    };
    for (long c : columns) {
        Series& values = ScriptDataSet(1);
        values.clear();
        run.Store().GetColumn(values, c, 1, first, last, 0);
        if (classes != -1)
            TDataVerwaltenNew::CategorizeEqualWidth(values, static_cast<double>(classes));
        RepetitionProgress progress(nullptr, "Grammar Complexity...", surrogates,
                                    static_cast<double>(surrogates) * values.size() >= grammar_generieren::kValuesWithProgress);
        GrammarSurrogateResult r;
        engine.SurrogateComplexity(values, writer, static_cast<int>(surrogates), r, 1, 3, progress.AsPoll());
        const double sorted = engine.SortedComplexity(values, writer, 1, 3, progress.AsPoll());
        if (report) {
            SendCtrlEnd(*report);
            report->Heading("Grammar Complexity");
            const char* name = run.Store().GetColumnName(c);
            report->AppendStyled(HtmlEscape(name ? name : ""), kReportSubheading);
            WriteGrammarTable(*report, values.size(), r, sorted, r.surrogates);
            if (progress.Stopped())
                AppendStoppedRunNote(*report, r.surrogates, surrogates, "surrogates");
        }
        // Values that cannot be computed are written as the missing value.
        const bool known = r.complexity >= 0;
        const double n = static_cast<double>(values.size());
        const double compression = known && n > 0 ? r.complexity / n * 100 : kMissingValue;
        const double ratio = known && sorted > 0 ? r.complexity / sorted : kMissingValue;
        const auto field = [](double v) {
            char text[64];
            std::snprintf(text, sizeof text, "\t%0.6f", v);
            return std::string(text);
        };
        std::string line = field(known ? r.complexity : kMissingValue) + field(compression);
        // Without surrogates there is no mean, SD or z to write.
        if (surrogates > 0)
            line += field(r.mean) + field(r.sd) + field(known ? r.z : kMissingValue);
        else
            line += "\t\t\t";
        line += field(sorted >= 0 ? sorted : kMissingValue) + field(ratio) + "\t";
        run.Write(run.FileLabel() + line + "\n");
        if (progress.Stopped())  // Stop ends the command, not only this column
            break;
    }
}

}  // namespace

void RegisterGrammarCommands(ScriptKeywordTable& table) { table.Set("GrammarComplexity", GrammarComplexity); }
