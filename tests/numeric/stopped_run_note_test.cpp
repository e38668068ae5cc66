// The report's note after Stop: its sentence, and the section it stands in.

#include "numeric/TOutput.h"
#include "numeric/stopped_run_note.h"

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
