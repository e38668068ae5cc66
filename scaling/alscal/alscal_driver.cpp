// Entry of the scaling engine: files, option check, work area, solutions.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <new>
#include <string>

#include "scaling/alscal/alscal.h"
#include "scaling/alscal/alscal_state.h"
#include "scaling/alscal/f2c_io.h"

using alscal_io::Line;

// Runs one analysis from the parameter record to the closed report. Alscal resets the shared
// state, opens the units, has the options checked and the work area allocated, then AlscalDriver
// solves one dimensionality after another, from the highest down. The engine's routines share
// gAlscal, so two runs must not overlap. Progress and the early-end values are atomic for readers
// on other threads, while the poll pointer and the stop flag are plain and belong to the run's own
// thread. File errors, lack of memory and aborts arrive in Alscal as exceptions and become its
// return value 1.
AlscalState gAlscal;

namespace {

std::atomic<int> gProgress{0};
// The run's poll, and whether it has said stop: from then on every ask of
// the run hears it without asking again.
const ProgressPoll* gPoll = nullptr;
bool gStopAsked = false;
std::atomic<bool> gStoppedEarly{false};
// This and gLimit are not reset when a run starts, so they count only while gStoppedEarly is true.
std::atomic<int> gStoppedAt{0};
std::atomic<int> gLimit{0};


std::string& ReportFolderOverride()
{
    // Constructed on the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static std::string folder;
    return folder;
}

// A folder only this process writes to, so that the report never meets a
// user's file of the same name.
std::string folder;

std::string PrivateFolder()
{
    if (!folder.empty())
        return folder;
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the six X characters in place, so pattern then holds the real name. On
    // failure folder stays empty and the next call tries again.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zelvox-alscal-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
        // Exit handlers and static destructors run in reverse order, so this one, registered after
        // folder was constructed, still finds its value.
        folder = pattern;
        // Gone with the process, whatever a run left in it.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
    }
    return folder;
}

}  // namespace

std::string AlscalReportPath()
{
    // A folder that was set wins, and then no temporary folder is created.
    const std::string folder = ReportFolderOverride().empty() ? PrivateFolder() : ReportFolderOverride();
    return (folder.empty() ? std::string(".") : folder) + "/ALSCAL.OUT";
}

void SetAlscalReportFolder(const std::string& folder) { ReportFolderOverride() = folder; }

// Reads back the two data records, T values and then ns * S2 values, in the order they lie on the
// scratch unit. Rewinding before and after leaves the unit at its first record for whoever reads
// it next.
void AlscalRestoreData()
{
    AlscalState& g = gAlscal;
    alscal_io::Rewind(alscal_io::kScratchData);
    alscal_io::ReadRecord(alscal_io::kScratchData, g.Array(1), g.T);
    alscal_io::ReadRecord(alscal_io::kScratchData, g.Array(2), g.ns * g.S2);
    alscal_io::Rewind(alscal_io::kScratchData);
}

void AlscalDriver(const float* matrix, int& errorFlag)
{
    AlscalState& g = gAlscal;
    int allMissing = 0;
    AlscalReadData(matrix, allMissing);
    if (allMissing == 1) {
        errorFlag = 1;
        return;
    }
    // Values to estimate per dimension: with S = 10, ns = 3 and nwe = 3 it is 10 + 3 + 10 = 23, so
    // two dimensions make 46 parameters.
    long long perDimension = g.S;
    if (g.nwe == 1 || g.nwe == 3)
        perDimension += g.ns;
    if (g.nwe == 2 || g.nwe == 3)
        perDimension += g.S;
    // With ndim = 4 and ndmn = 2 there are three solutions, of 4, 3 and 2 dimensions.
    const int solutions = g.ndim - g.ndmn + 1;
    for (int s = 1; s <= solutions; ++s) {
        const long long parameters = (g.R + 1 - s) * perDimension;
        // The return leaves the loop for good, so the lower dimensionalities are not tried either.
        if (parameters > g.T) {
            Line("(//,' ALSCAL FATAL ERROR:  COMPUTATIONS TERMINATED',/,8X,'THE NUMBER OF PARAMETERS (',I5,"
                 "') EXCEEDS THE NUMBER',' OF OBSERVATIONS(',I5,').')")
                .I(static_cast<int>(parameters))
                .I(static_cast<int>(g.T))
                .Report();
            return;
        }
        // 46 parameters bring the warning below 115 observations, for data types 3 and 4 only.
        if (static_cast<float>(g.T) < 2.5f * parameters && (g.ndtyp == 3 || g.ndtyp == 4))
            Line("(//,' ALSCAL WARNING:',I5,' PARAMETERS,',I5,' OBSERVATIONS',/,8X,"
                 "'- THE NUMBER OF PARAMETERS BEING COMPUTED MAY BE TOO LARGE',/,8X,"
                 "'- OR THE NUMBER OF OBSERVATIONS MAY BE TOO SMALL',/,8X,'FOR RELIABLE RESULTS.')")
                .I(static_cast<int>(parameters))
                .I(static_cast<int>(g.T))
                .Twice();
        // Returning here keeps a stopped run a finished one. Otherwise the stop would be heard
        // inside the initial configuration, which throws and makes the result 1.
        if (s > 1 && AlscalStopAsked(0, g.maxit))
            return;
        AlscalInitialConfiguration(s);
        int terminated = 0;
        AlscalIterate(s, terminated);
        if (terminated == 0) {
            AlscalFitTables();
            AlscalOutput(s);
        }
    }
}

int AlscalProgress() { return gProgress.load(); }

AlscalEarlyEnd AlscalLastEarlyEnd() { return {gStoppedEarly.load(), gStoppedAt.load(), gLimit.load()}; }

void AlscalSetProgress(int percent) { gProgress = percent; }

bool AlscalStopAsked(int iterations, int limit)
{
    // Once stop has been said the poll is not called again and every later ask in the run returns
    // true.
    if (!gStopAsked) {
        if (!gPoll || !*gPoll || !(*gPoll)(gProgress.load()))
            return false;
        gStopAsked = true;
    }
    // Only the first ask that hears the stop records its counts. The driver asks again with 0
    // iterations before the next solution and would otherwise overwrite the real number.
    if (!gStoppedEarly.exchange(true)) {
        gStoppedAt = iterations;
        gLimit = limit;
    }
    return true;
}

int Alscal(const float* matrix, std::size_t matrixLength, const AlscalParams* params, const ProgressPoll& poll)
{
    gProgress = 0;
    // Only the address is kept, so the poll must live as long as the run; the pointer is cleared
    // at the end.
    gPoll = &poll;
    gStopAsked = false;
    gStoppedEarly = false;
    AlscalState& g = gAlscal;
    // Clears everything of the previous run, one-time flags such as cardsOpened and
    // asymmetricDataScaled included.
    g = AlscalState();
    g.matrixLength = matrixLength;
    g.reportPath = AlscalReportPath();
    int result = 0;
    try {
        alscal_io::OpenOwnFormatted(alscal_io::kReportUnit, g.reportPath);
        Line("(/,' Wait please!')").To(alscal_io::kConsoleUnit);
        alscal_io::OpenScratch(alscal_io::kScratchData);
        alscal_io::OpenScratch(alscal_io::kScratchWork);
        alscal_io::OpenScratch(alscal_io::kScratchRows);
        // Starts as a failure, so the run goes on only if the option check sets it to exactly 0.
        int errorFlag = -1;
        const AlscalParams record = *params;
        AlscalOptions(record, errorFlag);
        if (errorFlag == 0) {
            if (g.length > kAlscalMaxSize) {
                // The length is a wider integer than the format takes, so it is printed as
                // 2147483647 at the most.
                Line("(/,' ALSCAL FATAL ERROR:  NOT ENOUGH MEMORY AVAILABLE.',/,' *****RECOMPILE PROGRAM SO THAT "
                     "THE MAIN ROUTINE HAS ITS DIMENSION AND DATA STATEMENTS CHANGED TO READ:',//,"
                     "'          DIMENSION AREA(',I10,')',/,'          DATA MAXSIZ/',I10,'/',//,' *****RUN ABORTED.')")
                    .I(static_cast<int>(std::min<long long>(g.length, 2147483647LL)))
                    .I(static_cast<int>(std::min<long long>(g.length, 2147483647LL)))
                    .Twice();
            } else {
                g.work = AllocateZeroedWords(static_cast<std::size_t>(g.length));
                // 120,000,000 needs nine columns.
                Line("(/,' MAXIMUM PROBLEM SIZE :',I9,' WORDS',/,' REQUIRED PROBLEM SIZE:',I8)")
                    .I(static_cast<int>(kAlscalMaxSize))
                    .I(static_cast<int>(g.length))
                    .Report();
                AlscalDriver(matrix, errorFlag);
            }
        }
        // Closing inside the try block lets a Failure thrown by the close itself still turn into
        // result 1.
        alscal_io::Close(alscal_io::kReportUnit);
    } catch (const alscal_io::Failure& failure) {
        // The run ends here; what can still be written says why.
        const std::string what = failure.what();
        const char* unitName = failure.Unit() == alscal_io::kReportUnit ? "REPORT"
                               : failure.Unit() == alscal_io::kPunchUnit ? "NPLT"
                               : failure.Unit() == alscal_io::kCardUnit  ? "CARD INPUT (fort.1)"
                                                                          : "SCRATCH";
        Line message("(/,' ALSCAL FATAL ERROR:  FILE ',A,': ',A,'.',/,' *****RUN ABORTED.')");
        message.A(unitName).A(what);
        // Reporting can fail in the same way as the run did; a second failure is dropped and the
        // result is still 1. A report that never opened leaves just the console.
        try {
            if (alscal_io::IsOpen(alscal_io::kReportUnit))
                message.Report();
            message.To(alscal_io::kConsoleUnit);
        } catch (const alscal_io::Failure&) {
        }
        result = 1;
    } catch (const AlscalAbort&) {
        result = 1;
    } catch (const std::bad_alloc&) {
        try {
            Line("(/,' ALSCAL FATAL ERROR:  NOT ENOUGH MEMORY AVAILABLE.',/,' *****RUN ABORTED.')").Twice();
        } catch (const alscal_io::Failure&) {
        }
        result = 1;
    }
    // Reached after a normal end and after each exception caught above, so units and work area are
    // released either way.
    alscal_io::CloseAll();
    g.work.reset();
    g.missingFlag.reset();
    gPoll = nullptr;
    return result;
}
