#pragma once
// A dialog built from a template of the resource registry. Modal dialogs
// run Execute (with an owner: the other windows wait; without an owner: a
// local loop runs while the other windows stay usable); modeless dialogs
// are made with Create and shown with ShowWindow.

#include <functional>
#include <string>

#include "platform/resource_registry.h"
#include "platform/window.h"

namespace platform {

class Dialog : public Window {
public:
    Dialog(Window* parent, int resourceId);
    ~Dialog() override;

    // Runs the dialog modally and returns the result it was closed with
    // (IDOK, IDCANCEL, ...), or -1 when its template is missing.
    int Execute();
    bool Create() override;
    void Destroy(int result = IDCANCEL) override;
    bool AutoCreate() const override { return false; }

    // The default table maps IDOK and IDCANCEL here. OK closes after
    // CanClose agrees; Cancel closes at once.
    virtual void CmOk();
    virtual void CmCancel();

    // Closing a dialog (Escape, its close box, Alt+F4, its Cancel button)
    // while a computation runs waits until the computation has returned; its
    // OK button is refused while its own run goes. When the dialog belongs
    // to the computation (its command started it from the dialog or from a
    // window inside it, or the computation's run made the dialog, as its
    // progress window) the close asks the run to stop first (RequestStop of
    // platform/stop_state.h). A dialog that the run shows modally and waits
    // for closes at once.
    bool OwnsRunningComputation() const;
    // Whether the running computation shows the dialog modally and waits for it.
    bool WaitedForByTheComputation() const;
    // Applies the rule above to a close asked now: true when the close was
    // put off until the computation returns.
    bool CloseWaitsForTheRun();
    // A dialog of work that goes on beside the computations (the progress
    // window of a graph's drawing): whenever it is made, it belongs to no
    // run, and closing it neither waits for a computation nor stops one.
    void StandBesideRuns() { besideRuns_ = true; }
    bool StandsBesideRuns() const { return besideRuns_; }

    int GetResourceId() const { return resourceId_; }
    bool IsModal() const { return loop_ != nullptr; }
    int GetResult() const { return result_; }
    // Pixels of one dialog unit horizontally (cx / 4) and vertically (cy / 8).
    Size GetBaseUnits() const { return baseUnits_; }
    Rect MapDialogRect(const DialogRect& r) const;

    // Text of a template control (with or without a wrapper object).
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;

    // A modeless dialog deletes its object after it was closed (the default);
    // a program that keeps a pointer to it can turn this off.
    void SetDeleteOnClose(bool deleteOnClose) { deleteOnClose_ = deleteOnClose; }

    // Observer told when a dialog has been created and shown (tests answer
    // modal dialogs through it). Returns the previous observer.
    using ShownObserver = std::function<void(Dialog&)>;
    static ShownObserver SetShownObserver(ShownObserver observer);

protected:
    void CreateNative(Window* nativeParent) override;

private:
    void NotifyShown();
    // Closes the native dialog where making or showing it failed part way
    // (the object is not deleted: its caller still has it).
    void DropNative() noexcept;
    int resourceId_;
    int result_ = 0;
    Size baseUnits_;
    void* loop_ = nullptr;  // the local event loop of Execute
    bool deleteOnClose_ = true;
    bool executing_ = false;
    long createdInRun_ = 0;  // the run the dialog was made in (0: none)
    bool besideRuns_ = false;
};

}  // namespace platform
