/*
 * Drives the reliability dialog through the platform harness with the typing, picking and clicking
 * a user would do. A test calls Open first, because it stores the pointer that the input helpers,
 * Selected and Result all dereference without a check. Result then hands back the text of the
 * result edit, and NumbersAfter turns one line of it into doubles a test can compare.
 */
#pragma once
// The whole program, headless, for the reliability dialog: fills sheet
// columns, opens the dialog by command 11197, picks list entries, types,
// presses buttons and reads the result edit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell_fixture.h"
#include "numeric/TOutput.h"
#include "numeric/fixture_reader.h"
#include "numeric/message_pump.h"
#include "platform/edit.h"
#include "platform/list_box.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "scaling/reliability/Reliability.h"

class ReliabilityTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Start("-");
    }

    Series Column(long column)
    {
        Series s;
        Store().GetColumn(s, column, 1, 1, -1, 0);
        return s;
    }

    Reliability& Open()
    {
        dialog = OpenedBy<Reliability>(11197);
        // Throws because gtest's ASSERT macros need a function returning void, and this one
        // returns a reference.
        if (!dialog)
            throw std::runtime_error("no reliability dialog opened");
        platform::harness::Activate(*dialog);
        return *dialog;
    }

    void Type(int id, const std::string& text)
    {
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(platform::harness::ReplaceText(*dialog, id, text)) << id;
        ASSERT_EQ(platform::harness::ControlText(*dialog, id), text) << id;
    }

    // A click on an entry of a multiple-selection list toggles it.
    void Pick(int list, int index) { ASSERT_TRUE(platform::harness::PickListItem(*dialog, list, index)) << list; }
    void Press(int id) { ASSERT_TRUE(platform::harness::ClickControl(*dialog, id)) << id; }
    bool Selected(int list, int index)
    {
        auto* l = dynamic_cast<platform::ListBox*>(dialog->ChildWithId(list));
        // False also when the id belongs to no list box, not just for an unselected entry.
        return l && l->GetSel(index);
    }
    std::string Result() { return platform::harness::ControlText(*dialog, Reliability::kResult); }

    // The numbers that follow "key" in the result text, up to the line end.
    static std::vector<double> NumbersAfter(const std::string& text, const std::string& key, std::size_t from = 0)
    {
        std::vector<double> v;
        const std::size_t at = text.find(key, from);
        if (at == std::string::npos)
            return v;
        std::size_t end = text.find('\n', at);
        std::string rest = text.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
        // Blanks whatever cannot belong to a number. With key "Alpha", the line "Alpha = 0.85 (12
        // items)" leaves the words 0.85, 12 and the "e" of "items"; stod throws on that "e", the
        // catch drops it, and the result is {0.85, 12}.
        for (char& c : rest)
            if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == 'e'))
                c = ' ';
        std::istringstream in(rest);
        std::string word;
        while (in >> word)
            try {
                v.push_back(std::stod(word));
            } catch (...) {
            }
        return v;
    }

    static std::string F(const char* format, double v)
    {
        char text[64];
        std::snprintf(text, sizeof text, format, v);
        return text;
    }

    Reliability* dialog = nullptr;
};
