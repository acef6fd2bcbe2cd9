// The modal layer: the dialogs, the menu windows and their stack.
#include "GameMenuFixture.h"

#include "engine/system/commands/TCommandManager.h"
#include "game/frontend/TUIWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives each test a built tree with the menu shown and no dialog open. The 3.5 s of frames outlast
// the fader's 3.0 s fade-out, so no fade from the rebuild is left running when a test starts.
class GameMenuDialogTest : public GameMenuTest
{
protected:
    void SetUp() override
    {
        GameMenuTest::SetUp();
        Rebuild();
        Run(3.5f);
    }
};

TEST_F(GameMenuDialogTest, ShowingAnOpenEntryAgainMovesItToTheTop)
{
    EXPECT_EQ(menu->ShowDialog(TName("SaveFailed")), 1);
    EXPECT_EQ(menu->ShowDialog(TName("LoadFailed")), 2);
    // ShowDialog answers the depth of the stack. The answer stays 2 because the open entry is
    // moved, not added a second time; only the top entry is visible.
    EXPECT_EQ(menu->ShowDialog(TName("SaveFailed")), 2);
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"LoadFailed", "SaveFailed"}));
    Run(1.0f);
    EXPECT_TRUE(Visible("SaveFailed"));
    EXPECT_FALSE(Visible("LoadFailed"));
    EXPECT_TRUE(Visible("ModalLayer"));

    menu->CloseDialog();
    Run(1.0f);
    EXPECT_TRUE(Visible("LoadFailed"));
    EXPECT_FALSE(Visible("SaveFailed"));
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"LoadFailed"}));
}

TEST_F(GameMenuDialogTest, ClosingTheLastEntryHidesItAtOnceAndFadesTheLayerOut)
{
    menu->ShowDialog(TName("SaveFailed"));
    Run(1.0f);
    menu->CloseDialog();
    // Checked with no frames in between: the dialog is gone at once while the layer behind it
    // still needs its fade.
    EXPECT_FALSE(Visible("SaveFailed"));
    EXPECT_TRUE(menu->pModalLayer->IsFading());
    Run(1.0f);
    EXPECT_FALSE(Visible("ModalLayer"));
    // Closing an empty stack does nothing.
    menu->CloseDialog();
    EXPECT_EQ(menu->GetDialogDepth(), 0);
}

TEST_F(GameMenuDialogTest, TheButtonThatClosesTheLastDialogDoesNotAlsoToggleTheMenu)
{
    menu->ShowDialog(TName("SaveFailed"));
    Press("SaveFailed", 0);
    EXPECT_EQ(menu->GetDialogDepth(), 0);
    // Closing by button sets the suppression. The unforced show that the same key press may cause
    // uses it up, and the menu stays.
    EXPECT_EQ(g_GameMenuState.toggleSuppressed, 1);
    menu->ShowMenu(TMenuView::Game, TMenuSwitch::Unforced);
    Run(1.0f);
    EXPECT_TRUE(Visible("MainUI"));
}

// Code that closes every dialog before returning to the game is not a key
// press: the game is shown straight away.
TEST_F(GameMenuDialogTest, ClosingEveryDialogFromCodeLeavesTheToggleFree)
{
    menu->ShowDialog(TName("SaveFailed"));
    menu->ShowDialog(TName("LoadFailed"));
    while (menu->GetDialogDepth() > 0)
        menu->CloseDialog();
    // CloseDialog called directly leaves the suppression alone, so the unforced show below acts on
    // its first call.
    EXPECT_EQ(g_GameMenuState.toggleSuppressed, 0);
    menu->ShowMenu(TMenuView::Game, TMenuSwitch::Unforced);
    Run(1.0f);
    EXPECT_FALSE(Visible("MainUI"));
}

TEST_F(GameMenuDialogTest, KeysCloseOneAndTwoButtonDialogs)
{
    struct TCase
    {
        const char* dialog;
        int key;
        const char* closedBy;
    };
    // With one button, each of the three inputs presses it. With two, input 1 presses the first
    // button and input 0 the second.
    const TCase cases[] = {
        {"SaveFailed", 0, "Button0"}, {"SaveFailed", 1, "Button0"}, {"SaveFailed", 2, "Button0"},
        {"GameDeleteConfirm", 1, "Button0"}, {"GameDeleteConfirm", 0, "Button1"},
    };
    for (const char* dialogName : {"SaveFailed", "GameDeleteConfirm"})
    {
        TUIItem* dialog = Item(dialogName);
        // Children 0 and 1 are the title and the message, so the buttons start at 2. The recorders
        // are added once per dialog, outside the loop over the cases; added per case they would
        // pile up and log a click several times.
        for (int i = 2; i < dialog->GetChildCount(); ++i)
            dialog->GetChild(i)->clickList.Add(Record("clicked"));
    }
    for (const TCase& c : cases)
    {
        menu->ShowDialog(TName(c.dialog));
        Run(0.4f);
        // Cleared just before the press, so the single entry expected below proves that one button
        // was clicked and no other.
        g_UIJournal.clear();
        UITest::Press(keys->Input(c.key));
        EXPECT_EQ(menu->GetDialogDepth(), 0) << c.dialog << " key " << c.key;
        EXPECT_EQ(Journal(), (std::vector<std::string>{std::string("clicked ") + c.closedBy}))
            << c.dialog << " key " << c.key;
        // Lets the closing fade finish before the next case opens a dialog.
        Run(1.0f);
    }
}

TEST_F(GameMenuDialogTest, ADialogPausesTheGameUntilOneOfItsButtonsIsPressed)
{
    // The menu pauses the game too, so the game has to be shown first for the pause to be the
    // dialog's own.
    menu->ShowMenu(TMenuView::Game, TMenuSwitch::Forced);
    Run(1.0f);
    ASSERT_FLOAT_EQ(timer->GetScale(), 1.0f);
    menu->ShowDialog(TName("ConfirmVehicleReset"));
    Run(0.4f);
    EXPECT_FLOAT_EQ(timer->GetScale(), 0.0f);
    EXPECT_EQ(menu->overlayOpen, 1);
    Press("ConfirmVehicleReset", 1);
    // The clock runs again on the press, but overlayOpen drops to 0 only after further frames.
    EXPECT_FLOAT_EQ(timer->GetScale(), 1.0f);
    Run(1.0f);
    EXPECT_EQ(menu->overlayOpen, 0);
}

// A cluster load rebuilds the tree while a dialog is open (a level loaded
// from the console over the level's end): the game runs again.
TEST_F(GameMenuDialogTest, ARebuildOverAnOpenDialogDropsItAndItsPause)
{
    menu->ShowMenu(TMenuView::Game, TMenuSwitch::Forced);
    Run(1.0f);
    menu->ShowDialog(TName("TutorialCompleted"));
    Run(0.4f);
    ASSERT_FLOAT_EQ(timer->GetScale(), 0.0f);
    // The dialog holds the clock at 0. Its pause has to go with the emptied stack, otherwise the
    // game would stand still with no dialog left to close.
    Rebuild();
    Run(0.4f);
    EXPECT_EQ(menu->GetDialogDepth(), 0);
    EXPECT_FLOAT_EQ(timer->GetScale(), 1.0f);
}

TEST_F(GameMenuDialogTest, AnAutoClosingDialogDoesNotPauseAndClosesItselfInTheGame)
{
    menu->ShowMenu(TMenuView::Game, TMenuSwitch::Forced);
    Run(1.0f);
    menu->ShowDialogWithAutoClose(TName("TreeChopped"), 3.0f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(timer->GetScale(), 1.0f);
    // This makes 2.9 s in all, just short of the 3.0 s set; the next 0.3 s goes past it.
    Run(2.4f);
    EXPECT_EQ(menu->GetDialogDepth(), 1);
    Run(0.3f);
    EXPECT_EQ(menu->GetDialogDepth(), 0);
}

// The countdown belongs to its dialog: one shown over it neither closes on
// it nor skips its pause.
TEST_F(GameMenuDialogTest, TheCountdownClosesOnlyTheDialogItWasSetFor)
{
    menu->ShowMenu(TMenuView::Game, TMenuSwitch::Forced);
    Run(1.0f);
    menu->ShowDialogWithAutoClose(TName("TreeChopped"), 3.0f);
    Run(0.5f);
    menu->ShowDialog(TName("LoadFailed"));
    Run(0.4f);
    EXPECT_FLOAT_EQ(timer->GetScale(), 0.0f);
    // By now 3.9 s have passed since the notice was opened, more than its 3.0 s, yet both entries
    // stay while the other dialog covers it.
    Run(3.0f);
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"TreeChopped", "LoadFailed"}));
    EXPECT_TRUE(Visible("LoadFailed"));
}

TEST_F(GameMenuDialogTest, TheCountdownWaitsWhileTheMenuIsShown)
{
    // The fixture leaves the menu shown, so 4.0 s of frames do not use up a countdown of 3.0 s; it
    // only runs in the game.
    menu->ShowDialogWithAutoClose(TName("TreeChopped"), 3.0f);
    Run(4.0f);
    EXPECT_EQ(menu->GetDialogDepth(), 1);
}

TEST_F(GameMenuDialogTest, AnUnknownNameLogsAndLeavesTheStack)
{
    menu->ShowDialog(TName("SaveFailed"));
    // The answer is the unchanged depth of 1, not an error value; a caller that needs to know of
    // the failure cannot tell it from the number alone.
    EXPECT_EQ(menu->ShowDialog(TName("NoSuchDialog")), 1);
    EXPECT_EQ(LogLinesHolding("no dialog named \"NoSuchDialog\".").size(), 1u);
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"SaveFailed"}));
}

TEST_F(GameMenuDialogTest, ADialogHasTitleMessageAndButtonsInOrder)
{
    auto* dialog = static_cast<TUIWindow*>(Item("GameOver"));
    ASSERT_NE(dialog, nullptr);
    // Title, message and two buttons, in that order. Other code relies on it: the buttons are
    // reached as the children from index 2 on.
    ASSERT_EQ(dialog->GetChildCount(), 4);
    EXPECT_STREQ(dialog->GetChild(0)->name.asChar(), "Title Label");
    EXPECT_STREQ(dialog->GetChild(0)->text.c_str(), "GameOverTitle");
    EXPECT_STREQ(dialog->GetChild(1)->name.asChar(), "Main Label");
    EXPECT_STREQ(dialog->GetChild(1)->text.c_str(), "GameOver");
    EXPECT_STREQ(DialogButton("GameOver", 0)->text.c_str(), "Restart");
    EXPECT_STREQ(DialogButton("GameOver", 1)->text.c_str(), "QuitToMainMenu");
    EXPECT_EQ(dialog->indexInParent, 1);
    EXPECT_EQ(static_cast<TUIWindow*>(Item("SaveFailed"))->indexInParent, 0);

    TUIItem* password = Item("JoinServerPassword");
    ASSERT_NE(password, nullptr);
    // The password dialog has its input box at index 1, where the other dialogs have their
    // message.
    EXPECT_STREQ(password->GetChild(1)->name.asChar(), "InputBox");
    for (const char* name : {"Level1", "Level12", "LevelTutorial4", "LevelBonus4", "LevelBonus12", "TreeChopped"})
        EXPECT_NE(Item(name), nullptr) << name;
}

// Two buttons sit 252 apart around the dialog's centre; one is centred;
// none is narrower than 144.
TEST_F(GameMenuDialogTest, TheLocalizedLayoutPlacesButtonsAroundTheCentre)
{
    TUIItem* dialog = Item("GameOver");
    dialog->SetSize(TVector(800.0f, 500.0f, 0.0f, 1.0f));
    menu->LayoutDialogButtons(dialog, 2);
    for (int i = 0; i < 2; ++i)
    {
        TUIItem* button = DialogButton("GameOver", i);
        EXPECT_GE(button->size.x, 144.0f);
        // The dialog is 800 wide, so its centre is 400 and the buttons' centres are 274 and 526,
        // half of 252 to each side. Left edge plus half the width gives a centre whatever the
        // caption's width.
        EXPECT_FLOAT_EQ(button->anchors.left + button->size.x / 2.0f, 400.0f + (i == 0 ? -126.0f : 126.0f));
    }
    TUIItem* single = Item("SaveFailed");
    single->SetSize(TVector(600.0f, 400.0f, 0.0f, 1.0f));
    menu->LayoutDialogButtons(single, 1);
    TUIItem* button = DialogButton("SaveFailed", 0);
    EXPECT_FLOAT_EQ(button->anchors.left + button->size.x / 2.0f, 300.0f);
}

// A level's start dialog gets the level's goals (icons and counts) after
// its OK button; laid out again (a language change over the running
// level), the button stays in the middle of the dialog.
TEST_F(GameMenuDialogTest, TheStartDialogsButtonStaysCentredBesideTheLevelsGoals)
{
    TUIItem* dialog = Item("Level1");
    ASSERT_NE(dialog, nullptr);
    dialog->SetSize(TVector(1024.0f, 640.0f, 0.0f, 1.0f));
    for (const char* goal : {"LevelNumSmrekca", "LevelNumLog", "LevelNumChip"})
        dialog->CreateChild(goal, "TUIButton");
    for (const char* goal : {"LabelLevel Smrekca", "LabelLevel Log", "LabelLevel Chip"})
        dialog->CreateChild(goal, "TUILabel");
    // The count given is 1 although the dialog now has six children more. The layout must go by
    // this count; counting the children would treat the goals as buttons and push the real one off
    // the centre at 512.
    menu->LayoutDialogButtons(dialog, 1);
    TUIItem* button = DialogButton("Level1", 0);
    EXPECT_FLOAT_EQ(button->anchors.left + button->size.x / 2.0f, 512.0f);
}

// Buttons keep 252 between their centres until two captions are so long
// that their buttons would overlap: then they stand 18 apart. The
// completed tutorial's "Back to main menu" (357 wide at the dialogs' font)
// and "Next tutorial" (249) overlapped by 51.
TEST(GameMenuDialogLayout, LongCaptionsPushTheButtonsApart)
{
    struct TCase
    {
        std::vector<float> widths;
        float spacing;
    };
    // The spacing is the largest of 252 and, for each pair of neighbours, half their summed widths
    // plus 18. Two of 234 need exactly 252, the limit. 357 and 249 need 303 + 18 = 321. 144 beside
    // 400 needs 272 + 18 = 290, which then holds for all three buttons. One button or none has no
    // pair and keeps 252.
    const TCase cases[] = {
        {{144.0f, 144.0f}, 252.0f},
        {{234.0f, 234.0f}, 252.0f},
        {{357.0f, 249.0f}, 321.0f},
        {{144.0f, 400.0f, 144.0f}, 290.0f},
        {{500.0f}, 252.0f},
        {{}, 252.0f},
    };
    for (const TCase& test : cases)
    {
        const float spacing =
            TGameMenuManager::DialogButtonSpacing(test.widths.data(), static_cast<int>(test.widths.size()));
        EXPECT_FLOAT_EQ(spacing, test.spacing) << test.widths.size() << " buttons";
        // Written as i + 1 < size because the size is unsigned: size - 1 would wrap round for the
        // empty case and read past the end.
        for (size_t i = 0; i + 1 < test.widths.size(); ++i)
            EXPECT_GE(spacing - (test.widths[i] + test.widths[i + 1]) / 2.0f, 18.0f);
    }
}

// A level's start dialog on its frame's size: a mouse click at the drawn
// centre of its OK plank closes it.
TEST_F(GameMenuDialogTest, AClickOnTheStartDialogsPlankClosesIt)
{
    TUIItem* dialog = Item("Level1");
    ASSERT_NE(dialog, nullptr);
    dialog->SetSize(TVector(1024.0f, 640.0f, 0.0f, 1.0f));
    menu->LayoutDialogButtons(dialog, 1);
    menu->ShowDialog(TName("Level1"));
    Run(1.0f);
    Place();
    TUIItem* button = DialogButton("Level1", 0);
    const TVector& at = button->absolutePosition;
    // The button has to lie in the lower half of the dialog and end above its bottom edge, where
    // the plank is drawn.
    EXPECT_GE(at.y, dialog->absolutePosition.y + dialog->size.y / 2.0f);
    EXPECT_LE(at.y + button->size.y, dialog->absolutePosition.y + dialog->size.y);
    // The mouse moves in device pixels, the menu is laid out at its virtual
    // resolution.
    const TVector& virtualSize = ui->GetRoot(0)->effectiveResolution;
    // Scales from the virtual to the device resolution. With a virtual width of 2048 on a device
    // 1024 wide, a centre at 1000 would be clicked at 500.
    const float x = (at.x + button->size.x / 2.0f) * static_cast<float>(g_DeviceManager->GetWidth()) / virtualSize.x;
    const float y = (at.y + button->size.y / 2.0f) * static_cast<float>(g_DeviceManager->GetHeight()) / virtualSize.y;
    ClickAt(static_cast<int>(x), static_cast<int>(y));
    EXPECT_EQ(menu->GetDialogDepth(), 0);
}

TEST_F(GameMenuDialogTest, AMenuWindowHasTitleFrameAndBackWhichClosesIt)
{
    TUIItem* window = menu->CreateMenuWindow("Credits", TMenuWindowFrame::Normal, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetChildCount(), 3);
    EXPECT_STREQ(window->GetChild(0)->text.c_str(), "Credits");
    EXPECT_STREQ(window->GetChild(1)->name.asChar(), "Window");
    EXPECT_STREQ(window->GetChild(2)->name.asChar(), "Back");
    // Without a frame only the title and the Back button remain, so Back is then child 1 and not
    // child 2.
    EXPECT_EQ(menu->CreateMenuWindow("Plain", TMenuWindowFrame::None, "PlainTitle")->GetChildCount(), 2);

    menu->ShowDialog(TName("Credits"));
    Run(0.4f);
    // A menu window goes on the same stack as the dialogs and sets overlayOpen in the same way;
    // after Back the flag clears once the frames of the fade have run.
    EXPECT_EQ(menu->overlayOpen, 1);
    int click = 1;
    window->GetChild(2)->Click(&click);
    EXPECT_EQ(menu->GetDialogDepth(), 0);
    Run(1.0f);
    EXPECT_EQ(menu->overlayOpen, 0);
}

} // namespace
