/*
 * Reads a coding file into pattern lists, shows, sorts and counts them, and saves the results. All
 * steps work on the member lists_, so reading comes first, and the frequency lists have to be
 * built before the tables and complexity lines can draw on them. Reading, sorting, counting and
 * saving go through Run; sorting and counting also pass through RunOnTheLists, which lets them be
 * stopped. Output is appended to the results box, while failed reads and writes are told in
 * message boxes.
 */
#include "complexity/SPAMuster.h"

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "complexity/dialog_run.h"
#include "numeric/kernel_progress.h"
#include "numeric/pumped_step.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/send_ctrl_end.h"
#include "numeric/text_encoding.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "complexity/pattern_coding_file.h"
#include "sheet/WholeFileWriter.h"

SPAMuster::SPAMuster(platform::Window* parent) : platform::Dialog(parent, kResourceId)
{
    // The limit of 499 belongs with the cut to 499 characters in ReadData, and the 9 of the time
    // fields with the 8 characters used by ReadTime.
    path_ = new platform::Edit(this, kPath, 499);
    results_ = new platform::Edit(this, kResults);
    firstTime_ = new platform::Edit(this, kFirstTime, 9);
    secondTime_ = new platform::Edit(this, kSecondTime, 9);
    auto& t = Responses();
    using platform::BusyPolicy;
    t.Command(kFile, this, &SPAMuster::CmFile, BusyPolicy::Refused);
    t.Command(kReadData, this, &SPAMuster::CmReadData, BusyPolicy::Refused);
    t.Command(kBuildPatterns, this, &SPAMuster::CmBuildPatterns, BusyPolicy::Refused);
    t.Command(kSortPatterns, this, &SPAMuster::CmSortPatterns, BusyPolicy::Refused);
    t.Command(kFrequencyTable, this, &SPAMuster::CmFrequencyTable, BusyPolicy::Refused);
    t.Command(kSaveResults, this, &SPAMuster::CmSaveResults, BusyPolicy::Refused);
}

SPAMuster::~SPAMuster() = default;

// Takes a pointer to the member that does the work, so the commands share one way of locking the
// dialog's controls during a run.
void SPAMuster::Run(void (SPAMuster::*step)())
{
    RunDialogAnalysis(this, [this](bool on) { EnableChildren(on); }, [this, step] { (this->*step)(); });
}

// The lists are emptied even when the file dialog is cancelled; the path shown then stays as it
// was.
void SPAMuster::CmFile()
{
    if (platform::GetOpenFileName(this, fileData_))
        path_->SetText(fileData_.fileName);
    lists_.Clear();
}

void SPAMuster::CmReadData() { Run(&SPAMuster::ReadData); }
void SPAMuster::CmSaveResults() { Run(&SPAMuster::SaveResults); }

// Uses at most the first eight characters: 123456789 is read as 12345678.
long SPAMuster::ReadTime(const platform::Edit* edit) const
{
    return ReadTypedInteger(edit->GetText().substr(0, 8));
}

// Moves to the end first, so the text is appended wherever the user has left the caret.
void SPAMuster::Show(const std::string& text)
{
    SendCtrlEnd(*results_);
    results_->Insert(text);
}

// Shows at most the first ten patterns as a preview; an empty list gives the heading alone. The
// text is put together first and inserted once.
void SPAMuster::ShowSeries(const char* heading, const PatternList& list, int digits)
{
    std::string text = heading;
    for (std::size_t i = 0; i < list.size() && i < 10; ++i)
        text += ScreenSeriesRow(list[i], static_cast<int>(i), digits);
    Show(text);
}

void SPAMuster::ShowTable(const char* heading, const PatternList& list, int digits)
{
    std::string text = heading;
    // Declared outside the loop, so that one variable is handed from row to row. The rows must
    // therefore be formed in list order.
    double share = 0;
    const double records = static_cast<double>(lists_.therapist.size());
    for (std::size_t i = 0; i < list.size() && i < 10; ++i)
        text += TableRow(list[i], records, share, digits);
    Show(text);
}

void SPAMuster::ReadData()
{
    // Emptied before the checks, so that no failed or refused read leaves the patterns of an
    // earlier file in place.
    lists_.Clear();
    const std::string path = path_->GetText().substr(0, 499);
    const long t1 = ReadTime(firstTime_), t2 = ReadTime(secondTime_);
    // A path shorter than eight characters counts as no selection; C:\a.txt has exactly eight and
    // passes.
    if (path.size() < 8) {
        platform::MessageBox(this, "First select a file for analysis! Sorry.", "Warning",
                             platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    // A coding file of a million time points is tens of MB: it is read
    // buffer by buffer into the lists, under a progress that offers Stop.
    FileReadStatus read;
    {
        // The inner block ends the progress before any message is shown. The callback passes on
        // the percentage and answers whether Stop was pressed.
        KernelProgress progress(this, "", KernelProgress::Buttons::kStop);
        read = ReadCodingFile(path, t1, t2, lists_, [&progress](int percent) {
            progress.SetPosition(percent);
            return progress.StopPressed();
        });
    }
    if (read == FileReadStatus::Ok)
        return;
    // A stop is the user's own choice, so it is noted in the results box and raises no warning.
    if (read == FileReadStatus::Stopped) {
        Show(StoppedRunText(0, 1, "files", "read") + "\r\n");
        return;
    }
    const std::string message = read == FileReadStatus::CannotOpen ? "File could not be read: " + path + ". Sorry."
                                : read == FileReadStatus::TooLarge ? std::string(kTooManyCodingRecords)
                                                                   : std::string(FileReadMessage(read));
    platform::MessageBox(this, message, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
}

// Formats just a few rows of lists that already exist, so it does not go through Run. SortPatterns
// also calls it from inside a run to show the new order.
void SPAMuster::CmBuildPatterns()
{
    ShowSeries("Client\r\n\r\n", lists_.client, kClientDigits);
    ShowSeries("Therapist\r\n\r\n", lists_.therapist, kTherapistDigits);
}

bool SPAMuster::RunOnTheLists(const std::function<bool(PatternLists&, const ProgressPoll&)>& step,
                              const char* items, const char* verb)
{
    // The sorts of a hundred million records run for minutes: on a worker,
    // under a progress that shows once they have run a while and offers
    // Stop, which ends them with the lists as they were.
    RepetitionProgress progress(this, "", 100, false);
    // Written by the step on the worker and read by the polling callback on the other side, hence
    // atomic.
    std::atomic<int> percent{0};
    bool made = false;
    RunStoppableStep(
        lists_.joint.size(),
        [&](const ProgressPoll& poll) {
            // The step's percentage is stored for the display, and the answer of poll is handed
            // back so that the step learns of a Stop.
            made = step(lists_, [&](int p) {
                percent = p;
                return poll(p);
            });
        },
        [&] { return progress.Poll(percent); });
    // What the step did decides: one that ended its work before it heard
    // the Stop has changed the lists.
    if (made)
        return true;
    Show(StoppedRunText(0, 3, items, verb) + "\r\n");
    return false;
}

void SPAMuster::CmSortPatterns() { Run(&SPAMuster::SortPatterns); }
void SPAMuster::CmFrequencyTable() { Run(&SPAMuster::FrequencyTable); }

void SPAMuster::SortPatterns()
{
    // The rows are shown again only after a completed sort; after a Stop the lists have not
    // changed.
    if (RunOnTheLists(SortPatternSeries, "pattern series", "sorted; the lists are as they were"))
        CmBuildPatterns();
}

void SPAMuster::FrequencyTable()
{
    if (!RunOnTheLists(BuildFrequencyTables, "frequency tables", "built; the lists are as they were"))
        return;
    ShowTable("Client\r\n\r\n", lists_.clientFrequencies, kClientDigits);
    ShowTable("Therapist\r\n\r\n", lists_.therapistFrequencies, kTherapistDigits);
    char total[64];
    // Counts the entries of the joint frequency list, not the records read.
    std::snprintf(total, sizeof total, "\r\nPatern Total: %i\r\n", static_cast<int>(lists_.jointFrequencies.size()));
    Show(total);
}

void SPAMuster::SaveResults()
{
    // The same dialog data serves CmFile, so without this the name of the coding file would still
    // be in it. ReadData is not affected, as it takes its path from the edit.
    fileData_.fileName.clear();
    if (!platform::GetSaveFileName(this, fileData_))
        return;
    const std::string path = fileData_.fileName;
    // The question is put only for a file that exists, and any answer other than Yes leaves it
    // untouched.
    if (std::filesystem::exists(path) &&
        platform::MessageBox(this, "Die Datei existiert bereits. Überschreiben?", "Warning",
                             platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    // The whole file is built first and replaces the old one only when written.
    std::string bytes;
    RunPumpedStep(lists_.joint.size(), [&] {
        // The text is converted from UTF-8 to Windows-1252; a character without a counterpart
        // there becomes a question mark.
        bytes = Utf8ToWindows1252(PatternResultsText(lists_), UnmappedCharacter::kQuestionMark);
    });
    if (!WriteWholeFile(path, bytes)) {
        platform::MessageBox(this, "File could not be saved. Sorry.", "Warning",
                             platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    // The box shows the complexity lines of a saved file; the headings
    // "Klientin" and "Therapeut" name its sections and stay in the file.
    const int records = static_cast<int>(lists_.therapist.size());
    // Reached only after a successful write. Both lines use the therapist record count, as
    // ShowTable does.
    Show(ComplexityMeasure(lists_.clientFrequencies, records));
    Show(ComplexityMeasure(lists_.therapistFrequencies, records));
}
