#pragma once
// The questions the sheet asks the user: warnings, yes/no questions and
// file dialogs. The sheet window binds them to the toolkit's question
// interface; tests answer them by script.

#include <functional>
#include <optional>
#include <string>

struct SheetFileDialog {
    std::string title;             // "Open Work Sheet", "Append Data", "Save Work Sheet"
    std::string filter;            // "Work Sheet(*.dat)|*.dat|..."
    std::string defaultExtension;  // "dat"
    std::string initialFile;       // the file chosen last time in this dialog
    bool save = false;
};

class SheetQuestions {
public:
    // A message box with a warning icon and an OK button.
    std::function<void(const std::string& text, const std::string& caption)> warn;
    // A message box with a question icon and Yes and No; true for Yes.
    std::function<bool(const std::string& text, const std::string& caption)> askYesNo;
    // An open or save dialog; the chosen path, or nothing on Cancel.
    std::function<std::optional<std::string>(const SheetFileDialog& dialog)> chooseFile;

    void Warn(const std::string& text) const
    {
        if (warn)
            warn(text, "Warning");
    }
    // Without a binding nothing destructive is confirmed.
    bool AskYesNo(const std::string& text) const { return askYesNo ? askYesNo(text, "Warning") : false; }
    std::optional<std::string> ChooseFile(const SheetFileDialog& dialog) const
    {
        return chooseFile ? chooseFile(dialog) : std::nullopt;
    }
};
