#pragma once
// The rename dialog of a column (dialog 50013, caption "Item"): an edit of
// at most 59 characters with the current name, OK and Cancel. OK copies
// the edit's first line into the caller's name; Cancel leaves it.

#include <string>

#include "platform/dialog.h"

namespace platform {
class Edit;
}

class ItemInfo : public platform::Dialog {
public:
    static constexpr int kResourceId = 50013;
    static constexpr int kNameEditId = 50380;

    ItemInfo(platform::Window* parent, std::string& name, int resourceId = kResourceId);

    void SetupWindow() override;
    bool CanClose() override;

private:
    platform::Edit* edit_;
    std::string& name_;
};
