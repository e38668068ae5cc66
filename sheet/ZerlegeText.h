#pragma once
// Dialog 50008: splits a tab-separated table file into one text file per
// column. The main window runs it modally (command 11205).

#include "platform/dialog.h"
#include "platform/questions.h"

namespace platform {
class CheckBox;
class Edit;
}

class ZerlegeText : public platform::Dialog {
public:
    explicit ZerlegeText(platform::Window* parent);

    // "Datei": the chosen path replaces the edit's text.
    void CmBrowse();
    // "Starten": splits the file the edit names.
    void CmStart();

private:
    platform::FileDialogData fileData_;
    platform::Edit* path_;
    // Shown but not read: the split always expects headings and TABs.
    platform::CheckBox* headings_;
    platform::CheckBox* tabSeparated_;
};
