// Menu 202: the main menu of the frame. Which window answers each item is
// decided by the command routing; the items only carry their command ids.

#include "platform/resource_registry.h"
#include "resources/register_all.h"

namespace resources {

namespace {

using platform::MenuItemTemplate;

// Builds the whole menu bar as a tree of value objects and registers it under one id. Small
// helpers make the three kinds of entry, a command, a separator and a popup, and one function per
// top-level menu nests them. The finished menus are then listed in the order they take on the bar.
// An entry's caption and command id are tied together only where it is created, so a changed
// number silently sends a click elsewhere.
MenuItemTemplate Item(const char* text, int command, std::uint32_t flags = 0)
{
    return MenuItemTemplate{text, command, flags, {}};
}

// Carries command 0 and an empty caption, so kMenuSeparator is all that marks it as a separator.
MenuItemTemplate Separator() { return MenuItemTemplate{"", 0, platform::kMenuSeparator, {}}; }

// A popup has no command of its own: it gets 0, and its children set it apart from a plain item.
// The children are taken by value and moved on, so a nested popup is complete before its parent is
// built.
MenuItemTemplate Popup(const char* text, std::vector<MenuItemTemplate> items, std::uint32_t flags = 0)
{
    return MenuItemTemplate{text, 0, flags, std::move(items)};
}

MenuItemTemplate FileMenu()
{
    // The ids follow neither the order of the entries nor a single range, from 400 up to 40000, so
    // they can't be derived from a position. The "\tAlt+F4" of the last entry is caption text
    // only; it binds no key.
    return Popup("&File", {
        Item("&New Sheet", 400),
        Item("&Open (Sheet)", 11238),
        Item("&Add Sheet", 11279),
        Item("Import QLT (Sheet)", 11435),
        Item("Import SPSS SAV", 40000),
        Item("&Save (Sheet)", 11241),
        Item("Sa&ve (Sheet) As...", 11278),
        Separator(),
        Item("O&pen (Time Series)", 11163),
        // Grayed in the resource; its enabler decides once the menu opens.
        Item("Sav&e (Time Series) As...", 11401, platform::kMenuGrayed),
        Separator(),
        Item("&Create Time Series...", 11259),
        Separator(),
        Item("&Exit\tAlt+F4", 11400),
    });
}

MenuItemTemplate EditMenu()
{
    // Replace is 405 and Search 404, the reverse of their order on screen.
    return Popup("&Edit", {
        Item("&Replace", 405),
        Item("&Search", 404),
        Separator(),
        Item("Copy (Selected Column)", 11361),
        Item("Copy (Sheet)", 11360),
    });
}

MenuItemTemplate StatisticsMenu()
{
    // The deepest branch of the bar: Statistics, then "Regression / Correlation", then "NMSE",
    // then its two items. Some captions differ only in the part in parentheses, such as
    // "Correlation (... with ...)" with 11402 and "Correlation (full)" with 11271, so check the id
    // when moving an entry.
    return Popup("&Statistics", {
        Popup("Descriptive Statistics", {
            Item("&Descriptive Statistics", 11167),
            Item("&Frequencies", 11168),
        }),
        Popup("Inference Statistics", {
            Item("T-Test (2 Independent Samples)", 11288),
            Item("Paired Samples T-Test", 11423),
            Item("U-Test - Wilcoxon-Test", 11426),
            Item("F-Test (2 Independent Samples)", 11291),
            Item("Fisher-Test (2 Independent Samples)", 11290),
            Item("KS-Normal-Distribution", 11293),
            Item("KS-Comparison of 2 Frequency Distributions", 11351),
            Item("Chi-Square Expected vs. Observed Frequencies", 11352),
            Item("Four Fields Chi Square", 11357),
            Item("(ANOVA) One-Factorial Comparison of Means", 11353),
            Separator(),
            Item("Kaplan-Meier", 40002),
            Item("&ROC", 11363),
        }),
        Popup("Regression / Correlation", {
            Item("Correlation (... with ...)", 11402),
            Item("&Correlation (full)", 11271),
            Item("Rank Correlation (... with ...)", 11427),
            Item("Rank Correlation (full)", 11431),
            Item("Congruence Coefficient", 11362),
            Item("Mutual Information", 11344),
            Separator(),
            Item("&Autocorrelation", 11164),
            Item("&Cross-linked Correlation", 11273),
            Popup("NMSE", {
                Item("Original: Left", 11310),
                Item("Original: Right", 11312),
            }),
            Separator(),
            Item("Multiple Regression", 11302),
            Item("Logistic Regression", 11345),
            Item("Cox Regression", 11354),
            Item("&Calculate Gradient", 11282),
        }),
        Separator(),
        Item("D2-KQ7", 10842),
        Item("Lyapunov", 11189),
        Item("Time-Lag", 11191),
        Item("BDS", 11388),
        Separator(),
        Item("Symbolic Dynamics", 11367),
        Item("Grammar Complexity", 11403),
        Item("Dynamic Complexity (Dranholt)", 11418),
        Item("Recurrence Plots", 11169),
        Separator(),
        Item("&Forward DFT", 11243),
        Item("&Polynom Fitting", 11255),
        Separator(),
        Item("&Reliability", 11197),
        Item("MDS (ALSCAL)", 11350),
    });
}

MenuItemTemplate ShowDataMenu()
{
    return Popup("S&how Data", {
        Item("&Show Time Series", 11166),
        Item("&Show Phase Space Embedding", 11217),
    });
}

// Pairs captions and commands by position. The parameter is a reference to an array of exactly 13
// ints, so an array of another declared size does not compile. A list with too few values still
// would, and the rest would become command 0.
MenuItemTemplate SplitMenu(const char* title, const int (&commands)[13])
{
    // Shared by both split menus, so changing, adding or moving a caption here affects both and
    // has to be matched in each command table.
    static const char* const kTexts[13] = {"Median Split", "Make thirds", "Make quartils", "Make 5", "Make 6",
                                           "Make 7",       "Make 8",      "Make 9",        "Make 10", "Make 11",
                                           "Make 20",      "Make 30",     "Make 40"};
    std::vector<MenuItemTemplate> items;
    // Index 2, for example, joins "Make quartils" with 11436 in the first menu and with 11455 in
    // the second.
    for (int i = 0; i < 13; ++i)
        items.push_back(Item(kTexts[i], commands[i]));
    return Popup(title, std::move(items));
}

MenuItemTemplate TransformationsMenu()
{
    // Kept in caption order, not numeric order: median is 11438, thirds 11440 and quartiles 11436.
    // Sorting the numbers would attach them to the wrong captions.
    static const int kSplitLe[13] = {11438, 11440, 11436, 11442, 11444, 11446, 11448,
                                     11450, 11452, 11454, 11469, 11470, 11471};
    // The last three entries, for 20, 30 and 40 parts, jump from 11464 to 11466; 11465 is not used
    // in this menu.
    static const int kSplitLt[13] = {11456, 11457, 11455, 11458, 11459, 11460, 11461,
                                     11462, 11463, 11464, 11466, 11467, 11468};
    // The two split submenus show identical entries, and their titles differ only in the side on
    // which the equals sign stands. Swapping the two tables would therefore go unnoticed on
    // screen.
    return Popup("&Data Transformations", {
        Popup("&Sort", {
            Item("&Descending", 11161),
            Item("&Ascending", 11162),
        }),
        Item("&DFT Surrogate", 11392),
        Item("&Mix Data", 11160),
        Item("&Bootstrap Sample", 11414),
        Separator(),
        Item("Di&chotomize with x>0", 11157),
        Popup("Intervals based on data range", {
            Item("7 I&ntervals", 11159),
            Item("100 &Intervals", 11156),
        }),
        SplitMenu("Intervals based on proportions of N [<=Split>]", kSplitLe),
        SplitMenu("Intervals based on proportions of N [<Split=>]", kSplitLt),
        Item("Convert to Rank Order", 11433),
        Separator(),
        Item("In&terpolation (1:1)", 11348),
        Item("Interp&olation (1:10)", 11193),
        Item("Pr&ediction (Missing Data)", 11237),
        Separator(),
        Item("&Fisher-Z-Transformation", 11226),
        Item("In&verse Fisher-Z-Transformation", 11247),
        Item("&Z-Transformation", 11286),
        Separator(),
        Item("Ln-Return", 11356),
        Item("Simple Return", 11355),
        Item("Gradient Between Followers", 11371),
        Item("&Trend Adjustment", 11284),
        Popup("Smoothing", {
            Item("1-fold", 11373),
            Item("2-fold", 11374),
            Item("4-fold", 11384),
            Item("6-fold", 11385),
            Item("8-fold", 11386),
            Item("10-fold", 11387),
        }),
    });
}

MenuItemTemplate SettingsMenu()
{
    // Set Selection has the higher id, 11474, although it stands before Clear Selection with
    // 11473.
    return Popup("Se&ttings", {
        Item("Never Insert Results Into the Same Variable", 11364),
        Item("German Decimal Number Format", 40003),
        Separator(),
        Item("Set Selection", 11474),
        Item("Clear Selection", 11473),
    });
}

MenuItemTemplate HelpMenu()
{
    // The flag belongs to the popup, not to "About...". In Win32 right justification also takes in
    // the entries that follow, so Help has to stay last on the bar.
    return Popup("&Help", {Item("About...", 2009)}, platform::kMenuRightJustify);
}

}  // namespace

// Unlike the dialog registrations, this one does not look for an existing entry first, so each
// call builds the tree again and passes it to RegisterMenu.
void RegisterMainMenu()
{
    platform::MenuTemplate menu;
    menu.id = 202;
    // The order in this list is the order on the bar, from left to right.
    menu.items = {FileMenu(),     EditMenu(),     StatisticsMenu(), ShowDataMenu(), TransformationsMenu(),
                  SettingsMenu(), HelpMenu()};
    platform::resources_registry::RegisterMenu(std::move(menu));
}

}  // namespace resources
