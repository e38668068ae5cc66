#pragma once
// Resources the program loads by number: dialog templates, menus,
// accelerator tables, strings, bitmaps and icons. The resources library
// registers them at start-up (resources::RegisterAll); windows look them up.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class ControlKind {
    Static,        // text; style kAlignCenter / kAlignRight
    BitmapStatic,  // shows bitmap number `text` (decimal) or one set later
    Edit,          // style kMultiLine, kReadOnly, kAutoHScroll, kAutoVScroll, kWantReturn
    PushButton,    // style kDefault for the default button
    CheckBox,
    RadioButton,   // auto radio button; kGroup starts a new group
    GroupBox,
    ListBox,       // style kMultipleSel, kExtendedSel, kSort
    ComboBox,      // style kDropDownList (no edit field) or editable
    ScrollBar,     // style kVertical
    Slider,        // style kVertical
    NoteTab,
    ProgressBar,
};

// Style bits of controls and dialogs.
enum : std::uint32_t {
    kGroup = 1u << 0,
    kTabStop = 1u << 1,
    kDisabled = 1u << 2,
    kHidden = 1u << 3,
    kBorder = 1u << 4,
    kAlignCenter = 1u << 5,
    kAlignRight = 1u << 6,
    kMultiLine = 1u << 7,
    kReadOnly = 1u << 8,
    kAutoHScroll = 1u << 9,
    kAutoVScroll = 1u << 10,
    kWantReturn = 1u << 11,
    kPassword = 1u << 12,
    kDefault = 1u << 13,
    kMultipleSel = 1u << 14,
    kExtendedSel = 1u << 15,
    kSort = 1u << 16,
    kDropDownList = 1u << 17,
    kVertical = 1u << 18,
    kVScroll = 1u << 19,
    kHScroll = 1u << 20,
    kNotify = 1u << 21,
    // Dialog styles.
    kCaption = 1u << 24,
    kSysMenu = 1u << 25,
    kPopupNoCaption = 1u << 26,
    kCenter = 1u << 27,  // centred on the owner; also without a position of its own
};

// Position and size in dialog units.
struct DialogRect {
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct ControlTemplate {
    ControlKind kind = ControlKind::Static;
    int id = 0;
    std::string text;
    DialogRect rect;
    std::uint32_t style = 0;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    DialogRect rect;
    std::uint32_t style = kCaption | kSysMenu;
    std::string fontFace = "MS Shell Dlg";
    int fontPoints = 8;
    std::vector<ControlTemplate> controls;
};

// Menu item flags.
enum : std::uint32_t { kMenuGrayed = 1, kMenuChecked = 2, kMenuSeparator = 4, kMenuRightJustify = 8 };

struct MenuItemTemplate {
    std::string text;  // "&Open\tCtrl+O": the part after the tab is shown as the key
    int command = 0;
    std::uint32_t flags = 0;
    std::vector<MenuItemTemplate> popup;  // a non-empty list makes a sub-menu
};

struct MenuTemplate {
    int id = 0;
    std::vector<MenuItemTemplate> items;
};

// One accelerator: virtual key (messages.h), modifier bits kShift/kControl/kAlt, command.
struct Accelerator {
    unsigned key = 0;
    unsigned modifiers = 0;
    int command = 0;
};

struct AcceleratorTable {
    int id = 0;
    std::vector<Accelerator> keys;
};

// An image as the bytes of an image file (BMP, PNG or XPM).
struct ImageResource {
    int id = 0;
    std::vector<unsigned char> bytes;
};

namespace resources_registry {

void RegisterDialog(DialogTemplate dialog);
void RegisterMenu(MenuTemplate menu);
void RegisterAccelerators(AcceleratorTable table);
void RegisterString(int id, std::string text);
void RegisterBitmap(ImageResource image);
void RegisterIcon(ImageResource image);

const DialogTemplate* FindDialog(int id);
// The numbers of every registered dialog template, in ascending order.
std::vector<int> DialogIds();
const MenuTemplate* FindMenu(int id);
// The first item of a registered menu that gives this command: the texts
// of the menus it lies in, from the menu bar's down, and its own text last
// (none: no menu gives it).
std::vector<std::string> MenuItemPath(int command);
const AcceleratorTable* FindAccelerators(int id);
const ImageResource* FindBitmap(int id);
const ImageResource* FindIcon(int id);
// The string with this number, or an empty text.
std::string LoadString(int id);

}  // namespace resources_registry

}  // namespace platform
