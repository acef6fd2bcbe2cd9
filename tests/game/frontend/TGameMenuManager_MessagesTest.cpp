// The level's messages through the HUD's menu manager: the dialog of a
// completed level by its code with the score recorded first, the lost
// level, the vehicle reset's confirmation, the chopped tree's self-closing
// notice, and the tutorial window's pages, their ids and pictures, kept
// across a rebuild.
#include "HudFixture.h"

#include "engine/render/materials/TTextureManager.h"
#include "game/frontend/TUIButton.h"
#include "game/logic/TFeller.h"
#include "game/logic/TFernhollowPlayerProfile.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Textures found by their names.
class TMessageTextures : public TTextureManager
{
public:
    TTexture* FindTexture(TName name) override
    {
        auto found = textures.find(name.Value());
        return found == textures.end() ? nullptr : found->second.get();
    }
    TTexture* Add(const char* name)
    {
        auto& texture = textures[TName(name).Value()];
        texture = std::make_unique<TTexture>();
        texture->name = TName(name);
        return texture.get();
    }
    std::map<uint32_t, std::unique_ptr<TTexture>> textures;
};

class MessagesTest : public HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        StartHud(0);
        previousTextures = g_TextureManager;
        g_TextureManager = &textures;
        TGameState& game = TGameState::Program();
        game.inGame = 1;
        game.currentProfile = &profile;
    }
    void TearDown() override
    {
        g_TextureManager = previousTextures;
        HudTest::TearDown();
    }

    std::string TopDialog() const
    {
        const TUIItem* top = menu->GetTopDialog();
        return top ? top->name.asChar() : "(none)";
    }
    TUIButton* Picture(int i) { return Button(i ? "Tutorial Pic 2" : "Tutorial Pic 1"); }

    TMessageTextures textures;
    TTextureManager* previousTextures = nullptr;
    TFernhollowPlayerProfile profile{u"Ann"};
};

TEST_F(MessagesTest, ACompletedLevelRecordsTheScoreThenShowsTheDialogOfItsCode)
{
    const struct
    {
        int levelCode;
        const char* dialog;
        bool ranked;
    } cases[] = {{24, "LastTutorialCompleted", false}, {21, "TutorialCompleted", false},
                 {22, "TutorialCompleted", false},     {23, "TutorialCompleted", false},
                 {-12, "GameFinished", true},           {12, "MissionCompleted", true},
                 {-4, "MissionCompleted", true}};
    float played = 0.0f;
    size_t refused = 0;
    for (const auto& item : cases)
    {
        refused += item.ranked ? 1 : 0;
        TGameState::Program().levelCode = item.levelCode;
        logic->parameters.playtime = 2.0f;
        played += 2.0f;
        menu->ShowLevelCompleted();
        EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{item.dialog})) << item.levelCode;
        // The profile took the level's time; the board was asked for the
        // ranked levels (it has no list here, so it says so).
        EXPECT_FLOAT_EQ(profile.playTime, played) << item.levelCode;
        EXPECT_EQ(LogLinesHolding("Score not recorded in leaderboard.").size(), refused) << item.levelCode;
        menu->CloseDialog();
    }
    EXPECT_EQ(profile.highestLevel, 12);
}

TEST_F(MessagesTest, ALostLevelRecordsTheProfileWithoutSuccessAndShowsGameOver)
{
    TGameState::Program().levelCode = 5;
    logic->parameters.playtime = 3.0f;
    menu->ShowGameOver();
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"GameOver"}));
    EXPECT_FLOAT_EQ(profile.playTime, 3.0f);
    EXPECT_EQ(profile.highestLevel, 0);
}

TEST_F(MessagesTest, ResetOfTheConfirmationResetsTheMachineAndReconsiderDoesNot)
{
    logic->parameters.machine = TGameLogicManager::MachineFeller;
    TFeller& feller = *logic->GetFeller();
    feller.turretrotationbuff = 0.5f;
    menu->ShowConfirmVehicleReset();
    ASSERT_EQ(TopDialog(), "ConfirmVehicleReset");
    Press("ConfirmVehicleReset", 1);
    EXPECT_FLOAT_EQ(feller.turretrotationbuff, 0.5f);
    EXPECT_EQ(menu->GetDialogDepth(), 0);

    menu->ShowConfirmVehicleReset();
    Press("ConfirmVehicleReset", 0);
    EXPECT_FLOAT_EQ(feller.turretrotationbuff, 0.0f);
    EXPECT_EQ(menu->GetDialogDepth(), 0);
}

TEST_F(MessagesTest, TheChoppedTreeNoticeClosesItselfAfterThreeSecondsOfGame)
{
    menu->ShowTreeChopped();
    ASSERT_EQ(TopDialog(), "TreeChopped");
    Run(2.9f);
    EXPECT_EQ(menu->GetDialogDepth(), 1);
    Run(0.2f);
    EXPECT_EQ(menu->GetDialogDepth(), 0);
}

TEST_F(MessagesTest, TheSawmillCranesPageIsFormedWithThePullersNameAndPage)
{
    TTexture* first = textures.Add("Tutorial_Puller_3_1");
    TTexture* second = textures.Add("Tutorial_Puller_3_2");
    ASSERT_EQ(menu->ShowTutorialPage(2, 3), 0);
    EXPECT_TRUE(Visible("Tutorial Info"));
    // The texts the test's language lacks show their ids.
    EXPECT_EQ(WideText(Item("Tutorial Title")), u"TutorialTitle_Puller_3");
    EXPECT_EQ(WideText(Item("Tutorial Description")), u"TutorialDescription_Puller_3");
    EXPECT_EQ(Picture(0)->pTexture, first);
    EXPECT_EQ(Picture(1)->pTexture, second);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ(Picture(i)->size.x, 320.0f);
        EXPECT_FLOAT_EQ(Picture(i)->size.y, 240.0f);
        EXPECT_FLOAT_EQ(Picture(i)->position.x, 48.0f);
        EXPECT_FLOAT_EQ(Picture(i)->position.y, i ? 500.0f : 250.0f);
    }
    EXPECT_EQ(Item("Tutorial Title")->textColor.r, 0.0f);
    // Shown as written, not as the items' names looked up.
    EXPECT_FALSE(Item("Tutorial Title")->textMode & TUILabel::TextModeKey);
    EXPECT_FALSE(Item("Tutorial Description")->textMode & TUILabel::TextModeKey);

    // A page whose pictures are missing keeps the previous ones; page 0
    // hides the window.
    ASSERT_EQ(menu->ShowTutorialPage(5, 1), 0);
    EXPECT_EQ(WideText(Item("Tutorial Title")), u"TutorialTitle_Truck_1");
    EXPECT_EQ(Picture(0)->pTexture, first);
    ASSERT_EQ(menu->ShowTutorialPage(5, 0), 0);
    EXPECT_FALSE(Visible("Tutorial Info"));
}

TEST_F(MessagesTest, APageBeforeTheHudIsDroppedAndARebuildShowsTheLastStoredPage)
{
    ASSERT_EQ(menu->ShowTutorialPage(6, 2), 0);
    menu->ResetItems();
    EXPECT_EQ(menu->ShowTutorialPage(0, 1), 1);
    EXPECT_EQ(menu->tutorial.machine, 6);
    EXPECT_EQ(menu->tutorial.page, 2);

    Rebuild();
    EXPECT_TRUE(Visible("Tutorial Info"));
    EXPECT_EQ(WideText(Item("Tutorial Title")), u"TutorialTitle_Feller_2");
}

// A window of the shipped width with a title and a text too long for one
// line each: both wrap within the window, the text between its margins.
TEST_F(MessagesTest, ALongTutorialTitleAndTextWrapWithinTheWindow)
{
    TTexture* background = textures.Add("tutorial.bg");
    background->width = 416;
    background->height = 800;
    Rebuild();
    ASSERT_EQ(menu->ShowTutorialPage(0, 1), 0);
    // The rebuilt window; the old tree may still be found by name.
    TUIItem* window = menu->tutorial.pTutorialInfo;
    ASSERT_FLOAT_EQ(window->size.x, 416.0f);
    const struct
    {
        const char* itemName;
        float left;
        float right;
    } labels[] = {{"Tutorial Title", -10.0f, 416.0f}, {"Tutorial Description", 48.0f, 416.0f - 48.0f}};
    for (const auto& item : labels)
    {
        SCOPED_TRACE(item.itemName);
        auto* label = static_cast<TUILabel*>(window->FindItem(TName(item.itemName)));
        ASSERT_NE(label->flags & TUIItem::FlagWrap, 0u);
        EXPECT_FLOAT_EQ(label->position.x, item.left);
        EXPECT_FLOAT_EQ(label->position.x + label->size.x, item.right);
        // Drawn in the label's font, the text takes two lines no wider than
        // the label.
        g_TextureFontManager->SetFont(label->fontName, label->fontSize, 0.0f);
        const TTextMeasure measure =
            g_TextureFontManager->MeasureText(label->size.x, label->wideText.Data(), label->lineSpacing, 0.0f);
        EXPECT_EQ(measure.lineCount, 2.0f);
        EXPECT_LE(measure.width, label->size.x);
    }
}

TEST(TutorialMachineNameTest, EachMachineIndexHasItsTutorialName)
{
    const char* names[] = {"Cutter", "Puller", "Puller", "Lifter", "Lifter", "Truck", "Feller", "FPPlayer", "Truck"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(GetTutorialMachineName(i), TName(names[i])) << i;
    EXPECT_EQ(GetTutorialMachineName(9), TName("UNDEFINED"));
    EXPECT_EQ(GetTutorialMachineName(-1), TName("UNDEFINED"));
}

} // namespace
