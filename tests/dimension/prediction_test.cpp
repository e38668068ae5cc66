#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "dimension/Predict.h"
#include "dimension/missing_value_prediction.h"
#include "dimension_series.h"
#include "lyapunov_dialog_fixture.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "dimension/d2_text.h"
#include "numeric/stopped_run_note.h"
#include "support/progress_watch.h"
#include "support/stop_flag_listener.h"

namespace {

namespace h = platform::harness;

// Lines of prediction_reference.txt: numbers per key, and the report lines
// ("gaps-line", "full-line0") as text.
struct PredictionReference {
    std::map<std::string, std::vector<double>> numbers;
    std::map<std::string, std::vector<std::string>> lines;
};

const PredictionReference& Reference()
{
    static const PredictionReference ref = [] {
        PredictionReference r;
        std::ifstream f(std::string(ZELVOX_TEST_DATA) + "/prediction_reference.txt");
        std::string line;
        while (std::getline(f, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            const std::size_t space = line.find(' ');
            const std::string key = line.substr(0, space);
            const std::string rest = line.substr(space + 1);
            r.lines[key].push_back(rest);
            std::istringstream in(rest);
            double d;
            while (in >> d)
                r.numbers[key].push_back(d);
        }
        return r;
    }();
    return ref;
}

void ExpectSeries(const Series& actual, const std::vector<double>& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "at " << i;
}

// A sheet column drops the missing values at its end.
void ExpectStored(const Series& column, const std::vector<double>& expected, double tolerance)
{
    ASSERT_LE(column.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (i < column.size())
            EXPECT_NEAR(column[i], expected[i], tolerance) << "at " << i;
        else
            EXPECT_TRUE(IsMissing(expected[i])) << "at " << i;
}

PredictionSettings Settings(int m, int lag, double radius, bool missingOnly, bool forecast)
{
    PredictionSettings s;
    s.dimension = m;
    s.delay = 1;
    s.spacing = 1;
    s.lag = lag;
    s.radius = radius;
    s.code = kMissingValue;
    s.hasCode = true;
    s.missingOnly = missingOnly;
    s.forecast = forecast;
    return s;
}

}  // namespace

// Without gaps every reference is predicted from its neighbours (main pass:
// weighted by 1/distance; forecast pass, lag 2: plain means two steps on);
// errors, mean predictions and the largest distance equal the literal
// script's repeated searches with used marks.
TEST(PredictMissingValues, WithoutGapsMatchesTheReference)
{
    const PredictionReference& ref = Reference();
    std::vector<std::string> lines;
    PredictionSink sink;
    sink.line = [&lines](const std::string& l) { lines.push_back(l); };

    Series x = dimtest::Henon(200);
    const Series original = x;
    PredictionPass full = PredictMissingValues(x, Settings(3, 0, 0.3, true, false), sink);
    EXPECT_FALSE(full.missingOnly);  // switched off: no gap
    EXPECT_EQ(x, original);
    ExpectSeries(full.errors, ref.numbers.at("full-errors"), 1e-12);
    ExpectSeries(full.sums, ref.numbers.at("full-prediction"), 1e-12);
    EXPECT_NEAR(full.largestDistance, ref.numbers.at("full-largest")[0], 1e-12);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(ref.numbers.at("full-lines")[0]));
    EXPECT_EQ(lines[0], ref.lines.at("full-line0")[0] + "\r\n");

    PredictionPass forecast = PredictMissingValues(x, Settings(2, 2, 0.2, false, true), PredictionSink());
    ExpectSeries(forecast.errors, ref.numbers.at("forecast-errors"), 1e-12);
    ExpectSeries(forecast.sums, ref.numbers.at("forecast-prediction"), 1e-12);
}

// A forecast pass over a series with a gap, predicting every reference: the
// gap is filled by the first reference that meets it, and a later reference
// whose target is that position adds nothing to its mean prediction, which
// stays missing (summed onto the gap mark it would be about -9999).
TEST(PredictMissingValues, AFilledGapKeepsItsMark)
{
    Series x = dimtest::Henon(300);
    x[150] = kMissingValue;
    PredictionPass pass = PredictMissingValues(x, Settings(2, 1, 0.3, false, true), PredictionSink());
    EXPECT_FALSE(pass.missingOnly);
    ASSERT_EQ(pass.predicted, 1);
    EXPECT_FALSE(IsMissing(x[150]));
    EXPECT_TRUE(IsMissing(pass.sums[150]));
    EXPECT_FALSE(IsMissing(pass.sums[151]));
}

// Settings that leave no reference position are told by the count the
// dialog checks before it allocates anything.
TEST(PredictMissingValues, ReferenceCount)
{
    struct Case {
        long long n;
        int m, tau, spacing, lag;
        long long expected;
    };
    const Case cases[] = {
        {10, 3, 1, 1, 0, 8}, {10, 3, 1, 2, 0, 4}, {10, 3, 1, 2, 1, 3}, {10, 6, 2, 1, 0, 0}, {10, 3, 1, 1, 9, 0},
    };
    for (const Case& c : cases) {
        PredictionSettings s;
        s.dimension = c.m;
        s.delay = c.tau;
        s.spacing = c.spacing;
        s.lag = c.lag;
        EXPECT_EQ(std::max(0LL, PredictionReferenceCount(c.n, s)), c.expected) << c.n << " " << c.m << " " << c.lag;
    }
}

namespace {

class PredictionDialog : public LyapunovDialogTest {
protected:
    Predict& OpenPrediction()
    {
        Predict& d = Open<Predict>(11237);
        return d;
    }
    void Settings(const char* m, const char* code, const char* lag, const char* radius)
    {
        Type(50049, m);
        Type(50044, "1");
        Type(50055, code);
        Type(50060, lag);
        Type(50068, radius);
    }
};

}  // namespace

// Two adjacent gaps (m 3, radius 0.2): the first is filled from the 100
// nearest neighbours, the second uses that fill; the report lines, status
// lines and the "reconstruction" column equal the reference.
TEST_F(PredictionDialog, TwoAdjacentGapsAreFilledInTurn)
{
    const PredictionReference& ref = Reference();
    Series x = dimtest::Henon(2000);
    x[1000] = kMissingValue;
    x[1001] = kMissingValue;
    Put(1, "Henon", x);
    EXPECT_TRUE(Item(11237).enabled);
    OpenPrediction();
    EXPECT_EQ(Text(50049), "");
    Pick(50074, 0);
    Settings("3", "MISSING", "0", "0.2");
    const std::size_t from = Html().size();
    Press(50201);
    EXPECT_TRUE(Checked(50030));
    const std::string added = Html().substr(from);
    std::size_t at = 0;
    for (const std::string& line : ref.lines.at("gaps-line")) {
        at = added.find(line, at);
        EXPECT_NE(at, std::string::npos) << line;
    }
    EXPECT_EQ(Text(50263), "Missing = 2  N-Predicted: 2 (100.00%)");
    EXPECT_EQ(Text(50222), "N-Non-Predicted: 0 (0.00%)");
    EXPECT_EQ(ColumnName(2), "reconstruction");
    EXPECT_EQ(Store().GetNumColumns(), 2);  // missing-only: no "error", no "prediction"
    const Series r = Column(2);
    ASSERT_EQ(r.size(), x.size());
    const std::vector<double>& filled = ref.numbers.at("gaps-filled");
    EXPECT_NEAR(r[1000], filled[0], 1e-12);
    EXPECT_NEAR(r[1001], filled[1], 1e-12);
    EXPECT_EQ(r[999], x[999]);
    EXPECT_EQ(added.find("Maximum distance"), std::string::npos);
    EXPECT_TRUE(Enabled(50201));
}

// A series without gaps: the main pass measures the prediction error and
// writes "error", "prediction", "reconstruction" and the statistics; with
// two picked columns the columns are split per column.
TEST_F(PredictionDialog, FullPassColumnsAndStatistics)
{
    const PredictionReference& ref = Reference();
    const Series x = dimtest::Henon(200);
    Put(1, "Henon", x);
    Put(2, "Copy", x);
    OpenPrediction();
    Pick(50074, 0);
    Settings("3", "MISSING", "0", "0.3");
    const std::size_t from = Html().size();
    Press(50201);
    EXPECT_EQ(ColumnName(3), "error");
    EXPECT_EQ(ColumnName(4), "prediction");
    EXPECT_EQ(ColumnName(5), "reconstruction");
    const std::vector<double>& errors = ref.numbers.at("full-errors");
    ExpectStored(Column(3), errors, 1e-12);
    ExpectStored(Column(4), ref.numbers.at("full-prediction"), 1e-12);
    EXPECT_EQ(Column(5), x);
    Series valid;
    for (double v : errors)
        if (!IsMissing(v))
            valid.push_back(v);
    const StatRecord d = DescriptiveStatisticsKernels::Describe(valid, -1, -1, 0, 0.0);
    const std::string added = Html().substr(from);
    EXPECT_NE(added.find(Printf("N = %i - valide N= %i (%.3f%%)", static_cast<int>(errors.size()),
                                static_cast<int>(valid.size()), 100.0 * valid.size() / errors.size())),
              std::string::npos);
    EXPECT_NE(added.find(Printf("AM = %f", d.meanX)), std::string::npos);
    EXPECT_NE(added.find(Printf("Min = %f", d.minX)), std::string::npos);
    EXPECT_NE(added.find(Printf("Max = %f", d.maxX)), std::string::npos);
    EXPECT_NE(added.find(Printf("Maximum distance in phase space was: %f", ref.numbers.at("full-largest")[0])),
              std::string::npos);
    EXPECT_NE(added.find(ref.lines.at("full-line0")[0]), std::string::npos);
    EXPECT_NE(added.find("Median = "), std::string::npos);

    // Two picked columns, interleaved: per-column predictions and "_r" columns.
    Pick(50074, 1);
    Press(50201);
    EXPECT_EQ(ColumnName(6), "error");
    EXPECT_EQ(ColumnName(7), "predict(1)");
    EXPECT_EQ(ColumnName(8), "predict(2)");
    EXPECT_EQ(ColumnName(9), "Henon_r");
    EXPECT_EQ(ColumnName(10), "Copy_r");
    EXPECT_EQ(Column(9), x);
    EXPECT_EQ(Column(10), x);
}

// A refused setting is said and the dialog is usable again; a negative lag
// as well; an empty code makes zeros the gaps, and nothing is predicted.
TEST_F(PredictionDialog, RefusedSettingsAreSaid)
{
    Series x = dimtest::Henon(300);
    x[100] = 0;
    Put(1, "Henon", x);
    OpenPrediction();
    Pick(50074, 0);
    struct Case {
        const char* m;
        const char* lag;
        const char* radius;
        std::string message;
    };
    const Case cases[] = {
        {"0", "0", "0.2", "Invalid setting: embedding dimension (at least 1). Sorry."},
        {"3", "0", "0", "Invalid setting: maximum neighborhood size (above 0). Sorry."},
        {"3", "-1", "0.2", "Invalid setting: prediction lag (0 or more). Sorry."},
        {"400", "0", "0.2",
         "Invalid setting: embedding (the series holds no reference vector for these settings). Sorry."},
        {"3", "299", "0.2",
         "Invalid setting: embedding (the series holds no reference vector for these settings). Sorry."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        h::ScriptedAsker asker;
        Settings(c.m, "MISSING", c.lag, c.radius);
        Press(50201);
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, c.message);
        EXPECT_TRUE(Enabled(50201));
        EXPECT_TRUE(Enabled(50049));
        EXPECT_EQ(Store().GetNumColumns(), 1);
    }
    Settings("3", "", "0", "0.5");
    Press(50201);
    EXPECT_EQ(Text(50263), "Missing = 1  N-Predicted: 0 (0.00%)");
    EXPECT_EQ(Text(50222), "N-Non-Predicted: 0 (0.00%)");
    EXPECT_EQ(ColumnName(2), "reconstruction");
    EXPECT_EQ(Column(2)[100], 0.0);
}

// Lag 2 with "Predict Missings Only" off: the forecast pass writes its
// plain-mean predictions named like the picked column, then the main pass
// runs with the box on.
TEST_F(PredictionDialog, ForecastPassBeforeTheMainPass)
{
    const PredictionReference& ref = Reference();
    Put(1, "Henon", dimtest::Henon(200));
    OpenPrediction();
    Pick(50074, 0);
    Settings("2", "MISSING", "2", "0.2");
    ASSERT_FALSE(Checked(50030));
    Press(50201);
    EXPECT_TRUE(Checked(50030));
    EXPECT_EQ(ColumnName(2), "error");
    EXPECT_EQ(ColumnName(3), "prediction");
    ExpectSeries(Column(2), ref.numbers.at("forecast-errors"), 1e-12);
    ExpectSeries(Column(3), ref.numbers.at("forecast-prediction"), 1e-12);
    EXPECT_EQ(ColumnName(4), "reconstruction");
    EXPECT_EQ(ColumnName(5), "error");  // the main pass: no gap, so full mode again
}

// The dialog's own Stop, pressed before the first reference: nothing was
// computed, so no column is added and the report says so; the controls come
// back only when the pass has ended, so a click on "Start Prediction"
// meanwhile does nothing.
TEST_F(PredictionDialog, StopBeforeTheFirstReferenceAddsNoColumnAndSaysSo)
{
    Put(1, "Henon", dimtest::Henon(4000));
    Predict& d = OpenPrediction();
    Pick(50074, 0);
    Settings("3", "MISSING", "0", "0.2");
    const std::size_t from = Html().size();
    ASSERT_TRUE(h::PostClick(*dialog, 50201));
    ASSERT_TRUE(h::PostClick(*dialog, 50216));
    gLastPumpTick = 0;  // the run's first pump serves the queued clicks, however soon after the last one
    Press(50201);
    EXPECT_EQ(Store().GetNumColumns(), 1);
    EXPECT_NE(Html().find(StoppedRunText(0, 3998, "reference vectors"), from), std::string::npos);
    EXPECT_FALSE(d.Running());
    EXPECT_TRUE(Enabled(50201));
    EXPECT_TRUE(Enabled(2));
    testsupport::ExpectStopPressedAndClear();
}

// A long pass moves a progress bar; Stop pressed on it ends the pass and
// keeps what was computed: the errors and predictions of the references
// done, equal to the start of an uninterrupted run, with the report saying
// how many of them there are.
TEST_F(PredictionDialog, StopOnTheProgressKeepsTheReferencesComputed)
{
    Put(1, "Henon", dimtest::Henon(4000));
    OpenPrediction();
    Pick(50074, 0);
    Settings("3", "MISSING", "0", "0.2");
    {
        ProgressWatch watch;
        Press(50201);
        ASSERT_EQ(watch.Seen().made, 1);
        EXPECT_GT(watch.Seen().moves.size(), 2u);
        EXPECT_TRUE(std::is_sorted(watch.Seen().moves.begin(), watch.Seen().moves.end()));
    }
    ASSERT_EQ(ColumnName(2), "error");
    const Series fullErrors = Column(2);
    const Series fullPrediction = Column(3);
    ASSERT_EQ(Store().GetNumColumns(), 4);

    const std::size_t from = Html().size();
    {
        ProgressWatch watch;
        watch.PressStopAt(30);
        Press(50201);
        EXPECT_EQ(watch.Seen().made, 1);
        EXPECT_LT(watch.Seen().lastPosition, 100);
    }
    ASSERT_EQ(Store().GetNumColumns(), 7);
    EXPECT_EQ(ColumnName(5), "error");
    EXPECT_EQ(ColumnName(6), "prediction");
    EXPECT_EQ(ColumnName(7), "reconstruction");
    // The sheet keeps a column only up to its last valid value.
    Series errors(fullErrors.size(), kMissingValue);
    const Series kept = Column(5);
    ASSERT_LT(kept.size(), fullErrors.size());
    std::copy(kept.begin(), kept.end(), errors.begin());
    std::size_t done = 0;
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i], fullErrors[i]) << i;
    const std::string added = Html().substr(from);
    const std::size_t at = added.find(kStoppedRunNoteStart);
    ASSERT_NE(at, std::string::npos) << added;
    done = std::stoul(added.substr(at + std::string(kStoppedRunNoteStart).size()));
    EXPECT_NE(added.find(StoppedRunText(static_cast<long long>(done), 3998, "reference vectors")), std::string::npos);
    EXPECT_GE(done, kept.size());
    EXPECT_LT(done, 3998u);
    EXPECT_NE(added.find(Printf("N = %i - valide N=", static_cast<int>(done))), std::string::npos);
    // A prediction is the mean over the references done that reached it:
    // before the first target of a later reference, the same as the full run.
    const Series prediction = Column(6);
    for (std::size_t i = 0; i < std::min<std::size_t>(done, prediction.size()); ++i)
        EXPECT_EQ(prediction[i], fullPrediction[i]) << i;
    EXPECT_EQ(Column(7), dimtest::Henon(4000));
    EXPECT_TRUE(Enabled(50201));
}

// Stop during the forecast pass ends the run: the main pass does not follow.
TEST_F(PredictionDialog, StopDuringTheForecastPassEndsTheRun)
{
    Put(1, "Henon", dimtest::Henon(4000));
    OpenPrediction();
    Pick(50074, 0);
    Settings("3", "MISSING", "2", "0.2");
    const std::size_t from = Html().size();
    {
        ProgressWatch watch(true);
        Press(50201);
        EXPECT_EQ(watch.Seen().made, 1);
    }
    const std::string added = Html().substr(from);
    const std::size_t at = added.find(kStoppedRunNoteStart);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(added.find(kStoppedRunNoteStart, at + 1), std::string::npos);
    // The forecast pass's own columns at most; no second "error" of the main pass.
    for (long c = 2; c <= Store().GetNumColumns(); ++c)
        EXPECT_NE(ColumnName(c), "reconstruction") << c;
    EXPECT_FALSE(Checked(50030));
}
