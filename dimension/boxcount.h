#pragma once
// The box-counting dialog (50377, "Boxcount", modal): reads a series from a
// text file, counts occupied boxes of its delay embedding for 33 box sizes
// on one or several shifted grids, lists the pairs (log2 r, log2 n) and
// fits the dimension over a typed range or one found automatically.
// The pairs stay in the program until the next run of any box-counting
// dialog.

#include <memory>
#include <string>

#include "numeric/series.h"
#include "platform/dialog.h"
#include "platform/questions.h"

class TDataVerwaltenNew;

// The pairs of the last run and of the current fit, shared by all
// box-counting dialogs.
extern Series gBoxLogR;
extern Series gBoxLogN;
extern Series gBoxFitLogR;
extern Series gBoxFitLogN;

class boxcount : public platform::Dialog {
public:
    static constexpr int kResourceId = 50377;

    explicit boxcount(platform::Window* parent);
    ~boxcount() override;

    bool CanClose() override;
    void CmCancel() override;
    void CmFile();
    // A run shows "Boxcount..." progress with a Stop button; a stopped run
    // lists only the stopped note.
    void CmStart();
    void CmGraph();
    void CmSlope();
    void CmAuto();

    TDataVerwaltenNew& Workspace() { return *workspace_; }

private:
    void SetText(int id, const std::string& text);

    platform::FileDialogData fileData_;
    bool running_ = false;
    std::unique_ptr<TDataVerwaltenNew> workspace_;
};
