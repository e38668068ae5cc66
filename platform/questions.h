#pragma once
// Every question the program asks the user (message boxes, file dialogs,
// pop-up menus) goes through one asker. The program's asker shows real
// dialogs; tests install a scripted one that answers from a queue and
// records what was asked.

#include <string>
#include <vector>

#include "platform/resource_registry.h"

namespace platform {

class Window;

struct Question {
    enum class Kind { MessageBox, OpenFile, SaveFile, PopupMenu };
    Kind kind = Kind::MessageBox;
    std::string text;      // message-box text
    std::string caption;   // message-box caption or file-dialog title
    unsigned flags = 0;    // MB_ flags of a message box
    // File dialogs: filter "Data files (*.dat)|*.dat|All files (*.*)|*.*",
    // the folder to start in and the proposed file name.
    std::string filter;
    std::string folder;
    std::string fileName;
    // Pop-up menus: the items with their enabled and checked states.
    std::vector<MenuItemTemplate> menu;
    int screenX = 0, screenY = 0;  // where the pop-up menu opens
};

struct Answer {
    int button = 0;        // IDOK, IDYES, ... of a message box
    bool accepted = false; // file dialog: a file was chosen
    std::string path;      // the chosen file
    int command = 0;       // pop-up menu: the chosen command, 0 for none
};

class QuestionAsker {
public:
    virtual ~QuestionAsker() = default;
    virtual Answer Ask(Window* owner, const Question& question) = 0;
};

// Installs an asker (null restores the program's own); returns the previous one.
QuestionAsker* SetQuestionAsker(QuestionAsker* asker);
QuestionAsker& CurrentQuestionAsker();

// A message box; returns the button pressed (IDOK, IDCANCEL, IDYES, IDNO...).
int MessageBox(Window* owner, const std::string& text, const std::string& caption, unsigned flags);

// Data of a common file dialog: in and out.
struct FileDialogData {
    std::string filter;    // "Description|*.ext|Description|*.ext"
    std::string folder;
    std::string fileName;  // proposed name; the chosen full path afterwards
    std::string defaultExtension;
    std::string title;
};

// Shows an open or save dialog; true when the user chose a file.
bool GetOpenFileName(Window* owner, FileDialogData& data);
bool GetSaveFileName(Window* owner, FileDialogData& data);

}  // namespace platform
