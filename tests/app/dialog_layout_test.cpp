// Every dialog template of the program as a user meets it, headless: each
// shown control lies inside the client area, no two shown controls cover
// each other, and no caption is cut. Dialogs whose commands show and hide
// controls (pages of a note tab, the viewer's drawing pane) are looked at
// in each of those states, the others as their template builds them.
//
// Each dialog also fits its screen: its frame lies in the screen's
// available area, and each shown control, brought into view as the
// keyboard brings it (a dialog larger than the screen scrolls its page),
// is wholly seen there (one larger than the screen across the whole view). ctest runs these checks once more on a screen of
// 800 x 600 pixels (ZELVOX_SCREEN names the size the screen must have).
//
// With ZELVOX_LAYOUT_GRABS set to a folder, each state is also written
// there as a PNG picture.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/graph_commands.h"
#include "platform/dialog.h"
#include "platform/layout_survey.h"
#include "platform/messages.h"
#include "platform/resource_registry.h"
#include "platform/window_grab.h"
#include "shell_fixture.h"

namespace shelltest {

namespace {

using platform::ControlKind;
using platform::harness::ShownControl;
using platform::harness::ShownLayout;

// Overlaps the layouts mean, each with its reason. A group box or a frame
// and what lies wholly inside it are not listed: they overlap by design (so
// the phase-space viewer's drawing pane over its frame 50069). Controls that
// share a place on different pages of a note tab never show together. No
// other overlap is meant today.
struct IntendedOverlap {
    int dialog;
    int first;
    int second;
    const char* reason;
};
const std::vector<IntendedOverlap> kIntendedOverlaps = {};

// A state of a dialog that a command sets up: the command opens the dialog
// from the main window, then reach brings it into the state.
struct DialogState {
    int dialog;
    int command;
    const char* name;
    std::function<void(platform::Dialog&)> reach;
    bool needsMarkedColumn = false;  // the command refuses to open it without one
};

std::function<void(platform::Dialog&)> TabPage(int tabId, int page)
{
    return [tabId, page](platform::Dialog& d) { EXPECT_TRUE(platform::harness::PickTab(d, tabId, page)); };
}

const std::vector<DialogState>& CommandStates()
{
    static const std::vector<DialogState> states = {
        {50006, 11191, "Mutual Information page", TabPage(50373, 0)},
        {50006, 11191, "Auto-Correlation page", TabPage(50373, 1)},
        {50006, 11191, "Correlation Integral page", TabPage(50373, 2)},
        {50003, 10842, "D2 / KQ7 page", TabPage(50373, 0)},
        {50003, 10842, "KQ7 page", TabPage(50373, 1)},
        {50003, 10842, "Testing page", TabPage(50373, 2)},
        {50005, 11189, "Wolf page", TabPage(50373, 0)},
        {50005, 11189, "Rosenstein page", TabPage(50373, 1)},
        {50005, 11189, "Kantz page", TabPage(50373, 2)},
        {50009, kCmPhaseSpaceEmbedding, "with its drawing pane", [](platform::Dialog&) {}, true},
    };
    return states;
}

bool IsContainer(const ShownControl& c)
{
    return c.kind == ControlKind::GroupBox || (c.kind == ControlKind::Static && c.framed && c.caption.empty());
}

bool Intersect(const platform::Rect& a, const platform::Rect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool Intended(int dialog, int a, int b)
{
    return std::any_of(kIntendedOverlaps.begin(), kIntendedOverlaps.end(), [&](const IntendedOverlap& o) {
        return o.dialog == dialog && ((o.first == a && o.second == b) || (o.first == b && o.second == a));
    });
}

using shelltest::Describe;

std::string Describe(const ShownControl& c)
{
    std::ostringstream s;
    s << c.id;
    if (!c.caption.empty())
        s << " \"" << c.caption << '"';
    else if (!c.kind)
        s << " (window)";
    s << " at " << Describe(c.rect);
    return s.str();
}

void CheckLayout(int dialog, const std::string& where, const ShownLayout& layout, std::vector<std::string>& faults)
{
    const platform::Rect client{0, 0, layout.client.cx, layout.client.cy};
    const auto& shown = layout.controls;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const ShownControl& c = shown[i];
        if (!Inside(c.rect, client))
            faults.push_back(where + ": " + Describe(c) + " reaches outside the client area " +
                             std::to_string(client.right) + 'x' + std::to_string(client.bottom));
        if (c.captionNeeds.cx > c.rect.Width() || c.captionNeeds.cy > c.rect.Height())
            faults.push_back(where + ": " + Describe(c) + " cuts its caption, which needs " +
                             std::to_string(c.captionNeeds.cx) + 'x' + std::to_string(c.captionNeeds.cy));
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const ShownControl& d = shown[j];
            if (!Intersect(c.rect, d.rect) || Intended(dialog, c.id, d.id))
                continue;
            if ((IsContainer(c) && Inside(d.rect, c.rect)) || (IsContainer(d) && Inside(c.rect, d.rect)))
                continue;
            faults.push_back(where + ": " + Describe(c) + " overlaps " + Describe(d));
        }
    }
}

void CheckOnScreen(platform::Dialog& d, const std::string& where, const ShownLayout& layout,
                   std::vector<std::string>& faults)
{
    const auto place = platform::harness::PlaceOnScreen(d);
    if (!place) {
        faults.push_back(where + ": not on a screen");
        return;
    }
    const std::string area = " the available area " + Describe(place->available);
    if (!Inside(place->frame, place->available))
        faults.push_back(where + ": the frame " + Describe(place->frame) + " reaches outside" + area);
    for (const ShownControl& c : layout.controls) {
        // A control larger than the screen (a dividing line) fills the view.
        const auto sight = platform::harness::BringIntoView(d, c.rect);
        if (!sight || !sight->AsMuchAsFits())
            faults.push_back(where + ": " + Describe(c) + " brought into view is cut, seen at " +
                             (sight ? Describe(sight->seen) : std::string("no place")));
        else if (!Inside(sight->seen, place->available))
            faults.push_back(where + ": " + Describe(c) + " brought into view is seen at " + Describe(sight->seen) +
                             ", outside" + area);
    }
}

class DialogLayout : public ShellTest {
protected:
    void Look(platform::Dialog& d, int dialog, const std::string& where, std::vector<std::string>& faults)
    {
        platform::harness::ProcessEvents();
        const ShownLayout layout = platform::harness::SurveyShownControls(d);
        CheckLayout(dialog, where, layout, faults);
        CheckOnScreen(d, where, layout, faults);
        platform::harness::BringIntoView(d, platform::Rect{0, 0, 1, 1});  // the grab shows the page from its top-left corner
        if (const char* folder = std::getenv("ZELVOX_LAYOUT_GRABS")) {
            std::string file = where;
            std::replace_if(file.begin(), file.end(), [](char ch) { return !std::isalnum((unsigned char)ch); }, '_');
            platform::GrabWindowToPng(d, std::string(folder) + "/" + file + ".png");
        }
    }
};

}  // namespace

TEST_F(DialogLayout, EveryTemplateKeepsControlsInsideApartAndUncut)
{
    Start("-");
    ExpectTheScreenAsked();
    std::vector<std::string> faults;
    const std::vector<int> ids = platform::resources_registry::DialogIds();
    ASSERT_GT(ids.size(), 30u);
    for (const DialogState& s : CommandStates())
        EXPECT_TRUE(std::find(ids.begin(), ids.end(), s.dialog) != ids.end()) << s.dialog << " is no template";
    for (int id : ids) {
        const std::string name = std::to_string(id) + " \"" + platform::resources_registry::FindDialog(id)->caption + '"';
        bool byCommand = false;
        for (const DialogState& s : CommandStates()) {
            if (s.dialog != id)
                continue;
            byCommand = true;
            if (s.needsMarkedColumn) {
                Put(1, "x", Series{1, 4, 2, 8, 5, 7});
                Store().SetMarked(1, true);
            }
            platform::Dialog* d = OpenedBy(s.command);
            ASSERT_NE(d, nullptr) << "command " << s.command << " opened no dialog";
            ASSERT_EQ(d->GetResourceId(), id);
            s.reach(*d);
            Look(*d, id, name + ", " + s.name, faults);
            d->Destroy(platform::IDCANCEL);
            platform::harness::ProcessEvents();
        }
        if (byCommand)
            continue;
        auto d = std::make_unique<platform::Dialog>(main, id);
        d->SetDeleteOnClose(false);
        ASSERT_TRUE(d->Create()) << name;
        d->ShowWindow(platform::SW_SHOW);
        Look(*d, id, name, faults);
        d->Destroy(platform::IDCANCEL);
    }
    std::ostringstream all;
    for (const std::string& f : faults)
        all << f << '\n';
    EXPECT_TRUE(faults.empty()) << faults.size() << " layout faults:\n" << all.str();
}

}  // namespace shelltest
