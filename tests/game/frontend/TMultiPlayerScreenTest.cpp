// The multiplayer menu and the create-server screen.
#include "MultiPlayerScreensFixture.h"

#include "network/transport/TNetworkServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

// Adds the handles these tests share: the typed settings, the planks of the multiplayer menu, the
// host's player and the Create button. A test opens a screen, sets sliders and edit boxes, clicks,
// and compares the multiplayer manager, the recorded level flow calls and the settings with what
// was entered.
class MultiPlayerMenuTest : public MultiPlayerScreensTest
{
protected:
    // The cast is unchecked, so the profile manager must hold a TGameSettings for the server
    // fields to be readable.
    TGameSettings* Settings() { return static_cast<TGameSettings*>(profiles->GetSettings()); }
    TUIItem* MultiPlayerPlank(const char* textId)
    {
        return menu->aMenu[TGameMenuManager::MultiPlayerMenu]->FindItem(TName(textId));
    }
    // The host's own player takes slot 0, as the game-level manager puts
    // it there.
    bool Hosting()
    {
        // A server must have been created first; the result lets the caller stop if the host did
        // not count as connected.
        multi->SetLocalPlayerId(0);
        return multi->IsConnected();
    }
    void ClickCreate()
    {
        ClickButton(menu->aMenu[TGameMenuManager::CreateActionMenu]->FindItem(TName("CreateTitle")));
    }
};

TEST_F(MultiPlayerMenuTest, TheMenuOffersJoinAndCreateOutsideAGameAndDisconnectInsideOne)
{
    OpenMultiPlayer();
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"MultiPlayer"}));
    EXPECT_FALSE(MultiPlayerPlank("MultiPlayerJoinServer")->IsDisabled());
    EXPECT_FALSE(MultiPlayerPlank("MultiPlayerCreateServer")->IsDisabled());
    EXPECT_TRUE(MultiPlayerPlank("MultiPlayerDisconnect")->IsDisabled());

    ClickButton(MultiPlayerPlank("MultiPlayerCreateServer"));
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"MultiPlayer", "MultiPlayerCreateServer"}));
    // Two dialogs are stacked, so two closes are needed to get back to the main menu before
    // hosting.
    menu->CloseDialog();
    menu->CloseDialog();
    Run(0.5f);

    // CreateServer returns 0 on success, and the rest of the test makes no sense without a server.
    ASSERT_EQ(multi->CreateServer(u"Hosted", 4, TMultiPlayerManager::ServerLanOnly, u"", nullptr), 0);
    ASSERT_TRUE(Hosting());
    OpenMultiPlayer();
    EXPECT_TRUE(MultiPlayerPlank("MultiPlayerJoinServer")->IsDisabled());
    EXPECT_TRUE(MultiPlayerPlank("MultiPlayerCreateServer")->IsDisabled());
    EXPECT_FALSE(MultiPlayerPlank("MultiPlayerDisconnect")->IsDisabled());

    // Disconnecting leaves the level at the click, with no run in between, and the planks swap
    // their state while the dialog stays open.
    ClickButton(MultiPlayerPlank("MultiPlayerDisconnect"));
    EXPECT_FALSE(multi->IsConnected());
    EXPECT_EQ(flow.calls, (std::vector<std::string>{"LeaveLevel"}));
    EXPECT_FALSE(MultiPlayerPlank("MultiPlayerJoinServer")->IsDisabled());
    EXPECT_TRUE(MultiPlayerPlank("MultiPlayerDisconnect")->IsDisabled());
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"MultiPlayer"}));
}

TEST_F(MultiPlayerMenuTest, TheCreateScreenStartsWithTheGameSettings)
{
    profile->highestLevel = 12;
    Settings()->serverName.Set(u"Ann's camp");
    Settings()->serverPassword.Set(u"pine");
    Settings()->maxPlayers = 3;
    Settings()->map = 6;
    // The settings are written before the rebuild so that the new screen takes its starting values
    // from them.
    Rebuild();
    Run(3.5f);
    OpenMultiPlayer("MultiPlayerCreateServer");
    EXPECT_EQ(EditText(CreateItem("ServerNameEdit")), u"Ann's camp");
    EXPECT_EQ(EditText(CreateItem("PasswordEdit")), u"pine");
    EXPECT_EQ(static_cast<TUIEdit*>(CreateItem("PasswordEdit"))->password, 1);
    // The sliders count from zero: 3 players is 3 - 2 = 1 and map 6 is 6 - 1 = 5. The highest
    // level of 12 set above keeps map 6 within reach.
    EXPECT_EQ(CreateSlider("NumPlayersSlider")->value, 1.0f);
    EXPECT_EQ(CreateSlider("MapSlider")->value, 5.0f);
    EXPECT_EQ(CreateSlider("LANWANSlider")->value, 0.0f);
    EXPECT_STREQ(CreateItem("NumPlayersLabel")->text.c_str(), "MPNumPlayers");
    EXPECT_STREQ(CreateItem("FreeplayLabel")->text.c_str(), "MPFreeplay");
}

// The map slider reaches the level before the highest one reached, the
// first level at least, and every level when all are open.
TEST_F(MultiPlayerMenuTest, TheMapSliderStaysWithinTheProfilesProgress)
{
    struct TCase
    {
        int highest;
        bool allOpen;
        float maximum;
    };
    // The maximum is the highest level less one, as slider value 0 stands for level 1: 5 gives 4,
    // while 0 stays at 0 instead of going to -1. With all levels open the profile's 0 is ignored
    // and the maximum is 11.
    for (const TCase& c : {TCase{0, false, 0.0f}, TCase{5, false, 4.0f}, TCase{0, true, 11.0f}})
    {
        profile->highestLevel = c.highest;
        flow.allLevelsOpen = c.allOpen;
        // Set before the screen opens, because opening must pull the value back into range: 9 lies
        // beyond the first two maxima and within the third.
        CreateSlider("MapSlider")->value = 9.0f;
        OpenMultiPlayer("MultiPlayerCreateServer");
        EXPECT_EQ(CreateSlider("MapSlider")->maximum, c.maximum) << c.highest;
        EXPECT_LE(CreateSlider("MapSlider")->value, c.maximum) << c.highest;
        menu->CloseDialog();
        menu->CloseDialog();
        Run(0.5f);
    }
}

TEST_F(MultiPlayerMenuTest, TheServerNameTakesThirtyOneCharacters)
{
    OpenMultiPlayer("MultiPlayerCreateServer");
    auto* name = static_cast<TUIEdit*>(CreateItem("ServerNameEdit"));
    // Clears any starting name, which would otherwise use up part of the 31 characters.
    name->SetText(u"");
    Type(name, std::string(32, 'a'));
    EXPECT_EQ(EditText(name), std::u16string(31, u'a'));
}

// A fresh profile hosts the first level: the map slider never goes below
// it.
TEST_F(MultiPlayerMenuTest, CreatingHostsTheGameSavesTheSettingsAndStartsTheLevelAfterTheFade)
{
    // Level 4 lets the map slider go up to 3, so the value 2 chosen below is not cut down.
    profile->highestLevel = 4;
    OpenMultiPlayer("MultiPlayerCreateServer");
    auto* name = static_cast<TUIEdit*>(CreateItem("ServerNameEdit"));
    name->SetText(u"Birch");
    static_cast<TUIEdit*>(CreateItem("PasswordEdit"))->SetText(u"");
    CreateSlider("NumPlayersSlider")->value = 1.0f;
    CreateSlider("MapSlider")->value = 2.0f;
    ClickCreate();

    EXPECT_EQ(std::u16string(multi->serverName.text), u"Birch");
    EXPECT_EQ(multi->maxPlayers, 3);
    EXPECT_EQ(multi->serverFlags, TMultiPlayerManager::ServerLanOnly);
    ASSERT_NE(multi->server, nullptr);
    // The server exists and the dialogs are closed right after the click, but no level call has
    // been made; the level waits for the fade.
    EXPECT_EQ(menu->GetDialogDepth(), 0);
    EXPECT_TRUE(flow.calls.empty());
    Run(3.0f);
    // Slider value 2 is level 3, and the trailing 0 means a regular game, not free play.
    EXPECT_EQ(flow.calls, (std::vector<std::string>{"LeaveLevel", "StartLevel 3 0"}));
    EXPECT_EQ(menu->multiplayerSession, 1);

    // Wipes the values in memory so that the load below can only pass with what creating the
    // server saved.
    Settings()->map = 0;
    Settings()->maxPlayers = 0;
    Settings()->serverName.Set(u"");
    ASSERT_EQ(profiles->_LoadSettings(), 0);
    EXPECT_EQ(Settings()->map, 3);
    EXPECT_EQ(Settings()->maxPlayers, 3);
    EXPECT_EQ(std::u16string(Settings()->serverName.Data()), u"Birch");
}

TEST_F(MultiPlayerMenuTest, ThePlayersSliderGivesTwoToFourPlayers)
{
    for (int value = 0; value <= 2; ++value)
    {
        OpenMultiPlayer("MultiPlayerCreateServer");
        CreateSlider("NumPlayersSlider")->value = static_cast<float>(value);
        ClickCreate();
        EXPECT_EQ(multi->maxPlayers, value + 2);
        // Lets the level start finish before the server is taken down. Without the disconnect the
        // next round would find the Create plank greyed, as it is while connected.
        Run(3.0f);
        multi->Disconnect(1);
        multi->DestroyServer();
    }
}

// The check box's checked flag counts at once, though its picture follows
// the click only later; an Internet game is hosted with the browser's
// filter.
TEST_F(MultiPlayerMenuTest, FreePlayAndAnInternetGameTakeEffectAtTheClick)
{
    OpenMultiPlayer("MultiPlayerCreateServer");
    CreateSlider("LANWANSlider")->value = 1.0f;
    static_cast<TUIEdit*>(CreateItem("PasswordEdit"))->SetText(u"oak");
    auto* box = CreateItem("FreeplayCheckBox");
    int click = 1;
    // The input goes straight to the box and no time passes before Create is clicked, so only the
    // checked flag can carry the choice.
    box->OnInput(0.0f, 1, &click);
    ASSERT_TRUE(box->flags & TUIItem::FlagChecked);
    ClickCreate();
    EXPECT_EQ(multi->serverFlags & TMultiPlayerManager::ServerLanOnly, 0u);
    // The manager is compared by hash, so the expected value must come from the same hash
    // function.
    EXPECT_EQ(multi->passwordHash, NetPasswordHash(u"oak"));
    ASSERT_NE(multi->server, nullptr);
    EXPECT_EQ(multi->server->filter, &GetServerBrowser());
    Run(3.0f);
    ASSERT_EQ(flow.calls.size(), 2u);
    // The map slider was left alone, hence level 1; the second 1 is free play.
    EXPECT_EQ(flow.calls[1], "StartLevel 1 1");
    // The browser object outlives this test, so the wish to register is taken back before another
    // test uses it.
    GetServerBrowser().registrationWanted = 0;
}

// The join password holds 31 characters: the box takes no 32nd.
TEST_F(MultiPlayerMenuTest, ThePasswordBoxTakesThirtyOneCharacters)
{
    menu->ShowDialog(TName("JoinServerPassword"));
    Run(0.5f);
    auto* input = static_cast<TUIEdit*>(Item("JoinServerPassword")->FindItem(TName("InputBox")));
    Type(input, std::string(32, 'p'));
    EXPECT_EQ(EditText(input), std::u16string(31, u'p'));
}

// Every text the multiplayer screens show, in every shipped language.
TEST_F(MultiPlayerMenuTest, EveryTextIdOfTheScreensExistsInEachLanguage)
{
    std::vector<std::string> ids = {"MultiPlayer", "MultiPlayerJoinServer", "MultiPlayerCreateServer",
                                    "MultiPlayerDisconnect", "JoinServer", "CreateServer", "InternetTitle",
                                    "LANTitle", "MultiPlayerFilter", "MultiPlayerServerCount", "RefreshTitle",
                                    "JoinTitle", "MPServerName", "MPPassword", "MPNumPlayers", "MPMap",
                                    "MPLANWAN", "MPFreeplay", "MPLanOnly", "MPInternet", "MPYes", "MPNo",
                                    "CreateTitle", "JoinServerTitle", "JoinServerPasswordTitle",
                                    "JoinServerErrorTitle", "JoinServerError", "TooBad", "OK", "Cancel"};
    for (int i = 0; i < 6; ++i)
        ids.push_back("MultiPlayerCol" + std::to_string(i));
    for (int i = 1; i <= 12; ++i)
        ids.push_back("Level" + std::to_string(i) + "Title");
    // The path starts from this source file: three folders up from tests/game/frontend is the root
    // that holds content/lang. The test therefore needs the source tree where it was compiled.
    const std::filesystem::path folder = std::filesystem::path(__FILE__).parent_path() / "../../../content/lang";
    int languages = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder))
    {
        ++languages;
        std::map<std::string, bool> found;
        std::ifstream text(file.path());
        // The key is the text before the first " = ", so "OK = Fine" yields "OK". A line without
        // that separator is stored whole and does no harm.
        for (std::string line; std::getline(text, line);)
            found[line.substr(0, line.find(" = "))] = true;
        for (const std::string& id : ids)
            EXPECT_TRUE(found[id]) << file.path().filename() << " has no " << id;
    }
    // An empty folder would otherwise pass without a single text being checked.
    EXPECT_GT(languages, 0);
}

} // namespace
