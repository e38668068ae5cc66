/*
 * Shows the caller's string in the edit and writes the edited text back through the reference
 * name_ when CanClose runs, so that string must outlive the dialog.
 */
#include "sheet/ItemInfo.h"

#include "platform/edit.h"
#include "sheet/sheet_limits.h"
#include "sheet/utf8_text.h"

ItemInfo::ItemInfo(platform::Window* parent, std::string& name, int resourceId)
    : platform::Dialog(parent, resourceId), edit_(new platform::Edit(this, kNameEditId, 60)), name_(name)
{
}

void ItemInfo::SetupWindow()
{
    platform::Dialog::SetupWindow();
    edit_->Clear();
    edit_->SetText(name_);
    edit_->SetFocus();
}

bool ItemInfo::CanClose()
{
    name_ = Utf8Prefix(edit_->GetLine(0), kMaxColumnNameLength);
    return true;
}
