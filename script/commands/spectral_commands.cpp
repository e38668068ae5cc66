// Script commands in the frequency domain: the spectrum estimate of one data
// set into another, and the amplitude spectrum of a column with its periods
// and the five strongest of them.

#include <array>
#include <cstdio>
#include <string>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/missing_value.h"
#include "numeric/spectrum_periods.h"
#include "numeric/stopped_run_note.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/nonlinear_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;

// Both numbers are read before either is checked. The spectrum runs only for 1 <= source < target
// <= 5, so it never writes over its own input: 2 and 5 run, while 3 and 3 do nothing and write no
// message beyond the heading. A false result adds the stopped-run note, provided there is a
// report.
void SpectrumEstimate(ScriptRun& run)
{
    run.Write("Spektralanalyse\r\n");
    const long source = run.Integer(kLine, AnyInteger());
    const long target = run.Integer(kLine, AnyInteger());
    if (run.ParametersValid() && source >= 1 && source < target && target <= 5 &&
        !TDataVerwaltenNew::AutocorrelationSpectrum(ScriptDataSet(static_cast<int>(source)),
                                                    ScriptDataSet(static_cast<int>(target)), run.Owner()) &&
        run.Report())
        AppendStoppedRunNote(*run.Report(), 0, 1, "spectra");
}

void AmplitudeSpectrum(ScriptRun& run)
{
    const long column = run.Integer(kLine, IntBetween(1, kMaxDataColumns));
    if (!run.ParametersValid())
        return;
    const Series& values = ReadIntoDataSet(run, 1, column);
    if (values.empty())
        return;
    Series& amplitudes = ScriptDataSet(2);
    // Data sets outlive a command, so whatever an earlier one left in set 2 is dropped first.
    amplitudes.clear();
    TDataVerwaltenNew::FourierSpectrum(values, amplitudes, 0);
    // "FFT" and "T", one longer.
    const long m = static_cast<long>(amplitudes.size());
    // Room for both columns is settled before the first is stored, so a refusal leaves neither
    // "FFT" nor "T" behind.
    if (!run.RoomForNewColumns({m, m + 1}))
        return;
    run.StoreColumn(amplitudes, "FFT", 0);
    const double twiceM = 2.0 * static_cast<double>(amplitudes.size());
    Series& periods = ScriptDataSet(3);
    periods.clear();
    // Row 0 would divide by zero, so it takes 2m instead; row k then holds 2m / k. With m = 4 the
    // column reads 8, 8, 4, 2.667, 2, which is why "T" is one longer than "FFT".
    periods.push_back(twiceM);
    for (std::size_t k = 1; k <= amplitudes.size(); ++k)
        periods.push_back(twiceM / static_cast<double>(k));
    run.StoreColumn(periods, "T", 0);
    const std::array<double, 5> strongest = FiveStrongestPeriods(amplitudes);
    if (TOutput* report = run.Report())
        SendCtrlEnd(*report);
    // Quiet drops only this heading and the closing blank line; the five T lines are written
    // either way.
    if (!run.Quiet())
        run.Write("FFT, die fünf bedeutendsten Periodenlängen\r\n");
    // A pass that found no peak has no period.
    for (double t : strongest)
        if (IsMissing(t))
            run.Write("T = -\r\n");
        else
            run.Writef("T = %.3f\r\n", t);
    if (!run.Quiet())
        run.Write("\r\n");
}

}  // namespace

// The names must equal the table's keywords exactly: Set adds no entry for an unknown name, and
// its false result is not looked at here.
void RegisterSpectralCommands(ScriptKeywordTable& table)
{
    table.Set("Spektralanalyse", SpectrumEstimate);
    table.Set("FFT", AmplitudeSpectrum);
}
