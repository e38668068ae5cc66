/*
 * Drives box counting from a dialog: a text file becomes a series, the series becomes pairs of
 * log2 r and log2 n, and the pairs become a fitted dimension. CmStart reads and checks the input,
 * runs one grid per iteration and replaces the shared pairs only when all iterations are through.
 * CmGraph, CmSlope and CmAuto work on those pairs and refuse while fewer than two exist. CmAuto
 * narrows the range itself, writes its bounds into the edit fields and ends in CmSlope, so typed
 * and found ranges go through the same fit.
 */
#include "dimension/boxcount.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <sstream>
#include <stdexcept>

#include "dimension/box_count_file.h"
#include "dimension/box_counting.h"
#include "dimension/dialog_settings.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/pumped_step.h"
#include "numeric/stopped_run_note.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/setting_refusal.h"
#include "dimension/d2_text.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "numeric/repetition_progress.h"
#include "sheet/memory_budget.h"

// Parallel vectors with pair i at index i of both, in ascending log2 r; the fits below rely on
// equal lengths and on that order.
Series gBoxLogR;
Series gBoxLogN;
Series gBoxFitLogR;
Series gBoxFitLogN;

namespace {

constexpr const char* kNoPairsYet = "No pairs to show: press Starten first. Sorry.";

constexpr std::size_t kReadLength = 10;
constexpr std::size_t kPathLength = 500;
// Below this drop of log2 n from one pair to the next the curve is flat.
constexpr double kFlatDrop = 0.15;

// Minus the slope and minus r of log2 n against log2 r over the pairs at
// 0-based positions from .. to.
StatRecord FitPairs(int from, int to)
{
    // Both ends are included, and a from above to gives two empty vectors. Slope and r keep their
    // own sign in the record; the callers negate them for printing and comparing.
    Series r, n;
    for (int i = from; i <= to; ++i) {
        r.push_back(gBoxLogR[i]);
        n.push_back(gBoxLogN[i]);
    }
    return DescriptiveStatisticsKernels::Regress(r, n, -1, -1, 0, 0.0, 0, 0);
}

}  // namespace

boxcount::boxcount(platform::Window* parent) : platform::Dialog(parent, kResourceId)
{
    workspace_ = std::make_unique<TDataVerwaltenNew>(parent, nullptr);
    for (int id : {50381, 50391, 50393, 50394, 50398, 50049, 50060, 50031, 50115})
        new platform::Edit(this, id);
    fileData_.filter = "Daten (*.dat)|*.dat|Textfiles (*.txt)|*.txt|Alle Dateien (*.*)|*.*|";
    fileData_.defaultExtension = "dat";
    auto& t = Responses();
    t.Command(50382, this, &boxcount::CmFile);
    t.Command(50378, this, &boxcount::CmStart, platform::BusyPolicy::Refused);
    t.Command(50035, this, &boxcount::CmGraph);
    t.Command(50042, this, &boxcount::CmSlope);
    t.Command(50083, this, &boxcount::CmAuto);
}

// Defined here, where TDataVerwaltenNew is complete: the header only declares the class, and the
// unique_ptr needs the full type to delete it.
boxcount::~boxcount() = default;

void boxcount::SetText(int id, const std::string& text) { SetDlgItemText(id, text); }

bool boxcount::CanClose()
{
    // The dialog stays while a run pumps messages inside CmStart.
    return !running_ && platform::Dialog::CanClose();
}

void boxcount::CmCancel()
{
    if (!running_)
        platform::Dialog::CmCancel();
}

void boxcount::CmFile()
{
    if (!platform::GetOpenFileName(this, fileData_))
        return;
    SetText(50381, fileData_.fileName);
}

// The file is read before the settings are judged, because the limits for embedding and vector
// spacing depend on how many numbers it holds.
void boxcount::CmStart()
{
    SetText(50075, "---");
    SetText(50031, "");
    const std::string path = ReadEditLine(*this, 50381, kPathLength);
    BoxCountSettings s;
    s.dimension = ReadEditInteger(*this, 50391, kReadLength);
    s.delay = ReadEditInteger(*this, 50393, kReadLength);
    s.spacing = ReadEditInteger(*this, 50394, kReadLength);
    const int iterations = ReadEditInteger(*this, 50398, kReadLength);

    DialogRunScope run(running_, [this](bool enable) { EnableChildren(enable); });
    // A long file reads for a while: its progress shows then, with Stop.
    // Both readings of its numbers see the same bytes, whatever another
    // program writes meanwhile.
    BoxCountFile file;
    {
        // The inner block ends the reading window before KernelProgress opens the one for the
        // counting.
        RepetitionProgress reading(this, "Boxcount...", 100, false);
        file = ReadBoxCountFile(path, reading.AsPoll());
    }
    switch (file.status) {
    case FileReadStatus::Ok:
        break;
    case FileReadStatus::Stopped:
        SetText(50031, StoppedRunText(0, iterations, "grid offsets"));
        return;
    case FileReadStatus::TooLarge:
        return SayRefusal(this, kTooManyBoxCountValues);
    case FileReadStatus::NoMemory:
        return SayRefusal(this, kNotEnoughMemory);
    default:
        return SayRefusal(this, "Die Datei konnte nicht geladen werden. Sorry.");
    }
    const long long n = file.count;
    // Counts below 1 or a series too short for one vector would wrap the
    // vector count.
    if (s.dimension < 1)
        return RefuseSetting(*this, "embedding dimension (at least 1)");
    if (s.delay < 1)
        return RefuseSetting(*this, "time spacing delay (at least 1)");
    if (s.spacing < 1)
        return RefuseSetting(*this, "vector spacing (at least 1)");
    if (iterations < 1)
        return RefuseSetting(*this, "iterations of the algorithm (at least 1)");
    // Dimension 3 with delay 10 spans 21 values, so a file of 20 has no vector: 20 - 1 - 20 is
    // negative. An empty file passes here and gets its own message further down.
    if (n > 0 && BoxVectorCount(n, s) < 1)
        return RefuseSetting(*this, "embedding (the file holds too few values for one vector)");
    // Each iteration counts the boxes of the whole series once more.
    if (!SettingWithin(this, iterations, 1, kLargestCount, "iterations of the algorithm") ||
        (n > 0 && !SettingWithin(this, s.spacing, 1, n, "vector spacing")))
        return;

    // The text stream ended before the n numbers.
    if (static_cast<long long>(file.series.size()) < n)
        return SayRefusal(this, "Die Datei konnte nicht geladen werden. Sorry.");
    if (n == 0)
        return SayRefusal(this, "File is empty. Sorry.");
    const Series& series = file.series;
    const double smallest = file.smallest, largest = file.largest;
    // BoxCountRun divides by largest minus smallest, so a constant series has no grid.
    if (smallest == largest)
        return SayInvalidSetting(this, "the file's values are all equal");

    // Collected apart from the shared vectors, so a stop or a memory shortage leaves the pairs of
    // the last finished run in place.
    BoxCountPairs pairs;
    KernelProgress progress(this, "Boxcount...", KernelProgress::Buttons::kStop);
    try {
        double r[kBoxSizes];
        int counts[kBoxSizes];
        for (int i = 0; i < iterations; ++i) {
            progress.SetPosition(100 * i / iterations);
            if (progress.StopPressed()) {
                // The list says why it is empty; the pairs of the last run stay.
                SetText(50031, StoppedRunText(i, iterations, "grid offsets"));
                return;
            }
            // Offsets from 1 up to below 2 fill the gap between two box sizes evenly in log2 r: 4
            // iterations use 1, 1.19, 1.41 and 1.68, which puts sizes at quarter steps between 2^k
            // and 2^(k+1).
            const double offset = std::pow(2.0, static_cast<double>(i) / iterations);
            if (!BoxCountRun(series, s, largest, smallest, offset, r, counts,
                             [&progress] { return progress.StopPressed(); })) {
                SetText(50031, StoppedRunText(i, iterations, "grid offsets"));
                return;
            }
            for (int k = 0; k < kBoxSizes; ++k)
                // log2 itself: a power of two gives its exponent exactly,
                // so a typed bound of 24 keeps the pair of 2^24.
                pairs.Add(std::log2(r[k]), std::log2(static_cast<double>(counts[k])));
        }
    } catch (const std::bad_alloc&) {
        SayRefusal(this, "Not enough memory. Sorry.");
        return;
    } catch (const std::length_error&) {
        // A vector asked for more elements than it can ever hold throws this instead of bad_alloc;
        // the user is told of the same shortage.
        SayRefusal(this, "Not enough memory. Sorry.");
        return;
    }
    progress.SetPosition(100);
    std::string list = " log2(r)\tlog2(n(N,r))\r\n";
    // Read appends, so the vectors are emptied first. The old fit goes too, since its pairs came
    // from the replaced run.
    gBoxLogR.clear();
    gBoxLogN.clear();
    gBoxFitLogR.clear();
    gBoxFitLogN.clear();
    pairs.Read(gBoxLogR, gBoxLogN);
    for (std::size_t i = 0; i < gBoxLogR.size(); ++i)
        list += Printf("%i: %8.4f\t%8.4f\r\n", static_cast<int>(i), gBoxLogR[i], gBoxLogN[i]);
    SetText(50031, list);
}

void boxcount::CmGraph()
{
    // The call below reads element 1, which needs two pairs.
    if (gBoxLogN.size() <= 1)
        return SayRefusal(this, kNoPairsYet);
    workspace_->ShowSeriesRange(gBoxLogN, nullptr, 0, gBoxLogN[1] + 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0.0);
}

void boxcount::CmSlope()
{
    // The old fit is dropped before the checks, so a refusal does not leave it standing beside a
    // new range.
    gBoxFitLogR.clear();
    gBoxFitLogN.clear();
    const double a = ReadEditNumber(*this, 50049, kReadLength);
    const double b = ReadEditNumber(*this, 50060, kReadLength);
    if (gBoxLogN.size() < 2)
        return SayRefusal(this, kNoPairsYet);
    for (std::size_t i = 0; i < gBoxLogR.size(); ++i)
        if (a <= gBoxLogR[i] && gBoxLogR[i] <= b) {
            gBoxFitLogR.push_back(gBoxLogR[i]);
            gBoxFitLogN.push_back(gBoxLogN[i]);
        }
    if (gBoxFitLogR.size() < 2)
        return SayInvalidSetting(this, "log (r) Minimum and Maximum (at least two pairs between them)");
    const StatRecord fit = DescriptiveStatisticsKernels::Regress(gBoxFitLogR, gBoxFitLogN, -1, -1, 0, 0.0, 0, 0);
    // n falls as r grows, so the dimension is minus the slope: a slope of -1.26 is shown as 1.26.
    SetText(50075, Printf("boxdim = %f", -fit.slope));
}

void boxcount::CmAuto()
{
    std::string protocol;
    gBoxFitLogR.clear();
    gBoxFitLogN.clear();
    const int N = static_cast<int>(gBoxLogN.size());
    SetText(50115, "");
    if (N < 2)
        return SayRefusal(this, kNoPairsYet);
    const Series& L = gBoxLogN;
    int highlights[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // lo and hi: 1-based positions of the first and last pair of the range.
    int lo = 1;
    // Skips a flat start. With L = 10, 10, 9.9, 9.2 the drops are 0, 0.1 and 0.7; the first above
    // 0.15 is found at i = 2, so lo becomes 3, the pair that begins the steep part. Without a
    // steep drop lo stays N and no slope is left to average.
    if (L[0] - L[1] <= kFlatDrop) {
        lo = N;
        for (int i = 1; i <= N - 2; ++i)
            if (L[i] - L[i + 1] > kFlatDrop) {
                lo = i + 1;
                break;
            }
    }
    double sum = 0;
    int slopes = 0;
    for (int i = lo - 1; i <= N - 2; ++i) {
        protocol += Printf("%i: %8.4f\r\n", i, L[i] - L[i + 1]);
        sum += L[i] - L[i + 1];
        ++slopes;
    }
    protocol += slopes > 0 ? Printf("\r\nam: %8.4f\r\n\r\n", sum / slopes) : std::string("\r\nam: not computable\r\n\r\n");
    auto line = [&protocol](const char* name, int index, const StatRecord& fit) {
        protocol += Printf("%s%i = %f; r = %f\r\n", name, index, -fit.slope, -fit.r);
    };
    const int P = N - (lo - 1);
    // The last fit of this loop and of the next one still holds 5 pairs: with N = 33 and lo = 1, j
    // ends at 28 and the fit covers positions 0 to 4. Fewer than 5 pairs give no fit at all.
    for (int j = 0; j <= P - 5; ++j)
        line("b", j, FitPairs(lo - 1, N - 1 - j));
    protocol += "\r\n";
    for (int k = 0; k <= P - 5; ++k)
        line("b", k, FitPairs(lo - 1 + k, N - 1));
    protocol += "\r\n";
    int hi = N;
    // Each step gives up one pair, at the start when the fit without leading pairs is at least as
    // good, else at the end. The test uses -r because r is negative on a falling curve. P keeps
    // its first value, so 33 pairs take 27 steps and leave 6.
    for (int t = 1; t < P - 5; ++t) {
        const StatRecord a = FitPairs(lo - 1 + t, hi - 1);
        const StatRecord b = FitPairs(lo - 1, hi - 1 - t);
        line("bOben", t, a);
        line("bUnten", t, b);
        if (-a.r >= -b.r)
            ++lo;
        else
            --hi;
    }
    SetText(50115, protocol);
    highlights[0] = lo;
    highlights[1] = hi;
    workspace_->ShowSeriesRange(gBoxLogN, highlights, 0, L[1] + 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0.0);
    // The fit range as log2 r of the first and last chosen pair, rounded
    // outward so that reading the texts back keeps both pairs.
    const double from = std::floor(gBoxLogR[lo - 1] * 1e6) / 1e6;
    // A log2 r of 7.1234567 would give 7.123456 as lower bound and 7.123457 as upper one.
    const double to = std::ceil(gBoxLogR[hi - 1] * 1e6) / 1e6;
    SetText(50049, Printf("%f", from));
    SetText(50060, Printf("%f", to));
    // Reads the two fields just written, so they must be set first. When no steep drop was found,
    // lo and hi are both N, and CmSlope refuses that single pair.
    CmSlope();
}
