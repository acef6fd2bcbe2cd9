// The menu manager's first update: the profiles, the leaderboard and the
// default profile, with the real profile manager over a save folder of the
// test's own.
#include "ProfilesMenuFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A board entry with no data of its own: loading and saving return 0 without touching the stream,
// and any two entries compare as equal. The start-up tests need an item class the board can
// create, not scores.
class TStartUpBoardItem final : public TLeaderboardItem
{
public:
    int OnLoad(int32_t, TStream*) override { return 0; }
    int OnSave(TStream*) override { return 0; }
    int Compare(const TLeaderboardItem*) const override { return 0; }
};

// Backs the pointer that StartUpUserName returns. A new assignment may move the characters, so an
// earlier pointer must not be kept across one.
std::u16string g_StartUpUserName;

const char16_t* StartUpUserName()
{
    return g_StartUpUserName.c_str();
}

std::u16string ProfileName(const TPlayerProfile* profile)
{
    // A missing profile reads as an empty name, so a comparison fails with a message instead of
    // the test crashing.
    return profile ? std::u16string(profile->name.Data()) : std::u16string();
}

class GameMenuStartUpTest : public ProfilesMenuTest
{
protected:
    // The unary plus turns the lambda, which captures nothing, into a plain function pointer.
    GameMenuStartUpTest() : ProfilesMenuTest(+[]() -> TLeaderboardItem* { return new TStartUpBoardItem; }) {}

    void SetUp() override
    {
        ProfilesMenuTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so without this check the
        // code below would use a menu that may not have been set up.
        if (HasFatalFailure())
            return;
        g_StartUpUserName = u"ann";
        menu->userNameSource = StartUpUserName;
    }
    // The first update, which also builds the tree.
    void FirstUpdate()
    {
        menu->OnClusterLoad();
        menu->UpdateManager(0.0f);
    }
};

TEST_F(GameMenuStartUpTest, TheFirstUpdateCreatesOneProfileNamedAfterTheUser)
{
    FirstUpdate();
    EXPECT_EQ(LogLinesHolding("TGameMenuManager::UpdateManager(): Creating default profile.").size(), 1u);
    ASSERT_EQ(profiles->GetProfileCount(), 1);
    EXPECT_EQ(ProfileName(profiles->GetProfile(0)), u"ann");
    EXPECT_EQ(profiles->GetSelectedIndex(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(PlatformTest::Root() / "save" / "ann"));
    EXPECT_EQ(board->GetListCount(), 12);
    EXPECT_TRUE(LogLinesHolding("UpdateManager(): error").empty());

    // The start-up runs once.
    menu->UpdateManager(0.0f);
    // Neither manager may be initialised twice, and the count of one below is still the line from
    // the first update.
    EXPECT_EQ(LogLinesHolding("Already initialized.").size(), 0u);
    EXPECT_EQ(LogLinesHolding("Creating default profile.").size(), 1u);
}

// Names over 31 units are cut; a name the profile manager refuses gives
// "Player".
TEST_F(GameMenuStartUpTest, TheDefaultProfileNameIsCutOrReplaced)
{
    struct TCase
    {
        std::u16string user;
        std::u16string profile;
    };
    const std::u16string forty(40, u'w');
    const TCase cases[] = {{forty, forty.substr(0, 31)}, {u"..", u"Player"}, {u"a/b", u"Player"}, {u"", u"Player"}};
    for (const TCase& c : cases)
    {
        g_StartUpUserName = c.user;
        // Each case must start from nothing: fresh menu state, a finalized profile manager,
        // classes registered again and no save folder. If the folder stayed, the previous case's
        // profile would be found and kept, and the new user name would go unused.
        g_GameMenuState = TGameMenuState{};
        profiles->FinalizeManager();
        RegisterClasses(true);
        std::filesystem::remove_all(PlatformTest::Root() / "save");
        FirstUpdate();
        ASSERT_EQ(profiles->GetProfileCount(), 1);
        EXPECT_EQ(ProfileName(profiles->GetProfile(0)), c.profile);
        EXPECT_TRUE(LogLinesHolding("Default profile creation failed.").empty());
    }
}

TEST_F(GameMenuStartUpTest, FailuresAreLoggedAndTheGameGoesOn)
{
    // With registration failing, both managers refuse to start, and the default profile fails
    // after them. Each of the three errors must be logged once.
    RegisterClasses(false);
    FirstUpdate();
    EXPECT_EQ(LogLinesHolding("TGameMenuManager::UpdateManager(): error: Player profile manager init failed.").size(),
              1u);
    EXPECT_EQ(LogLinesHolding("TGameMenuManager::UpdateManager(): error: Leaderboard init failed.").size(), 1u);
    EXPECT_EQ(LogLinesHolding("TGameMenuManager::UpdateManager(): error: Default profile creation failed.").size(),
              1u);
    EXPECT_EQ(profiles->GetProfileCount(), 0);
    EXPECT_NE(ui->GetRootCount(), 0) << "the tree is built all the same";
}

TEST_F(GameMenuStartUpTest, AnExistingProfileIsKept)
{
    FirstUpdate();
    ASSERT_EQ(profiles->GetProfileCount(), 1);
    // Acts out a restart of the game. The save folder is left in place, so "ann" is loaded from it
    // and the new user "bob" gets no profile.
    profiles->FinalizeManager();
    RegisterClasses(true);
    g_GameMenuState = TGameMenuState{};
    g_StartUpUserName = u"bob";
    FirstUpdate();
    ASSERT_EQ(profiles->GetProfileCount(), 1);
    EXPECT_EQ(ProfileName(profiles->GetProfile(0)), u"ann");
}

} // namespace
