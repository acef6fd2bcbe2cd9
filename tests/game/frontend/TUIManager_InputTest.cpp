/*
 * Checks which item of a tree gets the cursor, a click or a hotkey, and in what order the trees
 * are drawn. A test builds recording buttons with Root and Child, runs RenderManager or Place
 * before its first cursor frame, then compares the shared journal with the exact list of entries
 * it expects. Drawing and input walk the roots and siblings in the same order, so the item drawn
 * last lies on top while the first one under the cursor takes the click. Several tests write to
 * the global UI state or hand the manager pointers to locals, and take these back before they end.
 */
#include "game/frontend/TUIManager.h"

#include "UIFixture.h"

#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using TUIManagerInputTest = UITest;

TEST_F(TUIManagerInputTest, TheEarlierSiblingConsumesTheClickThoughTheLaterDrawsOnTop)
{
    TTestButton* root = Root("root", 0.0f, 0.0f, 200.0f, 200.0f);
    TTestButton* first = Child(root, "first", 10.0f, 10.0f, 50.0f, 50.0f);
    TTestButton* second = Child(root, "second", 30.0f, 30.0f, 50.0f, 50.0f);
    first->clickList.Add(Record("click"));
    second->clickList.Add(Record("click"));
    ui->RenderManager();
    // One root makes one batch: its children are drawn after it and before the single flush, and
    // the aperture is reset once more after the last root.
    EXPECT_THAT(Journal(), ElementsAre("reset aperture", "draw root", "draw first", "draw second", "flush",
                                       "reset aperture"));
    g_UIJournal.clear();
    // The point lies in both children: first spans 10 to 60 and second 30 to 80 on each axis. A
    // single entry shows that the click is used up by first and does not reach second.
    ClickAt(40, 40);
    EXPECT_THAT(Journal(), ElementsAre("click first"));
}

TEST_F(TUIManagerInputTest, TheEarlierRootConsumesTheClickThoughTheLaterDrawsOnTop)
{
    TTestButton* lower = Root("lower", 0.0f, 0.0f, 100.0f, 100.0f);
    TTestButton* upper = Root("upper", 50.0f, 50.0f, 100.0f, 100.0f);
    lower->clickList.Add(Record("click"));
    upper->clickList.Add(Record("click"));
    ui->RenderManager();
    EXPECT_THAT(Journal(), ElementsAre("reset aperture", "draw lower", "flush", "reset aperture", "draw upper",
                                       "flush", "reset aperture"));
    g_UIJournal.clear();
    // Lower spans 0 to 100 and upper 50 to 150, so 75 is in both and 120 in upper alone. The
    // journal is not cleared between the two clicks, hence the growing list.
    ClickAt(75, 75);
    EXPECT_THAT(Journal(), ElementsAre("click lower"));
    ClickAt(120, 120);
    EXPECT_THAT(Journal(), ElementsAre("click lower", "click upper"));
}

TEST_F(TUIManagerInputTest, AVirtualRootGetsTheCursorScaledAndItsOwnAperture)
{
    TTestButton* root = Root("root", 0.0f, 0.0f, 1920.0f, 1200.0f);
    root->SetVirtualResolution(1920.0f, 1200.0f, 1.0f, 0);
    TTestButton* target = Child(root, "target", 900.0f, 600.0f, 60.0f, 60.0f);
    target->clickList.Add(Record("click"));
    ui->RenderManager();
    // A root with a virtual resolution sets its own aperture in place of the reset that other
    // roots start with; the reset after it keeps that aperture from leaking into later drawing.
    EXPECT_THAT(Journal(), ElementsAre("aperture 1920x1200 fit 0", "draw root", "draw target", "flush",
                                       "reset aperture"));
    g_UIJournal.clear();
    // 620 x 1920/1280 = 930 and 520 x 1200/1024 = 609.4: inside the target,
    // which the unscaled cursor misses.
    ClickAt(620, 520);
    EXPECT_THAT(Journal(), ElementsAre("click target"));
    EXPECT_FLOAT_EQ(g_UIState.rootScaleX, 1.5f);
    // The item's cursor is in virtual units relative to its own corner: 930 - 900 = 30.
    EXPECT_FLOAT_EQ(target->GetCursorPosition().x, 30.0f);
}

TEST_F(TUIManagerInputTest, RenderDrawsItemListThenVisibleChildrenAtTheStylesOffset)
{
    TUIStyle offset;
    offset.name = TName("Offset");
    offset.flags = TUIStyle::FlagChildOffset;
    offset.childOffset = TVector(5.0f, 7.0f, 0.0f, 1.0f);
    ui->SetArray(TUIStyle::TypeId, &offset, 1);
    TTestButton* root = Root("root", 10.0f, 20.0f, 100.0f, 100.0f);
    root->SetStyle("Offset");
    root->opacity = 0.5f;
    root->drawList.Add(Record("drawlist"));
    TTestButton* shown = Child(root, "shown", 1.0f, 2.0f, 10.0f, 10.0f);
    TTestButton* hidden = Child(root, "hidden", 0.0f, 0.0f, 10.0f, 10.0f);
    hidden->Hide(TUIItem::Faded);
    ui->RenderManager();
    EXPECT_THAT(Journal(), ElementsAre("reset aperture", "draw root", "drawlist root", "draw shown", "flush",
                                       "reset aperture"));
    // Root's position, the style's child offset and the child's own position add up: 10 + 5 + 1 =
    // 16 across and 20 + 7 + 2 = 29 down. The opacity of 0.5 set on root alone reaches the child
    // in the same pass.
    EXPECT_FLOAT_EQ(shown->absolutePosition.x, 16.0f);
    EXPECT_FLOAT_EQ(shown->absolutePosition.y, 29.0f);
    EXPECT_FLOAT_EQ(shown->effectiveOpacity, 0.5f);
    // The style is a local of this test, so the items that use it go first and then the style
    // array is emptied, both before it leaves scope.
    ui->Clear();
    ui->SetArray(TUIStyle::TypeId, nullptr, 0);
}

TEST_F(TUIManagerInputTest, TheCursorIsDrawnAfterEveryRoot)
{
    TTexture texture;
    texture.width = 32;
    texture.height = 32;
    cursors[0].pTexture = &texture;
    Root("a", 0.0f, 0.0f, 10.0f, 10.0f);
    Root("b", 0.0f, 0.0f, 10.0f, 10.0f);
    manager->SetCursorPosition(100, 50);
    ui->RenderManager();
    // The cursor's picture is centred on its position: 100 - 32 / 2 = 84 and 50 - 32 / 2 = 34. It
    // follows the last aperture reset, so no root's aperture applies to it.
    EXPECT_THAT(Journal(), ElementsAre("reset aperture", "draw a", "flush", "reset aperture", "draw b", "flush",
                                       "reset aperture", "image at 84,34"));
}

TEST_F(TUIManagerInputTest, ADisabledButtonIsNeverHoveredButItsHotkeyClicksIt)
{
    TTestButton* root = Root("root", 0.0f, 0.0f, 100.0f, 100.0f);
    root->clickList.Add(Record("click"));
    ASSERT_EQ(root->AddHotkey("Q"), 0);
    root->SetEnabled(0);
    Place();
    // Being disabled shuts out the cursor only: this click leaves neither a hover flag nor a
    // journal entry, while the key below still reaches the click list.
    ClickAt(50, 50);
    EXPECT_EQ(root->flags & TUIItem::FlagHovered, 0u);
    EXPECT_TRUE(Journal().empty());
    Press(Q());
    EXPECT_THAT(Journal(), ElementsAre("click root"));
}

TEST_F(TUIManagerInputTest, HotkeysWaitWhileTheLatchOrAnEditOrTheConsoleHoldsTheKeys)
{
    TTestButton* root = Root("root", 0.0f, 0.0f, 100.0f, 100.0f);
    root->clickList.Add(Record("click"));
    ASSERT_EQ(root->AddHotkey("Q"), 0);
    // The key is set by hand rather than with Press so that hotkeyClick can be read right after
    // the frame in which the key went down.
    Q()->Set(1.0f);
    ui->UpdateManager(0.02f);
    EXPECT_EQ(ui->hotkeyClick, 1);
    Q()->Set(0.0f);

    // The latch stays while "menuselect" is held and clears in the first
    // frame it is not.
    g_UIState.selectLatch = 1;
    Space()->Set(1.0f);
    Press(Q());
    EXPECT_EQ(g_UIState.selectLatch, 1);
    Space()->Set(0.0f);
    Q()->Set(1.0f);
    ui->UpdateManager(0.02f);
    EXPECT_EQ(g_UIState.selectLatch, 0);
    Q()->Set(0.0f);

    TTestButton edit;
    // The global points at a local button here, so it must be null again before the test returns.
    g_UIState.pTextInputItem = &edit;
    EXPECT_TRUE(ui->HasInputFocus());
    Press(Q());
    g_UIState.pTextInputItem = nullptr;

    SetConsoleShown(1);
    Press(Q());
    SetConsoleShown(0);
    Press(Q());
    // The three clicks come from the first frame, the frame in which the latch cleared and the
    // last press. A key that goes down in the very frame the latch clears is therefore not lost,
    // whereas those pressed under the latch, the edit or the console are dropped and not replayed
    // later.
    EXPECT_THAT(Journal(), ElementsAre("click root", "click root", "click root"));
}

TEST_F(TUIManagerInputTest, AHiddenItemGetsInputOnlyWithItsFlag)
{
    TTestButton* root = Root("root", 0.0f, 0.0f, 100.0f, 100.0f);
    TTestButton* plain = Child(root, "plain", 0.0f, 0.0f, 10.0f, 10.0f);
    TTestButton* fading = Child(root, "fading", 0.0f, 0.0f, 10.0f, 10.0f);
    TTestButton* grandchild = Child(fading, "grandchild", 0.0f, 0.0f, 10.0f, 10.0f);
    // The flag admits fading itself but not its subtree: grandchild is not hidden and lies under
    // the cursor too, yet gets no input because its parent is hidden.
    fading->flags |= TUIItem::FlagInputWhileHidden;
    for (TTestButton* item : {plain, fading, grandchild})
        item->journalInput = true;
    plain->Hide(TUIItem::Faded);
    fading->Hide(TUIItem::Faded);
    Place();
    Frame(5, 5, true);
    EXPECT_THAT(Journal(), ElementsAre("input fading 0"));
}

TEST_F(TUIManagerInputTest, WithACaptureOnlyItsSubtreeIsHovered)
{
    TTestButton* screen = Root("screen", 0.0f, 0.0f, 300.0f, 300.0f);
    TTestButton* behind = Child(screen, "behind", 0.0f, 0.0f, 100.0f, 100.0f);
    TTestButton* dialog = Root("dialog", 0.0f, 0.0f, 200.0f, 200.0f);
    TTestButton* ok = Child(dialog, "ok", 0.0f, 0.0f, 50.0f, 50.0f);
    behind->clickList.Add(Record("click"));
    ok->clickList.Add(Record("click"));
    dialog->flags |= TUIItem::FlagModal;
    // Showing a modal item makes it the capture item, which is asserted before any hover is
    // tested. Screen is the earlier root and would otherwise win the click at 20, 20.
    dialog->Hide(TUIItem::Faded);
    dialog->Show(TUIItem::Faded);
    ASSERT_EQ(ui->GetCaptureItem(), dialog);
    Place();
    Frame(20, 20, false);
    EXPECT_EQ(behind->flags & TUIItem::FlagHovered, 0u);
    EXPECT_EQ(screen->flags & TUIItem::FlagHovered, 0u);
    EXPECT_NE(ok->flags & TUIItem::FlagHovered, 0u);
    ClickAt(20, 20);
    EXPECT_THAT(Journal(), ElementsAre("click ok"));
}

TEST_F(TUIManagerInputTest, EnterAndLeaveFireOncePerChangeAndHoverIsCounted)
{
    TTestButton* root = Root("root", 0.0f, 0.0f, 100.0f, 100.0f);
    root->flags |= TUIItem::FlagCountsHover;
    root->mouseEnterList.Add(Record("enter"));
    root->mouseLeaveList.Add(Record("leave"));
    Place();
    Frame(10, 10, false);
    EXPECT_EQ(ui->hoveredCount, 1);
    Frame(20, 20, false);
    Frame(100, 100, false);
    Frame(150, 10, false);
    EXPECT_EQ(ui->hoveredCount, 0);
    Frame(160, 10, false);
    // The moves to 20, 20 inside and to 160, 10 outside add no entries, since the lists run on a
    // change of hover and not on each frame.
    EXPECT_THAT(Journal(), ElementsAre("enter root", "leave root"));
}

TEST_F(TUIManagerInputTest, WithoutAMouseCursorThereIsNoHoverButHotkeysWork)
{
    manager->SetArray(TInputCursor::TypeId, nullptr, 0);
    // The manager takes up its cursor in OnClusterLoad, so the cursor array has to be emptied
    // before this call for pMouseCursor to become null.
    ui->OnClusterLoad();
    EXPECT_EQ(ui->pMouseCursor, nullptr);
    TTestButton* root = Root("root", 0.0f, 0.0f, 100.0f, 100.0f);
    root->clickList.Add(Record("click"));
    root->AddHotkey("Q");
    Place();
    Frame(10, 10, true);
    EXPECT_EQ(root->flags & TUIItem::FlagHovered, 0u);
    Press(Q());
    EXPECT_THAT(Journal(), ElementsAre("click root"));
}

} // namespace
