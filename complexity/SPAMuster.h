#pragma once
// The modeless dialog "SPA Muster-Analyse" (resource 50010): reads a coding
// file of therapy sessions, forms the therapist, client and joint patterns
// of every time point, sorts them, counts and ranks their frequencies and
// writes the results file. Its output is its results edit and that file.

#include <functional>
#include <string>

#include "complexity/pattern_analysis.h"
#include "platform/dialog.h"
#include "platform/questions.h"

namespace platform {
class Edit;
}

class SPAMuster : public platform::Dialog {
public:
    static constexpr int kResourceId = 50010;
    static constexpr int kPath = 50031;
    static constexpr int kFile = 50035;
    static constexpr int kReadData = 50042;
    static constexpr int kBuildPatterns = 50047;
    static constexpr int kSortPatterns = 50053;
    static constexpr int kFrequencyTable = 50058;
    static constexpr int kSaveResults = 50065;
    static constexpr int kFirstTime = 50107;
    static constexpr int kSecondTime = 50115;
    static constexpr int kResults = 50101;

    explicit SPAMuster(platform::Window* parent);
    ~SPAMuster() override;

    void CmFile();
    void CmReadData();
    void CmBuildPatterns();
    void CmSortPatterns();
    void CmFrequencyTable();
    void CmSaveResults();

    const PatternLists& Lists() const { return lists_; }

private:
    void Run(void (SPAMuster::*step)());
    // Runs step over the lists, which it changes all or not at all; false,
    // saying so with "n of 3 items verb", when Stop ended it.
    bool RunOnTheLists(const std::function<bool(PatternLists&, const ProgressPoll&)>& step, const char* items,
                       const char* verb);
    void ReadData();
    void SortPatterns();
    void FrequencyTable();
    void SaveResults();
    void Show(const std::string& text);
    void ShowSeries(const char* heading, const PatternList& list, int digits);
    void ShowTable(const char* heading, const PatternList& list, int digits);
    long ReadTime(const platform::Edit* edit) const;

    platform::Edit* path_;
    platform::Edit* results_;
    platform::FileDialogData fileData_;
    platform::Edit* firstTime_;
    platform::Edit* secondTime_;
    // Each dialog its own lists.
    PatternLists lists_;
};
