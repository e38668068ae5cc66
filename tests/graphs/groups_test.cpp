// Stepping through the groups of a group variable (each step keeps the
// picture of the group shown so far), paging by half a screen without one,
// and the presentation preset with its labels file, turned picture and
// mark boxes.

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

#include "app/shell_fixture.h"
#include "graphs/Grafik.h"
#include "graphs/graph_vectors.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/missing_value.h"
#include "platform/draw/bitmap_dc.h"
#include "platform/draw/recording_dc.h"
#include "support/fifo_watch.h"
#include "support/test_support.h"

namespace shelltest {

namespace {

Grafik& ShowIn(TKq7Window& main, const Series& s)
{
    main.Workspace().ShowSeries(s, 0, 0);
    platform::harness::ProcessEvents(20);
    return *main.Workspace().timeSeriesGraph;
}

}  // namespace

TEST_F(ShellTest, NextGroupShowsEachGroupAndKeepsThePictureOfTheLast)
{
    Start("-");
    ColumnStore& store = main->Sheet()->Store();
    const double groups[] = {0, 0, 1, 1, 1, 2};
    for (int r = 0; r < 6; ++r)
        store.SetCell(r, 0, groups[r]);
    Grafik& graph = ShowIn(*main, Series{3, 1, 4, 1, 5, 9});
    graph.MutableSettings().groupVariable = 1;
    const std::string folder = testsupport::MakeTempFolder("groups");
    Grafik::SetPictureFolder(folder);
    const struct { int group; double first, last; } steps[] = {{0, 0, 2}, {1, 2, 5}, {2, 5, 6}, {2, 5, 6}};
    for (const auto& s : steps) {
        graph.SendCommand(11304);
        EXPECT_EQ(graph.Settings().currentGroup, s.group);
        EXPECT_EQ(graph.Settings().xFirst, s.first);
        EXPECT_EQ(graph.Settings().xLast, s.last);
    }
    for (const char* name : {"-1.emf", "0.emf", "1.emf", "2.emf"})
        EXPECT_FALSE(testsupport::ReadFileText(folder + name).empty()) << name;
    graph.SendCommand(11341);
    EXPECT_EQ(graph.Settings().currentGroup, 1);
    graph.SendCommand(11341);
    graph.SendCommand(11341);  // at group 0 it stays
    EXPECT_EQ(graph.Settings().currentGroup, 0);
    EXPECT_EQ(graph.Settings().xLast, 2);
    Grafik::SetPictureFolder("");

    // Without a group variable the commands page by half the view.
    Grafik& paged = ShowIn(*main, Series{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    paged.SendCommand(11304);
    EXPECT_EQ(paged.Settings().xFirst, 5);
    EXPECT_EQ(paged.Settings().xLast, 15);
    EXPECT_EQ(paged.Settings().showFirstX, 0);
    paged.SendCommand(11341);
    EXPECT_EQ(paged.Settings().xFirst, 0);
    paged.SendCommand(11341);
    EXPECT_EQ(paged.Settings().xFirst, 0);
}

TEST_F(ShellTest, ThePresetReadsItsLabelsAndTurnsThePicture)
{
    Start("-");
    ColumnStore& store = main->Sheet()->Store();
    for (int r = 0; r < 4; ++r) {
        store.SetCell(r, 0, 0);       // group variable: one group
        store.SetCell(r, 1, r + 1);   // mark variable: label numbers
    }
    Grafik& graph = ShowIn(*main, Series{0.5, -1.2, 1.4, 0.3, kSeriesSeparator, 0.2, 0.4, 0.3, 0.1});
    const std::string folder = testsupport::MakeTempFolder("preset");
    {
        std::ofstream labels(folder + "labels.txt");
        labels << "0\tnone\n1\tcalm\n2\ttense\n3\tglad\n4\ttired\n";
    }
    platform::harness::ScriptedAsker asker;
    asker.CancelFile();
    graph.SendCommand(11206);  // cancelled: nothing changes
    EXPECT_EQ(graph.Settings().rotated, 0);
    asker.AnswerFile(folder + "labels.txt");
    graph.SendCommand(11206);
    const GraphSettings& s = graph.Settings();
    EXPECT_EQ(s.rotated, 1);
    EXPECT_EQ(s.markVariable, 2);
    EXPECT_EQ(s.groupVariable, 1);
    EXPECT_EQ(s.errorBars, 1);
    EXPECT_EQ(s.yAxisMax, 2.0);
    EXPECT_EQ(graph.LineSizePen(), 22);
    EXPECT_EQ(gGraphAxisLabels.size(), 5u);

    platform::RecordingDC dc;
    graph.DrawToDC(dc);
    // The mark boxes carry the labels their numbers point to.
    std::vector<std::string> texts;
    for (const auto& t : dc.OfKind(platform::RecordedPrimitive::Kind::Text))
        texts.push_back(t.text);
    for (const char* label : {"tense", "glad", "tired"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;

    // The turned picture's square window holds everything drawn.
    for (const auto& p : dc.Primitives())
        for (const platform::Point& at : p.points) {
            EXPECT_GE(at.x, 0);
            EXPECT_LT(at.x, Grafik::kTurnedPictureSide);
            EXPECT_GE(at.y, 0);
            EXPECT_LT(at.y, Grafik::kTurnedPictureSide);
        }
    platform::BitmapDC picture(600, 600);
    picture.SetMapMode(platform::MapMode::Anisotropic);
    picture.SetWindowExt({Grafik::kTurnedPictureSide, Grafik::kTurnedPictureSide});
    picture.SetViewportExt({600, 600});
    graph.DrawToDC(picture);
    ASSERT_TRUE(picture.SavePng(folder + "preset.png"));
    std::printf("preset picture in %s\n", folder.c_str());
}

// The picture file of a copy ("<group>.emf" in the picture folder) has a
// name of the program's own: a link at it is replaced and the file it names
// left alone; a FIFO there is refused at once, and the warning names it.
TEST_F(ShellTest, CopyNeverWritesThroughALinkOrIntoAFifoAtThePictureFile)
{
    Start("-");
    Grafik& graph = ShowIn(*main, Series{3, 1, 4, 1, 5, 9});
    const std::string folder = testsupport::MakeTempFolder("copy_picture");
    Grafik::SetPictureFolder(folder);
    const std::string picture = folder + std::to_string(graph.Settings().currentGroup) + ".emf";
    const std::string victim = folder + "victim.txt";
    const struct {
        const char* what;
        std::function<void()> plant;
        bool refused;
    } cases[] = {
        {"a link to another file",
         [&] {
             std::ofstream(victim) << "victim";
             std::filesystem::create_symlink(victim, picture);
         },
         false},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(picture.c_str(), 0600), 0); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(picture);
        c.plant();
        platform::harness::ScriptedAsker asker;
        bool blocked;
        {
            testsupport::FifoWatch watch(picture);
            graph.SendCommand(204);
            blocked = watch.Blocked();
        }
        EXPECT_FALSE(blocked) << "the copy waited on a FIFO";
        struct stat atPicture;
        ASSERT_EQ(lstat(picture.c_str(), &atPicture), 0);
        if (c.refused) {
            ASSERT_EQ(asker.Asked().size(), 1u);
            EXPECT_EQ(asker.Asked()[0].text, "File could not be saved. Sorry.\n" + picture);
            EXPECT_TRUE(S_ISFIFO(atPicture.st_mode));
        } else {
            EXPECT_TRUE(asker.Asked().empty());
            EXPECT_TRUE(S_ISREG(atPicture.st_mode));
            EXPECT_GT(atPicture.st_size, 100);
            EXPECT_EQ(testsupport::ReadFileText(victim), "victim");
        }
    }
    Grafik::SetPictureFolder("");
}

}  // namespace shelltest
