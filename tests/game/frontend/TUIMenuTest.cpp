/*
 * Drives a menu of three buttons by direct calls, by clicks on its items and by keys fed through
 * UpdateManager, and checks which item is current afterwards. Three things are watched:
 * currentIndex, which is -1 while no item is current, the recorder's list of reported selections,
 * and the journal of clicks. Items are numbered down the columns, so a step to the next item is
 * one index and a step to the next column is a whole row count. The layout tests read positions
 * and sizes after UpdateLayout.
 */
#include "game/frontend/TUIMenu.h"

#include "WidgetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Journals the selection list's (menu, item).
class TMenuRecorder
{
public:
    int OnSelect(TUIItem* menu, TUIItem* item)
    {
        // The item is null when the menu reports that nothing is current any more; that case is
        // written as "none".
        selections.push_back(std::string(menu->name.asChar()) + " " + (item ? item->name.asChar() : "none"));
        return 0;
    }
    std::vector<std::string> selections;
};

// Each test starts with the enabled items a, b and c at indices 0 to 2 and with no current item.
// The menu and the manager keep the addresses of down and recorder, so both are members and live
// as long as the test.
class MenuTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // "menudown" on Q beside the fixture's "menuup" and "menuselect".
        down = MakeAction("menudown");
        TInputAction::Bind(&down, Q(), nullptr);
        ui->pMenuDown = &down;
        menu = Widget<TUIMenu>("TUIMenu", "menu", 0, 0, 0, 0);
        menu->selectionList.Add(
            TrackedNew<TObject2<TMenuRecorder, TUIItem*, TUIItem*>>(&recorder, &TMenuRecorder::OnSelect));
        menu->itemClickList.Add(Record("item click"));
        for (const char* itemName : {"a", "b", "c"})
        {
            TUIButton* item = Button(itemName, 0, 0, 80, 20);
            item->clickList.Add(Record("click"));
            // A button starts out as a root of its own; AddItem moves it from the root list to the
            // end of the menu's children.
            menu->AddItem(item);
        }
    }
    // The cast is unchecked: index must name an existing child, and these tests add nothing but
    // TUIButtons to the menu.
    TUIButton* Item(int index) { return static_cast<TUIButton*>(menu->GetChild(index)); }

    TInputAction down{};
    TMenuRecorder recorder;
    TUIMenu* menu = nullptr;
};

TEST_F(MenuTest, AddedItemsLeaveTheRootListAndAClickMakesThemCurrent)
{
    ASSERT_EQ(ui->GetRootCount(), 1);
    EXPECT_EQ(ui->GetRoot(0), menu);
    EXPECT_EQ(menu->GetChildCount(), 3);
    EXPECT_EQ(Item(2)->pParent, menu);
    EXPECT_EQ(Item(2)->indexInParent, 2);

    int click = 1;
    EXPECT_EQ(Item(1)->Click(&click), 0);
    EXPECT_EQ(menu->currentIndex, 1);
    EXPECT_EQ(Item(1)->stateOverride, 1);
    EXPECT_EQ(Item(1)->overrideState, 1);
    EXPECT_EQ(Item(1)->GetDrawState(), 1);
    // The item's own click list runs before the menu's item click list.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"click b", "item click b"}));
    EXPECT_EQ(recorder.selections, std::vector<std::string>{"menu b"});

    menu->SetCurrent(2);
    // The override that draws an item as current moves with the selection, so at most one of the
    // two items carries it.
    EXPECT_EQ(Item(1)->stateOverride, 0);
    EXPECT_EQ(menu->GetCurrentItem(), Item(2));
}

TEST_F(MenuTest, AddButtonMakesAStyledButtonOfTheTextId)
{
    // An undefined style does not stop the creation: the button is still added as the fourth child
    // and the error is logged once.
    TUIButton* button = menu->AddButton("options", "nostyle", TUIItem::FlagSilent);
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->text.c_str(), "options");
    EXPECT_EQ(button->name, TName("options"));
    EXPECT_NE(button->flags & TUIItem::FlagSilent, 0u);
    EXPECT_EQ(menu->GetChild(3), button);
    EXPECT_EQ(ui->GetRootCount(), 1);
    EXPECT_EQ(LogLinesAt(90, "TUIItem::SetStyle(): error: 'nostyle': undefined style").size(), 1u);
}

TEST_F(MenuTest, NextAndPreviousWrapAndSkipDisabledItems)
{
    Item(1)->SetEnabled(0);
    // From no current item the first step lands on 0. The next passes over the disabled 1 to 2,
    // then wraps to 0, and stepping back from 0 wraps to 2.
    menu->SelectNext();
    EXPECT_EQ(menu->currentIndex, 0);
    menu->SelectNext();
    EXPECT_EQ(menu->currentIndex, 2);
    menu->SelectNext();
    EXPECT_EQ(menu->currentIndex, 0);
    menu->SelectPrevious();
    EXPECT_EQ(menu->currentIndex, 2);

    // The only enabled item stays current.
    Item(0)->SetEnabled(0);
    recorder.selections.clear();
    menu->SelectNext();
    menu->SelectPrevious();
    EXPECT_EQ(menu->currentIndex, 2);
    // A search that comes back to the item it started from is not reported as a selection.
    EXPECT_TRUE(recorder.selections.empty());

    // With none enabled nothing moves.
    Item(2)->SetEnabled(0);
    menu->SelectNext();
    EXPECT_EQ(menu->currentIndex, 2);
}

TEST_F(MenuTest, TheKeysMoveAndSelectOncePerPressOfTheSelectKey)
{
    Press(Q());
    EXPECT_EQ(menu->currentIndex, 0);
    // Q moves down and Z up: 0 to 1, back to 0, then round the top to 2.
    Press(Q());
    Press(Z());
    Press(Z());
    EXPECT_EQ(menu->currentIndex, 2);

    g_UIJournal.clear();
    Space()->Set(1.0f);
    ui->UpdateManager(0.02f);
    EXPECT_EQ(g_UIState.selectLatch, 1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"click c", "item click c"}));
    // Held, it does not click again, nor does the latch let the keys move.
    Q()->Set(1.0f);
    ui->UpdateManager(0.02f);
    EXPECT_EQ(Journal().size(), 2u);
    EXPECT_EQ(menu->currentIndex, 2);
    Q()->Set(0.0f);
    Space()->Set(0.0f);
    // The latch needs one frame with the select key up before it clears.
    ui->UpdateManager(0.02f);
    EXPECT_EQ(g_UIState.selectLatch, 0);
}

TEST_F(MenuTest, TheConsoleOrAMenuWithoutNavigationTakesNoKeys)
{
    SetConsoleShown(1);
    Press(Q());
    EXPECT_EQ(menu->currentIndex, -1);
    SetConsoleShown(0);

    menu->navigationActive = 0;
    Press(Q());
    EXPECT_EQ(menu->currentIndex, -1);
    // Navigation is switched on again below, so that the disabled state alone is what keeps the
    // key out.
    menu->SetEnabled(0);
    menu->navigationActive = 1;
    Press(Q());
    EXPECT_EQ(menu->currentIndex, -1);
}

TEST_F(MenuTest, FocusSwitchesNavigationAndReportsTheCurrentItemAgain)
{
    menu->SetCurrent(1);
    menu->navigationActive = 0;
    recorder.selections.clear();
    menu->SetFocus();
    EXPECT_EQ(menu->navigationActive, 1);
    // Taking the focus reports the current item although it has not changed, so a listener can
    // refresh itself. Losing it to another item makes the second report checked below.
    EXPECT_EQ(recorder.selections, std::vector<std::string>{"menu b"});
    Button("other", 0, 0, 1, 1)->SetFocus();
    EXPECT_EQ(menu->navigationActive, 0);
    EXPECT_EQ(ui->pFocus->name, TName("other"));
    EXPECT_EQ(recorder.selections.size(), 2u);
}

TEST_F(MenuTest, ACurrentItemThatBecameDisabledStopsBeingCurrent)
{
    menu->SetCurrent(1);
    Item(1)->SetEnabled(0);
    // The menu is checked after one frame of updating, in which it drops the disabled item, takes
    // back its override and reports a null item.
    ui->UpdateManager(0.02f);
    EXPECT_EQ(menu->currentIndex, -1);
    EXPECT_EQ(Item(1)->stateOverride, 0);
    EXPECT_EQ(recorder.selections.back(), "menu none");
}

TEST_F(MenuTest, LeftAndRightMoveToTheSameRowOfTheNeighbouringColumn)
{
    // Five items in three columns of two rows: a b | c d | e, "d" disabled.
    for (const char* itemName : {"d", "e"})
        menu->AddItem(Button(itemName, 0, 0, 80, 20));
    Item(3)->SetEnabled(0);
    menu->columns = 3;
    const struct
    {
        // Five items in three columns need two rows, so a column step is two indices: 0 goes to 2
        // and 2 to 4. A step past either outer column, or onto a disabled item, leaves the index
        // as it was.
        int from, direction, to;
    } cases[] = {
        {0, 1, 2}, {2, 1, 4}, {4, 1, 4},  // the outer column keeps its item
        {4, -1, 2}, {0, -1, 0}, {1, 1, 1}, // b's neighbour d is disabled
        {1, -1, 1},
    };
    for (const auto& c : cases)
    {
        menu->SetCurrent(c.from);
        menu->SelectColumn(c.direction);
        EXPECT_EQ(menu->currentIndex, c.to) << c.from << " by " << c.direction;
    }
    // e's row has no item in a column of one: the column's last is taken.
    Item(3)->SetEnabled(1);
    // With d enabled, 1 goes to 3. From there the same row would be index 5, which does not exist,
    // so the last item, 4, is taken.
    menu->SetCurrent(1);
    menu->SelectColumn(1);
    EXPECT_EQ(menu->currentIndex, 3);
    menu->SelectColumn(1);
    EXPECT_EQ(menu->currentIndex, 4);
    // One column: nothing moves.
    menu->columns = 1;
    menu->SetCurrent(1);
    menu->SelectColumn(1);
    EXPECT_EQ(menu->currentIndex, 1);

    // "menuright" pressed moves by a column as the key does.
    menu->columns = 3;
    menu->SetCurrent(0);
    // The one test action now stands for "menuright"; it is taken off "menudown" first, or the
    // same press would also move down.
    ui->pMenuDown = nullptr;
    ui->pMenuRight = &down;
    Press(Q());
    EXPECT_EQ(menu->currentIndex, 2);
    ui->pMenuRight = nullptr;
}

TEST_F(MenuTest, ItemsGoDownColumnsAlignedInTheirCell)
{
    TUIButton* wide = Button("wide", 0, 0, 120, 30);
    menu->AddItem(wide);
    menu->columns = 2;
    menu->columnSpacing = 10.0f;
    menu->rowSpacing = 4.0f;
    const struct
    {
        int alignment;
        // Narrow items are placed within the cell plus its column spacing, 130 wide: centred gives
        // 65 - 40 = 25 and right-aligned 130 - 80 = 50.
        float narrowX;
    } cases[] = {{0, 0.0f}, {1, (120.0f + 10.0f) / 2.0f - 40.0f}, {2, 120.0f + 10.0f - 80.0f}};
    for (const auto& c : cases)
    {
        menu->alignment = c.alignment;
        menu->UpdateLayout();
        // Four items in two columns of two rows; cells 120 x 30.
        EXPECT_EQ(Item(0)->position.x, c.narrowX) << "alignment " << c.alignment;
        EXPECT_EQ(Item(0)->position.y, 0.0f);
        EXPECT_EQ(Item(1)->position.y, 34.0f);
        EXPECT_EQ(Item(2)->position.x, 130.0f + c.narrowX);
        EXPECT_EQ(Item(2)->position.y, 0.0f);
        EXPECT_EQ(wide->position.y, 34.0f);
        // The spacing is counted after the last column and row as well: 2 x (120 + 10) = 260 and 2
        // x (30 + 4) = 68.
        EXPECT_EQ(menu->size.x, 260.0f);
        EXPECT_EQ(menu->size.y, 68.0f);
    }
    // More columns than items: one row.
    menu->columns = 9;
    // The column count is cut to the four items, which leaves a single row of height 30 + 4.
    menu->UpdateLayout();
    EXPECT_EQ(menu->size.x, 4.0f * 130.0f);
    EXPECT_EQ(menu->size.y, 34.0f);
}

TEST_F(MenuTest, AStyledItemTakesItsCellFromTheIconsFrames)
{
    TTexture texture;
    texture.width = 100;
    texture.height = 60;
    TUIIcon icon;
    icon.pNormal = &texture;
    icon.frameCount = 4;
    TUIStyle style;
    style.name = TName("menubutton", 0);
    style.pIcon = &icon;
    ui->styles.Add(style);
    TUIButton* styled = menu->AddButton("styled", "menubutton", 0);
    // The icon's four frames (highest index 3) make cells 100 x 15.
    styled->SetSize(TVector(1, 1, 0, 1));
    menu->alignment = 0;
    menu->UpdateLayout();
    // The size of 1 x 1 set on the button is ignored in favour of the icon's frame, 60 / 4 = 15
    // high. The plain items' 20 is the larger height and sets the rows, while the icon's 100 beats
    // their 80 and sets the width.
    EXPECT_EQ(styled->position.y, 3.0f * 20.0f);
    EXPECT_EQ(menu->size.x, 100.0f);
    EXPECT_EQ(menu->size.y, 80.0f);
    // The style points at the local icon and texture, so it is removed before they go out of
    // scope.
    ui->styles.Clear();
}

} // namespace
