// The report's note after Stop: its sentence, and the section it stands in.

#include "numeric/TFort.h"
#include "numeric/TOutput.h"
#include "numeric/kernel_progress.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "platform/busy_guard.h"
#include "platform/dialog.h"
#include "platform/resource_registry.h"
#include "platform/stop_state.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "resources/register_all.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NoteCase {
    long long done;
    long long total;
    const char* items;
    const char* verb;
    const char* text;
};

TEST(StoppedRunNote, CountsReadAsASentence)
{
    const NoteCase cases[] = {
        {3, 500, "surrogates", "computed", "Run stopped by the user: 3 of 500 surrogates computed."},
        {39, 40, "columns", "read", "Run stopped by the user: 39 of 40 columns read."},
        {0, 45, "pairs", "computed", "Run stopped by the user: 0 of 45 pairs computed."},
        // Stopped after the last item, in the work that follows the items.
        {20, 20, "columns", "read", "Run stopped by the user: all 20 columns read; the run did not finish."},
        {4, 8, "script lines", "run", "Run stopped by the user: 4 of 8 script lines run."},
        // A run of one item names one of them.
        {0, 1, "models", "computed", "Run stopped by the user: 0 of 1 model computed."},
        {1, 1, "divergence curves", "computed",
         "Run stopped by the user: 1 of 1 divergence curve computed; the run did not finish."},
        {0, 1, "windows of D", "computed", "Run stopped by the user: 0 of 1 window of D computed."},
        {0, 1, "smoothing passes", "computed", "Run stopped by the user: 0 of 1 smoothing pass computed."},
        {0, 1, "spectra", "computed", "Run stopped by the user: 0 of 1 spectrum computed."},
        {0, 1, "ROC analyses", "computed", "Run stopped by the user: 0 of 1 ROC analysis computed."},
        {0, 1, "radii", "computed", "Run stopped by the user: 0 of 1 radius computed."},
        {0, 0, "windows", "computed", "Run stopped by the user: no windows computed."},
        {2, 5, "shuffles", "done; nothing written", "Run stopped by the user: 2 of 5 shuffles done; nothing written."},
    };
    for (const NoteCase& c : cases)
        EXPECT_EQ(StoppedRunText(c.done, c.total, c.items, c.verb), c.text);
    EXPECT_EQ(StoppedRunText(3, 500, "surrogates"), cases[0].text);
}

// The text of the section that holds the note, from its heading on.
std::string SectionOf(const TOutput& out, const std::string& note)
{
    const std::size_t at = out.Text().find(note);
    std::size_t start = 0;
    for (std::size_t s : out.SectionStarts())
        if (s <= at)
            start = s;
    return out.Text().substr(start, at - start);
}

// How a section begins.
std::string Heading(const std::string& title) { return "<div class=\"box\"><h1>" + title + "</h1>"; }

TEST(StoppedRunNote, StandsUnderTheHeadingOfTheStoppedCommand)
{
    TOutput out;
    out.Heading("Kaplan-Meier");
    out.AppendText("survival table\r\n");

    // Stopped before its first pair: the command's section starts with the note.
    {
        const StoppedRunHeading named(&out, "Bivariate Correlation");
        AppendStoppedRunNote(out, 0, 45, "pairs");
    }
    const std::string first = StoppedRunText(0, 45, "pairs");
    EXPECT_EQ(SectionOf(out, first).find(Heading("Bivariate Correlation")), std::size_t{0}) << out.Text();
    EXPECT_EQ(SectionOf(out, first).find("survival table"), std::string::npos);

    // A command that wrote its heading keeps its note in its own section, and
    // a second note of the same command gets no second heading.
    {
        const StoppedRunHeading named(&out, "Frequency Table");
        out.Heading("Frequency Table");
        out.AppendText("rows\r\n");
        AppendStoppedRunNote(out, 1, 3, "columns");
        AppendStoppedRunNote(out, 2, 3, "columns");
    }
    const std::string text = out.Text();
    EXPECT_EQ(text.find(Heading("Frequency Table")), text.rfind(Heading("Frequency Table")));
    EXPECT_NE(SectionOf(out, StoppedRunText(2, 3, "columns")).find("rows"), std::string::npos);

    // Unnamed writers leave the report as it was.
    const std::size_t sections = out.SectionStarts().size();
    AppendStoppedRunNote(out, 1, 2, "runs");
    EXPECT_EQ(out.SectionStarts().size(), sections);
}

// A command that names no heading: a note it writes before a heading of its
// own starts a section titled as the user gave the command, by its menu item
// or its dialog's caption (as HTML), else by its progress window; a heading
// the command wrote keeps the note, and a second note of the run gets no
// second heading.
TEST(StoppedRunNote, ACommandThatNamesNoHeadingGetsItsMenuItemOrItsDialogsCaption)
{
    constexpr int kMenu = 9201, kPredict = 9202, kMatch = 9203, kDialog = 9204, kRun = 9205;
    platform::resources_registry::RegisterMenu(
        {kMenu, {{"&Analyses", 0, 0, {{"Nonlinear &Prediction...\tCtrl+P", kPredict}, {"&Matching...", kMatch}}}}});
    platform::DialogTemplate crossed;
    crossed.id = kDialog;
    crossed.caption = "Cross-Lyapunov <x & y>";
    crossed.rect = {0, 0, 100, 40};
    crossed.controls = {{platform::ControlKind::PushButton, kRun, "Run", {5, 5, 40, 14}}};
    platform::resources_registry::RegisterDialog(crossed);

    TOutput out;
    out.Heading("Kaplan-Meier");
    out.AppendText("survival table\r\n");
    platform::Window commands(nullptr);
    commands.Responses().Command(kPredict, [&] {
        AppendStoppedRunNote(out, 3, 40, "reference vectors");
        AppendStoppedRunNote(out, 0, 2, "passes");
    });
    commands.Responses().Command(kMatch, [&] {
        out.Heading("Matching");
        out.AppendText("pairs\r\n");
        AppendStoppedRunNote(out, 1, 2, "key cases");
    });
    commands.SendCommand(kPredict);
    const std::string predicted = SectionOf(out, StoppedRunText(0, 2, "passes"));
    EXPECT_EQ(predicted.find(Heading("Nonlinear Prediction")), std::size_t{0}) << out.Text();
    EXPECT_NE(predicted.find(StoppedRunText(3, 40, "reference vectors")), std::string::npos) << out.Text();
    EXPECT_EQ(out.Text().find(Heading("Nonlinear Prediction")), out.Text().rfind(Heading("Nonlinear Prediction")));

    commands.SendCommand(kMatch);
    EXPECT_EQ(SectionOf(out, StoppedRunText(1, 2, "key cases")).find(Heading("Matching")), std::size_t{0});
    EXPECT_EQ(out.Text().find(Heading("Matching")), out.Text().rfind(Heading("Matching"))) << out.Text();

    platform::Dialog dialog(nullptr, kDialog);
    dialog.Responses().Command(kRun, [&] { AppendStoppedRunNote(out, 0, 9, "surrogates"); });
    ASSERT_TRUE(dialog.Create());
    ASSERT_TRUE(platform::harness::ClickControl(dialog, kRun));
    EXPECT_EQ(SectionOf(out, StoppedRunText(0, 9, "surrogates")).find(Heading("Cross-Lyapunov &lt;x &amp; y&gt;")),
              std::size_t{0})
        << out.Text();
    dialog.Destroy();

    // A command no menu lists is named by the first progress window it
    // makes, shown or not; without one, and outside any command, the
    // report's sections stay as they were.
    commands.Responses().Command(kRun, [&] {
        const RepetitionProgress blocks(nullptr, "Stack Blocks...", 4, false);
        const RepetitionProgress inner(nullptr, "Kernel...", 4, false);
        AppendStoppedRunNote(out, 1, 4, "blocks");
    });
    commands.SendCommand(kRun);
    EXPECT_EQ(SectionOf(out, StoppedRunText(1, 4, "blocks")).find(Heading("Stack Blocks")), std::size_t{0})
        << out.Text();
    const std::size_t sections = out.SectionStarts().size();
    commands.Responses().Command(kRun, [&] { AppendStoppedRunNote(out, 1, 4, "runs"); });
    commands.SendCommand(kRun);
    AppendStoppedRunNote(out, 1, 5, "runs");
    EXPECT_EQ(out.SectionStarts().size(), sections);
}

// A script and its commands: a command's note under its own heading even
// when a command before it wrote a section; the script's note under the
// script's heading, not in its last command's section.
TEST(StoppedRunNote, CommandsOfAScriptEachHaveTheirSection)
{
    TOutput out;
    out.Heading("D2");
    {
        const StoppedRunHeading script(&out, "Script");
        {
            const StoppedRunHeading command(&out, "D2");
            out.Heading("D2");
            out.AppendText("d2 of the script\r\n");
        }
        {
            const StoppedRunHeading command(&out, "InputMatrix");
            AppendStoppedRunNote(out, 39, 40, "columns", "read");
        }
        AppendStoppedRunNote(out, 4, 8, "script lines", "run");
    }
    const std::string matrix = SectionOf(out, StoppedRunText(39, 40, "columns", "read"));
    EXPECT_EQ(matrix.find(Heading("InputMatrix")), std::size_t{0}) << out.Text();
    const std::string script = SectionOf(out, StoppedRunText(4, 8, "script lines", "run"));
    EXPECT_EQ(script.find(Heading("Script")), std::size_t{0}) << out.Text();
}

}  // namespace

// One note for each stop of a run: the notes of loops that one Stop ends
// give one, and a close that ends the run after an earlier Stop in it (a
// script that went on) gives its own.
TEST(StoppedRunNote, EachStopOfARunHasOneNote)
{
    TOutput out;
    const auto notes = [&out] {
        int n = 0;
        for (std::size_t at = out.Text().find("Run stopped by the user"); at != std::string::npos;
             at = out.Text().find("Run stopped by the user", at + 1))
            ++n;
        return n;
    };
    resources::RegisterAll();
    platform::Window owner(nullptr, "dialog");
    owner.Create();
    {
        platform::BusyGuard run;
        const StoppedRunHeading named(&out, "Script");
        {
            KernelProgress progress(&owner, "Fit...", KernelProgress::Buttons::kStop);
            ASSERT_NE(progress.Dialog(), nullptr);
            ASSERT_TRUE(platform::harness::ClickControl(*progress.Dialog(), KernelProgress::kStopId));
        }
        AppendStoppedRunNote(out, 1, 3, "columns");
        AppendStoppedRunNote(out, 1, 3, "columns");
        EXPECT_EQ(notes(), 1) << out.Text();
        platform::gStopRequested = 0;  // the script goes on to its next command
        platform::RequestStop();       // whose window is closed
        AppendStoppedRunNote(out, 0, 2, "pairs");
        EXPECT_EQ(notes(), 2) << out.Text();
        AppendStoppedRunNote(out, 0, 2, "pairs");
        EXPECT_EQ(notes(), 2) << out.Text();
    }
    platform::harness::ProcessEvents();
    platform::ClearStopRequests();
}
