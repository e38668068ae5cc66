/*
 * Runs the search and replace dialog: the fields start empty, and closing is refused until the
 * needed ones are filled. The texts reach the caller's strings only in CanClose, after both checks
 * have passed.
 */
#include "sheet/SuchenErsetzen.h"

#include "numeric/setting_refusal.h"
#include "platform/edit.h"
#include "resources/register_all.h"
#include "sheet/utf8_text.h"

namespace {

constexpr int kTextLimit = 20;  // with the terminator: 19 characters
constexpr std::size_t kMaxChars = kTextLimit - 1;

// Called inside the base class initializer, so the template is registered before Dialog's
// constructor receives its id.
int RegisteredTemplate(int resourceId)
{
    resources::RegisterSearchReplaceDialog();
    return resourceId;
}

}  // namespace

SuchenErsetzen::SuchenErsetzen(platform::Window* parent, int mode, std::string* searchText,
                               std::string* replaceText, int resourceId)
    : Dialog(parent, RegisteredTemplate(resourceId)),
      search_(new platform::Edit(this, 50036, kTextLimit)),
      replace_(new platform::Edit(this, 50031, kTextLimit)),
      searchText_(searchText),
      mode_(mode),
      replaceText_(replaceText)
{
}

void SuchenErsetzen::SetupWindow()
{
    Dialog::SetupWindow();
    if (mode_ == kSearchOnly)
        replace_->EnableWindow(false);
    search_->Clear();
    replace_->Clear();
    search_->SetFocus();
}

bool SuchenErsetzen::CanClose()
{
    // An empty value would search or replace nothing; the dialog stays.
    if (search_->GetText().empty()) {
        SayMissingSetting(this, "search text");
        return false;
    }
    // In search-only mode the second field is disabled and stays empty, so it must not block
    // closing.
    if (mode_ != kSearchOnly && replace_->GetText().empty()) {
        SayMissingSetting(this, "replace text");
        return false;
    }
    // Either pointer may be null; that text is then not handed over.
    if (searchText_)
        *searchText_ = Utf8Prefix(search_->GetText(), kMaxChars);
    if (replaceText_)
        *replaceText_ = Utf8Prefix(replace_->GetText(), kMaxChars);
    return true;
}
