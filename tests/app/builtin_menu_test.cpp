// The built-in statistics and transforms reached through the main menu of
// the running program: live items, a transform into the sheet, the
// selection dialog's report, and the echo into the script editor.

#include "app/Auswahl.h"
#include "app/builtin_commands.h"
#include "numeric/TOutput.h"
#include "platform/test_harness.h"
#include "script/Syntax.h"
#include "sheet/THexdraVer6Window.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

TEST_F(ShellTest, BuiltinCommandsRunFromTheMenu)
{
    Start("-");
    ColumnStore& store = main->Sheet()->Store();
    const Series x{2, 4, 6, 8};
    for (std::size_t i = 0; i < x.size(); ++i)
        store.SetCell(static_cast<long>(i), 0, x[i]);
    store.SetColumnName(1, "w");
    store.SetCell(0, 1, 1);
    store.SetCell(1, 1, 3);
    store.SetCell(2, 1, 2);
    store.SetCell(3, 1, 5);
    store.SetColumnName(2, "v");
    store.SetMarked(1, true);
    for (int id : BuiltinCommands::CommandIds())
        EXPECT_TRUE(Item(id).enabled || !Item(id).exists) << id;

    main->ScriptEditor()->SetText("");
    if (!main->EchoAsScript())
        main->CmEchoAsScript();
    ASSERT_TRUE(frame->ChooseMenuItem(11162));  // "&Ascending"
    EXPECT_STREQ(store.GetColumnName(3), "SU(w)");
    EXPECT_NE(main->ScriptEditor()->GetText().find("Sort\r\n"), std::string::npos);

    Auswahl* dialog = nullptr;
    main->Builtin().selectionDialogShown = [&dialog](Auswahl& d) { dialog = &d; };
    ASSERT_TRUE(frame->ChooseMenuItem(11271));  // "&Correlation (full)"
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(store.CountMarkedColumns(), 0);
    ASSERT_TRUE(platform::harness::PickListItem(*dialog, Auswahl::kRightList, 0, platform::kControl));
    ASSERT_TRUE(platform::harness::PickListItem(*dialog, Auswahl::kRightList, 1, platform::kControl));
    ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kStart));
    const std::string& text = main->Report()->Text();
    EXPECT_NE(text.find("Bivariate Correlation"), std::string::npos);
    EXPECT_NE(text.find("w - v"), std::string::npos);
    dialog->CloseWindow();
}

}  // namespace
