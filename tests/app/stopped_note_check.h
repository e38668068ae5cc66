#pragma once
// The check that a stopped run's note says what happened, where it happened:
// in the report, every note the run wrote stands in a section the run itself
// began (the last heading before it was written by this run, not by an
// analysis before), and its sentence has one verb ("39 of 40 columns read.",
// never "39 of 40 columns read computed.").

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/stopped_run_note.h"

namespace apptest {

// The verbs of the note's first clause ("3 of 500 surrogates computed"):
// the participles the notes use, and every word ending in "ed".
inline int VerbsInStoppedNote(const std::string& clause)
{
    static const std::set<std::string> participles = {"read", "run", "done", "written", "made", "drawn",
                                                      "found", "kept", "taken", "begun", "built"};
    std::istringstream words(clause);
    int verbs = 0;
    for (std::string word; words >> word;)
        if (participles.count(word) != 0 || (word.size() > 3 && word.ends_with("ed")))
            ++verbs;
    return verbs;
}

// The first clause of each stopped-run note in written, in order: what
// follows "Run stopped by the user: " up to ';' or the line's end, without
// its full stop ("lags of y vs. x" keeps its own).
inline std::vector<std::string> StoppedNoteClauses(const std::string& written)
{
    const std::string note = kStoppedRunNoteStart;
    std::vector<std::string> clauses;
    for (std::size_t at = written.find(note); at != std::string::npos; at = written.find(note, at + note.size())) {
        const std::size_t start = at + note.size();
        const std::size_t end = written.find_first_of(";<\r\n", start);
        std::string clause = written.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (clause.ends_with('.'))
            clause.pop_back();
        clauses.push_back(clause);
    }
    return clauses;
}

// What a note's clause counts: its total and items without the verb ("3 of
// 120 columns computed" and "all 120 columns computed" count "120 columns",
// "no windows computed" counts "no windows").
inline std::string CountOfNote(const std::string& clause)
{
    std::istringstream in(clause);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    std::size_t first = 0;
    if (words.size() >= 4 && words[1] == "of")
        first = 2;
    else if (!words.empty() && words[0] == "all")
        first = 1;
    std::string count;
    for (std::size_t i = first; i + 1 < words.size(); ++i)
        count += (count.empty() ? "" : " ") + words[i];
    return count;
}

// written: what the run left, from its start on (its part of the report, or
// where the command writes instead); inReport: whether that is the report,
// whose sections the note must stand in; note: how the note begins (null:
// the stopped-run note).
inline void ExpectNoteUnderItsOwnHeading(const std::string& written, bool inReport = true,
                                         const char* noteStart = nullptr)
{
    const std::string note = noteStart ? noteStart : kStoppedRunNoteStart;
    std::size_t at = written.find(note);
    ASSERT_NE(at, std::string::npos) << "no stopped-run note in\n" << written;
    for (; at != std::string::npos; at = written.find(note, at + note.size())) {
        if (inReport) {
            const std::size_t heading = written.rfind("<h1>", at);
            EXPECT_TRUE(heading != std::string::npos)
                << "the note stands in a section the run did not begin:\n" << written.substr(at, 160);
        }
    }
    if (note != kStoppedRunNoteStart)
        return;
    for (const std::string& clause : StoppedNoteClauses(written))
        EXPECT_EQ(VerbsInStoppedNote(clause), 1) << "the note's count should read as a sentence: \"" << clause << "\"";
}

}  // namespace apptest
