// Dialog 50007 "Reliability": the modeless scale-reliability dialog.

#include "platform/messages.h"
#include "platform/resource_registry.h"
#include "resources/register_all.h"

namespace resources {

namespace {

using namespace platform;

// The list and edit styles leave out kGroup, unlike those of the regression dialogs. kMultiList is
// for lists where several items may be marked at once, kSingleList for the one validity criterion.
constexpr std::uint32_t kMultiList = kMultipleSel | kNotify | kVScroll | kBorder | kTabStop;
constexpr std::uint32_t kSingleList = kNotify | kVScroll | kBorder | kTabStop;
constexpr std::uint32_t kEditStyle = kBorder | kTabStop | kAutoHScroll;

}  // namespace

// Assembles the control list in three parts: the buttons, the eleven check boxes made in a loop,
// and the remaining controls. They are collected in one template, which is moved into the registry
// at the end. If 50007 is already registered, nothing is built.
void RegisterReliabilityDialog()
{
    if (resources_registry::FindDialog(50007))
        return;
    DialogTemplate d;
    d.id = 50007;
    d.caption = "Reliability";
    d.rect = {0, 0, 656, 368};
    d.fontFace = "MS Sans Serif";
    d.fontPoints = 8;
    // Runs parallel to checkIds: the caption at index i belongs to the id at index i, so index 3
    // pairs "Correlation with Criterion" with 50241. An entry added, removed or moved in one array
    // needs the same change in the other, and a new length also changes the loop bound.
    const char* const checks[11] = {
        "Alpha", "Mean Item Discrimination Index", "Mean Item Intercorrelation", "Correlation with Criterion",
        "Correlation with other Scales", "Optimize Validity", "Complete Item Analysis", "Include",
        "Use Item Inclusion List", "Find the best Scale for each Item", "Stepwise Optimization",
    };
    const int checkIds[11] = {50145, 50236, 50239, 50241, 50175, 50228, 50232, 50219, 50223, 50258, 50261};
    // Start is the default button, not OK. The IDOK button is created hidden, so the id exists in
    // the dialog although the user sees no such button.
    d.controls = {
        {ControlKind::PushButton, 50097, "Figure", {1, 2, 50, 14}, kTabStop},
        {ControlKind::PushButton, 50378, "Start", {1, 18, 50, 14}, kTabStop | kDefault},
        {ControlKind::PushButton, 50276, "Stop", {1, 35, 50, 14}, kTabStop},
        {ControlKind::PushButton, IDCANCEL, "Close", {1, 53, 50, 14}, kTabStop},
        {ControlKind::PushButton, IDOK, "OK", {1, 70, 50, 14}, kHidden},
    };
    // Rows are 13 units apart from y 3. The last one, i = 10, lies at 3 + 130 = 133 and ends at
    // 143, just above the edit field 50265 at 146. A twelfth row would start at 146 and cover that
    // field, so the controls below would have to move first.
    for (int i = 0; i < 11; ++i)
        d.controls.push_back({ControlKind::CheckBox, checkIds[i], checks[i], {60, 3 + i * 13, 130, 10}, kTabStop});
    // Hidden controls stay in the template with their ids, so they can be addressed though they
    // are not visible. Ids have a meaning only within one dialog: 50037 is a label here but the
    // predictors list in the regression dialogs. In "Validit\xC3\xA4tskriterium" the two escapes
    // are the UTF-8 bytes of one letter; the second ends at the t, which is no hex digit, whereas
    // a following a to f would be read into it.
    const std::vector<ControlTemplate> rest = {
        {ControlKind::Edit, 50265, "", {60, 146, 20, 12}, kEditStyle},
        {ControlKind::Static, 50266, "(Steps)", {83, 148, 25, 8}},
        {ControlKind::Edit, 50271, "", {110, 146, 12, 12}, kEditStyle},
        {ControlKind::Static, 50272, "(1:Alpha, 2:KS, 3:Validity, 4:Intercorrelation)", {125, 148, 170, 8}},
        {ControlKind::Static, 50247, "Validity Criterion", {195, 6, 70, 8}},
        {ControlKind::ListBox, 50246, "", {195, 16, 60, 82}, kSingleList},
        {ControlKind::Static, 50254, "Other Scales", {266, 6, 60, 8}},
        {ControlKind::ListBox, 50253, "", {266, 16, 60, 82}, kMultiList},
        {ControlKind::Static, 50045, "Recode Factor", {331, 6, 50, 8}},
        {ControlKind::Edit, 50044, "", {331, 16, 40, 12}, kEditStyle},
        {ControlKind::GroupBox, 50087, "Rahmen1", {382, 0, 268, 305}},
        {ControlKind::Static, 50109, "Item Inclusion", {420, 3, 50, 8}},
        {ControlKind::ListBox, 50108, "", {386, 12, 60, 242}, kMultiList},
        {ControlKind::Static, 50117, "Recode", {474, 3, 32, 8}},
        {ControlKind::ListBox, 50116, "", {446, 12, 60, 242}, kMultiList},
        {ControlKind::Static, 50123, "Enter Item", {513, 3, 60, 8}},
        {ControlKind::ListBox, 50122, "", {513, 12, 60, 242}, kMultiList},
        {ControlKind::Static, 50153, "Recode", {573, 3, 60, 8}},
        {ControlKind::ListBox, 50152, "", {573, 12, 60, 242}, kMultiList},
        {ControlKind::PushButton, 50196, "Use Pattern", {426, 256, 44, 14}, kTabStop},
        {ControlKind::PushButton, 50201, "All", {426, 272, 44, 14}, kTabStop},
        {ControlKind::PushButton, 50205, "Non", {426, 288, 44, 14}, kTabStop},
        {ControlKind::PushButton, 50369, "All", {553, 256, 44, 14}, kTabStop},
        {ControlKind::PushButton, 50370, "Non", {553, 272, 44, 14}, kTabStop},
        {ControlKind::GroupBox, 50094, "Rahmen2", {382, 322, 268, 22}},
        {ControlKind::Static, 50037, "Item Number", {430, 308, 50, 8}},
        {ControlKind::Edit, 50036, "", {384, 306, 40, 12}, kEditStyle | kDisabled},
        {ControlKind::Edit, 50031, "", {4, 160, 375, 176},
         kBorder | kTabStop | kMultiLine | kAutoVScroll | kAutoHScroll | kVScroll | kHScroll | kWantReturn},
        {ControlKind::PushButton, 50047, "Itemlist", {4, 347, 50, 14}, kTabStop},
        {ControlKind::PushButton, 50053, "SPSS Syntax", {58, 347, 50, 14}, kTabStop},
        {ControlKind::Static, 50069, "Scale name", {114, 338, 80, 8}},
        {ControlKind::Edit, 50068, "", {114, 347, 80, 12}, kEditStyle},
        {ControlKind::Static, 50061, "Item name", {200, 338, 80, 8}},
        {ControlKind::Edit, 50060, "", {200, 347, 80, 12}, kEditStyle},
        {ControlKind::PushButton, 50382, "Save Scale", {286, 347, 50, 14}, kTabStop},
        {ControlKind::PushButton, 50211, "Datei", {386, 330, 30, 12}, kHidden},
        {ControlKind::PushButton, 50163, "Datei", {420, 330, 30, 12}, kHidden},
        {ControlKind::Edit, 50217, "", {454, 330, 40, 12}, kEditStyle | kHidden},
        {ControlKind::Edit, 50170, "", {498, 330, 40, 12}, kEditStyle | kHidden},
        {ControlKind::Edit, 50381, "", {542, 330, 40, 12}, kEditStyle | kHidden},
        {ControlKind::Static, 50192, "Items, Daten:", {386, 345, 50, 8}, kHidden},
        {ControlKind::Static, 50195, "Validit\xC3\xA4tskriterium", {440, 345, 60, 8}, kHidden},
        {ControlKind::Static, 50162, "Andere Skala", {504, 345, 50, 8}, kHidden},
    };
    // Appended after the check boxes, so the template keeps the order buttons, check boxes, rest.
    // The elements are copied because rest is const.
    d.controls.insert(d.controls.end(), rest.begin(), rest.end());
    resources_registry::RegisterDialog(std::move(d));
}

}  // namespace resources
