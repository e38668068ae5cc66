// Script commands that move values between the work sheet and the data
// sets and edit the data sets: type values in, change one, copy a range,
// append, clear, read a column, store a column, join columns, and write a
// data set to a file as a table.

#include <string>

#include "numeric/TDataVerwaltenNew.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/SeriesTextWriter.h"
#include "sheet/column_store.h"
#include "sheet/utf8_text.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;

// Longest name of a column stored from a data set.
constexpr std::size_t kColumnNameChars = 15;

// Most editing commands accept only these five sets; splitting, reading from the sheet and storing
// in it accept the full range below.
IntRange DataSets5() { return IntBetween(1, 5); }
IntRange DataSets10() { return IntBetween(1, kScriptDataSetCount); }

void InsertData(ScriptRun& run)
{
    run.Write("Eingabe von Daten\r\n");
    const long set = run.Integer(kLine, DataSets5());
    // The verdict on the set number is kept, but the list is read regardless, so that its numbers
    // do not stay behind in the script when the command is refused.
    const bool accepted = run.ParametersValid();
    const Series values = run.RealList();
    if (!accepted)
        return;
    Series& target = ScriptDataSet(static_cast<int>(set));
    // Values are added behind those already present; a script that wants a fresh set has to clear
    // it first.
    target.insert(target.end(), values.begin(), values.end());
}

void ChangeData(ScriptRun& run)
{
    run.Write("Verändern von Daten\r\n");
    const long set = run.Integer(kLine, DataSets5());
    // The limits depend on the chosen set's length, which can be looked up only once the set
    // number is valid. Three values allow positions 0 to 2.
    IntRange positions = AnyInteger();
    if (run.ParametersValid()) {
        const long size = static_cast<long>(ScriptDataSet(static_cast<int>(set)).size());
        positions = IntBetween(0, size - 1);
        // An empty set gives the range 0 to -1, which admits nothing, so the message needs a text
        // of its own.
        if (size == 0)
            positions.text = "none: data set " + std::to_string(set) + " is empty";
    }
    const long position = run.Integer(kLine, positions);
    const double value = run.Real(kLine, AnyReal());
    if (!run.ParametersValid())
        return;
    TDataVerwaltenNew::SetValue(ScriptDataSet(static_cast<int>(set)), value, static_cast<int>(position));
}

void CopyData(ScriptRun& run)
{
    run.Write("Kopiere Daten\r\n");
    const long target = run.Integer(kLine, DataSets5());
    IntRange sources = DataSets5();
    if (run.ParametersValid()) {
        // Only the wording excludes the target; the numeric limits stay 1 to 5. That is why
        // equality is tested separately after the read.
        sources.text = "1..5 other than the target " + std::to_string(target);
        sources.hasExtra = false;
    }
    const long source = run.Integer(kLine, sources);
    if (run.ParametersValid() && source == target)
        run.NoteOutOfRange(std::to_string(source), sources.text);
    const long first = run.Integer(kLine, AnyInteger());
    const long last = run.Integer(kLine, AnyInteger());
    if (!run.ParametersValid())
        return;
    TDataVerwaltenNew::CopyRange(ScriptDataSet(static_cast<int>(target)), ScriptDataSet(static_cast<int>(source)),
                                 static_cast<int>(first), static_cast<int>(last), 0, 0.0, 0, 0);
}

void AppendDataSet(ScriptRun&)
{
    // The target comes first, as in CopyData: data set 1 receives the values and data set 2 is the
    // source. The command reads no parameters.
    TDataVerwaltenNew::CopyRange(ScriptDataSet(1), ScriptDataSet(2), 0, -1, 0, 0.0, 1, 1);
}

void ClearDataSets(ScriptRun& run)
{
    if (!run.Quiet())
        run.Write("Löschen\r\n");
    IntRange sets = DataSets5();
    // -1 lies outside the interval, so it is admitted as the one extra value, and the text is
    // replaced to name both choices.
    sets.hasExtra = true;
    sets.extra = -1;
    sets.text = "-1 for all, or 1..5";
    const long set = run.Integer(kLine, sets);
    if (!run.ParametersValid())
        return;
    // "All" means sets 1 to 5; the higher sets keep their values.
    if (set == -1)
        for (int n = 1; n <= 5; ++n)
            ScriptDataSet(n).clear();
    else
        ScriptDataSet(static_cast<int>(set)).clear();
}

void SplitIntoColumns(ScriptRun& run)
{
    run.Write("Zerlege eine Zeitreihe in Spalten\r\n");
    const long set = run.Integer(kLine, DataSets10());
    const long perRow = run.Integer(kLine, UpToLongestSeries(1));
    if (!run.ParametersValid())
        return;
    // Without a questions object nothing is saved.
    if (const SheetQuestions* questions = run.RunQuestions())
        SaveColumnText(ScriptDataSet(static_cast<int>(set)), perRow, *questions);
}

void ReadFromSheet(ScriptRun& run)
{
    const long column = run.Integer(kLine, IntBetween(1, kMaxDataColumns));
    const long set = run.Integer(kLine, DataSets10());
    const long first = run.Integer(kLine, AnyInteger());
    const long last = run.Integer(kLine, AnyInteger());
    if (run.ParametersValid())
        run.Store().GetColumn(ScriptDataSet(static_cast<int>(set)), column, 1, first, last, 0);
    // Later tests of the pass see this text.
    std::string& line = run.State().line;
    line = "Spalte " + std::to_string(column) + " eingelesen aus Arbeitsblatt in Datensatz " + std::to_string(set) +
           "\r\n";
    // Quiet suppresses only the output; the interpreter's line has been changed by then.
    if (!run.Quiet())
        run.Write(line);
}

void StoreInSheet(ScriptRun& run)
{
    if (!run.Quiet())
        run.Write("Einfügen in Arbeitsblatt\r\n");
    const long set = run.Integer(kLine, DataSets10());
    const std::string name = Utf8Prefix(run.Text(kLine), kColumnNameChars);
    if (!run.ParametersValid())
        return;
    run.StoreColumn(ScriptDataSet(static_cast<int>(set)), name, 0);
}

void JoinColumns(ScriptRun& run)
{
    run.Write("Zusammenfügen\r\n");
    long columns[10];
    // Ten lines are read in every case, so a script joining fewer columns fills the rest with 0.
    for (long& c : columns)
        c = run.Integer(kLine, IntBetween(0, kMaxDataColumns));
    if (!run.ParametersValid())
        return;
    Series& joined = ScriptDataSet(1);
    // The calls below pass 0 where ReadFromSheet passes 1, so each column is added behind the
    // last. The set must therefore start empty. Entries 3, 0, 5 give column 3 followed by column
    // 5.
    joined.clear();
    for (long c : columns)
        if (c != 0)
            run.Store().GetColumn(joined, c, 0, 1, -1, 0);
}

}  // namespace

// Some keywords contain umlauts, so this file's character encoding is part of the match; saving it
// in another one would make those commands unreachable.
void RegisterDataSetCommands(ScriptKeywordTable& table)
{
    table.Set("Insert Data", InsertData);
    table.Set("Change Data", ChangeData);
    table.Set("Kopiere Daten", CopyData);
    table.Set("Anfügen", AppendDataSet);
    table.Set("Löschen", ClearDataSets);
    table.Set("Zerlege eine Zeitreihe in Spalten", SplitIntoColumns);
    table.Set("Einlesen aus Arbeitsblatt", ReadFromSheet);
    table.Set("Einfügen in Arbeitsblatt", StoreInSheet);
    table.Set("Zusammenfuegen", JoinColumns);
}
