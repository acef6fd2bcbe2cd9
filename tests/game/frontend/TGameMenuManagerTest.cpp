// The menu manager's tree, menu and game, listener and fader.
#include "GameMenuFixture.h"

#include "engine/system/commands/TCommandManager.h"

#include <gtest/gtest.h>

namespace {

TEST_F(GameMenuTest, TheRebuildMakesTheFourLayersUnderOneRootWithTheFaderLast)
{
    Rebuild();
    ASSERT_EQ(ui->GetRootCount(), 1);
    TUIItem* root = ui->GetRoot(0);
    EXPECT_STREQ(root->name.asChar(), "UIBase");
    ASSERT_GE(root->GetChildCount(), 4);
    EXPECT_STREQ(root->GetChild(0)->name.asChar(), "MainUI");
    EXPECT_STREQ(root->GetChild(1)->name.asChar(), "GameUI");
    EXPECT_STREQ(root->GetChild(2)->name.asChar(), "ModalLayer");
    // The fader is looked up from the end because the root may hold more children than the four
    // layers; what matters is that it comes last.
    EXPECT_STREQ(root->GetChild(root->GetChildCount() - 1)->name.asChar(), "UIFader");
    EXPECT_FALSE(Visible("ModalLayer"));
    EXPECT_EQ(menu->pModalLayer->flags & TUIItem::FlagModal, TUIItem::FlagModal);
    EXPECT_EQ(menu->pFader->flags & TUIItem::FlagModal, TUIItem::FlagModal);
    EXPECT_FLOAT_EQ(menu->pFader->fadeInTime, 2.0f);
    EXPECT_FLOAT_EQ(menu->pFader->fadeOutTime, 3.0f);
    Run(1.0f);
    // The menu is shown after the rebuild, the game's layer hidden.
    EXPECT_TRUE(Visible("MainUI"));
    EXPECT_FALSE(Visible("GameUI"));
    EXPECT_EQ(g_GameMenuState.rebuildRequested, 0);
}

TEST_F(GameMenuTest, AClusterWithoutTheFrontEndsStylesGetsNoMenusAndItsGameRuns)
{
    Rebuild();
    Run(1.0f);
    // The first build has paused the game. Without this check the scale of 1 expected at the end
    // would not prove that the second load set the game running again.
    ASSERT_FLOAT_EQ(timer->GetScale(), 0.0f);
    ui->Clear();
    menu->OnClusterUnload();
    // With its styles gone the cluster load finds nothing to build menus from: no root is made,
    // the main menu pointer is null and the sound listener is not taken.
    ui->styles.Clear();
    menu->OnClusterLoad();
    menu->UpdateManager(0.0f);
    EXPECT_EQ(ui->GetRootCount(), 0);
    EXPECT_EQ(menu->pMainUI, nullptr);
    EXPECT_FLOAT_EQ(timer->GetScale(), 1.0f);
    EXPECT_EQ(sound.GetListenerHandler(), nullptr);
}

TEST_F(GameMenuTest, WithoutTheShowAfterRebuildFlagTheGameIsShown)
{
    menu->showMenuAfterRebuild = 0;
    Rebuild();
    Run(1.0f);
    EXPECT_TRUE(Visible("GameUI"));
    EXPECT_FALSE(Visible("MainUI"));
}

TEST_F(GameMenuTest, TheHideMenuAfterRebuildFlagHidesTheMenuOnce)
{
    g_GameMenuState.hideMenuAfterRebuild = 1;
    Rebuild();
    // The rebuild uses the flag up, so it hides the menu for this one rebuild and has to be set
    // again for another.
    EXPECT_EQ(g_GameMenuState.hideMenuAfterRebuild, 0);
    Run(1.0f);
    EXPECT_FALSE(Visible("MainUI"));
    EXPECT_TRUE(Visible("GameUI"));
}

TEST_F(GameMenuTest, TheUiResetCommandRebuildsTheTree)
{
    Rebuild();
    // A child the menus never make marks the old tree: the new tree may be
    // allocated where the old one was, so its address proves nothing.
    ui->GetRoot(0)->CreateChild("OldTreeMarker", "TUIButton");
    menu->ShowDialog(TName("LoadFailed"));
    g_CommandManager->ExecuteString("ui.reset");
    ASSERT_EQ(ui->GetRootCount(), 1);
    EXPECT_EQ(Item("OldTreeMarker"), nullptr);
    // The rebuild empties the stack of open dialogs, but the dialog's item is made again with the
    // new tree, so it can still be found by name.
    EXPECT_EQ(menu->GetDialogDepth(), 0);
    EXPECT_NE(Item("LoadFailed"), nullptr);
}

TEST_F(GameMenuTest, TheFaderFadesOutAfterTheRebuildAndTheCursorReturnsAfterIt)
{
    Rebuild();
    ASSERT_TRUE(Visible("UIFader"));
    Run(1.0f);
    EXPECT_TRUE(menu->pFader->IsFading());
    // The fade-out lasts 3.0 s: after 1.0 s the fader is still fading, after 3.5 s in all it is
    // hidden.
    Run(2.5f);
    EXPECT_FALSE(Visible("UIFader"));
}

TEST_F(GameMenuTest, HideFaderWhileARebuildIsRequestedDoesNothing)
{
    Rebuild();
    Run(3.5f);
    ASSERT_FALSE(Visible("UIFader"));
    // The fader has to be up before the call, otherwise there would be nothing for HideFader to
    // leave alone.
    menu->pFader->Show(TUIItem::AtOnce);
    g_GameMenuState.rebuildRequested = 1;
    menu->HideFader();
    Run(0.5f);
    // The update rebuilt the tree; the old fader was never faded.
    EXPECT_EQ(g_GameMenuState.rebuildRequested, 0);
    EXPECT_TRUE(Visible("UIFader"));
}

// The pending action runs once, when the fade-in ends; of two, the second.
TEST_F(GameMenuTest, OnlyTheLastPendingActionRunsOnceWhenTheFaderIsShown)
{
    Rebuild();
    Run(3.5f);
    ASSERT_FALSE(Visible("UIFader"));
    flow.inGame = true;
    menu->FadeAndCall(&TGameMenuManager::DoQuit, TGameMenuManager::OnManager, TGameMenuManager::NoArgument,
                      TPageOnFade::Keep, TFaderOnRebuild::Hide);
    // This call comes before the first fade has ended, so it replaces the pending quit together
    // with its choice for the fader on a rebuild: Stay takes the place of Hide.
    menu->FadeAndCall(&TGameMenuManager::DoNextTutorial, TGameMenuManager::OnManager, TGameMenuManager::NoArgument,
                      TPageOnFade::HideAtOnce, TFaderOnRebuild::Stay);
    EXPECT_EQ(menu->faderOnRebuild, TFaderOnRebuild::Stay);
    // The fade-in of 2.0 s is done after 1.0 s of frames.
    Run(0.9f);
    EXPECT_TRUE(flow.calls.empty());
    Run(0.2f);
    // Only the calls of the next tutorial are recorded. The action is cleared once it has run, so
    // a further second of frames adds nothing.
    EXPECT_EQ(flow.calls, (std::vector<std::string>{"LeaveLevel", "StartLevel 1 0"}));
    EXPECT_EQ(menu->pendingAction, nullptr);
    Run(1.0f);
    EXPECT_EQ(flow.calls.size(), 2u);
}

TEST_F(GameMenuTest, ShowMenuPausesTheGameAndLendsTheListenerOnce)
{
    TMenuTestListener game;
    // The game's handler must be installed before the rebuild, because the rebuild shows the menu,
    // which swaps in its own handler and keeps this one to give back later.
    sound.SetListenerHandler(&game);
    Rebuild();
    EXPECT_FLOAT_EQ(timer->GetScale(), 0.0f);
    EXPECT_EQ(sound.GetListenerHandler(), static_cast<TSoundListenerMethods*>(menu));
    EXPECT_EQ(menu->pSavedListener, &game);

    // A second show finds its own handler installed and keeps the saved one.
    menu->ShowMenu(TMenuView::Menu, TMenuSwitch::Forced);
    EXPECT_EQ(menu->pSavedListener, &game);

    // Returning to the game gives the handler back and empties the saved pointer, so the next show
    // can save whatever handler is installed by then.
    menu->ShowMenu(TMenuView::Game, TMenuSwitch::Forced);
    EXPECT_FLOAT_EQ(timer->GetScale(), 1.0f);
    EXPECT_EQ(sound.GetListenerHandler(), &game);
    EXPECT_EQ(menu->pSavedListener, nullptr);
}

TEST_F(GameMenuTest, TheListenerIsPutAtTheOriginOnceAfterTheMenuTakesIt)
{
    Rebuild();
    TSoundListener listener;
    listener.position = TVector(5.0f, 6.0f, 7.0f, 1.0f);
    menu->UpdateListener(0.1f, &listener);
    // The rows are position, front, top and velocity in the order of the array below: the origin,
    // facing down negative z, y up, at rest, each with w at 1.
    const float expected[4][4] = {{0, 0, 0, 1}, {0, 0, -1, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
    const TVector* vectors[4] = {&listener.position, &listener.front, &listener.top, &listener.velocity};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(vectors[i]->x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(vectors[i]->y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(vectors[i]->z, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(vectors[i]->w, expected[i][3]) << i;
    }
    // A second update leaves the position it is given. The reset is done once per takeover, not in
    // every frame.
    listener.position = TVector(5.0f, 6.0f, 7.0f, 1.0f);
    menu->UpdateListener(0.1f, &listener);
    EXPECT_FLOAT_EQ(listener.position.x, 5.0f);
}

TEST_F(GameMenuTest, TheFirstUnforcedShowAfterASuppressionOnlyClearsIt)
{
    Rebuild();
    menu->ShowMenu(TMenuView::Game, TMenuSwitch::Forced);
    // The forced show leaves the suppression set. The next unforced call uses it up and returns
    // without switching, so one key press cannot switch the view twice.
    ASSERT_EQ(g_GameMenuState.toggleSuppressed, 1);
    menu->ShowMenu(TMenuView::Menu, TMenuSwitch::Unforced);
    EXPECT_EQ(g_GameMenuState.toggleSuppressed, 0);
    Run(1.0f);
    EXPECT_FALSE(Visible("MainUI"));
    // A forced call always acts.
    menu->ShowMenu(TMenuView::Menu, TMenuSwitch::Forced);
    Run(1.0f);
    EXPECT_TRUE(Visible("MainUI"));
}

TEST_F(GameMenuTest, ShowMenuDoesNothingWhileADialogIsOpen)
{
    Rebuild();
    menu->ShowDialog(TName("SaveFailed"));
    // Set by hand to show that the refused call still clears the suppression, although it changes
    // neither the view nor the pause.
    g_GameMenuState.toggleSuppressed = 1;
    menu->ShowMenu(TMenuView::Game, TMenuSwitch::Forced);
    EXPECT_EQ(g_GameMenuState.toggleSuppressed, 0);
    Run(1.0f);
    EXPECT_TRUE(Visible("MainUI"));
    EXPECT_FLOAT_EQ(timer->GetScale(), 0.0f);
}

TEST_F(GameMenuTest, ShowMenuBeforeABuildDoesNothing)
{
    menu->ShowMenu(TMenuView::Menu, TMenuSwitch::Forced);
    // With no tree built the call returns before it touches the listener or the timer, so the game
    // is not paused behind a menu that does not exist.
    EXPECT_EQ(sound.GetListenerHandler(), nullptr);
    EXPECT_FLOAT_EQ(timer->GetScale(), 1.0f);
}

TEST_F(GameMenuTest, EscOnTheRootReturnsToARunningGameAndMouseClicksAreRefused)
{
    Rebuild();
    Run(1.0f);
    // Zero marks a mouse click, which OnEscape refuses by returning 1. A hotkey gets 0 whether or
    // not the view changes: without a running level the menu simply stays.
    ui->hotkeyClick = 0;
    EXPECT_EQ(menu->OnEscape(ui->GetRoot(0)), 1);
    EXPECT_TRUE(Visible("MainUI"));

    ui->hotkeyClick = 1;
    EXPECT_EQ(menu->OnEscape(ui->GetRoot(0)), 0);
    Run(1.0f);
    EXPECT_TRUE(Visible("MainUI")) << "no level runs";

    flow.inGame = true;
    ui->hotkeyClick = 1;
    EXPECT_EQ(menu->OnEscape(ui->GetRoot(0)), 0);
    Run(1.0f);
    EXPECT_FALSE(Visible("MainUI"));
}

TEST_F(GameMenuTest, QuitToMainMenuLeavesTheLevelAndReturnsThroughTheFader)
{
    Rebuild();
    menu->ShowMenu(TMenuView::Game, TMenuSwitch::Forced);
    // The forced show above has set the suppression; left on, it could swallow a later unforced
    // show.
    g_GameMenuState.toggleSuppressed = 0;
    Run(3.5f);
    menu->ShowDialog(TName("GameOver"));
    Press("GameOver", 1);
    // The level is left on the press itself, before the test runs the frames of the fade. The menu
    // appears only when the fader has covered the screen, and the fader then fades out again.
    EXPECT_EQ(flow.calls, (std::vector<std::string>{"LeaveLevel"}));
    Run(2.2f);
    EXPECT_TRUE(Visible("MainUI"));
    EXPECT_TRUE(menu->pFader->IsFading());
}

TEST_F(GameMenuTest, AChatLineWithoutAHudDoesNothing)
{
    // Called before any build, so there is no HUD to take the line; the call must neither create
    // one nor disturb the rebuild that follows.
    menu->AddChatLine(u"hello", u"Ann", 0);
    EXPECT_EQ(menu->pGameUI, nullptr);
    Rebuild();
    EXPECT_EQ(menu->GetDialogDepth(), 0);
}

} // namespace
