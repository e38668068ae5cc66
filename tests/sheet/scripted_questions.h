#pragma once
// Answers the sheet's questions from a script and records what was asked.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "sheet/sheet_questions.h"

class ScriptedQuestions {
public:
    ScriptedQuestions()
    {
        questions.warn = [this](const std::string& text, const std::string& caption) {
            asked.push_back(caption + ": " + text);
        };
        questions.askYesNo = [this](const std::string& text, const std::string& caption) {
            asked.push_back(caption + "? " + text);
            const bool yes = !answers.empty() && answers.front();
            if (!answers.empty())
                answers.pop_front();
            return yes;
        };
        questions.chooseFile = [this](const SheetFileDialog& d) -> std::optional<std::string> {
            asked.push_back("dialog: " + d.title);
            dialogs.push_back(d);
            std::optional<std::string> path;
            if (!files.empty()) {
                path = files.front();
                files.pop_front();
            }
            return path;
        };
    }

    SheetQuestions questions;
    std::deque<bool> answers;                        // Yes or No, in order
    std::deque<std::optional<std::string>> files;    // dialog results, in order
    std::vector<std::string> asked;                  // "Warning: text", "Warning? text", "dialog: title"
    std::vector<SheetFileDialog> dialogs;
};
