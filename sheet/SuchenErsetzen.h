#pragma once
// Dialog 50018: asks for the value to find and, in search-and-replace mode,
// for its replacement. On "Search" each text (at most 19 characters) goes
// to the caller's string.

#include <string>

#include "platform/dialog.h"

namespace platform {
class Edit;
}

class SuchenErsetzen : public platform::Dialog {
public:
    static constexpr int kSearchOnly = 1;
    static constexpr int kSearchAndReplace = 0;

    SuchenErsetzen(platform::Window* parent, int mode, std::string* searchText, std::string* replaceText,
                   int resourceId = 50018);

    void SetupWindow() override;
    bool CanClose() override;

private:
    platform::Edit* search_;
    platform::Edit* replace_;
    std::string* searchText_;
    int mode_;
    std::string* replaceText_;
};
