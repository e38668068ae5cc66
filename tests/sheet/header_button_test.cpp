// The header button on its own: toggling, the pop-up menu, row buttons,
// the shortened caption and the face colours.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/messages.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "resources/register_all.h"
#include "sheet/TItemButton.h"

namespace {

// A parent that records the commands its buttons send.
class ButtonParent : public platform::Window {
public:
    ButtonParent() : platform::Window(nullptr, "buttons")
    {
        // Only these four commands are recorded, so an empty list means that none of them arrived,
        // not that the buttons sent nothing at all.
        for (int id : {111, 11394, 11381, 11395})
            Responses().Command(id, [this, id] { commands.push_back(id); });
    }
    // Kept in order of arrival, so a test can check which command came first.
    std::vector<int> commands;
};

class HeaderButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resources::RegisterAll();
        parent = std::make_unique<ButtonParent>();
        parent->MoveWindow(0, 0, 400, 100);
        // Both buttons get the parent in their constructors, before parent->Create() runs. The
        // fixture keeps plain pointers and does not delete them.
        column = new TItemButton(parent.get(), 116, "Item 1", 0, 0, 129, 26, 0);
        row = new TItemButton(parent.get(), 201, "1", 0, 40, 76, 26, 0);
        ASSERT_TRUE(parent->Create());
        platform::harness::Activate(*parent);
    }

    void Click(TItemButton& b, bool right = false)
    {
        // The point lies within both buttons, the narrower of which is 76 by 26, so one helper
        // serves the column and the row.
        platform::harness::Click(b, platform::Point{20, 10}, right);
    }

    // Packs one pixel as 0xRRGGBB, so red D4, green D0 and blue C8 compare equal to 0xD4D0C8. The
    // sampled point has to show the bare face for that to hold.
    unsigned Face(TItemButton& b)
    {
        const platform::Color c = platform::harness::WindowPixel(b, platform::Point{60, 20});
        return (unsigned(c.Red()) << 16) | (unsigned(c.Green()) << 8) | c.Blue();
    }

    std::unique_ptr<ButtonParent> parent;
    TItemButton* column = nullptr;
    TItemButton* row = nullptr;
};

}  // namespace

TEST_F(HeaderButtonTest, LeftClicksToggleAndTellTheSheetEachTime)
{
    Click(*column);
    EXPECT_EQ(column->GetSelected(), 1);
    EXPECT_EQ(column->ClickedOn(), 1);
    EXPECT_EQ(parent->commands, (std::vector<int>{111}));
    Click(*column);
    EXPECT_EQ(column->GetSelected(), 0);
    EXPECT_EQ(column->ClickedOn(), 0);
    // Releasing the button sends 111 just as pressing it does, so the parent has to read the
    // button's state to tell the two apart.
    EXPECT_EQ(parent->commands, (std::vector<int>{111, 111}));
}

TEST_F(HeaderButtonTest, RightClickPressesTellsTheSheetAndOpensTheColumnMenu)
{
    platform::harness::ScriptedAsker asker;
    // The choice is queued before the click because the menu opens and is answered while the click
    // is being handled.
    asker.ChooseCommand(11394);
    Click(*column, true);
    EXPECT_EQ(column->GetSelected(), 1);
    ASSERT_EQ(asker.Asked().size(), 1u);
    // This refers into the asker's own record, so it is read only before the next click adds
    // another question.
    const auto& menu = asker.Asked()[0].menu;
    ASSERT_EQ(menu.size(), 13u);
    EXPECT_EQ(menu[0].text, "&Rename...");
    EXPECT_EQ(menu[2].text, "Calculations");
    ASSERT_EQ(menu[2].popup.size(), 12u);
    EXPECT_EQ(menu[2].popup[11].command, 11383);
    EXPECT_EQ(menu[12].command, 11361);
    // The click reached the sheet before the chosen command, which carries its request flag.
    EXPECT_EQ(parent->commands, (std::vector<int>{111, 11394}));
    EXPECT_EQ(column->RenameRequested(), 1);
    EXPECT_EQ(column->DeleteRequested(), 0);

    asker.ChooseCommand(11395);
    Click(*column, true);
    EXPECT_EQ(column->DeleteRequested(), 1);
}

TEST_F(HeaderButtonTest, RowButtonsNeitherToggleNorOpenTheMenu)
{
    platform::harness::ScriptedAsker asker;
    Click(*row);
    Click(*row, true);
    EXPECT_EQ(row->GetSelected(), 0);
    EXPECT_TRUE(asker.Asked().empty());
    EXPECT_TRUE(parent->commands.empty());
}

TEST_F(HeaderButtonTest, CaptionAndFace)
{
    // Twenty letters become the first 12 and three dots, 15 characters in all. A name of exactly
    // 15 is shown whole, as the next check proves.
    EXPECT_EQ(TItemButton::ShownName("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKL...");
    EXPECT_EQ(TItemButton::ShownName("ABCDEFGHIJKLMNO"), "ABCDEFGHIJKLMNO");
    column->SetCaption(std::string(70, 'x'));
    // The stored name is cut too, at a longer limit than the shown one: 70 characters become 59.
    EXPECT_EQ(column->GetName().size(), 59u);

    EXPECT_EQ(Face(*column), 0xD4D0C8u);
    column->SetMarked(1);
    EXPECT_EQ(Face(*column), 0x9999FFu);
    // The mark set above is still on, so the grey face shows that the pressed state wins over the
    // mark.
    column->SetSelected(1);
    EXPECT_EQ(Face(*column), 0x808080u);
    EXPECT_EQ(column->SetState(0), 0);
    EXPECT_EQ(column->GetSelected(), 0);
}
