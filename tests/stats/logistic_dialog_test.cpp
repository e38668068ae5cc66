// The logistic regression dialog run from its menu command: the joint model
// of the reference set against glm, transformations saved to their own rows,
// the order of the interaction products, and the single-predictor tests.

#include "tests/stats/dialog_fixture.h"

#include <QTimer>

#include "numeric/TFort.h"
#include "numeric/fixture_reader.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "numeric/stopped_run_note.h"
#include "stats/LogRegressdialog.h"

namespace {

using D = LogRegressdialog;

const Series& LogisticRef(const std::string& key)
{
    static const std::map<std::string, Series> ref = [] {
        std::map<std::string, Series> m;
        ForEachFixtureLine("logistic_reference.txt",
                           [&m](const std::string& k, std::istream& in, std::istream&) { m[k] = ReadNumbers(in); });
        return m;
    }();
    return ref.at(key);
}

class LogisticDialog : public StatsDialogTest {
protected:
    D& OpenLogistic()
    {
        EXPECT_TRUE(frame->ChooseMenuItem(11345));
        platform::harness::ProcessEvents();
        logistic = nullptr;
        for (platform::Window* w : main->Sheet()->Children())
            if (auto* d = dynamic_cast<D*>(w))
                logistic = d;
        if (!logistic)
            throw std::runtime_error("no logistic dialog");
        return *logistic;
    }
    void TearDown() override
    {
        if (logistic)
            logistic->CloseWindow();
        StatsDialogTest::TearDown();
    }
    void PickIn(int list, long column)
    {
        ASSERT_TRUE(platform::harness::PickListItem(*logistic, list, static_cast<int>(column - 1), platform::kControl));
    }
    void Tick(int id) { ASSERT_TRUE(platform::harness::ClickControl(*logistic, id)); }
    // Three predictors a, b, c in columns 1-3 and a criterion y of 0 and 1
    // in column 4, of this many cases.
    void PutPredictorsAndCriterion(std::size_t cases)
    {
        Series a(cases), b(cases), c(cases), y(cases);
        for (std::size_t i = 0; i < cases; ++i) {
            a[i] = std::sin(0.37 * static_cast<double>(i));
            b[i] = std::cos(0.11 * static_cast<double>(i));
            c[i] = static_cast<double>(i % 17);
            y[i] = a[i] + 0.5 * b[i] > 0 ? 1 : 0;
        }
        Put(1, a, "a");
        Put(2, b, "b");
        Put(3, c, "c");
        Put(4, y, "y");
    }
    Rows Run()
    {
        reportStart = main->Report()->Text().size();
        EXPECT_TRUE(platform::harness::ClickControl(*logistic, platform::IDOK));
        platform::harness::ProcessEvents();
        return TableRows(reportStart);
    }
    D* logistic = nullptr;
};

TEST_F(LogisticDialog, JointModelAgreesWithGlm)
{
    Put(1, LogisticRef("ordinary.x1"), "x1");
    Put(2, LogisticRef("ordinary.x2"), "x2");
    Put(3, LogisticRef("ordinary.y"), "y");
    OpenLogistic();
    PickIn(D::kCriterionList, 3);
    PickIn(D::kPredictorList, 1);
    PickIn(D::kPredictorList, 2);
    const Rows rows = Run();
    EXPECT_EQ(Row(rows, "1)")[1], "x1");
    EXPECT_EQ(Row(rows, "y")[4], "61");  // the case with 2 is described, not fitted
    // Printed with five decimals; the half steps leave b some 1e-5 off.
    const auto near = [&rows](const std::string& key, int n, std::size_t cell, double expected) {
        const std::vector<std::string> row = Row(rows, key, n);
        ASSERT_GT(row.size(), cell) << key;
        EXPECT_NEAR(std::stod(row[cell]), expected, 5.01e-6 + 2e-4 * std::fabs(expected)) << key << " " << cell;
    };
    const auto& dev = LogisticRef("ordinary.deviance");
    near("(0) -2 Log Likelihood (Null Model)", 0, 1, dev[0]);
    near("Chi Square", 0, 1, dev[2]);
    near("Chi Square", 0, 3, dev[3]);
    near("1", 0, 1, LogisticRef("ordinary.b")[1]);
    near("2", 0, 1, LogisticRef("ordinary.b")[2]);
    near("2", 0, 2, LogisticRef("ordinary.se")[2]);
    near("Intercept", 0, 1, LogisticRef("ordinary.b")[0]);
    near("1", 1, 1, LogisticRef("ordinary.or")[0]);
    near("1", 1, 2, LogisticRef("ordinary.or")[1]);
    near("Nagelkerke Pseudo-R^2", 0, 1, LogisticRef("ordinary.r2")[2]);
    near("r", 0, 1, LogisticRef("ordinary.test")[0]);
    EXPECT_EQ(Row(rows, "N").at(1), "60");
    EXPECT_NE(NewReportText().find(
                  "<div class=\"warn\"><br>Warning: cases left out because their criterion is neither 0 nor 1: 1<br>"),
              std::string::npos)
        << NewReportText();
}

TEST_F(LogisticDialog, TransformationsInteractionsAndSingleTests)
{
    Put(1, {1, 4, -2, 9, 3, 5, 2, 8, 7, 6}, "a");
    Put(2, {2, 1, 3, 5, 4, 2, 6, 1, 3, 4}, "b");
    Put(3, {0, 1, 0, 1, 0, 1, 0, 1, 1, 0}, "c");
    Put(4, {0, 0, 0, 1, 1, 0, 1, 1, 1, 0}, "y");
    Store().SetCell(4, 1, kMissingValue);  // b's fifth row is missing
    OpenLogistic();
    PickIn(D::kCriterionList, 4);
    PickIn(D::kPredictorList, 2);
    PickIn(D::kTransformList, 1);
    Tick(D::kSquareRoot);
    Tick(D::kLog);
    Tick(D::kSave);
    PickIn(D::kInteractionList, 1);
    PickIn(D::kInteractionList, 2);
    PickIn(D::kInteractionList, 3);
    const Rows rows = Run();
    // Predictor 1, the two transformations, then the products (1,2), (1,3), (2,3).
    EXPECT_EQ(Row(rows, "2)")[1], "SQRT(a)");
    EXPECT_EQ(Row(rows, "3)")[1], "ln(a)");
    EXPECT_EQ(Row(rows, "4)")[1], "a * b");
    EXPECT_EQ(Row(rows, "5)")[1], "a * c");
    EXPECT_EQ(Row(rows, "6)")[1], "b * c");
    // The shift makes a's minimum 0, whose logarithm is missing: the
    // smallest value left is ln 3, and the fit is refused.
    EXPECT_EQ(Row(rows, "3)")[5], "8");
    EXPECT_EQ(Row(rows, "3)")[7], "1.099");
    EXPECT_NE(NewReportText().find("<br>Missing N after transformation - error<br>"), std::string::npos);
    // Saved columns hold each value in its own row, missing where b is.
    const long last = Store().GetNumColumns();
    EXPECT_STREQ(Store().GetColumnName(last - 1), "w_a");
    EXPECT_STREQ(Store().GetColumnName(last), "ln_a");
    const Series& w = Store().ColumnArray(last - 1);
    ASSERT_EQ(w.size(), 10u);
    EXPECT_DOUBLE_EQ(w[0], std::sqrt(3.0));
    EXPECT_TRUE(IsMissing(w[4]));
    EXPECT_DOUBLE_EQ(w[5], std::sqrt(7.0));
    EXPECT_EQ(NewReportText().find("Iteration History"), std::string::npos);

    // One model per predictor: a constant one is refused, the others fitted.
    Put(5, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, "flat");
    OpenLogistic();
    PickIn(D::kCriterionList, 4);
    PickIn(D::kPredictorList, 1);
    PickIn(D::kPredictorList, 5);
    Tick(D::kSeparately);
    Run();
    const std::string text = NewReportText();
    EXPECT_NE(text.find("Bivariat Test"), std::string::npos);
    EXPECT_NE(text.find("<br>SD=0 - error<br>"), std::string::npos);
    EXPECT_NE(text.find("(Converged)"), std::string::npos);
    EXPECT_NE(logistic, nullptr);
}

TEST_F(LogisticDialog, BootstrapOnSeparatedDataReturnsAndNoCriterionIsSaid)
{
    Put(1, {1, 2, 3, 4, 5, 6, 7, 8}, "x");
    Put(2, {0, 0, 0, 0, 1, 1, 1, 1}, "y");
    platform::harness::ScriptedAsker asker;
    OpenLogistic();
    PickIn(D::kPredictorList, 1);
    asker.AnswerButton(platform::IDOK);
    Run();
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Missing setting: dependent variable. Sorry.");

    PickIn(D::kCriterionList, 2);
    Tick(D::kStepwise);
    Tick(D::kBootstrap);
    ASSERT_TRUE(platform::harness::TypeText(*logistic, D::kSamples, "20"));
    Run();
    // Every sample is separated as well: none gives a value, the draws end,
    // and the reason is said once for the whole run.
    const std::string text = NewReportText();
    EXPECT_NE(text.find("Mean Optimism = not computable (SD = not computable), N = 0"), std::string::npos);
    EXPECT_EQ(text.find("Iteration History"), std::string::npos);
    const std::string why = "No fit: a predicted probability became 0 (the predictors separate the groups).";
    const std::size_t said = text.find(why);
    ASSERT_NE(said, std::string::npos) << text;
    EXPECT_EQ(text.find(why, said + 1), std::string::npos) << text;
    EXPECT_LT(said, text.find("Mean Optimism"));
}

// Closing the dialog (its close box or its Cancel button) as the run begins
// asks it to stop: the reading of the predictors hears that before the next
// predictor, so the run reads no further, fits no model and says how far the
// reading came.
TEST_F(LogisticDialog, ClosingWhileThePredictorsAreReadEndsTheReading)
{
    PutPredictorsAndCriterion(40000);
    // The close box, or the Cancel button, at the first service of the
    // event queue in the run; with each predictor fitted alone, the run
    // tests none of them.
    struct Case {
        const char* name;
        bool byCancel, separately;
    };
    for (const Case& c : {Case{"close box", false, false}, Case{"Cancel button", true, false},
                          Case{"close box, predictors tested separately", false, true}}) {
        SCOPED_TRACE(c.name);
        OpenLogistic();
        PickIn(D::kCriterionList, 4);
        for (long column : {1, 2, 3})
            PickIn(D::kPredictorList, column);
        if (c.separately)
            Tick(D::kSeparately);
        QTimer::singleShot(0, [this, byCancel = c.byCancel] {
            if (byCancel)
                EXPECT_TRUE(platform::harness::ClickControl(*logistic, platform::IDCANCEL));
            else
                platform::harness::CloseWindow(*logistic);
        });
        gLastPumpTick = 0;  // the run's first pump serves the queue, however soon after the last one
        const std::size_t from = main->Report()->Text().size();
        Run();
        const std::string text = main->Report()->Text().substr(from);
        const std::string note = text.substr(std::min(text.find(kStoppedRunNoteStart), text.size()));
        EXPECT_EQ(note.substr(0, note.find("<br>")),
                  c.separately ? StoppedRunText(0, 3, "predictors", "tested")
                               : StoppedRunText(0, 3, "predictors", "read"))
            << text;
        if (!c.separately)
            EXPECT_EQ(text.find("Dependent"), std::string::npos);  // the criterion was not read
        EXPECT_EQ(text.find("Iteration History"), std::string::npos);
        // The close waited for the run's end (and, as a command of its own,
        // cleared the run's stop state).
        platform::harness::ProcessEvents();
        bool open = false;
        for (platform::Window* w : main->Sheet()->Children())
            open = open || w == logistic;
        EXPECT_FALSE(open);
        logistic = nullptr;
    }
}

// A close that comes while the first predictor of a million cases is
// described ends the reading there: the predictor is not handed over to the
// fit (which would lay out the whole design first), and the note counts it
// as read.
TEST_F(LogisticDialog, ClosingWhileTheFirstPredictorIsDescribedEndsTheReadingThere)
{
    PutPredictorsAndCriterion(1000000);
    OpenLogistic();
    PickIn(D::kCriterionList, 4);
    for (long column : {1, 2, 3})
        PickIn(D::kPredictorList, column);
    // The close comes at the first service of the queue while a step of
    // the reading runs on the worker (the first predictor read and
    // described), once the reading has begun: not at the services before
    // the first predictor, however many a loaded machine makes there.
    bool closed = false;
    QTimer services;
    QObject::connect(&services, &QTimer::timeout, [&] {
        const std::string& text = main->Report()->Text();
        if (closed || !WaitingOnPumpedStep() || text.find("Descriptive Stats...", reportStart) == std::string::npos)
            return;
        closed = true;
        platform::harness::CloseWindow(*logistic);
    });
    services.start(1);
    gLastPumpTick = 0;
    const std::size_t from = main->Report()->Text().size();
    Run();
    services.stop();
    EXPECT_TRUE(closed);
    const std::string text = main->Report()->Text().substr(from);
    const std::string note = text.substr(std::min(text.find(kStoppedRunNoteStart), text.size()));
    EXPECT_EQ(note.substr(0, note.find("<br>")), StoppedRunText(1, 3, "predictors", "read")) << text;
    EXPECT_EQ(text.find("Dependent"), std::string::npos);
    platform::harness::ProcessEvents();
    logistic = nullptr;
}

// A joint model at a million cases reads its predictors under one progress
// and fits under another. From the first progress window on, one stays on
// the screen at every service of the event queue until the run has ended:
// a click meant for Stop never lands on the dialog beneath (the first
// order interaction list). Stop is pressed as the fit's progress comes.
TEST_F(LogisticDialog, AProgressWindowStaysFromTheReadingToTheRunsEnd)
{
    constexpr std::size_t kCases = 1000000;
    constexpr int kPredictors = 8;
    Series y(kCases);
    for (int p = 1; p <= kPredictors; ++p) {
        Series x(kCases);
        for (std::size_t i = 0; i < kCases; ++i)
            x[i] = std::sin(0.37 * static_cast<double>(i) * p + p);
        if (p == 1)
            for (std::size_t i = 0; i < kCases; ++i)
                y[i] = x[i] + std::cos(0.11 * static_cast<double>(i)) > 0 ? 1 : 0;
        Put(p, x, "x" + std::to_string(p));
    }
    Put(kPredictors + 1, y, "y");
    OpenLogistic();
    PickIn(D::kCriterionList, kPredictors + 1);
    for (long column = 1; column <= kPredictors; ++column)
        PickIn(D::kPredictorList, column);

    static int made = 0;
    made = 0;
    KernelProgress::SetObserver([](KernelProgress& progress, bool finished) {
        if (!finished && ++made == 2 && progress.Dialog())
            platform::harness::ClickControl(*progress.Dialog(), KernelProgress::kStopId);
    });
    const auto onScreen = [] {
        for (platform::Window* w : platform::harness::OpenWindows())
            if (dynamic_cast<TFort*>(w) && w->IsWindowVisible())
                return true;
        return false;
    };
    bool shown = false;
    int servicesWithout = 0;
    QTimer services;
    QObject::connect(&services, &QTimer::timeout, [&] {
        if (onScreen())
            shown = true;
        else if (shown)
            ++servicesWithout;
    });
    services.start(10);
    const std::size_t from = main->Report()->Text().size();
    EXPECT_TRUE(platform::harness::ClickControl(*logistic, platform::IDOK));  // returns as the run ends
    services.stop();
    KernelProgress::SetObserver(nullptr);
    platform::harness::ProcessEvents();
    gStopRequested = 0;  // the Stop ends with the test
    ASSERT_GE(made, 2) << "the reading ended before its progress showed";
    EXPECT_EQ(servicesWithout, 0) << "services of the queue without a progress window after the first showed";
    const std::string text = main->Report()->Text().substr(from);
    EXPECT_NE(text.find(StoppedRunText(0, 1, "models")), std::string::npos) << text;
}

}  // namespace
