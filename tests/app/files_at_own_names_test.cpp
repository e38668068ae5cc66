// The files the program reads by names of its own (the start page, what a
// page names, the report's template, the folder settings, the installed
// files it copies, ALSCAL's card file, the engine's report) with something
// hostile at the name: a sparse file of 64 GB, a FIFO that nobody writes,
// a folder. Each read ends at once, holds no more memory than its limit,
// never waits on the FIFO, and of the large file says that it holds more
// than the limit, naming the file and the limit, or shows only what lies
// within it.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/sheet_scaling.h"
#include "numeric/THtmlWindow.h"
#include "numeric/TOutput.h"
#include "numeric/data_folders.h"
#include "numeric/report_fixture.h"
#include "platform/html_view.h"
#include "platform/test_harness.h"
#include "scaling/alscal/alscal.h"
#include "scaling/alscal_fixture.h"
#include "script/commands/scaling_report_copy.h"
#include "support/fifo_watch.h"

namespace {

namespace fs = std::filesystem;
namespace harness = platform::harness;

// The peak of this process's resident memory since Reset, above what it
// held at the reset, in bytes.
class PeakMemory {
public:
    // False when the system keeps no peak that a process may reset.
    bool Reset()
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        start_ = Status("VmRSS");
        return clear.good() && start_ > 0;
    }
    double Above() const { return Status("VmHWM") - start_; }

private:
    static double Status(const std::string& field)
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.compare(0, field.size() + 1, field + ":") == 0)
                return std::atof(line.c_str() + field.size() + 1) * 1024;
        return 0;
    }
    double start_ = 0;
};

class FilesAtOwnNames : public ReportFolderTest {
public:
    using ReportFolderTest::DataFolder;
    using ReportFolderTest::documents_;

    void TearDown() override
    {
        host_.reset();
        harness::ProcessEvents();
        ReportFolderTest::TearDown();
    }

    // The report view in a window as the program makes it at start (it
    // shows the start page); the text it shows.
    std::string StartedView()
    {
        host_ = std::make_unique<platform::Window>(nullptr, "host");
        view_ = new THtmlWindow(host_.get());
        new TOutput(view_, host_.get());
        EXPECT_TRUE(host_->Create());
        host_->MoveWindow(0, 0, 500, 300);
        view_->MoveWindow(0, 0, 500, 300);
        host_->ShowWindow(platform::SW_SHOW);
        harness::ProcessEvents();
        return view_->View().PlainText();
    }

    // The warnings said so far, one after the other.
    std::string Said() const
    {
        std::string said;
        for (const auto& [caption, text] : Problems())
            said += caption + ": " + text + "\n";
        return said;
    }

    std::string OutputFolder()
    {
        fs::create_directories(DataFolder() + "Output/style");
        fs::create_directories(DataFolder() + "Output/templates");
        return DataFolder() + "Output/";
    }
    std::string ProgramFolder()
    {
        const std::string folder = documents_ + "program/";
        fs::create_directories(folder);
        setenv("ZELVOX_PROGRAM_DIR", folder.c_str(), 1);
        return folder;
    }

    std::unique_ptr<platform::Window> host_;
    THtmlWindow* view_ = nullptr;
};

// Changes the working folder for a while (the card file lies in it).
class InFolder {
public:
    explicit InFolder(const std::string& folder) : old_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(old_); }

private:
    fs::path old_;
};

// A name the program reads by itself, and the read as the program does it.
struct OwnName {
    const char* what;
    // Makes the folders and gives the name.
    std::function<std::string(FilesAtOwnNames&)> name;
    // Reads it (with "marker" in a file that reads well) and tells what the
    // program showed, wrote or said.
    std::function<std::string(FilesAtOwnNames&)> read;
    // A file that reads well, holding "marker".
    std::string good;
    // What the read of that file shows, and the others do not (nullptr:
    // what every read shows, whatever lies at the name).
    const char* goodShows;
    // The limit, and how a refusal of a larger file gives it.
    std::size_t limitBytes;
    const char* limit;
    // How the refusal names the file (nullptr: by its whole path).
    const char* named = nullptr;
};

std::vector<OwnName> OwnNames()
{
    const auto page = [](const char* text) {
        return std::string("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"style/common.css\"></head>"
                           "<body>") + text + "</body></html>\n";
    };
    return {
        {"the start page", [](FilesAtOwnNames& t) { return t.OutputFolder() + "start.htm"; },
         [](FilesAtOwnNames& t) {
             const std::string shown = t.StartedView();
             return shown + "\n" + t.Said();
         },
         page("marker"), "marker", 1u << 16, "64 KB"},
        {"a page a link leads to",
         [](FilesAtOwnNames& t) { return t.OutputFolder() + "out11.txt"; },
         [](FilesAtOwnNames& t) {
             t.StartedView();
             platform::HtmlView& view = t.view_->View();
             view.Navigate("file://" + t.OutputFolder() + "out11.txt", platform::HtmlView::LargestWholePageBytes());
             return view.PlainText() + "\n" + t.Said();
         },
         "marker\n", "marker", 32u << 20, "32 MB"},
        {"the style sheet a page names",
         [](FilesAtOwnNames& t) { return t.OutputFolder() + "style/common.css"; },
         [=](FilesAtOwnNames& t) {
             // Every read shows the page, with its style or without.
             std::ofstream(t.OutputFolder() + "start.htm") << page("Welcome");
             const std::string shown = t.StartedView();
             return shown + "\n" + t.Said();
         },
         "body { color: red; } /* marker */", nullptr, 1u << 20, "1 MB"},
        {"a picture a page shows",
         [](FilesAtOwnNames& t) { return t.OutputFolder() + "picture.png"; },
         [](FilesAtOwnNames& t) {
             std::ofstream(t.OutputFolder() + "start.htm") << "<html><body><img src=\"picture.png\">Welcome</body></html>\n";
             const std::string shown = t.StartedView();
             return shown + "\n" + t.Said();
         },
         "marker", nullptr, 16u << 20, "16 MB"},
        {"the report's template",
         [](FilesAtOwnNames& t) { return t.OutputFolder() + "templates/template.htm"; },
         [](FilesAtOwnNames& t) {
             TOutput out;
             out.SetupWindow();
             return out.Text() + "\n" + t.Said();
         },
         "<html><body>marker\r\n", "marker", 16u << 20, "16 MB"},
        {"the folder settings",
         [](FilesAtOwnNames& t) {
             const std::string home = t.documents_ + "home";
             fs::create_directories(home + "/marker");
             fs::create_directories(t.documents_ + "config");
             setenv("HOME", home.c_str(), 1);
             setenv("XDG_CONFIG_HOME", (t.documents_ + "config").c_str(), 1);
             unsetenv("ZELVOX_DOCUMENTS_DIR");
             return t.documents_ + "config/user-dirs.dirs";
         },
         [](FilesAtOwnNames& t) {
             const std::string folder = GetDataFolder();
             return folder + "\n" + t.Said();
         },
         "XDG_DOCUMENTS_DIR=\"$HOME/marker\"\n", "marker", 1u << 20, "1 MB"},
        {"the installed template", [](FilesAtOwnNames& t) { return t.ProgramFolder() + "template.htm"; },
         [](FilesAtOwnNames& t) {
             PrepareOutputFolder();
             return testsupport::ReadFileText(t.DataFolder() + "Output/templates/template.htm") + "\n" + t.Said();
         },
         "<html><body>marker\r\n", "marker", 16u << 20, "16 MB"},
        {"the installed style sheet", [](FilesAtOwnNames& t) { return t.ProgramFolder() + "common.css"; },
         [](FilesAtOwnNames& t) {
             PrepareOutputFolder();
             return testsupport::ReadFileText(t.DataFolder() + "Output/style/common.css") + "\n" + t.Said();
         },
         "body { color: red; } /* marker */", "marker", 1u << 20, "1 MB"},
        // The configuration of 8 stimuli in 2 dimensions read from cards: a
        // format card and 8 rows of 2 values, at most a KB a line.
        {"ALSCAL's card file",
         [](FilesAtOwnNames& t) {
             fs::create_directories(t.documents_ + "run");
             return t.documents_ + "run/fort.1";
         },
         [](FilesAtOwnNames& t) {
             const InFolder in(t.documents_ + "run");
             SetAlscalReportFolder(t.documents_ + "run");
             std::vector<double> d(64);
             for (int k = 0; k < 8; ++k)
                 for (int j = 0; j < 8; ++j)
                     d[static_cast<std::size_t>(k * 8 + j)] = std::abs(k - j) + 0.1 * ((k * j) % 3);
             const std::vector<float> m = alscal_test::LowerMatrix(8, d);
             AlscalParams p = alscal_test::TemplateRecord(8);
             p.INITX = 2;
             const int rc = Alscal(m.data(), m.size(), &p);
             const std::string report = testsupport::ReadFileText(t.documents_ + "run/ALSCAL.OUT");
             SetAlscalReportFolder("");
             return "rc " + std::to_string(rc) + "\n" + report;
         },
         [] {
             std::string cards = "(2F10.4)\n";
             for (int i = 0; i < 8; ++i)
                 cards += "    " + std::to_string(i) + ".0000    1.0000\n";
             return cards + "marker\n";
         }(),
         " INITIAL STIMULUS SPACE", 17u << 10, "17 KB", "fort.1"},
        {"the engine's report, copied into the run text",
         [](FilesAtOwnNames& t) {
             fs::create_directories(t.documents_ + "engine");
             return t.documents_ + "engine/ALSCAL.OUT";
         },
         [](FilesAtOwnNames& t) {
             std::string copied, refusal;
             const bool ok = CopyScalingReport(t.documents_ + "engine/ALSCAL.OUT",
                                               [&](std::string_view bytes) { copied += bytes; }, &refusal);
             return std::string(ok ? "copied " : "refused ") + copied + "\n" + refusal;
         },
         " STRESS marker\n", "marker", std::size_t{1} << 30, "1 GB"},
        {"the engine's report, copied into the report",
         [](FilesAtOwnNames& t) {
             fs::create_directories(t.documents_ + "engine");
             return t.documents_ + "engine/ALSCAL.OUT";
         },
         [](FilesAtOwnNames& t) {
             TOutput out;
             const bool ok = SheetScaling::CopyReport(t.documents_ + "engine/ALSCAL.OUT", out);
             return std::string(ok ? "copied " : "refused ") + out.Text() + "\n" + t.Said();
         },
         " STRESS marker\n", "marker", 256u << 20, "256 MB"},
    };
}

// What lies at the name.
enum class Planted { kGood, kAbsent, kLarge, kFifo, kFolder };
const char* const kPlantedNames[] = {"Good", "Absent", "Sparse64GB", "Fifo", "Folder"};

struct Case {
    std::size_t name;  // of OwnNames()
    Planted planted;
};

class FileAtOwnName : public FilesAtOwnNames, public ::testing::WithParamInterface<Case> {};

TEST_P(FileAtOwnName, IsReadWithinItsLimitOrRefusedAtOnce)
{
    const OwnName own = OwnNames()[GetParam().name];
    const Planted planted = GetParam().planted;
    const std::string path = own.name(*this);
    switch (planted) {
    case Planted::kGood:
        std::ofstream(path, std::ios::binary) << own.good;
        break;
    case Planted::kLarge:
        std::ofstream(path, std::ios::binary).close();
        ASSERT_EQ(truncate(path.c_str(), off_t{64} << 30), 0);  // sparse: it costs no disk, reads as NUL bytes
        break;
    case Planted::kFifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
    case Planted::kFolder:
        fs::create_directory(path);
        break;
    case Planted::kAbsent:
        break;
    }
    PeakMemory peak;
    const bool measured = peak.Reset();
    const auto start = std::chrono::steady_clock::now();
    std::string got;
    bool blocked = false;
    {
        testsupport::FifoWatch watch(path);
        got = own.read(*this);
        blocked = watch.Blocked();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("[ measured ] %s, %s: %.3f s, %.1f MB above the start\n", own.what,
                kPlantedNames[static_cast<int>(planted)], seconds, measured ? peak.Above() / (1 << 20) : -1.0);
    EXPECT_FALSE(blocked) << "waited for a writer of the FIFO";
    EXPECT_LT(seconds, 5.0) << "read for long";
    if (measured)
        EXPECT_LT(peak.Above(), 3.0 * static_cast<double>(own.limitBytes) + (128 << 20)) << "memory";
    if (!own.goodShows) {
        EXPECT_NE(got.find("Welcome"), std::string::npos) << got.substr(0, 2000);
    } else if (planted == Planted::kGood) {
        EXPECT_NE(got.find(own.goodShows), std::string::npos) << got;
        return;
    } else {
        EXPECT_EQ(got.find(own.goodShows), std::string::npos) << got.substr(0, 2000);
    }
    const std::string named = own.named ? own.named : path;
    if (planted == Planted::kLarge && own.limit) {
        EXPECT_NE(got.find(named + " holds more than " + own.limit), std::string::npos)
            << "no refusal naming the file and the limit:\n" << got.substr(0, 2000);
    } else {
        // As a missing file, or refused as one that cannot be read.
        EXPECT_EQ(got.find(" holds more than "), std::string::npos) << got.substr(0, 2000);
    }
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (std::size_t name = 0; name < OwnNames().size(); ++name)
        for (Planted planted : {Planted::kGood, Planted::kAbsent, Planted::kLarge, Planted::kFifo, Planted::kFolder})
            cases.push_back({name, planted});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    bool upper = true;
    for (const char c : std::string(OwnNames()[info.param.name].what)) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name + "_" + kPlantedNames[static_cast<int>(info.param.planted)];
}

INSTANTIATE_TEST_SUITE_P(Names, FileAtOwnName, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
