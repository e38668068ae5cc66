// "QLT" in every mode and "QLTFD" in both output modes, run from the editor,
// against values computed without the program (data/make_qlt_layout_
// reference.R): every column and name of the sheet afterwards, the "Fehler"
// boxes, and every number and field written to the run text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "platform/test_harness.h"
#include "script_run_fixture.h"

namespace shelltest {
namespace {

class QltReferenceTest : public ScriptRunTest {
protected:
    void SetUp() override
    {
        ScriptRunTest::SetUp();
        ref = ReadReference("qlt_layout_reference.txt");
    }

    Series Ref(const std::string& name) { return ReferenceSeries(ref.at(name)); }

    std::vector<std::string> Names(const std::string& name)
    {
        std::vector<std::string> names = ref.at(name);
        for (std::string& n : names)
            std::replace(n.begin(), n.end(), '~', ' ');
        return names;
    }

    // Clears the sheet and fills it with the reference sheet's columns.
    void LoadSheet(const std::string& tag)
    {
        Store().Clear();
        const std::vector<std::string> names = Names(tag + "_names");
        for (std::size_t c = 1; c <= names.size(); ++c)
            Store().AddColumn(Ref(tag + "_c" + std::to_string(c)), names[c - 1].c_str(), static_cast<long>(c));
    }

    std::map<std::string, std::vector<std::string>> ref;
};

// A written text split into its fields without the numbers of six decimals
// ("#" in their place) and those numbers.
struct Written {
    std::string skeleton;
    std::vector<double> numbers;
};

Written Split(const std::string& text)
{
    static const std::regex number("-?[0-9]+\\.[0-9]{6}");
    Written w;
    std::size_t at = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
        w.skeleton += text.substr(at, static_cast<std::size_t>(it->position()) - at) + "#";
        w.numbers.push_back(std::stod(it->str()));
        at = static_cast<std::size_t>(it->position() + it->length());
    }
    w.skeleton += text.substr(at);
    return w;
}

// Same fields, and every number within the rounding of six decimals on both
// sides (the program's and the reference's printed value).
void ExpectSameText(const std::string& actual, const std::string& expected, const std::string& what)
{
    const Written a = Split(actual), e = Split(expected);
    ASSERT_EQ(a.skeleton, e.skeleton) << what;
    ASSERT_EQ(a.numbers.size(), e.numbers.size()) << what;
    for (std::size_t i = 0; i < a.numbers.size(); ++i)
        EXPECT_NEAR(a.numbers[i], e.numbers[i], 1.1e-6) << what << " number " << i;
}

std::string Format(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string Number(double v) { return Format("%0.6lf", v); }

TEST_F(QltReferenceTest, LayoutModesGiveTheReferenceSheetBoxesAndCheckLine)
{
    struct Case {
        const char* input;
        const char* tag;
        const char* mode;  // the parameter line
    };
    // Sheet A: a full export; B: a short one (columns 56 and 57 empty);
    // C: rows and columns for the cleaning; D: no flags and no first day.
    const Case cases[] = {
        {"qa_in", "qa_0", nullptr}, {"qa_in", "qa_5", "5"},        {"qa_in", "qa_m997", "-997"},
        {"qa_in", "qa_m998", "-998"}, {"qa_in", "qa_999", "999"},   {"qb_in", "qb_999", "999"},
        {"qb_in", "qb_m998", "-998"}, {"qb_in", "qb_m997", "-997"}, {"qc_in", "qc_m999", "-999"},
        {"qd_in", "qd_5", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::string tag = c.tag;
        LoadSheet(c.input);
        platform::harness::ScriptedAsker asker;
        asker.AnswerButton(platform::IDOK);
        asker.AnswerButton(platform::IDOK);
        const std::string text = RunScript(c.mode ? "QLT\r\n" + std::string(c.mode) + "\r\n" : "QLT\r\n");

        // The warnings: a box and a line each, missing flags first.
        const Series warn = Ref(tag + "_warn");
        std::vector<std::string> boxes;
        if (warn[0] == 1)
            boxes.push_back("Missings in den Daten");
        if (warn[1] == 1)
            boxes.push_back("Interpolation am Anfang oder am Ende");
        ASSERT_EQ(asker.Asked().size(), boxes.size());
        std::string expected = kStart;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(asker.Asked()[i].text, boxes[i]);
            EXPECT_EQ(asker.Asked()[i].caption, "Fehler");
            expected += "Fehler: " + boxes[i] + ": blatt\r\n";
        }

        // share, count, first and last day, month and year, span, five runs,
        // run of the sum; what cannot be given is an empty field
        const Series v = Ref(tag + "_check");
        ASSERT_EQ(v.size(), 15u);
        const auto i = [&](std::size_t k) { return v[k] == M ? "" : std::to_string(static_cast<long>(v[k])); };
        const auto date = [&](std::size_t k) {
            if (v[k] == M || v[k + 1] == M || v[k + 2] == M)
                return std::string();
            return Format("%02.0lf", v[k]) + "." + Format("%02.0lf", v[k + 1]) + "." + i(k + 2);
        };
        if (c.mode)
            expected += "\t" + (v[0] == M ? "" : Format("%f", v[0])) + "\t" + i(1);
        expected += "\t" + date(2) + "\t" + date(5) + "\t" + i(8) + "\t" + i(1);
        for (std::size_t k = 9; k < 15; ++k)
            expected += "\t" + i(k);
        ExpectSameText(text, expected + "\r\n" + kEnd, "run text");

        const std::vector<std::string> names = Names(tag + "_names");
        EXPECT_EQ(Store().GetNumColumns(), static_cast<long>(names.size()));
        for (std::size_t k = 1; k <= names.size(); ++k) {
            const long column = static_cast<long>(k);
            EXPECT_EQ(Name(column), names[k - 1]) << "column " << k;
            EXPECT_EQ(Column(column), Stored(Ref(tag + "_c" + std::to_string(k)))) << "column " << k;
        }
    }
}

TEST_F(QltReferenceTest, FluctuationSummaryAndRowsAgreeWithTheReference)
{
    // 1: ties, level steps and a gap; 2: two leading gaps, values 2 to 5;
    // 3: a steady rise (every series constant); 4: eight values (two
    // windows); 5: constant with a gap; 6: five values (no window).
    std::vector<Series> columns;
    for (int c = 1; c <= 6; ++c)
        columns.push_back(Ref("fd_in" + std::to_string(c)));
    FillSheet(columns);
    const std::string text = RunScript(
        "QLTFD\r\n-1\r\n0\r\nQLTFD\r\n-2\r\n0\r\nQLTFD\r\n-2\r\n1\r\nQLTFD\r\n-3\r\n0\r\n"
        "QLTFD\r\n-4\r\n1\r\nQLTFD\r\n-5\r\n0\r\nQLTFD\r\n-6\r\n0\r\nQLTFD\r\n1\r\n0\r\nx QLTFD y\r\n2\r\n1\r\n");

    // The summary line: z, peak and normalised entropy of D, F and D x F.
    const auto summary = [&](const std::string& tag) {
        std::string line = "blatt";
        for (const char* part : {"_z", "_peak", "_hn"})
            for (double x : Ref(tag + part))
                line += "\t" + Number(x);
        return line + "\r\n";
    };
    std::string expected = kStart;
    for (const char* tag : {"fd1_k0", "fd2_k0", "fd2_k1", "fd3_k0", "fd4_k1"})
        expected += summary(tag);
    // The constant column: the label alone. Five values give no window: the
    // peaks and z are not computable (missing), the entropies of nothing 0.
    expected += "blatt\r\n" + summary("fd6_k0");
    for (const char* tag : {"fd1_k0", "fd2_k1"}) {
        const Series d = Ref(std::string(tag) + "_D"), f = Ref(std::string(tag) + "_F"),
                     df = Ref(std::string(tag) + "_DF");
        const Series z = Ref(std::string(tag) + "_z"), h = Ref(std::string(tag) + "_h"),
                     hn = Ref(std::string(tag) + "_hn");
        ASSERT_FALSE(d.empty());
        for (std::size_t r = 0; r < d.size(); ++r) {
            expected += r == 0 ? "" : "blatt";
            for (double x : {d[r], f[r], df[r], z[0], z[1], z[2], h[0], h[1], h[2], hn[0], hn[1], hn[2]})
                expected += "\t" + Number(x);
            expected += "\t\r";
        }
    }
    ExpectSameText(text, expected + kEnd, "run text");
}

}  // namespace
}  // namespace shelltest
