/*
 * Moves a finished level's tallies into a player profile, then checks the figures kept, the
 * tallies cleared and the file written. Other tests feed prepared bytes to the profile and
 * settings loaders, where a value that an older patch level lacks must stay at its default. The
 * last test calls the menu with no front end registered and counts the log lines left.
 */
#include "GameLogicFixture.h"
#include "PlayerFixture.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameMenuMethods.h"
#include "game/logic/TGameParameters.h"
#include "game/logic/TGameSettings.h"
#include "game/logic/TGameState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using GameLogicTesting::FloatBytes;
using GameLogicTesting::Int32Bytes;

namespace {

struct TUpdateProfileCase
{
    int32_t levelCode;
    int success;
    int32_t highestLevel;
};

} // namespace

class GameProfileTest : public PlayerTest
{
protected:
    void TearDown() override
    {
        // The game state is one object for the whole program, so a level code set here would
        // otherwise reach the next test.
        TGameState::Program() = TGameState();
        PlayerTest::TearDown();
    }

    // A game profile in the manager's list, with a level's tallies ready.
    TFernhollowPlayerProfile* AddGameProfile()
    {
        // The list gets a plain pointer, so a test that deletes the profile must take it out of
        // the list first.
        auto* profile = new TFernhollowPlayerProfile(u"Ann");
        profile->uid = 1;
        profile->highestLevel = 3;
        manager->profiles.Add(profile);
        return profile;
    }
    static TGameParameters PlayedLevel()
    {
        TGameParameters parameters;
        parameters.playtime = 30.0f;
        parameters.levelcounter1 = 2;
        parameters.levelcounter2 = 5;
        return parameters;
    }
};

TEST_F(GameProfileTest, UpdateProfileRaisesTheHighestLevelOnlyForNumberedSuccesses)
{
    // Every profile starts at highest level 3. Winning level 5 raises it to 5, while losing it
    // leaves 3. Level 2 lies below 3, and the codes 21 and -8 do not count as numbered levels, so
    // winning those changes nothing.
    const TUpdateProfileCase cases[] = {{5, 1, 5}, {21, 1, 3}, {-8, 1, 3}, {5, 0, 3}, {2, 1, 3}};
    for (const TUpdateProfileCase& item : cases)
    {
        TFernhollowPlayerProfile* profile = AddGameProfile();
        TGameState::Program().levelCode = item.levelCode;
        TGameParameters parameters = PlayedLevel();
        EXPECT_EQ(parameters.UpdateProfile(profile, item.success), 0) << item.levelCode;
        EXPECT_EQ(profile->highestLevel, item.highestLevel) << item.levelCode;
        EXPECT_FLOAT_EQ(profile->playTime, 30.0f);
        EXPECT_EQ(profile->firstTotal, 2);
        EXPECT_EQ(profile->secondTotal, 5);
        // The profile now holds these tallies, so levelcounter1 and playtime go back to zero and
        // cannot be added twice; levelcounter2 keeps its 5.
        EXPECT_EQ(parameters.levelcounter1, 0);
        EXPECT_FLOAT_EQ(parameters.playtime, 0.0f);
        EXPECT_EQ(parameters.levelcounter2, 5);
        EXPECT_TRUE(std::filesystem::exists(Root() / "save" / "ann" / "ann.profile"));
        manager->profiles.RemoveSwap(profile);
        delete profile;
    }
}

TEST_F(GameProfileTest, FailedProfileSaveKeepsTheTallies)
{
    // The save folder cannot be made: a file stands in its way.
    WriteFile(Root() / "blocked", "file");
    SetSaveFolder("blocked/save");
    TFernhollowPlayerProfile* profile = AddGameProfile();
    TGameState::Program().levelCode = 5;
    TGameParameters parameters = PlayedLevel();
    EXPECT_EQ(parameters.UpdateProfile(profile, 1), 1);
    EXPECT_EQ(parameters.levelcounter1, 2);
    EXPECT_FLOAT_EQ(parameters.playtime, 30.0f);
}

TEST_F(GameProfileTest, ProfileLoadsTheValuesOfItsPatchLevel)
{
    // Twenty bytes in saving order: play time, first total, second total, games started, highest
    // level. At level 1 the last two are not read and stay 0, level 2 brings games started, and at
    // level 4 the highest level arrives too.
    const std::string values =
        FloatBytes(12.0f) + Int32Bytes(1) + Int32Bytes(2) + Int32Bytes(3) + Int32Bytes(4);
    struct TCase
    {
        int32_t level;
        int32_t gamesStarted;
        int32_t highestLevel;
    };
    for (const TCase& item : {TCase{1, 0, 0}, TCase{2, 3, 0}, TCase{4, 3, 4}})
    {
        TFernhollowPlayerProfile profile;
        TMemoryStream stream;
        std::string copy = values;
        stream.Open(copy.data(), static_cast<int>(copy.size()));
        ASSERT_EQ(profile.OnLoad(item.level, &stream), 0);
        EXPECT_FLOAT_EQ(profile.playTime, 12.0f);
        EXPECT_EQ(profile.secondTotal, 2);
        EXPECT_EQ(profile.gamesStarted, item.gamesStarted) << item.level;
        EXPECT_EQ(profile.highestLevel, item.highestLevel) << item.level;
    }

    TFernhollowPlayerProfile saved;
    saved.playTime = 12.0f;
    saved.firstTotal = 1;
    saved.secondTotal = 2;
    saved.gamesStarted = 3;
    saved.highestLevel = 4;
    TMemoryStream stream;
    ASSERT_EQ(saved.OnSave(&stream), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetBuffer(0)), 20), values);
}

TEST_F(GameProfileTest, SettingsBeforePatchLevelSixKeepTheirDefaults)
{
    TGameSettings stored;
    stored.serverName.Set(u"Camp");
    stored.serverPassword.Set(u"pine");
    stored.map = 4;
    stored.maxPlayers = 6;
    int result = 1;
    const std::string bytes = SaveBytes(&stored, &result);
    ASSERT_EQ(result, 0);
    // Two 8-byte pieces come first, then two names of 32 two-byte units each, then map and
    // maxPlayers: 152 bytes. The server name therefore starts at byte 16.
    ASSERT_EQ(bytes.size(), 8u + 8u + 64u + 64u + 8u);

    TGameSettings current;
    ASSERT_EQ(LoadBytes(bytes, &current), 0);
    EXPECT_EQ(std::u16string(current.serverName.Data()), u"Camp");
    EXPECT_EQ(std::u16string(current.serverPassword.Data()), u"pine");
    EXPECT_EQ(current.map, 4);
    EXPECT_EQ(current.maxPlayers, 6);

    std::string older = bytes;
    // Byte 4 holds the patch level. At 5 the load still succeeds, but the stored name and map are
    // passed over.
    older[4] = 5;
    TGameSettings old;
    const std::u16string defaultName = old.serverName.Data();
    ASSERT_EQ(LoadBytes(older, &old), 0);
    EXPECT_EQ(std::u16string(old.serverName.Data()), defaultName);
    EXPECT_TRUE(defaultName.ends_with(u"'s server"));
    EXPECT_EQ(old.map, 0);

    // A name without its terminator in the 32 units is refused.
    std::string unterminated = bytes;
    // The loop writes bytes 16, 18 and so on up to 78, the low half of each unit. The zeros after
    // "Camp" become letters too, so no unit is left to end the name.
    for (int unit = 0; unit < 32; ++unit)
        unterminated[16 + unit * 2] = 'x';
    TGameSettings refused;
    EXPECT_NE(LoadBytes(unterminated, &refused), 0);
}

TEST_F(GameProfileTest, MenuCallsWithoutFrontEndLogOnce)
{
    ASSERT_EQ(g_GameMenuMethods, nullptr);
    GameMenu()->ShowTreeChopped();
    GameMenu()->ShowTreeChopped();
    EXPECT_EQ(GameMenu()->ShowTutorialPage(1, 2), 0);
    EXPECT_EQ(LogLinesHolding("ShowTreeChopped skipped").size(), 1u);
    EXPECT_EQ(LogLinesHolding("ShowTutorialPage skipped").size(), 1u);
}
