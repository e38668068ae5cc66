#pragma once
// A script typed into the editor of the running program and run with the
// run button; the run text file comes back with its times masked.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell_fixture.h"
#include "numeric/TOutput.h"
#include "numeric/missing_value.h"
#include "numeric/text_encoding.h"
#include "script/script_data_sets.h"
#include "support/test_support.h"

namespace shelltest {

using testsupport::MakeTempFolder;
using testsupport::ReadFileText;

inline const std::string kStart = "\r\n\r\nSyntaxStart: hh:mm:ss\r\n\r\n";
inline const std::string kEnd = "\r\n\r\nSyntaxEnd: hh:mm:ss\r\n\r\n";
inline constexpr double M = kMissingValue;

inline std::string MaskTimes(const std::string& text)
{
    return std::regex_replace(text, std::regex("(Syntax(Start|End): )\\d\\d:\\d\\d:\\d\\d"), "$1hh:mm:ss");
}

// name -> values of the R reference file ("NA" is the missing value).
inline std::map<std::string, std::vector<std::string>> ReadReference(const std::string& file = "script_reference.txt")
{
    std::map<std::string, std::vector<std::string>> ref;
    std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, word;
        words >> name;
        if (name == "wordgrafik" || name == "erweitert") {
            ref[name] = {line.substr(name.size() + 1)};
            continue;
        }
        while (words >> word)
            ref[name].push_back(word);
    }
    return ref;
}

inline Series ReferenceSeries(const std::vector<std::string>& words)
{
    Series s;
    for (const std::string& w : words)
        s.push_back(w == "NA" ? M : std::stod(w));
    return s;
}

// Expected values with their trailing missing values cut off: the sheet
// keeps a column only up to its last valid cell.
inline Series Stored(Series s)
{
    while (!s.empty() && s.back() == M)
        s.pop_back();
    return s;
}

// Writes a work-sheet file: names, then rows of values with a decimal comma.
inline void WriteSheet(const std::string& path, const std::vector<std::string>& names, const std::vector<Series>& rows)
{
    std::ofstream out(path, std::ios::binary);
    for (std::size_t i = 0; i < names.size(); ++i)
        out << names[i] << (i + 1 < names.size() ? "\t" : "\r\n");
    for (const Series& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) {
            std::string v = std::to_string(row[i]);
            for (char& c : v)
                if (c == '.')
                    c = ',';
            out << v << (i + 1 < row.size() ? "\t" : "\r\n");
        }
}

class ScriptRunTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        folder = MakeTempFolder("script_run");
        for (Series& s : gScriptDataSets)
            s.clear();
        for (Series* s : {&gScriptScratchA, &gScriptScratchB, &gScriptScratchC})
            s->clear();
        Start("-");
    }

    ColumnStore& Store() { return main->Sheet()->Store(); }
    Syntax& Editor() { return *main->ScriptEditor(); }

    // Types the script into the editor, presses the run button and returns
    // the run text file with its times masked.
    std::string RunScript(const std::string& script)
    {
        Editor().SetText(script);
        // A graph window of the last run may have taken the keyboard.
        platform::harness::Activate(*frame);
        platform::harness::ProcessEvents();
        Editor().SetFocus();
        app->ToolBar()->IdleAction();
        EXPECT_TRUE(app->ToolBar()->PressButton(Syntax::kRunCommand));
        const std::string& report = main->Report()->Text();
        const std::size_t at = report.rfind("TEXT-OUTPUT(");
        if (at == std::string::npos)
            return "(no run text linked)";
        const int id = std::stoi(report.substr(at + 12));
        return MaskTimes(Windows1252ToUtf8(ReadFileText(TOutput::TextFilePath(id))));
    }

    Series Column(long c)
    {
        Series s;
        Store().GetColumn(s, c, 1, 1, -1, 0);
        return s;
    }

    std::string Name(long c)
    {
        std::string name;
        Store().CopyColumnName(c, name);
        return name;
    }

    void FillSheet(const std::vector<Series>& columns)
    {
        for (std::size_t c = 0; c < columns.size(); ++c)
            Store().AddColumn(columns[c], ("v" + std::to_string(c + 1)).c_str(), 0);
    }

    std::string folder;
};

}  // namespace shelltest
