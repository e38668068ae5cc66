// Resources of the graph windows: the graph menu 11104, the glyphs of the
// time-series frame's bar (bitmaps 10 to 15; bitmap 1 is the shell's save
// glyph) and the view-options dialog 50017.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/bmp_writer.h"
#include "platform/messages.h"
#include "platform/resource_registry.h"
#include "resources/register_all.h"

namespace resources {

namespace {

using platform::MenuItemTemplate;

// A leaf entry: a command id, no flags and no children.
MenuItemTemplate Item(const char* text, int command) { return MenuItemTemplate{text, command, 0, {}}; }
// Marked by its flag. The text is empty and the command 0, so it must not be treated as a command.
MenuItemTemplate Separator() { return MenuItemTemplate{"", 0, platform::kMenuSeparator, {}}; }
// A submenu carries command 0 and is told from a leaf by its children. Taking the list by value
// lets callers pass a braced list and nest popups to any depth, as Type inside Smooth does.
MenuItemTemplate Popup(const char* text, std::vector<MenuItemTemplate> items)
{
    return MenuItemTemplate{text, 0, 0, std::move(items)};
}

// Builds the menu tree and registers it without checking whether it exists. RegisterGraphResources
// makes that check before calling.
void RegisterGraphMenu()
{
    platform::MenuTemplate menu;
    menu.id = 11104;
    // The command ids are what a handler sees, and they cannot be turned into values by
    // arithmetic: font size 20 is 11429, 22 is 11425 and 48 is 11317, below the 11320 of 46. A
    // handler has to map them one by one. Amplify "1" and Scale Down "1.00" share 11207, so that
    // command does not tell which of the two menus was used; both stand for a factor of one. A
    // single & marks the access key, and && in "Mean && SD" shows one ampersand.
    menu.items = {
        Popup("&File", {
            Item("&Save Time Series", 103),
            Item("Save &Time Series As ...", 11184),
            Separator(),
            Item("&Copy", 204),
            Separator(),
            Item("Close", 108),
        }),
        Popup("&View", {
            Item("&View Options", 11281),
            Separator(),
            Item("&Walk Through", 11239),
            Item("&Mark Section", 11240),
            Item("&Delete", 11244),
            Item("AM (&on)", 11245),
            Item("&AM (o&ff)", 11242),
            Separator(),
            Item("&Slope (on)", 11188),
            Item("Slo&pe (off)", 11186),
        }),
        Popup("&Lines", {
            Item("&Line", 11176),
            Item("&Step", 11333),
            Item("V&erticals", 11276),
            Separator(),
            Item("D&ots", 11178),
            Item("&Circles", 11170),
        }),
        Popup("Mean && SD", {
            Item("&Off", 11272),
            Item("O&n", 11228),
        }),
        Popup("Smoot&h", {
            Item("&Off", 11209),
            Popup("&Type", {
                Item("&Curve", 11232),
                Item("&Step", 11230),
                Separator(),
                Item("&AM", 11234),
                Item("&SD", 11236),
            }),
            Separator(),
            Item("10", 11211), Item("20", 11213), Item("30", 11214), Item("40", 11216), Item("50", 11218),
            Item("60", 11220), Item("70", 11221), Item("80", 11222), Item("90", 11224), Item("100", 11227),
        }),
        Popup("&Missing", {
            Item("&No Missing", 11389),
            Item("Missing = -1", 11266),
            Item("Missing = 0", 11174),
            Item("Missing = 1", 11267),
            Item("Missing = 9.999", 11269),
            Separator(),
            Item("=", 11277),
            Item(">", 11280),
            Item("<", 11274),
        }),
        Popup("&Amplify", {
            Item("1", 11207), Item("2", 11190), Item("3", 11192), Item("4", 11194), Item("5", 11196),
            Item("6", 11198), Item("7", 11200), Item("8", 11202), Item("9", 11204), Item("10", 11390),
        }),
        Popup("Scal&e Down", {
            Item("1.00", 11207), Item("0.95", 11246), Item("0.9", 11248), Item("0.85", 11250),
            Item("0.8", 11252), Item("0.7", 11254), Item("0.6", 11256), Item("0.5", 11258),
            Item("0.4", 11260), Item("0.3", 11262), Item("0.2", 11264),
        }),
        Popup("Ove&r All Size", {
            Item("1", 11283), Item("0.8", 11289), Item("0.6", 11287), Item("0.4", 11285),
        }),
        Popup("Do&t Size", {
            Item("2", 11182), Item("4", 11330), Item("6", 11334), Item("8", 11336), Item("10", 11338),
        }),
        Popup("L&ine Size", {
            Item("1", 11292), Item("2", 11294), Item("3", 11295), Item("4", 11297), Item("5", 11300),
            Item("6", 11301), Item("7", 11391),
        }),
        Popup("&Font Size", {
            Item("20", 11429), Item("22", 11425), Item("24", 11422), Item("26", 11420), Item("28", 11416),
            Item("30", 11413), Item("32", 11410), Item("34", 11305), Item("36", 11308), Item("38", 11309),
            Item("40", 11311), Item("42", 11314), Item("44", 11316), Item("46", 11320), Item("48", 11317),
            Item("50", 11318), Item("52", 11319), Item("56", 11321), Item("60", 11322), Item("64", 11324),
            Item("68", 11326), Item("72", 11328),
        }),
    };
    // The tree is moved into the registry, so menu must not be read after this.
    platform::resources_registry::RegisterMenu(std::move(menu));
}

// Width and height of the glyphs in pixels. It sizes the drawing tables, the loops and the encoded
// picture alike, so changing it means redrawing all six tables.
constexpr int kGlyphSize = 16;

// Maps one character of a drawing to a colour written as 0xRRGGBB; 'b' gives red 0x15, green 0x51
// and blue 0x93.
std::uint32_t ArtColor(char c)
{
    // Any character without a case, the dot included, becomes the grey of the bar. The background
    // is thus painted, not transparent, and this grey has to change together with the bar's face
    // colour. A mistyped letter shows up as a missing pixel, not as an error.
    switch (c) {
    case 'k': return 0x000000;
    case 'b': return 0x155193;  // the error-bar blue
    case 'r': return 0xC02020;
    default: return 0xC0C0C0;  // the bar's face colour
    }
}

// Turns a drawing of 16 strings into a BMP and registers it under id. The parameter type fixes the
// number of rows at compile time but not their length. Each string needs 16 characters: extra ones
// are ignored, a row of 15 reads its terminator as background, and a shorter one would be read
// past its end. A table with fewer than 16 strings still compiles but is filled up with null
// pointers, which this loop would follow.
void RegisterGlyph(int id, const char* const (&rows)[kGlyphSize])
{
    std::vector<std::uint32_t> pixels;
    pixels.reserve(kGlyphSize * kGlyphSize);
    // Pixels are stored from the top row down and left to right, so the one at column x of row y
    // has index y * 16 + x. The first black pixel of kCircles, at column 2 of row 2, is number 34
    // of the 256, counting from 0.
    for (const char* row : rows)
        for (int x = 0; x < kGlyphSize; ++x)
            pixels.push_back(ArtColor(row[x]));
    // At 24 bits a row takes 16 * 3 = 48 bytes, already a multiple of four, so the BMP format's
    // row padding adds nothing here.
    const std::vector<std::uint8_t> bytes = platform::EncodeBmp(pixels.data(), kGlyphSize, kGlyphSize, 24, {});
    // The bytes are copied into a vector of the registry's element type, so the entry does not
    // depend on the local buffers, which end with this call.
    platform::resources_registry::RegisterBitmap({id, std::vector<unsigned char>(bytes.begin(), bytes.end())});
}

// Bitmap 10: circles.
const char* const kCircles[kGlyphSize] = {
    "................", "................", "..kkk...........", ".k...k..........", ".k...k.....kkk..",
    ".k...k....k...k.", "..kkk.....k...k.", "..........k...k.", "...........kkk..", "......kkk.......",
    ".....k...k......", ".....k...k......", ".....k...k......", "......kkk.......", "................",
    "................"};
// Bitmap 11: a connected line.
const char* const kLine[kGlyphSize] = {
    "................", "................", "............k...", "...........k.k..", "..........k...k.",
    "..k......k.....k", ".k.k....k.......", ".k..k..k........", "k....kk.........", "k...............",
    "................", "................", "................", "................", "................",
    "................"};
// Bitmap 12: dots.
const char* const kDots[kGlyphSize] = {
    "................", "................", "..kk............", "..kk.......kk...", "...........kk...",
    "................", "......kk........", "......kk........", "................", "..........kk....",
    "..kk......kk....", "..kk............", "................", "......kk........", "......kk........",
    "................"};
// Bitmap 13: steps.
const char* const kSteps[kGlyphSize] = {
    "................", "................", "...........kkkk.", "...........k....", "...........k....",
    "......kkkkkk....", "......k.........", "......k.........", "......k.........", ".kkkkkk.........",
    ".k..............", ".k..............", ".k..............", "................", "................",
    "................"};
// Bitmap 14: vertical lines.
const char* const kVerticals[kGlyphSize] = {
    "................", "................", "..........k.....", "..........k.....", "....k.....k.....",
    "....k.....k.....", "....k.....k..k..", "....k..k..k..k..", ".k..k..k..k..k..", ".k..k..k..k..k..",
    ".k..k..k..k..k..", ".k..k..k..k..k..", ".k..k..k..k..k..", "kkkkkkkkkkkkkkkk", "................",
    "................"};
// Bitmap 15: error bars.
const char* const kErrorBars[kGlyphSize] = {
    "................", "...bbb..........", "....b.......bbb.", "....b........b..", "...kkk.......b..",
    "...kkk.......b..", "....b.......kkk.", "....b.......kkk.", "...bbb.......b..", ".............b..",
    ".............b..", "............bbb.", "................", "................", "................",
    "................"};

// The id alone ties a drawing to its use, so the order of the calls is free but the pairs must
// stay as they are. Swapping two tables would put the wrong picture on a button without any error.
void RegisterGraphGlyphs()
{
    RegisterGlyph(10, kCircles);
    RegisterGlyph(11, kLine);
    RegisterGlyph(12, kDots);
    RegisterGlyph(13, kSteps);
    RegisterGlyph(14, kVerticals);
    RegisterGlyph(15, kErrorBars);
}

// Describes dialog 50017 and, like the menu function, relies on the caller to prevent a second
// registration. Control ids are unique only within one dialog: 50127 is "Show 1st X-Axis Value"
// here but "Adjust Vector Spacing" in dialog 50003, so an id has to be read together with its
// dialog.
void RegisterViewOptionsDialog()
{
    using namespace platform;
    DialogTemplate d;
    d.id = 50017;
    d.caption = "Options";
    d.rect = {0, 0, 389, 299};
    d.fontFace = "MS Sans Serif";
    d.fontPoints = 8;
    // Shared by all the edits below, so a change here reaches the whole column.
    const std::uint32_t edit = kBorder | kTabStop | kAutoHScroll;
    const std::uint32_t check = kTabStop;
    // Statics with id -1 cannot be told apart by id, so a label whose text must change at run time
    // needs an id of its own. The edits step by 16 from y = 18 to 130; the last one is at 148
    // instead of 146 because the label beside 130 takes two lines. The umlauts are written as
    // UTF-8 bytes in hex escapes. Such an escape swallows all hex digits that follow, so before a
    // letter from a to f or a digit the string must be split in two.
    d.controls = {
        {ControlKind::GroupBox, -1, "Axes", {7, 5, 176, 162}},
        {ControlKind::Edit, 50380, "", {14, 18, 50, 12}, edit},
        {ControlKind::Static, -1, "X-Axis (min)", {70, 20, 100, 8}},
        {ControlKind::Edit, 50381, "", {14, 34, 50, 12}, edit},
        {ControlKind::Static, -1, "X-Axis (max)", {70, 36, 100, 8}},
        {ControlKind::Edit, 50044, "", {14, 50, 50, 12}, edit},
        {ControlKind::Static, -1, "X-Axis (before)", {70, 52, 100, 8}},
        {ControlKind::Edit, 50049, "", {14, 66, 50, 12}, edit},
        {ControlKind::Static, -1, "X-Axis (after)", {70, 68, 100, 8}},
        {ControlKind::Edit, 50383, "", {14, 82, 50, 12}, edit},
        {ControlKind::Static, -1, "Y-Axis (min)", {70, 84, 100, 8}},
        {ControlKind::Edit, 50031, "", {14, 98, 50, 12}, edit},
        {ControlKind::Static, -1, "Y-Axis (max)", {70, 100, 100, 8}},
        {ControlKind::Edit, 50085, "", {14, 114, 50, 12}, edit},
        {ControlKind::Static, -1, "Extension", {70, 116, 100, 8}},
        {ControlKind::Edit, 50160, "", {14, 130, 50, 12}, edit},
        {ControlKind::Static, -1, "X-Achse Schrift- drehungswinkel", {70, 130, 108, 16}},
        {ControlKind::Edit, 50170, "", {14, 148, 50, 12}, edit},
        {ControlKind::Static, -1, "Trennzeichen", {70, 150, 100, 8}},
        {ControlKind::CheckBox, 50066, "Show X-Axis", {7, 174, 176, 10}, check},
        {ControlKind::CheckBox, 50127, "Show 1st X-Axis Value", {7, 186, 176, 10}, check},
        {ControlKind::CheckBox, 50134, "Show last X-Axis Value", {7, 198, 176, 10}, check},
        {ControlKind::CheckBox, 50072, "Show Y-Axis", {7, 210, 176, 10}, check},
        {ControlKind::CheckBox, 50139, "Show 1st Y-Axis Value", {7, 222, 176, 10}, check},
        {ControlKind::CheckBox, 50145, "Show last Y-Axis Value", {7, 234, 176, 10}, check},
        {ControlKind::CheckBox, 50185, "X-Axis starts with 0 (else 1)", {7, 246, 176, 10}, check},
        {ControlKind::CheckBox, 50077, "Center Multivariable Datasets", {7, 258, 176, 10}, check},
        {ControlKind::CheckBox, 50150, "Deutsches Zahlenformat", {7, 270, 176, 10}, check},
        {ControlKind::Static, -1, "X-Axis Labels", {192, 5, 90, 8}},
        {ControlKind::ListBox, 50108, "", {192, 15, 90, 150}, kBorder | kTabStop | kVScroll | kMultipleSel | kNotify},
        {ControlKind::Static, -1, "Mark", {290, 5, 90, 8}},
        {ControlKind::ListBox, 50177, "", {290, 15, 90, 150}, kBorder | kTabStop | kVScroll | kNotify},
        {ControlKind::Static, 50124,
         "Es k\xC3\xB6nnen mehrere Variablen gew\xC3\xA4hlt werden, die dann in der Reihenfolge ihres Auftretens mit "
         "Trennzeichen getrennt angezeigt werden.",
         {192, 170, 188, 32}},
        {ControlKind::CheckBox, 50098, "f\xC3\xBChrende NUll bei 1-stellingen Werten", {192, 206, 188, 10}, check},
        {ControlKind::PushButton, IDOK, "OK", {262, 276, 55, 15}, kTabStop | kDefault},
        {ControlKind::PushButton, IDCANCEL, "Cancel", {326, 276, 55, 15}, kTabStop},
    };
    // Moves the finished template out, so d must not be used afterwards.
    platform::resources_registry::RegisterDialog(std::move(d));
}

}  // namespace

// The entry point for the graph windows' resources, which can be called repeatedly: the work is
// done on the first call.
void RegisterGraphResources()
{
    // The menu stands for the whole set, since the helpers below do not check for themselves. If
    // menu 11104 were registered from elsewhere first, the glyphs and the options dialog would be
    // skipped as well. A resource added to this set belongs after this test.
    if (platform::resources_registry::FindMenu(11104))
        return;
    // The menu goes in first, so from here on another call returns early, even if one of the next
    // two steps were to throw.
    RegisterGraphMenu();
    RegisterGraphGlyphs();
    RegisterViewOptionsDialog();
}

}  // namespace resources
