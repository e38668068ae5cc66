// The reliability dialog opened by 11197: alpha and its report against the
// worked example and R (data/make_reliability_reference.R: psych::alpha of
// the listwise rows, pairwise cor, written-out alpha without an item), the
// item analysis with its questions, the elimination, the validity
// optimisation, Save Scale, the syntax text and the list buttons.

#include "reliability_fixture.h"

#include <cmath>

#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/work_poll.h"
#include "platform/button.h"
#include "platform/list_box.h"

namespace {

using R = Reliability;

// The polls that reached a progress, and the one at which Stop is pressed.
long gMoves = 0;
long gStopAtMove = -1;
Reliability* gStopDialog = nullptr;  // whose own Stop the observer presses

class ReliabilityDialogTest : public ReliabilityTest {
protected:
    void LoadReference()
    {
        ForEachFixtureLine("reliability_reference.txt",
                           [this](const std::string& key, std::istream& in, std::istream&) { ref[key] = ReadNumbers(in); });
        const char* names[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
        for (int c = 0; c < 9; ++c)
            Put(c + 1, names[c], ref.at(std::string("col_") + names[c]));
    }
    // Items A..F in the scale, D recoded with factor 6.
    void OpenWithReferenceScale()
    {
        LoadReference();
        Open();
        for (int i = 0; i < 6; ++i)
            Pick(R::kInclusionList, i);
        Pick(R::kRecodeList, 3);
        Type(R::kRecodeFactor, "6");
    }
    // kItems items of kRows rows, all in the scale, none recoded.
    static constexpr int kItems = 20;
    static constexpr long kRows = 70000;  // a column's pass is more than WorkPoll::kTermsPerPoll terms
    void OpenOnALongScale()
    {
        for (int c = 1; c <= kItems; ++c) {
            Series item;
            for (long r = 0; r < kRows; ++r)
                item.push_back(std::floor(3 + 2 * std::sin(0.37 * r) + ((r * (c + 11) * 7919) % 5) * 0.5));
            Put(c, "i" + std::to_string(c), item);
        }
        Open();
        for (int i = 0; i < kItems; ++i)
            Pick(R::kInclusionList, i);
        Type(R::kRecodeFactor, "6");
    }
    // Starts with the result cleared and the polls counted from 0, Stop
    // pressed at poll stopAtMove (-1: never) by the observer in place, and
    // every question answered No; the number of questions asked.
    std::size_t StartStoppingAt(long stopAtMove)
    {
        gMoves = 0;
        gStopAtMove = stopAtMove;
        dynamic_cast<platform::Edit*>(dialog->ChildWithId(R::kResult))->Clear();
        platform::harness::ScriptedAsker asker;
        for (int k = 0; k < 4; ++k)
            asker.AnswerButton(platform::IDNO);
        Press(R::kStart);
        EXPECT_EQ(gStopRequested, 0) << "a stopped run clears the stop it heard";
        return asker.Asked().size();
    }
    std::map<std::string, Series> ref;
};

// Items A = (1, 2, 3, 4) and B = (2, 2, 4, 4): alpha 16/17, scale mean 5.5,
// SD sqrt(17/3), band 1.96 sqrt(17/3) / sqrt(17).
TEST_F(ReliabilityDialogTest, AlphaReportOfTheWorkedExample)
{
    Put(1, "A", {1, 2, 3, 4});
    Put(2, "B", {2, 2, 4, 4});
    Open();
    EXPECT_EQ(dialog->GetWindowText(), "Reliability");
    EXPECT_EQ(platform::harness::ControlText(*dialog, R::kItemNumber), "2");
    Pick(R::kInclusionList, 0);
    Pick(R::kInclusionList, 1);
    Type(R::kRecodeFactor, "6");
    Press(R::kAlpha);
    Press(R::kStart);
    const double sd = std::sqrt(17.0 / 3), band = 1.96 * sd / std::sqrt(17.0);
    const std::string expected = "Alpha (i=2, n=4) = " + F("%f", 16.0 / 17) + "\r\nMean (scale) = 5.500000\r\nSD (scale) = " +
                                 F("%f", sd) + "\r\nfor 95%: +/- " + F("%f", band) +
                                 "\r\n\r\nDivided by item number\r\nMean (scale) = 2.750000\r\nStd (scale) = " +
                                 F("%f", sd / 2) + "\r\nfor 95%: +/- " + F("%f", band / 2) + "\r\nKS = ";
    const std::string text = Result();
    EXPECT_EQ(text.substr(0, expected.size()), expected);

    // Save Scale: row means 1.5, 2, 3.5, 4 and SEs 0.5/sqrt(17), 0, ...
    {
        platform::harness::ScriptedAsker asker;
        Type(R::kScaleName, "S");
        Press(R::kSaveScale);
        EXPECT_EQ(Store().GetNumColumns(), 2) << "a one-character name saves nothing";
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, "Invalid setting: scale name (at least 2 characters). Sorry.");
    }
    Type(R::kScaleName, "Scale-with-a-long-name");
    Press(R::kSaveScale);
    ASSERT_EQ(Store().GetNumColumns(), 4);
    EXPECT_STREQ(Store().GetColumnName(3), "Scale-with-a-l");
    EXPECT_STREQ(Store().GetColumnName(4), "SE.Scale-with-a-l");
    const Series means = Column(3), se = Column(4);
    const Series wantMeans = {1.5, 2, 3.5, 4}, wantSe = {0.5 / std::sqrt(17.0), 0, 0.5 / std::sqrt(17.0), 0};
    ASSERT_EQ(means.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(means[i], wantMeans[i], 1e-12);
        EXPECT_NEAR(se[i], wantSe[i], 1e-12);
    }
    // The new columns can be picked as criterion and other scale.
    auto* criterion = dynamic_cast<platform::ListBox*>(dialog->ChildWithId(R::kCriterionList));
    EXPECT_EQ(criterion->GetCount(), 4);
}

TEST_F(ReliabilityDialogTest, AlphaCorrelationsAndIntercorrelationMatchR)
{
    OpenWithReferenceScale();
    Pick(R::kCriterionList, 6);
    Pick(R::kOtherScalesList, 7);
    Pick(R::kOtherScalesList, 8);
    for (int id : {R::kAlpha, R::kDiscrimination, R::kIntercorrelation, R::kWithCriterion, R::kWithOtherScales})
        Press(id);
    Press(R::kStart);
    const std::string text = Result();
    const std::vector<double> head = NumbersAfter(text, "Alpha (i=");
    ASSERT_EQ(head.size(), 3u) << text;
    EXPECT_EQ(head[0], 6);
    EXPECT_EQ(head[1], ref.at("n")[0]);
    EXPECT_NEAR(head[2], ref.at("alpha")[0], 1e-6);
    EXPECT_NEAR(NumbersAfter(text, "Mean (scale) = ").at(0), ref.at("scaleMean")[0], 1e-6);
    EXPECT_NEAR(NumbersAfter(text, "SD (scale) = ").at(0), ref.at("scaleSd")[0], 1e-6);
    EXPECT_NEAR(NumbersAfter(text, "Mean item discrimination power = ").at(0), ref.at("discrimination")[0], 1e-6);
    EXPECT_NEAR(NumbersAfter(text, "\nIntercorrelation = ").at(0), ref.at("intercorrelation")[0], 1e-6);
    const std::size_t based = text.find("***Calcualtion based on intercorrelation");
    ASSERT_NE(based, std::string::npos);
    EXPECT_NEAR(NumbersAfter(text, "Alpha (6) = ", text.rfind("Alpha (6) = ", based)).at(0),
                ref.at("alphaFromIntercorrelation")[0], 1e-6);
    EXPECT_NEAR(NumbersAfter(text, "Scales correlates with criterion = ").at(0), ref.at("criterionR")[0], 1e-6);
    EXPECT_NEAR(NumbersAfter(text, "Scale correlates with [H] = ").at(0), ref.at("otherR")[0], 1e-6);
    EXPECT_NEAR(NumbersAfter(text, "Scale correlates with [I] = ").at(0), ref.at("otherR")[1], 1e-6);
}

TEST_F(ReliabilityDialogTest, ItemAnalysisMatchesRAndAsksAboutItsSuggestions)
{
    OpenWithReferenceScale();
    Press(R::kItemAnalysis);
    {
        platform::harness::ScriptedAsker asker;
        asker.AnswerButton(platform::IDNO);   // Use suggestions?
        asker.AnswerButton(platform::IDNO);   // Ignore all following suggestions?
        Press(R::kStart);
        ASSERT_EQ(asker.Asked().size(), 2u);
        EXPECT_EQ(asker.Asked()[0].text, "Use suggestions?");
        EXPECT_EQ(asker.Asked()[0].caption, "Question?");
        EXPECT_EQ(asker.Asked()[1].text, "Ignore all following suggestions?");
    }
    const std::string text = Result();
    const char* names[] = {"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(names[i]);
        const std::string key = std::to_string(i + 1) + "\t[" + names[i] + "]:\tmean(";
        const std::vector<double> v = NumbersAfter(text, key);
        // N of the mean, mean, N of r(it), r(it), alpha, N of KS, KS
        ASSERT_EQ(v.size(), 7u) << text;
        EXPECT_EQ(v[0], ref.at("itemN")[i]);
        EXPECT_NEAR(v[1], ref.at("itemMean")[i], 5e-5);
        EXPECT_EQ(v[2], ref.at("n")[0]);
        EXPECT_NEAR(v[3], ref.at("rDrop")[i], 5e-5);
        EXPECT_NEAR(v[4], ref.at("alphaWithout")[i], 5e-5);
        EXPECT_EQ(v[5], 30);
        EXPECT_NEAR(dialog->ItemStats(i).rit, ref.at("rDrop")[i], 1e-9);
        EXPECT_NEAR(dialog->ItemStats(i).alphaWithout, ref.at("alphaWithout")[i], 1e-9);
    }
    // E hardly correlates (delete), F correlates negatively (recode).
    const std::size_t del = text.find("Suggestion delte:\r\n5 [E]: mean = ");
    EXPECT_NE(del, std::string::npos) << text;
    EXPECT_NE(text.find("\r\nSuggestion recode:\r\n6 [F]: mean = "), std::string::npos);
    // Without F alpha is highest.
    EXPECT_NE(text.find("\r\nBest for Alpha\r\n6 [F]: mean = "), std::string::npos);
    EXPECT_NE(text.find("\r\n-------End-------\r\n"), std::string::npos);
    // The chart points: mean, r(it), item number for every scale item.
    const Series& points = dialog->ChartPoints();
    ASSERT_EQ(points.size(), 18u);
    EXPECT_EQ(points[17], 6);
    EXPECT_NEAR(points[16], ref.at("rDrop")[5], 1e-9);
    EXPECT_EQ(dialog->ChartMin(), 1);
    EXPECT_EQ(dialog->ChartMax(), 5);

    // Accepting the suggestions deletes E from the inclusion list and
    // marks F recoded; D stays recoded.
    {
        platform::harness::ScriptedAsker asker;
        asker.AnswerButton(platform::IDYES);
        Press(R::kStart);
        ASSERT_EQ(asker.Asked().size(), 1u);
    }
    EXPECT_FALSE(Selected(R::kInclusionList, 4));
    EXPECT_TRUE(Selected(R::kInclusionList, 5));
    EXPECT_TRUE(Selected(R::kRecodeList, 5));
    EXPECT_TRUE(Selected(R::kRecodeList, 3));
    EXPECT_NE(Result().find("Item 6  (R) \r\n"), std::string::npos);
}

TEST_F(ReliabilityDialogTest, ButtonsWaitWhileAnAnalysisRuns)
{
    OpenWithReferenceScale();
    Press(R::kItemAnalysis);
    // Answers the question and records, while the analysis waits for it,
    // which buttons could be pressed.
    class Recorder : public platform::harness::ScriptedAsker {
    public:
        explicit Recorder(Reliability& d) : dialog(d) {}
        platform::Answer Ask(platform::Window* owner, const platform::Question& q) override
        {
            startEnabled = platform::harness::IsControlEnabled(dialog, Reliability::kStart);
            saveEnabled = platform::harness::IsControlEnabled(dialog, Reliability::kSaveScale);
            stopEnabled = platform::harness::IsControlEnabled(dialog, Reliability::kStop);
            return ScriptedAsker::Ask(owner, q);
        }
        Reliability& dialog;
        bool startEnabled = true, saveEnabled = true, stopEnabled = false;
    } asker(*dialog);
    asker.AnswerButton(platform::IDNO);
    asker.AnswerButton(platform::IDYES);
    Press(R::kStart);
    EXPECT_FALSE(asker.startEnabled);
    EXPECT_FALSE(asker.saveEnabled);
    EXPECT_TRUE(asker.stopEnabled);
    EXPECT_TRUE(platform::harness::IsControlEnabled(*dialog, R::kStart));
    EXPECT_FALSE(platform::harness::IsControlEnabled(*dialog, R::kItemNumber));
    // "Ignore all following suggestions?" answered Yes: the next analysis asks nothing.
    platform::harness::ScriptedAsker quiet;
    Press(R::kStart);
    EXPECT_TRUE(quiet.Asked().empty());
}

TEST_F(ReliabilityDialogTest, StepwiseEliminationForAlpha)
{
    OpenWithReferenceScale();
    Press(R::kStepwise);
    Type(R::kSteps, "2");
    Type(R::kCriterionCode, "1");
    platform::harness::ScriptedAsker asker;
    asker.AnswerButton(platform::IDNO);  // Use suggestions? (step 1)
    asker.AnswerButton(platform::IDYES); // Ignore all following suggestions?
    Press(R::kStart);
    const std::string text = Result();
    // Step 1 deletes F (alpha without it is highest), step 2 the best of the rest.
    const std::size_t heading = text.find("\r\nDelted for optimizing Alpha\r\n");
    ASSERT_NE(heading, std::string::npos) << text;
    EXPECT_EQ(text.compare(heading + 31, 2, "F\t"), 0) << text.substr(heading);
    EXPECT_FALSE(Selected(R::kInclusionList, 5));
    EXPECT_EQ(platform::harness::ControlText(*dialog, R::kSteps), "2");
    EXPECT_NE(text.find("Alpha (", heading), std::string::npos);
    for (const platform::Question& q : asker.Asked())
        EXPECT_NE(q.text, "Stop? No improvement.") << "alpha rose in step 2";
}

TEST_F(ReliabilityDialogTest, StepCountsAndCriterionCodesWithoutDeletion)
{
    OpenWithReferenceScale();
    Press(R::kStepwise);
    struct Case {
        const char* steps;
        const char* code;
        const char* heading;
        int lines;
    };
    const Case cases[] = {
        {"0", "1", "\r\nDelted for optimizing Alpha\r\n", 0},
        {"-3", "2", "\r\nDelted for optimizing KS\r\n", 0},
        {"2", "7", nullptr, 2},  // no such criterion: nothing deleted, each step lists "-"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        Type(R::kSteps, c.steps);
        Type(R::kCriterionCode, c.code);
        dynamic_cast<platform::Edit*>(dialog->ChildWithId(R::kResult))->Clear();
        platform::harness::ScriptedAsker asker;
        for (int k = 0; k < 6; ++k)
            asker.AnswerButton(platform::IDNO);
        Press(R::kStart);
        const std::string text = Result();
        if (c.heading)
            EXPECT_NE(text.find(c.heading), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("Delted for"), std::string::npos);
        std::size_t count = 0;
        for (std::size_t at = text.find("-\t0\r\n"); at != std::string::npos; at = text.find("-\t0\r\n", at + 1))
            ++count;
        EXPECT_EQ(static_cast<int>(count), c.lines);
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(Selected(R::kInclusionList, i));
    }
}

TEST_F(ReliabilityDialogTest, ConstantItemsAndCriteriaAreNotComputable)
{
    Put(1, "A", {1, 2, 3, 4, 5});
    Put(2, "B", {2, 2, 4, 4, 5});
    Put(3, "K", {3, 3, 3, 3, 3});
    Put(4, "G", {7, 7, 7, 7, 7});
    Open();
    for (int i = 0; i < 3; ++i)
        Pick(R::kInclusionList, i);
    Type(R::kRecodeFactor, "6");
    Pick(R::kCriterionList, 3);
    for (int id : {R::kWithCriterion, R::kItemAnalysis, R::kDiscrimination, R::kIntercorrelation})
        Press(id);
    platform::harness::ScriptedAsker asker;
    Press(R::kStart);
    const std::string text = Result();
    EXPECT_NE(text.find("3\t[K]:\tmean(5)\t= 3.0000\tr(it - 5)\t= not computable\t"), std::string::npos) << text;
    EXPECT_EQ(text.find("9.99"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_NE(text.find("\tVali(5)\t= not computable"), std::string::npos);
    EXPECT_NE(text.find("Scales correlates with criterion = not computable"), std::string::npos);
    EXPECT_EQ(text.find("Best for Validity"), std::string::npos);
    // K suggests nothing; the means over Fisher's z leave it out.
    EXPECT_NE(text.find("Suggestion delte:\r\nNo suggestions\r\n\r\nSuggestion recode:\r\nNo suggestion\r\n"),
              std::string::npos);
    EXPECT_TRUE(asker.Asked().empty());
    const double rAB = 0.9428090416;  // r(A, B) and each item-total r of the two others
    EXPECT_NEAR(NumbersAfter(text, "Mean item discrimination power = ").at(0), rAB, 1e-6);
    EXPECT_NEAR(NumbersAfter(text, "\nIntercorrelation = ").at(0), rAB, 1e-6);
}

TEST_F(ReliabilityDialogTest, MissingRecodeFactorIsRefusedWhereItWouldBeUsed)
{
    Put(1, "A", {1, 2, 3, 4});
    Put(2, "B", {2, 2, 4, 4});
    Open();
    Pick(R::kInclusionList, 0);
    Pick(R::kInclusionList, 1);
    Pick(R::kRecodeList, 1);
    Type(R::kScaleName, "Scale");
    platform::harness::ScriptedAsker asker;
    for (int id : {R::kStart, R::kSaveScale, R::kSpssSyntax})
        Press(id);
    ASSERT_EQ(asker.Asked().size(), 3u);
    for (const platform::Question& q : asker.Asked()) {
        EXPECT_EQ(q.text, "Recode is missing!");
        EXPECT_EQ(q.caption, "Recode is missing!");
    }
    EXPECT_EQ(Store().GetNumColumns(), 2);
    EXPECT_EQ(Result(), "");
}

TEST_F(ReliabilityDialogTest, SyntaxTextNamesTheRecodedCopies)
{
    Put(1, "A", {1, 2, 3, 4});
    Put(2, "B", {2, 2, 4, 4});
    Open();
    Pick(R::kInclusionList, 0);
    Pick(R::kInclusionList, 1);
    Pick(R::kRecodeList, 1);
    Type(R::kRecodeFactor, "6");
    Type(R::kScaleName, "Sleepiness");
    Press(R::kSpssSyntax);
    const std::string expected =
        "\r\n* Syntax .\r\n\r\n* Recode .\r\n\r\ncompute Br = 6 - B . \r\nexecute .\r\n\r\n* Skala .\r\n\r\n"
        "compute Sleepin = Mean(\r\nA,\r\nBr ) .\r\nexecute . \r\n\r\n* Reliabilit\xC3\xA4t .\r\n\r\n"
        "RELIABILITY\r\n  /VARIABLES=\r\nA,\r\nBr\r\n  /FORMAT=NOLABELS\r\n  /SCALE(ALPHA)=ALL/MODEL=ALPHA.\r\n\r\n"
        "* Normalverteilung .\r\n\r\nNPAR TESTS\r\n  /K-S(NORMAL)= Sleepin\r\n  /MISSING ANALYSIS.\r\n\r\n";
    EXPECT_EQ(Result(), expected);

    Press(R::kItemList);
    EXPECT_EQ(Result().substr(expected.size()), "A \r\nB  (R) \r\n\r\n");
}

TEST_F(ReliabilityDialogTest, SaveScaleMatchesRowMeansAndStandardErrorsOfR)
{
    OpenWithReferenceScale();
    Type(R::kScaleName, "Mood");
    Press(R::kSaveScale);
    ASSERT_EQ(Store().GetNumColumns(), 11);
    EXPECT_STREQ(Store().GetColumnName(10), "Mood");
    EXPECT_STREQ(Store().GetColumnName(11), "SE.Mood");
    const Series means = Column(10), se = Column(11), wantMeans = ref.at("saveMean"), wantSe = ref.at("saveSe");
    ASSERT_EQ(means.size(), wantMeans.size());
    for (std::size_t i = 0; i < means.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(IsMissing(means[i]), IsMissing(wantMeans[i]));
        if (!IsMissing(wantMeans[i])) {
            EXPECT_NEAR(means[i], wantMeans[i], 1e-9);
            EXPECT_NEAR(se[i], wantSe[i], 1e-9);
        }
    }
    EXPECT_NE(Result().find("Alpha (i=6, n=26) = " + F("%f", ref.at("alpha")[0])), std::string::npos);
}

TEST_F(ReliabilityDialogTest, ListButtonsAndPattern)
{
    for (int c = 1; c <= 12; ++c)
        Put(c, "Q" + std::to_string(c), {1, 2, 3});
    Open();
    Pick(R::kInclusionList, 2);
    Pick(R::kInclusionList, 5);
    Press(R::kUsePattern);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Selected(R::kInclusionList, i), i == 2 || i == 5 || i == 8 || i == 11) << i;
    Pick(R::kRecodeList, 4);
    Press(R::kSelectAllItems);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(Selected(R::kInclusionList, i));
    Press(R::kClearItems);
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(Selected(R::kInclusionList, i) || Selected(R::kRecodeList, i));
    Pick(R::kPresetRecodeList, 1);
    Press(R::kSelectAllPreset);
    EXPECT_TRUE(Selected(R::kPresetList, 11));
    Press(R::kClearPreset);
    EXPECT_FALSE(Selected(R::kPresetList, 11) || Selected(R::kPresetRecodeList, 1));
}

}  // namespace

namespace {

TEST_F(ReliabilityDialogTest, OptimizeValidityStartsFromTheItemsNearestTheCriterion)
{
    OpenWithReferenceScale();
    Pick(R::kCriterionList, 6);
    Press(R::kAlpha);
    Press(R::kOptimizeValidity);
    Press(R::kStart);
    const std::string text = Result();
    // The validity optimisation empties the result edit first.
    EXPECT_EQ(text.find("Alpha (i=6"), 0u) << text.substr(0, 200);
    const std::size_t step1 = text.find("-------Step 1\r\n\r\n");
    ASSERT_NE(step1, std::string::npos);
    const char* names[] = {"A", "B", "C", "D", "E", "F"};
    std::size_t at = step1;
    for (double item : ref.at("startItems")) {
        const int i = static_cast<int>(item);
        const std::string line = std::string(names[i]) + " \t ric = " + F("%f", ref.at("ric")[i]) + " ";
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << text.substr(step1, 300);
        at = found + line.size();
    }
    EXPECT_NEAR(NumbersAfter(text, "Correlation of scale with criterion = ", step1).at(0),
                ref.at("startCriterionR")[0], 1e-6);
    EXPECT_NE(text.find("-------Step 2\r\n", step1), std::string::npos);
    // The scale it built is left in the lists; the start items are in it.
    for (double item : ref.at("startItems"))
        EXPECT_TRUE(Selected(R::kInclusionList, static_cast<int>(item)));
}

TEST_F(ReliabilityDialogTest, OptimizeValidityWithoutCriterionComputesNothing)
{
    OpenWithReferenceScale();
    Press(R::kOptimizeValidity);
    Press(R::kWithCriterion);
    Press(R::kStart);
    EXPECT_EQ(Result(), "Optimize Validity: no criterion selected.\r\n"
                        "Scales correlates with criterion = not computable (no criterion selected)\r\n");
}

TEST_F(ReliabilityDialogTest, BestScalePerItemAddsTheMostCharacteristicItem)
{
    OpenWithReferenceScale();
    Pick(R::kOtherScalesList, 7);
    Pick(R::kOtherScalesList, 8);
    Press(R::kBestScale);
    Press(R::kStart);
    const std::string text = Result();
    const char* names[] = {"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 6; ++i) {
        const double h = ref.at("rH")[i], v = ref.at("rI")[i];
        const bool toI = std::fabs(v) > std::fabs(h);
        const double best = toI ? std::fabs(v) : std::fabs(h), second = toI ? std::fabs(h) : std::fabs(v);
        std::string line = std::string(names[i]) + "\t" + F("%.4f", best) + "\t" + F("%.4f", best - second) + "\t" +
                           F("%.4f", ref.at("characteristic")[i]) + "\t" + (toI ? "H" : "I");
        if ((toI ? v : h) < 0)
            line += "\t(R)";
        EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line << "\n" << text;
    }
    // H gains its best item as a new column named like it; I gains nothing.
    ASSERT_EQ(Store().GetNumColumns(), 10);
    EXPECT_STREQ(Store().GetColumnName(10), "H");
    const Series added = Column(10), want = ref.at("newColumn_H");
    ASSERT_EQ(added.size(), want.size());
    for (std::size_t r = 0; r < want.size(); ++r) {
        EXPECT_EQ(IsMissing(added[r]), IsMissing(want[r])) << r;
        if (!IsMissing(want[r]))
            EXPECT_NEAR(added[r], want[r], 1e-9) << r;
    }
    const int best = static_cast<int>(ref.at("bestItem_H")[0]);
    EXPECT_NE(text.find("*****************************************************\r\n" + std::string(names[best])),
              std::string::npos);
    EXPECT_FALSE(Selected(R::kInclusionList, best));
    auto* others = dynamic_cast<platform::ListBox*>(dialog->ChildWithId(R::kOtherScalesList));
    EXPECT_EQ(others->GetCount(), 10);
    EXPECT_EQ(others->GetSelCount(), 0);
}

TEST_F(ReliabilityDialogTest, CaseSelectionAlignsItemsAndScaleScores)
{
    // Rows 2 and 4 are left out; over rows 1, 3, 5, 6 the items are the
    // worked example A = (1, 2, 3, 4), B = (2, 2, 4, 4): alpha 16/17.
    Put(1, "A", {1, 9, 2, 0, 3, 4});
    Put(2, "B", {2, 0, 2, 9, 4, 4});
    Store().SetCaseSelection({1, 0, 1, 0, 1, 1});
    Store().SetSelectionActive(1);
    Open();
    Pick(R::kInclusionList, 0);
    Pick(R::kInclusionList, 1);
    Type(R::kRecodeFactor, "6");
    Press(R::kAlpha);
    Press(R::kDiscrimination);
    Press(R::kStart);
    const std::string text = Result();
    EXPECT_EQ(text.find("Alpha (i=2, n=4) = " + F("%f", 16.0 / 17)), 0u) << text;
    EXPECT_NEAR(NumbersAfter(text, "Mean item discrimination power = ").at(0), 0.894427191, 1e-6);
}

}  // namespace

namespace {

TEST_F(ReliabilityDialogTest, StopEndsTheEliminationWithoutSummary)
{
    OpenWithReferenceScale();
    Press(R::kStepwise);
    Type(R::kSteps, "500");
    Type(R::kCriterionCode, "7");
    // The first question's answer also queues a click on Stop, which the
    // elimination sees at one of its next steps.
    class StopPresser : public platform::harness::ScriptedAsker {
    public:
        explicit StopPresser(Reliability& d) : dialog(d) {}
        platform::Answer Ask(platform::Window* owner, const platform::Question& q) override
        {
            if (!pressed)
                pressed = platform::harness::PostClick(dialog, Reliability::kStop);
            return ScriptedAsker::Ask(owner, q);
        }
        Reliability& dialog;
        bool pressed = false;
    } asker(*dialog);
    asker.AnswerButton(platform::IDNO);   // Use suggestions?
    asker.AnswerButton(platform::IDYES);  // Ignore all following suggestions?
    Press(R::kStart);
    ASSERT_TRUE(asker.pressed);
    EXPECT_EQ(gStopRequested, 0);
    const std::string text = Result();
    EXPECT_EQ(text.find("-\t0\r\n"), std::string::npos) << "no summary";
    const std::size_t note = text.find(kStoppedRunNoteStart);
    ASSERT_NE(note, std::string::npos) << "the result says the run was stopped";
    EXPECT_NE(text.find(" of 500 steps computed.", note), std::string::npos) << text.substr(note);
    std::size_t analyses = 0;
    for (std::size_t at = text.find("-------End-------"); at != std::string::npos;
         at = text.find("-------End-------", at + 1))
        ++analyses;
    EXPECT_GE(analyses, 1u);
    EXPECT_LT(analyses, 500u);
    EXPECT_TRUE(platform::harness::IsControlEnabled(*dialog, R::kStart));
}

}  // namespace

namespace {



// Each step analyses every item, and each item's analysis passes over the
// rows of all the other items three times (alpha without it, its
// item-total correlation, the scale's normality without it): a step of a
// long scale is seconds of work. It asks the elimination's poll as that
// work goes, not only between the steps, and Stop heard inside a step ends
// the run at once, with no item's line left open, no question and no
// summary.
TEST_F(ReliabilityDialogTest, EliminationAsksItsPollByTheWorkInsideAStep)
{
    OpenOnALongScale();
    Press(R::kStepwise);
    Type(R::kSteps, "1");  // 1 x 20^2 x 70,000 pairs of values: the progress shows at once
    Type(R::kCriterionCode, "4");
    // Counts the polls that reach the progress, and presses its Stop at one of them.
    struct CountingMoves {
        CountingMoves()
        {
            KernelProgress::SetMoveObserver([](KernelProgress& progress, int) {
                if (++gMoves == gStopAtMove && progress.Dialog())
                    platform::harness::ClickControl(*progress.Dialog(), KernelProgress::kStopId);
            });
        }
        ~CountingMoves() { KernelProgress::SetMoveObserver(nullptr); }
    } counting;
    const auto run = [this](long stopAtMove) { return StartStoppingAt(stopAtMove); };

    // The step and the analysis after it: two analyses of every item, at
    // least three passes over the other items' rows each. Between two
    // polls lie at most two such column passes' worth of terms.
    EXPECT_EQ(run(-1), 0u);
    const std::string whole = Result();
    EXPECT_EQ(whole.find(kStoppedRunNoteStart), std::string::npos) << whole;
    EXPECT_NE(whole.find("\r\nDelted for optimizing Intercorrelation\r\n-\t0\r\n"), std::string::npos) << whole;
    const long long leastWork = 2LL * kItems * 3 * (kItems - 1) * kRows;
    EXPECT_GE(gMoves, leastWork / (2 * WorkPoll::kTermsPerPoll)) << "polls for " << leastWork << " terms";
    const long wholeMoves = gMoves;

    // Stop pressed at a poll inside the first item's analysis: that poll
    // is the last.
    const long stopAt = 10;
    ASSERT_GT(wholeMoves, stopAt);
    EXPECT_EQ(run(stopAt), 0u) << "no question after Stop";
    EXPECT_EQ(gMoves, stopAt);
    const std::string stopped = Result();
    EXPECT_EQ(stopped, StoppedRunText(0, 1, "steps") + "\r\n");
    EXPECT_TRUE(platform::harness::IsControlEnabled(*dialog, R::kStart));
    for (int i = 0; i < kItems; ++i)
        EXPECT_TRUE(Selected(R::kInclusionList, i)) << "no item left out";

    // Stopped in the analysis after the steps.
    ASSERT_LT(wholeMoves / 2 + 10, wholeMoves);
    run(wholeMoves / 2 + 10);
    EXPECT_EQ(gMoves, wholeMoves / 2 + 10);
    const std::string late = Result();
    EXPECT_EQ(late.find("Delted for"), std::string::npos) << late;
    EXPECT_NE(late.find(StoppedRunText(1, 1, "steps") + "\r\n"), std::string::npos) << late;

    // The same analyses unstopped, after a stopped run, give the same text.
    run(-1);
    EXPECT_EQ(Result(), whole);
    EXPECT_EQ(gMoves, wholeMoves);
}

// The checked analyses of one Start (here alpha with the discrimination
// index, and the complete item analysis) ask a poll by their work as the
// elimination does: the dialog's own Stop, pressed inside the item
// analysis, ends the run there with no question and says how many
// analyses were done.
TEST_F(ReliabilityDialogTest, CheckedAnalysesHearTheDialogsStopInsideAnAnalysis)
{
    OpenOnALongScale();
    Press(R::kAlpha);
    Press(R::kDiscrimination);
    Press(R::kItemAnalysis);
    struct StopOnTheDialog {
        explicit StopOnTheDialog(Reliability& d)
        {
            gStopDialog = &d;
            KernelProgress::SetMoveObserver([](KernelProgress&, int) {
                if (++gMoves == gStopAtMove)
                    platform::harness::ClickControl(*gStopDialog, Reliability::kStop);
            });
        }
        ~StopOnTheDialog()
        {
            KernelProgress::SetMoveObserver(nullptr);
            gStopDialog = nullptr;
        }
    } counting(*dialog);
    const auto run = [this](long stopAtMove) { return StartStoppingAt(stopAtMove); };

    run(-1);
    const std::string whole = Result();
    EXPECT_EQ(whole.find(kStoppedRunNoteStart), std::string::npos) << whole;
    // The item analysis alone passes over the other items' rows three times per item.
    const long long leastWork = 3LL * kItems * (kItems - 1) * kRows;
    EXPECT_GE(gMoves, leastWork / (2 * WorkPoll::kTermsPerPoll)) << "polls for " << leastWork << " terms";
    const long wholeMoves = gMoves;

    // Halfway: inside the item loop of the item analysis, the second of two
    // (alpha with the index passes over the rows about 2 x 20 times, the
    // item analysis about 4 x 20 x 20 times).
    const long stopAt = wholeMoves / 2;
    EXPECT_EQ(run(stopAt), 0u) << "no question after Stop";
    EXPECT_EQ(gMoves, stopAt);
    const std::string stopped = Result();
    EXPECT_NE(stopped.find(StoppedRunText(1, 2, "analyses") + "\r\n"), std::string::npos) << stopped;
    EXPECT_EQ(stopped.find("-------End-------"), std::string::npos) << stopped;
    EXPECT_TRUE(platform::harness::IsControlEnabled(*dialog, R::kStart));

    // Unstopped after a stopped run: the same text.
    run(-1);
    EXPECT_EQ(Result(), whole);

    // Each analysis alone, stopped at its third poll: it ends there, adds
    // no column (the best scale of each item adds its scales' columns when
    // it ends), changes no item list and says it computed nothing.
    Press(R::kAlpha);
    Press(R::kDiscrimination);
    Press(R::kItemAnalysis);
    Pick(R::kCriterionList, kItems - 1);
    Pick(R::kOtherScalesList, kItems - 2);
    Pick(R::kOtherScalesList, kItems - 3);
    for (int box : {R::kAlpha, R::kOptimizeValidity, R::kItemAnalysis, R::kWithCriterion, R::kWithOtherScales,
                    R::kBestScale}) {
        SCOPED_TRACE(box);
        Press(box);
        const long columns = Store().GetNumColumns();
        EXPECT_EQ(run(3), 0u) << "no question after Stop";
        EXPECT_EQ(gMoves, 3);
        EXPECT_NE(Result().find(StoppedRunText(0, 1, "analyses") + "\r\n"), std::string::npos) << Result();
        EXPECT_EQ(Store().GetNumColumns(), columns);
        for (int i = 0; i < kItems; ++i)
            EXPECT_TRUE(Selected(R::kInclusionList, i)) << "item " << i;
        Press(box);
    }
}

}  // namespace

namespace {

TEST_F(ReliabilityDialogTest, AlphaOfOneIsFlaggedEvenWithoutPrinting)
{
    const std::string warning =
        "\r\nAlpha seems not to be correct. Maybe to many missings in data file. Use calculation from "
        "intercorrelation.\r\n";
    Put(1, "A", {1, 2, 3, 4});
    Put(2, "B", {1, 2, 3, 4});
    Put(3, "C", {2, 1, 4, 3});
    Open();
    Pick(R::kInclusionList, 0);
    Pick(R::kInclusionList, 1);
    Type(R::kRecodeFactor, "5");
    Press(R::kAlpha);
    Press(R::kStart);
    EXPECT_NE(Result().find("Alpha (i=2, n=4) = 1.000000\r\n"), std::string::npos) << Result();
    EXPECT_NE(Result().find("KS = "), std::string::npos);
    EXPECT_NE(Result().find(warning), std::string::npos);

    // Alpha without C is 1: the warning stands before C's line.
    Press(R::kAlpha);
    Pick(R::kInclusionList, 2);
    Press(R::kItemAnalysis);
    platform::harness::ScriptedAsker asker;
    asker.AnswerButton(platform::IDNO);
    asker.AnswerButton(platform::IDNO);
    Press(R::kStart);
    EXPECT_NE(Result().find(warning + "3\t[C]:\tmean(4)"), std::string::npos) << Result();
}

}  // namespace
