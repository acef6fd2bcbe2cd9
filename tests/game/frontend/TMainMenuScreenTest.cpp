// The main menu: its screens, planks, background, the axe marker and the
// profile's name.
#include "MenuScreensFixture.h"

#include "engine/render/materials/TTexture.h"
#include "game/frontend/TUIIcon.h"
#include "game/frontend/TUILabel.h"

#include <gtest/gtest.h>

namespace {

// Adds nothing to the shared menu fixture but gives these tests a suite name of their own. A test
// clicks planks or calls the menu manager directly, lets the menu run for a while where a change
// needs time to show, and then reads flags, positions and the list of open dialogs.
class GameMenuMainTest : public GameMenuScreensTest
{
};

TEST_F(GameMenuMainTest, TheMainMenuHasSevenSilentPlanksWithContinueDisabled)
{
    // The ids stand in plank order, since the loop pairs ids[i] with child i; moving a plank in
    // the menu means moving it here too.
    const char* ids[] = {"MainContinue", "MainNewGame",  "MainProfiles", "MainMultiPlayer",
                         "MainOptions",  "MainCredits", "MainQuit"};
    // Stops the test on a wrong count, before the loop reads children that may not exist.
    ASSERT_EQ(Menu(0)->GetChildCount(), 7);
    for (int i = 0; i < 7; ++i)
    {
        TUIItem* button = MenuButton(0, i);
        EXPECT_STREQ(button->text.c_str(), ids[i]);
        EXPECT_EQ(button->flags & TUIItem::FlagSilent, TUIItem::FlagSilent) << ids[i];
    }
    // Plank 0 is Continue, greyed because the profile has no saved game yet.
    EXPECT_TRUE(MenuButton(0, 0)->IsDisabled());
    EXPECT_FALSE(MenuButton(0, 1)->IsDisabled());
    for (const char* name : {"MainMenuBackground", "MainMenuLayer", "Title", "PlayerProfileLabel", "WebPageLabel",
                             "ButtonAxeMain", "NewGame", "Credits", "CreditsImage", "Leaderboard", "Grid"})
        EXPECT_NE(Item(name), nullptr) << name;
    EXPECT_TRUE(Visible("MainUI"));
    EXPECT_FALSE(Visible("ButtonAxeMain"));
}

TEST_F(GameMenuMainTest, ContinueFollowsTheSavedGamesAndThenTheRunningGame)
{
    Run(0.2f);
    EXPECT_TRUE(menu->mainMenu.pMainContinue->IsDisabled());
    // The test keeps no pointer to the saved game. It stays in the list for the rest of the test,
    // which the later steps depend on.
    profile->savedGames.Add(new TMenuTestSavedGame);
    Run(0.2f);
    EXPECT_FALSE(menu->mainMenu.pMainContinue->IsDisabled());
    // Once a level was chosen only the running game counts.
    menu->showMenuAfterRebuild = 0;
    // The saved game is still there, so a greyed plank now shows that it no longer counts.
    Run(0.2f);
    EXPECT_TRUE(menu->mainMenu.pMainContinue->IsDisabled());
    flow.inGame = true;
    Run(0.2f);
    EXPECT_FALSE(menu->mainMenu.pMainContinue->IsDisabled());
    ClickButton(menu->mainMenu.pMainContinue);
    Run(1.0f);
    EXPECT_FALSE(Visible("MainUI"));
}

// A hosted game withdraws the offer (the game logic asks it at the level's
// load): with saved games and no level running Continue is greyed; the
// running game still gives it back.
TEST_F(GameMenuMainTest, AWithdrawnOfferGreysContinueDespiteTheSavedGames)
{
    profile->savedGames.Add(new TMenuTestSavedGame);
    Run(0.2f);
    EXPECT_FALSE(menu->mainMenu.pMainContinue->IsDisabled());
    static_cast<TGameMenuMethods*>(menu)->WithdrawContinue();
    Run(0.2f);
    EXPECT_TRUE(menu->mainMenu.pMainContinue->IsDisabled());
    flow.inGame = true;
    Run(0.2f);
    EXPECT_FALSE(menu->mainMenu.pMainContinue->IsDisabled());
}

TEST_F(GameMenuMainTest, TheProfileLabelShowsTheSelectedProfilesName)
{
    Run(0.2f);
    const auto& shown = menu->mainMenu.pPlayerProfileLabel->wideText;
    EXPECT_EQ(std::u16string(shown.Data()), u"Ann");
    // Uid 0 selects no profile, and the label must then go empty instead of keeping "Ann".
    profiles->GetSettings()->selectedUid = 0;
    Run(0.2f);
    EXPECT_EQ(std::u16string(menu->mainMenu.pPlayerProfileLabel->wideText.Data()), u"");
}

// The axe is struck into the current plank's left end, level with its
// middle, touches no other plank, and goes with the selection.
TEST_F(GameMenuMainTest, TheAxeMarkerFollowsTheSelectionAndClicksItsPlank)
{
    TUIItem* marker = Item("ButtonAxeMain");
    for (int current = 0; current < Menu(0)->GetChildCount(); ++current)
    {
        // A disabled plank cannot be the current one, so Continue is passed over here.
        if (MenuButton(0, current)->IsDisabled())
            continue;
        Menu(0)->SetCurrent(current);
        const TUIItem* plank = MenuButton(0, current);
        EXPECT_TRUE(marker->IsVisible());
        // The marker's centre lies on the plank's left edge, so half of the axe overlaps its own
        // plank.
        EXPECT_FLOAT_EQ(marker->position.x + marker->size.x / 2.0f, plank->absolutePosition.x) << current;
        EXPECT_FLOAT_EQ(marker->position.y + marker->size.y / 2.0f, plank->absolutePosition.y + plank->size.y / 2.0f)
            << current;
        for (int other = 0; other < Menu(0)->GetChildCount(); ++other)
        {
            const TUIItem* item = MenuButton(0, other);
            // Two rectangles are apart when one ends at or before the other's start on either
            // axis. A marker spanning x 100 to 140 is therefore apart from a plank that starts at
            // 140.
            const bool apart = marker->position.x + marker->size.x <= item->absolutePosition.x ||
                               item->absolutePosition.x + item->size.x <= marker->position.x ||
                               marker->position.y + marker->size.y <= item->absolutePosition.y ||
                               item->absolutePosition.y + item->size.y <= marker->position.y;
            EXPECT_TRUE(other == current || apart) << "the axe at plank " << current << " touches plank " << other;
        }
    }
    Menu(0)->SetCurrent(1);
    TUIItem* plank = MenuButton(0, 1);
    EXPECT_EQ(menu->aMarker[0].item, plank);

    // 0 means the click was passed on to the marked plank, here New Game; 1 below means it was
    // refused.
    EXPECT_EQ(menu->OnMarkerClick(marker), 0);
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"NewGame"}));
    // Over a second modal entry the marker refuses.
    menu->ShowDialog(TName("SaveFailed"));
    EXPECT_EQ(menu->OnMarkerClick(marker), 1);
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"NewGame", "SaveFailed"}));

    // An index of -1 clears the selection. The marker loses its item at once but is hidden only
    // after the menu has run.
    Menu(0)->SetCurrent(-1);
    EXPECT_EQ(menu->aMarker[0].item, nullptr);
    Run(0.5f);
    EXPECT_FALSE(marker->IsVisible());
}

TEST_F(GameMenuMainTest, QuitFadesToBlackAndEndsTheLoop)
{
    ClickMain("MainQuit");
    // The click stores the quit as a pending action and asks for the fader; the menu layer is
    // still visible at this point.
    EXPECT_EQ(menu->pendingAction, &TGameMenuManager::DoQuit);
    EXPECT_EQ(menu->faderOnRebuild, TFaderOnRebuild::Hide);
    EXPECT_TRUE(menu->pMainMenuLayer->IsVisible());
}

TEST_F(GameMenuMainTest, CreditsOpenTheirWindow)
{
    ClickMain("MainCredits");
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"Credits"}));
}

// The background covers the menu with its texture's aspect kept and is
// centred whatever the texture's height (1280 x 1024 screen: the menu is
// 1500 x 1200).
TEST_F(GameMenuMainTest, TheBackgroundCoversTheMenuCentredForAnyTextureHeight)
{
    struct TCase
    {
        uint32_t width, height;
        float x, y, w, h;
    };
    // The larger of the two scales wins and the overhang is split evenly. For 2400 x 1000 it is
    // 1200 / 1000 = 1.2, giving 2880 x 1200 and x = (1500 - 2880) / 2 = -690. For 1000 x 2000 the
    // width decides: 1.5 gives 1500 x 3000 and y = -900.
    const TCase cases[] = {
        {2400, 1000, -690.0f, 0.0f, 2880.0f, 1200.0f},
        {1000, 2000, 0.0f, -900.0f, 1500.0f, 3000.0f},
        {1920, 1200, -210.0f, 0.0f, 1920.0f, 1200.0f},
    };
    auto* background = static_cast<TUIButton*>(menu->pMainMenuBackground);
    // The expected numbers hold for this menu size alone, so another size ends the test here.
    ASSERT_FLOAT_EQ(menu->pMainUI->size.x, 1500.0f);
    ASSERT_FLOAT_EQ(menu->pMainUI->size.y, 1200.0f);
    for (const TCase& c : cases)
    {
        TTexture texture;
        texture.width = c.width;
        texture.height = c.height;
        TUIIcon icon;
        icon.pNormal = &texture;
        background->pIcon = &icon;
        menu->FitMenuBackground();
        // The icon and texture live on this loop's stack, so the button must let go of them before
        // the round ends. The fitted position and size stay behind for the checks.
        background->pIcon = nullptr;
        EXPECT_FLOAT_EQ(background->position.x, c.x) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(background->position.y, c.y) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(background->size.x, c.w) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(background->size.y, c.h) << c.width << "x" << c.height;
    }
}

} // namespace
