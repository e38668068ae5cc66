#pragma once
// Templates and small windows shared by the tests of the toolkit layer.

#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/frame.h"
#include "platform/resource_registry.h"
#include "platform/window.h"

namespace layertest {

// Dialog numbers of the test templates.
enum : int {
    kSettingsDialog = 9001,  // edit 101, check box 102, OK, Cancel
    kControlsDialog = 9002,  // list boxes, radio group, scroll bar, slider, combo, tab, progress
    kTestMenu = 9100,
    kTestAccelerators = 9200,
};

// Control ids of the test templates.
enum : int {
    kNameEdit = 101, kFlagBox = 102, kApplyButton = 103,
    kMultiList = 201, kSingleList = 202, kRadioA = 203, kRadioB = 204, kRadioC = 205, kOtherCheck = 206,
    kBigScroll = 207, kSlider = 208, kCombo = 209, kTabs = 210, kProgress = 211, kNotes = 212,
};

void RegisterTestResources();

// Appends "who:what" for each handled message.
using Log = std::vector<std::string>;

// A plain window whose table answers the given commands by logging its name.
class LoggingWindow : public platform::Window {
public:
    LoggingWindow(platform::Window* parent, std::string name, Log& log, std::vector<int> commands);
    std::string name;
    Log& log;
};

// An application whose table answers the given commands.
class LoggingApp : public platform::Application {
public:
    LoggingApp(Log& log, std::vector<int> commands);
    bool ProcessAppMsg(platform::AppMessage& m) override;
    bool CanClose() override;
    Log& log;
    bool allowClose = true;
    int swallowKey = 0;  // a key ProcessAppMsg consumes
};

}  // namespace layertest
