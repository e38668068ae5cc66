/*
 * Turns the merge dialog's controls into one RunMerge call. The constructor ties each row's button
 * to CmBrowseFile and binds questions_ to this window; CmStart gathers the controls into a
 * MergeSettings and hands it on with those questions.
 */
#include "sheet/DateienZusammen.h"

#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "resources/file_tool_dialogs.h"
#include "sheet/DialogQuestions.h"

namespace {

// Check box, edit and "Datei" button of each row.
constexpr int kRowIds[kMergeRows][3] = {
    {50030, 50036, 50042}, {50048, 50055, 50058}, {50066, 50073, 50076}, {50084, 50092, 50097},
    {50106, 50115, 50119}, {50127, 50135, 50138}, {50145, 50151, 50155}, {50159, 50165, 50169},
    {50175, 50181, 50184}, {50189, 50194, 50196},
};

// Called while the base class is being initialized, so the template is registered before Dialog
// receives its number.
int RegisteredTemplate()
{
    resources::RegisterMergeFilesDialog();
    return 50004;
}

}  // namespace

DateienZusammen::DateienZusammen(platform::Window* parent, ShuffleOnce randomOrder, TOutput* report)
    : Dialog(parent, RegisteredTemplate()), randomOrder_(std::move(randomOrder)), report_(report)
{
    auto& table = Responses();
    for (std::size_t k = 0; k < kMergeRows; ++k) {
        use_[k] = new platform::CheckBox(this, kRowIds[k][0]);
        paths_[k] = new platform::Edit(this, kRowIds[k][1], 501);
        // k is captured by value, so button 50042 keeps calling CmBrowseFile(0) after the loop has
        // moved on.
        table.Command(kRowIds[k][2], [this, k] { CmBrowseFile(k); });
    }
    surrogate_ = new platform::CheckBox(this, 50212);
    model_ = new platform::CheckBox(this, 50206);
    table.Command(50201, this, &DateienZusammen::CmStart, platform::BusyPolicy::Refused);
    // The bound functions keep a reference to fileData_, so questions_ must not be used after this
    // dialog is gone.
    BindDialogQuestions(questions_, this, fileData_);
}

void DateienZusammen::CmBrowseFile(std::size_t row)
{
    // The save dialog of an earlier run may have left its name, title and filter here.
    fileData_.fileName.clear();
    fileData_.title.clear();
    fileData_.filter.clear();
    if (platform::GetOpenFileName(this, fileData_))
        paths_[row]->SetText(fileData_.fileName);
}

void DateienZusammen::CmStart()
{
    MergeSettings settings;
    for (std::size_t k = 0; k < kMergeRows; ++k) {
        settings.ticked[k] = use_[k]->GetCheck() == platform::BF_CHECKED;
        settings.paths[k] = paths_[k]->GetText();
    }
    settings.shuffle = surrogate_->GetCheck() == platform::BF_CHECKED;
    settings.model = model_->GetCheck() == platform::BF_CHECKED;
    // The result is dropped because RunMerge itself warns or reports.
    RunMerge(settings, questions_, randomOrder_, report_);
}
