/*
 * Exercises the state changes of interface items: clicks, visibility, enabling, pressing, focus,
 * hotkeys, modal capture and the device reset. Recording callbacks are hung on the items' lists
 * and handlers, and the journal they write is compared as a whole, so both the order of calls and
 * the absence of repeated ones are checked. Several tests depend on a setter doing nothing when
 * the state is already the one asked for.
 */
#include "game/frontend/TUIItem.h"

#include "UIFixture.h"

#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using TUIItemStateTest = UITest;

// All callbacks in the list run, but the first one alone decides the answer. With an empty list
// Click also returns 0 but leaves the click flag set, while an accepting first callback returns 0
// and clears it. The flag therefore tells a click that was taken from one that nobody handled.
TEST_F(TUIItemStateTest, ClickAnswersByItsListsFirstCallback)
{
    TTestButton* root = Root("root", 0.0f, 0.0f, 10.0f, 10.0f);
    int click = 1;
    EXPECT_EQ(root->Click(&click), 0);
    EXPECT_EQ(click, 1);

    root->clickList.Add(Record("refuse", 1));
    root->clickList.Add(Record("accept", 0));
    EXPECT_EQ(root->Click(&click), 1);
    EXPECT_EQ(click, 1);
    EXPECT_THAT(Journal(), ElementsAre("refuse root", "accept root"));

    TTestButton* other = Root("other", 0.0f, 0.0f, 10.0f, 10.0f);
    other->clickList.Add(Record("accept", 0));
    other->clickList.Add(Record("refuse", 1));
    EXPECT_EQ(other->Click(&click), 0);
    EXPECT_EQ(click, 0);
}

// The child starts visible, so the first Show and the second Hide change nothing and the journal
// holds one entry for each real change.
TEST_F(TUIItemStateTest, VisibilityFiresItsListsAndLaysTheItemOut)
{
    TTestButton* root = Root("root", 0.0f, 0.0f, 100.0f, 100.0f);
    root->SetVirtualResolution(100.0f, 100.0f, 1.0f, 0);
    TTestButton* child = Child(root, "child", 0.0f, 0.0f, 10.0f, 10.0f);
    child->showList.Add(Record("show"));
    child->hideList.Add(Record("hide"));
    child->Show(TUIItem::Faded);
    child->Hide(TUIItem::Faded);
    child->Hide(TUIItem::Faded);
    EXPECT_FALSE(child->IsVisible());
    // Anchors set while hidden apply when shown.
    child->anchors.SetLeftFromRight(5.0f);
    child->Show(TUIItem::Faded);
    EXPECT_TRUE(child->IsVisible());
    // Showing runs the layout with the new anchor: 100 - 5 - 10 = 85.
    EXPECT_FLOAT_EQ(child->position.x, 85.0f);
    EXPECT_THAT(Journal(), ElementsAre("hide child", "show child"));
}

// Pressing and enabling pass down to children, while checking stays with the item. Disabling the
// root runs its own callback, then releases the whole pressed subtree, and only then disables the
// child. The child is no longer pressed by that time, so it is released once.
TEST_F(TUIItemStateTest, EnablingReachesTheSubtreeAndReleasesPressedItems)
{
    TTestButton* root = Root("root", 0.0f, 0.0f, 10.0f, 10.0f);
    TTestButton* child = Child(root, "child", 0.0f, 0.0f, 10.0f, 10.0f);
    for (TTestButton* item : {root, child})
    {
        item->enableList.Add(Record("enable"));
        item->disableList.Add(Record("disable"));
        item->pressedList.Add(Record("pressed"));
        item->releasedList.Add(Record("released"));
    }
    // The repeated press, the enabling of an enabled item and the later second disabling must
    // leave no entry in the journal.
    root->SetPressed(1);
    root->SetPressed(1);
    root->SetEnabled(1);
    root->SetEnabled(0);
    EXPECT_EQ(child->IsEnabled(), 0.0f);
    root->SetEnabled(0);
    root->SetEnabled(1);
    EXPECT_THAT(Journal(), ElementsAre("pressed root", "pressed child", "disable root", "released root",
                                       "released child", "disable child", "enable root", "enable child"));
    root->SetChecked(1);
    root->SetMarked(1);
    EXPECT_EQ(root->flags & (TUIItem::FlagChecked | TUIItem::FlagMarked),
              TUIItem::FlagChecked | TUIItem::FlagMarked);
    EXPECT_EQ(child->flags & TUIItem::FlagChecked, 0u);
}

// On a change of focus the old item is told before the new one, and each handler receives the
// other item, or none. A disabled item cannot take the focus.
TEST_F(TUIItemStateTest, FocusMovesThroughTheLostAndGotHandlers)
{
    TTestButton* a = Root("a", 0.0f, 0.0f, 10.0f, 10.0f);
    TTestButton* b = Root("b", 0.0f, 0.0f, 10.0f, 10.0f);
    TTestButton* disabled = Root("disabled", 0.0f, 0.0f, 10.0f, 10.0f);
    for (TTestButton* item : {a, b})
    {
        item->pGotFocusHandler = RecordFocus("got");
        item->pLostFocusHandler = RecordFocus("lost");
    }
    disabled->SetEnabled(0);
    disabled->SetFocus();
    EXPECT_EQ(ui->pFocus, nullptr);
    a->SetFocus();
    b->SetFocus();
    EXPECT_TRUE(b->HasFocus());
    // An item with keepFocus set still gets its OnLostFocus call, but its lost handler does not
    // run and the focus stays. This is why the journal holds OnLostFocus b twice and only one lost
    // entry for b.
    b->keepFocus = 1;
    a->SetFocus();
    EXPECT_TRUE(b->HasFocus());
    b->keepFocus = 0;
    b->KillFocus();
    EXPECT_EQ(ui->pFocus, nullptr);
    EXPECT_THAT(Journal(), ElementsAre("OnGotFocus a from none", "got a none", "OnLostFocus a", "lost a b",
                                       "OnGotFocus b from a", "got b a", "OnLostFocus b", "OnLostFocus b",
                                       "lost b none"));
}

// An unknown input name is logged and refused without using up a slot. The fifth hotkey is refused
// because the item is full, and clearing makes room again.
TEST_F(TUIItemStateTest, HotkeysTakeKnownInputsAndAtMostFour)
{
    TTestButton* root = Root("root", 0.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_EQ(root->AddHotkey("Nope"), 1);
    EXPECT_TRUE(LogHas("unable to find input 'Nope'"));
    for (const char* input : {"Q", "Z", "A", "Space"})
        EXPECT_EQ(root->AddHotkey(input), 0);
    EXPECT_EQ(root->AddHotkey("Q"), 1);
    EXPECT_EQ(root->hotkeyCount, 4);
    EXPECT_EQ(LogLinesAt(90, "TUIItem::AddHotkey(): error: 'Q': the item holds 4 hotkeys already").size(), 1u);
    root->ClearHotkeys();
    EXPECT_EQ(root->hotkeyCount, 0);
    EXPECT_EQ(root->AddHotkey("Z"), 0);
}

TEST_F(TUIItemStateTest, HidingOneModalItemLeavesTheCaptureWithTheOtherStillShown)
{
    TTestButton* dialog = Root("dialog", 0.0f, 0.0f, 10.0f, 10.0f);
    TTestButton* fader = Root("fader", 0.0f, 0.0f, 10.0f, 10.0f);
    TTestButton* host = Root("host", 0.0f, 0.0f, 10.0f, 10.0f);
    TTestButton* nested = Child(host, "nested", 0.0f, 0.0f, 10.0f, 10.0f);
    // The items start visible, so they are hidden first; otherwise the later Show would be no
    // change and would not take the capture.
    for (TTestButton* item : {dialog, fader, nested})
    {
        item->flags |= TUIItem::FlagModal;
        item->Hide(TUIItem::Faded);
    }
    dialog->Show(TUIItem::Faded);
    fader->Show(TUIItem::Faded);
    EXPECT_EQ(ui->GetCaptureItem(), fader);
    fader->Hide(TUIItem::Faded);
    EXPECT_EQ(ui->GetCaptureItem(), dialog);
    // The same pair is hidden in the other order: removing the item that does not hold the capture
    // must leave the holder alone.
    fader->Show(TUIItem::Faded);
    dialog->Hide(TUIItem::Faded);
    EXPECT_EQ(ui->GetCaptureItem(), fader);
    fader->Hide(TUIItem::Faded);
    EXPECT_EQ(ui->GetCaptureItem(), nullptr);

    // Hiding the parent of a shown modal item keeps the capture.
    nested->Show(TUIItem::Faded);
    host->Hide(TUIItem::Faded);
    EXPECT_EQ(ui->GetCaptureItem(), nested);
}

// The reset hides only the flagged item and recomputes the root's effective width, here 1200 x
// 1.25 = 1500. The reset mark is back at 0 afterwards, so the popup can be shown again and a later
// layout does not hide it a second time.
TEST_F(TUIItemStateTest, ADeviceResetHidesVisibleItemsFlaggedForIt)
{
    TTestButton* root = Root("root", 0.0f, 0.0f, 10.0f, 10.0f);
    root->SetVirtualResolution(1920.0f, 1200.0f, 1.0f, 0);
    TTestButton* popup = Child(root, "popup", 0.0f, 0.0f, 10.0f, 10.0f);
    TTestButton* kept = Child(root, "kept", 0.0f, 0.0f, 10.0f, 10.0f);
    popup->flags |= TUIItem::FlagHideOnDeviceReset;
    popup->hideList.Add(Record("hide"));
    ui->OnDeviceReset();
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_TRUE(kept->IsVisible());
    EXPECT_FLOAT_EQ(root->effectiveResolution.x, 1500.0f);
    EXPECT_EQ(g_UIState.deviceReset, 0);
    popup->Show(TUIItem::Faded);
    root->UpdateLayout();
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_THAT(Journal(), ElementsAre("hide popup"));
}

} // namespace
