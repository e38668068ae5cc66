// The generator dialog: its list and fields, and the sheet columns that
// "Create" adds, compared with the reference series made by
// make_generators_reference.py.

#include "generator_dialog_fixture.h"
#include "support/budget_scope.h"

namespace gentest {
namespace {

// Opens the generator dialog, picks models, types settings and presses "Create", then judges the
// run by three things: the columns in the shared column store, the messages caught by a
// ScriptedAsker, and the dialogs still open. Those outcomes separate the cases: a good run adds
// columns and closes the dialog, a refused setting leaves it open, and a run that fails while
// calculating closes it without columns. The store is shared between runs and read from column 1,
// so tests that run several models clear it first. Random models also share one seeded source,
// which has to be set again before a run that is compared with a reference.
TEST_F(GeneratorDialogTest, OpensWithTheSortedModelListAndNothingFilledIn)
{
    CreateTimeSeries* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetWindowText(), "Create Time Series");
    auto* list = dynamic_cast<platform::ListBox*>(d->ChildWithId(Ids::kModelListId));
    ASSERT_NE(list, nullptr);
    std::vector<std::string> shown;
    for (int i = 0; i < list->GetCount(); ++i)
        shown.push_back(list->GetString(i));
    // The order ignores case: "Lorenz finite" comes before "Lorenz Mid-Point" and "Sinus" before
    // "SNA", where a plain byte comparison would put the capital M and N first. A new model must
    // be entered here at its place in that order.
    const std::vector<std::string> sorted = {"Additive Sinus",
                                             "Arnold's Cat Map",
                                             "Circle Map",
                                             "Game addiction",
                                             "Henon",
                                             "Lorenz finite difference equation",
                                             "Lorenz Mid-Point-Method",
                                             "Lorenz Runge-Kutta-Method",
                                             "Roessler",
                                             "Schizophrenia Model I (Dranek et al. 1992)",
                                             "Sinus",
                                             "SNA",
                                             "Therapy(Dranholt 2014)",
                                             "Verhulst"};
    EXPECT_EQ(shown, sorted);
    // -1 means that no row is selected, so the dialog starts without a model and the user has to
    // choose one.
    EXPECT_EQ(list->GetSelIndex(), -1);
    // Parameter fields count from 1, so index 0 of the id arrays is left out here and in the loops
    // below.
    for (int k = 1; k <= Ids::kParameterFields; ++k) {
        EXPECT_EQ(harness::ControlText(*d, Ids::kFieldEditIds[k]), "") << k;
        EXPECT_EQ(harness::ControlText(*d, Ids::kFieldLabelIds[k]), "") << k;
    }
    for (int id : {Ids::kNumberId, Ids::kResolutionId, Ids::kSaveEveryId, Ids::kStartSavingAtId, Ids::kDescriptionId})
        EXPECT_EQ(harness::ControlText(*d, id), "") << id;
    // These two captions are fixed text of the dialog and show before a model is picked, unlike
    // the parameter labels checked above.
    EXPECT_EQ(harness::ControlText(*d, 50404), "save every");
    EXPECT_EQ(harness::ControlText(*d, 50405), "datapoint");
}

// Each model: how many parameter fields it labels, the first field's label
// and text, the last one's label, and number, start saving at, save every,
// resolution.
struct FilledModel {
    const char* model;
    // As fields count from 1, this number is also the index of the last labelled field, and fields
    // + 1 is the first that must be blank.
    int fields;
    const char* firstLabel;
    const char* firstText;
    const char* lastLabel;
    // An empty string means that the model leaves this field blank, not that the field goes
    // unchecked.
    const char* general[4];
};

TEST_F(GeneratorDialogTest, PickingAModelFillsItsLabelsDefaultsAndDescription)
{
    const FilledModel models[] = {
        {"Verhulst", 10, "x(0)", "0.6", "Significant Digits", {"1000", "500", "", ""}},
        {"Henon", 4, "x(0)", "0.6", "b", {"1000", "500", "", ""}},
        {"Lorenz finite difference equation", 3, "r", "29", "b", {"10000", "5000", "5", "0.005"}},
        {"Lorenz Mid-Point-Method", 3, "r", "29", "b", {"10000", "5000", "5", "0.005"}},
        {"Lorenz Runge-Kutta-Method", 6, "r", "29", "r(step)", {"10000", "5000", "5", "0.005"}},
        {"Roessler", 3, "a", "0.38", "c", {"40000", "5000", "5", "0.005"}},
        {"Arnold's Cat Map", 1, "sigma", "1.7", "sigma", {"30000", "1000", "", ""}},
        {"SNA", 2, "w", "0.618033988749", "lambda", {"30000", "1000", "", ""}},
        {"Additive Sinus", 4, "Frequency 1", "6", "Amplitude 2", {"10000", "500", "", "0.01"}},
        {"Sinus", 2, "Frequency", "1", "Amplitude", {"1000", "0", "", "0.01"}},
        {"Circle Map", 2, "omega", "0.7", "k", {"10000", "1000", "", ""}},
        {"Schizophrenia Model I (Dranek et al. 1992)", 14, "Diffuseness", "0.055", "Delusion", {"200", "1", "1", "1"}},
        {"Game addiction", 18, "k1", "0.06", "Stop Playing after n data points", {"150", "1", "1", "1"}},
        {"Therapy(Dranholt 2014)", 11, "Insight", "1", "tau (Steps)", {"2000", "1", "1", "0.1"}},
    };
    // One dialog serves all the picks, so a pick must also remove what the model before it left.
    // Henon after Verhulst, for example, has to blank the labels of fields 5 to 10.
    CreateTimeSeries* d = Open();
    ASSERT_NE(d, nullptr);
    for (const FilledModel& m : models) {
        // Some hand edits that the next pick must undo.
        Type(*d, Field(5), "77");
        // Field 30 lies past the fields of all the models listed, the longest having 18, so a pick
        // that cleared only its own fields would leave the 9 standing and fail below.
        Type(*d, Field(30), "9");
        ASSERT_TRUE(Pick(*d, m.model)) << m.model;
        EXPECT_EQ(harness::ControlText(*d, Ids::kFieldLabelIds[1]), m.firstLabel) << m.model;
        EXPECT_EQ(harness::ControlText(*d, Field(1)), m.firstText) << m.model;
        EXPECT_EQ(harness::ControlText(*d, Ids::kFieldLabelIds[m.fields]), m.lastLabel) << m.model;
        // Checks the tail that the model does not use. For Henon, with 4 fields, it starts at
        // field 5, where the typed 77 must be gone.
        for (int k = m.fields + 1; k <= Ids::kParameterFields; ++k) {
            EXPECT_EQ(harness::ControlText(*d, Ids::kFieldLabelIds[k]), "") << m.model << " " << k;
            EXPECT_EQ(harness::ControlText(*d, Field(k)), "") << m.model << " " << k;
        }
        EXPECT_EQ(harness::ControlText(*d, Ids::kNumberId), m.general[0]) << m.model;
        EXPECT_EQ(harness::ControlText(*d, Ids::kStartSavingAtId), m.general[1]) << m.model;
        EXPECT_EQ(harness::ControlText(*d, Ids::kSaveEveryId), m.general[2]) << m.model;
        EXPECT_EQ(harness::ControlText(*d, Ids::kResolutionId), m.general[3]) << m.model;
        EXPECT_NE(harness::ControlText(*d, Ids::kDescriptionId), "") << m.model;
    }
    // Verhulst fills only x(0) and r among its ten labelled fields.
    ASSERT_TRUE(Pick(*d, "Verhulst"));
    // This pick follows the therapy model, which labels 11 fields, so the blanks expected in
    // fields 3 to 10 also show that its values were cleared.
    EXPECT_EQ(harness::ControlText(*d, Field(2)), "3.99");
    for (int k = 3; k <= 10; ++k)
        EXPECT_EQ(harness::ControlText(*d, Field(k)), "") << k;
    EXPECT_EQ(harness::ControlText(*d, Ids::kDescriptionId), "Verhulst-Equation\r\nx(n+1) = rx - rx^2");
    // A field holds at most 14 characters, typed or inserted.
    Type(*d, Field(1), "0.12345678901234567");
    // Of the 19 characters typed the first 14 stay, "0." and twelve digits; the rest is dropped,
    // not rounded.
    EXPECT_EQ(harness::ControlText(*d, Field(1)), "0.123456789012");
}

// One run and the reference it must match. The settings are typed over the defaults that the pick
// filled in, so an empty list runs the model as it is offered.
struct DefaultRun {
    const char* model;
    const char* referenceCase;
    std::vector<std::pair<int, std::string>> settings;
};

TEST_F(GeneratorDialogTest, CreateAddsTheReferenceSeriesAndClosesTheDialog)
{
    // Verhulst at r = 4.5 leaves the range 0 to 1 at once: 0.6 gives 4.5 * 0.6 * 0.4 = 1.08, and
    // that gives -0.3888, from where it runs away. It must still add its columns without a
    // message, unlike the models whose runaway values end the run. Game addiction appears here
    // only with field 16 at 0; its run with untouched defaults needs a seed and is compared in the
    // next test.
    const std::vector<DefaultRun> runs = {
        {"Henon", "henon_default", {}},
        {"Verhulst", "verhulst_default", {}},
        {"Verhulst", "verhulst_r45", {{Field(2), "4.5"}, {Ids::kNumberId, "100"}, {Ids::kStartSavingAtId, "0"}}},
        {"Arnold's Cat Map", "catmap_default", {}},
        {"Circle Map", "circle_default", {}},
        {"SNA", "sna_default", {}},
        {"Lorenz finite difference equation", "lorenz_euler_default", {}},
        {"Lorenz Mid-Point-Method", "lorenz_midpoint_default", {}},
        {"Lorenz Runge-Kutta-Method", "lorenz_rk_default", {}},
        {"Lorenz Runge-Kutta-Method",
         "lorenz_rk_sweep",
         {{Field(4), "20"}, {Field(5), "30"}, {Field(6), "5"}, {Ids::kNumberId, "1000"}, {Ids::kStartSavingAtId, "100"},
          {Ids::kSaveEveryId, "1"}}},
        {"Roessler", "roessler_default", {}},
        {"Sinus", "sinus_default", {}},
        {"Additive Sinus", "additive_sinus_default", {}},
        {"Schizophrenia Model I (Dranek et al. 1992)", "schizophrenia_default", {}},
        {"Game addiction", "game_f0", {{Field(16), "0"}}},
        {"Game addiction", "game_f0_stop75", {{Field(16), "0"}, {Field(17), "1"}}},
        {"Therapy(Dranholt 2014)", "therapy_default", {}},
        {"Therapy(Dranholt 2014)", "therapy_tau5", {{Field(11), "5"}}},
    };
    for (const DefaultRun& run : runs) {
        SCOPED_TRACE(run.referenceCase);
        // The comparison expects exactly the reference's columns from column 1 on, so columns left
        // by the run before would fail it.
        SheetColumnStore().Clear();
        harness::ScriptedAsker asker;
        // A failed ASSERT inside Run leaves only Run, not this test, so the checks below still
        // execute and may report further failures from the same cause.
        Run(run.model, run.settings);
        EXPECT_TRUE(Dialogs().empty());
        EXPECT_TRUE(asker.Asked().empty());
        ExpectColumnsMatch(run.referenceCase);
    }
}

TEST_F(GeneratorDialogTest, RandomModelsFollowTheSeededSource)
{
    // The first run of each model seeds the source from the clock; a seed
    // set afterwards makes the next run repeatable.
    const std::string schizophrenia = "Schizophrenia Model I (Dranek et al. 1992)";
    // Both models run once before any seed is set. If Game addiction first ran after SeedRandom,
    // its own seeding from the clock would replace kSeed and the comparison would fail.
    Run(schizophrenia);
    Run("Game addiction");
    SheetColumnStore().Clear();
    SeedRandom(kSeed);
    Run(schizophrenia, {{Field(9), "0.5"}});
    ExpectColumnsMatch("schizophrenia_seeded");
    SheetColumnStore().Clear();
    // Seeded again because the run above has drawn from the same source; without this the Game
    // addiction values would depend on how many numbers the other model took.
    SeedRandom(kSeed);
    Run("Game addiction");
    ExpectColumnsMatch("game_seeded");
}

TEST_F(GeneratorDialogTest, CountsFollowTheStartSavingAtRules)
{
    struct Case {
        const char* model;
        std::vector<std::pair<int, std::string>> settings;
        std::vector<std::size_t> lengths;  // of the columns added
    };
    // The models count differently, and these lengths pin that down. With number 200 and a start
    // of 0, Schizophrenia gives 201 values. With number 10 and a start of -3, Circle Map gives 7
    // but Henon 8. The Lorenz run keeps its default start of 5000 and still gives 10000 values, so
    // there the skipped points are not taken off the number.
    const std::vector<Case> cases = {
        {"Schizophrenia Model I (Dranek et al. 1992)", {{Ids::kStartSavingAtId, "0"}}, {201, 201, 201, 201, 201}},
        {"Henon", {{Ids::kNumberId, "1"}, {Ids::kStartSavingAtId, "0"}}, {1, 1}},
        {"Circle Map", {{Ids::kNumberId, "10"}, {Ids::kStartSavingAtId, "-3"}}, {7}},
        {"Henon", {{Ids::kNumberId, "10"}, {Ids::kStartSavingAtId, "-3"}}, {8, 8}},
        {"Lorenz Mid-Point-Method", {{Ids::kSaveEveryId, "1"}}, {10000, 10000, 10000}},
    };
    for (const Case& c : cases) {
        SheetColumnStore().Clear();
        Run(c.model, c.settings);
        std::vector<std::size_t> lengths;
        for (const SheetColumn& col : Columns())
            lengths.push_back(col.values.size());
        // Comparing whole vectors checks the number of columns as well as the length of each.
        EXPECT_EQ(lengths, c.lengths) << c.model;
    }
    // With start saving at 0 the second wave starts at phase 0 and the sum is the sum.
    SheetColumnStore().Clear();
    Run("Additive Sinus", {{Ids::kStartSavingAtId, "0"}, {Ids::kNumberId, "50"}});
    const std::vector<SheetColumn> waves = Columns();
    ASSERT_EQ(waves.size(), 3u);
    // The time is summed in steps of 0.01 rather than computed as i * 0.01, because the values are
    // compared exactly and the two ways round differently. At i = 1 the second wave is sin(0.01 *
    // 6.283185308 / 0.15) * 2.5, about 1.0168.
    double t = 0;
    for (std::size_t i = 0; i < waves[0].values.size(); ++i, t += 0.01) {
        EXPECT_EQ(waves[1].values[i], std::sin(t * ((1 / 0.15) * 6.283185308)) * 2.5) << i;
        EXPECT_EQ(waves[2].values[i], waves[0].values[i] + waves[1].values[i]) << i;
    }
}

// Settings that could not finish, or that would keep no value, are refused
// with a word instead of closing the dialog; it stays with the settings as
// typed.
TEST_F(GeneratorDialogTest, SettingsThatCouldNotFinishAreRefusedAndTheDialogStays)
{
    struct Case {
        const char* model;
        std::vector<std::pair<int, std::string>> settings;
        const char* label;  // of "Invalid setting: <label>. Sorry.", or the whole text
        bool wholeText = false;
    };
    const char* const noValues = "These settings give no values. No column was added. Sorry.";
    // Some rows look valid but could not end. A step of 1 from 1e17 is lost, as doubles there lie
    // 16 apart, so r would never move; a step of 1e-9 from 20 to 30 needs 1e10 rounds; a step of
    // -0.01 leads away from 4. A negative resolution is refused even when a negative number would
    // cancel its sign. A start of -1 is refused for Lorenz, though Henon and Circle Map accept -3.
    // The values 1e10, 3e9 and -3e9 lie outside a 32-bit int.
    const std::vector<Case> cases = {
        {"Sinus", {{Ids::kResolutionId, "0"}}, "resolution"},
        {"Sinus", {{Ids::kResolutionId, "-0.01"}, {Ids::kNumberId, "-5"}}, "resolution"},
        {"Sinus", {{Field(1), "0"}}, "Frequency"},
        {"Additive Sinus", {{Field(3), ""}}, "Frequency 2"},
        {"Lorenz Runge-Kutta-Method", {{Field(4), "20"}, {Field(5), "30"}, {Field(6), "0"}}, "r(step)"},
        {"Lorenz Runge-Kutta-Method", {{Field(4), "20"}, {Field(5), "30"}, {Field(6), "1e-9"}}, "r(step)"},
        {"Lorenz Runge-Kutta-Method", {{Field(4), "1e17"}, {Field(5), "2e17"}, {Field(6), "1"}}, "r(step)"},
        {"Lorenz finite difference equation", {{Ids::kStartSavingAtId, "-1"}}, "start saving at"},
        {"Roessler", {{Ids::kStartSavingAtId, "-5"}}, "start saving at"},
        {"Verhulst", {{Field(3), "3.5"}, {Field(4), "4"}, {Field(5), "-0.01"}}, "r(step)"},
        {"Verhulst", {{Field(3), "3.5"}, {Field(4), "4"}, {Field(5), "1e-7"}}, "r(step)"},
        {"Verhulst", {{Field(3), "3.5"}, {Field(4), "4"}, {Field(5), "0.1"}, {Field(7), "11"}}, "Order"},
        {"Verhulst", {{Field(3), "3.5"}, {Field(4), "4"}, {Field(5), "0.1"}, {Field(7), "0"}}, "Order"},
        {"Verhulst", {{Field(3), "3.5"}, {Field(4), "4"}, {Field(5), "0.1"}, {Field(6), "4"}}, "Moving Window"},
        {"Verhulst", {{Field(3), "3.5"}, {Field(4), "4"}, {Field(5), "0.1"}, {Field(6), "0"}, {Field(7), "1"}},
         "Moving Window"},
        {"Henon", {{Ids::kNumberId, "1e10"}}, "number"},
        {"Therapy(Dranholt 2014)", {{Field(11), "-3e9"}}, "tau (Steps)"},
        {"Game addiction", {{Field(18), "99999999999"}}, "Stop Playing after n data points"},
        {"Game addiction", {{Field(18), "3e9"}}, "Stop Playing after n data points"},
        {"Henon", {{Ids::kNumberId, "abc"}}, "number"},
        {"Henon", {{Ids::kNumberId, "0"}, {Ids::kStartSavingAtId, "0"}}, "number"},
        {"Arnold's Cat Map", {{Ids::kNumberId, "1"}, {Ids::kStartSavingAtId, "0"}}, noValues, true},
        {"Lorenz Runge-Kutta-Method", {{Field(4), "30"}, {Field(5), "20"}, {Field(6), "5"}}, noValues, true},
        {"Lorenz Runge-Kutta-Method", {{Field(1), "-1"}}, noValues, true},
        {"Lorenz Runge-Kutta-Method", {{Ids::kSaveEveryId, "0"}}, noValues, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " / " + c.label);
        SheetColumnStore().Clear();
        harness::ScriptedAsker asker;
        // Opened step by step instead of through Run, because the dialog must be at hand
        // afterwards to read its fields.
        CreateTimeSeries* d = Open();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(Pick(*d, c.model));
        for (const auto& [id, text] : c.settings)
            Type(*d, id, text);
        ASSERT_TRUE(harness::ClickControl(*d, platform::IDOK));
        harness::ProcessEvents();
        // Exactly one message, and an ASSERT because the lines below index the first entry.
        ASSERT_EQ(asker.Asked().size(), 1u);
        const std::string said = c.wholeText ? c.label : "Invalid setting: " + std::string(c.label) + ". Sorry.";
        EXPECT_EQ(asker.Asked()[0].text, said);
        EXPECT_EQ(asker.Asked()[0].caption, "Warning");
        EXPECT_TRUE(Columns().empty());
        ASSERT_EQ(Dialogs().size(), 1u);
        // The typed text must survive the refusal, so that the user can correct it: "-0.01" stays
        // and does not go back to the default "0.01".
        for (const auto& [id, text] : c.settings)
            EXPECT_EQ(harness::ControlText(*d, id), text);
        // The refused dialog is still open and has to be closed here, or the next case would find
        // two dialogs where it expects one.
        ASSERT_TRUE(harness::ClickControl(*d, platform::IDCANCEL));
        harness::ProcessEvents();
    }
}

TEST_F(GeneratorDialogTest, ValuesThatRunAwayEndTheRunWithoutColumns)
{
    struct Case {
        const char* model;
        std::vector<std::pair<int, std::string>> settings;
    };
    // These settings pass the check made before a run and fail only during the calculation. The
    // resolutions are 200 and 400 times the defaults of 0.005, too coarse for the equations to
    // stay bounded. "inf" and "nan" are read as numbers, whereas "abc" is refused as an invalid
    // setting; a nan ends with the same message as an infinite value.
    const std::vector<Case> cases = {
        {"Lorenz Runge-Kutta-Method", {{Ids::kResolutionId, "1"}}},
        {"Roessler", {{Ids::kResolutionId, "2"}}},
        {"Arnold's Cat Map", {{Field(1), "inf"}}},
        {"SNA", {{Field(2), "inf"}}},
        {"Schizophrenia Model I (Dranek et al. 1992)", {{Field(12), "nan"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        SheetColumnStore().Clear();
        harness::ScriptedAsker asker;
        Run(c.model, c.settings);
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text,
                  "Calculation stopped: a value became infinite. No column was added. Sorry.");
        EXPECT_TRUE(Columns().empty());
        // The dialog has closed although nothing was added, in contrast to a refused setting,
        // which keeps it open.
        EXPECT_TRUE(Dialogs().empty());
    }
}

TEST_F(GeneratorDialogTest, AHugeNumberEndsInTooManyRows)
{
    harness::ScriptedAsker asker;
    // Two thousand million is still accepted as a number, where 1e10 is refused as a setting, so
    // this reaches the sheet's row limit instead of the dialog's own check.
    Run("Henon", {{Ids::kNumberId, "2000000000"}});
    // The two columns are refused together, and that is said once.
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Too many rows.");
    EXPECT_TRUE(Columns().empty());
}

TEST_F(GeneratorDialogTest, ClosingRunsNothing)
{
    CreateTimeSeries* d = Open();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(Pick(*d, "Henon"));
    ASSERT_TRUE(harness::ClickControl(*d, platform::IDCANCEL));
    harness::ProcessEvents();
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_TRUE(Columns().empty());

    // "Create" without a model says so, stays and adds nothing.
    d = Open();
    ASSERT_NE(d, nullptr);
    {
        // The asker lives only in this block, so it covers the press of "Create" and nothing that
        // follows.
        harness::ScriptedAsker asker;
        ASSERT_TRUE(harness::ClickControl(*d, platform::IDOK));
        harness::ProcessEvents();
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, "Missing setting: model. Sorry.");
    }
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_TRUE(Columns().empty());
    ASSERT_TRUE(harness::ClickControl(*d, platform::IDCANCEL));
    harness::ProcessEvents();
    EXPECT_TRUE(Dialogs().empty());

    // Closing the program with a model chosen leaves the sheet as it was.
    d = Open();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(Pick(*d, "Roessler"));
    // Closes the main window with the dialog still open and "Create" never pressed. The check
    // after it reads the column store directly and so does not need the window.
    harness::CloseWindow(*frame);
    harness::ProcessEvents();
    EXPECT_TRUE(Columns().empty());
}

TEST_F(GeneratorDialogTest, ASecondCreateWaitsWhileASweepLetsMessagesThrough)
{
    CreateTimeSeries* sweep = Open();
    CreateTimeSeries* second = Open();
    ASSERT_NE(sweep, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(Pick(*second, "Henon"));
    ASSERT_TRUE(Pick(*sweep, "Verhulst"));
    // The sweep takes r from 3.5 to 4 in steps of 0.01, about fifty rounds, to give the 5 ms timer
    // time to fire while it runs.
    for (const auto& [id, text] : std::vector<std::pair<int, std::string>>{
             {Field(3), "3.5"}, {Field(4), "4"}, {Field(5), "0.01"}})
        Type(*sweep, id, text);
    // While the sweep runs, a timer presses "Create" in the other dialog.
    int presses = 0;
    platform::Window presser(nullptr, "presser");
    ASSERT_TRUE(presser.Create());
    presser.Responses().OnTimer([&](unsigned) {
        ++presses;
        harness::ClickControl(*second, platform::IDOK);
    });
    presser.SetTimer(1, 5);
    // The click returns only when the sweep has ended; the timer presses happen inside this call,
    // through the messages that the sweep lets through.
    ASSERT_TRUE(harness::ClickControl(*sweep, platform::IDOK));
    // Stopped before events are processed again: a press after the sweep has ended would be free
    // to run Henon and add its columns.
    presser.KillTimer(1);
    harness::ProcessEvents();
    // Without at least one press the test would prove nothing, as the second "Create" would never
    // have met a running sweep.
    EXPECT_GE(presses, 1);
    // Only the sweep's columns; the Henon dialog is still open and unrun.
    const std::vector<SheetColumn> got = Columns();
    // Nine columns belong to the sweep; a Henon run let in between would have added two more.
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[0].name, "verhulst_x");
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_EQ(Dialogs()[0], second);
}

TEST_F(GeneratorDialogTest, EveryModelAddsAllItsColumnsOrNoneWithinTheBudget)
{
    // Walks the program's own model list, so a model added there is tested here without a new
    // entry. Each model runs three times: without a set budget to count its cells, with one cell
    // too few, and with exactly enough. This relies on a model giving the same number of cells on
    // each run with its defaults, random ones included.
    for (const GeneratorModel& model : GeneratorModels()) {
        SCOPED_TRACE(model.listText);
        ColumnStore& store = SheetColumnStore();
        store.Clear();
        // Taken from the cleared store, so that whatever it still counts as held is part of both
        // budgets below.
        const std::uint64_t held = store.CellsHeld();
        std::size_t cells = 0;
        {
            harness::ScriptedAsker asker;
            Run(model.listText);
            ASSERT_TRUE(asker.Asked().empty());
            for (const SheetColumn& c : Columns())
                cells += c.values.size();
            // Also keeps the cells - 1 below from meaning less than what the store already holds.
            ASSERT_GT(cells, 0u);
        }
        // The columns just counted would weigh against the budget and make even the exact one too
        // small.
        store.Clear();
        {
            // One cell short of all the columns: none is added, the dialog stays.
            BudgetScope budget(BudgetScope::BytesFor(held + cells - 1));
            harness::ScriptedAsker asker;
            Run(model.listText);
            ASSERT_EQ(asker.Asked().size(), 1u);
            EXPECT_EQ(asker.Asked()[0].text, "Not enough memory. Sorry.");
            EXPECT_TRUE(Columns().empty());
            ASSERT_EQ(Dialogs().size(), 1u);
            ASSERT_TRUE(harness::ClickControl(*Dialogs()[0], platform::IDCANCEL));
            harness::ProcessEvents();
        }
        // Made after the block above has ended, so the smaller budget is no longer in force. The
        // store needs no clearing, as the refused run added nothing.
        BudgetScope budget(BudgetScope::BytesFor(held + cells));
        harness::ScriptedAsker asker;
        Run(model.listText);
        EXPECT_TRUE(asker.Asked().empty());
        std::size_t added = 0;
        for (const SheetColumn& c : Columns())
            added += c.values.size();
        EXPECT_EQ(added, cells);
    }
}

}  // namespace
}  // namespace gentest
