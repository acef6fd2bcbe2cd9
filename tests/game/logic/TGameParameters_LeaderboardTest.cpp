// A completed level's result on the leaderboard: a board of the game's
// shape (12 lists of 40) kept in the player-file fixture's save folder.
#include "PlayerFixture.h"
#include "game/logic/TFernhollowLeaderboardItem.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameParameters.h"
#include "game/logic/TGameState.h"
#include "qgame/player/TLeaderboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Records results through UpdateLeaderboard and checks the list, the saved file, the log and the
// answer. Each test puts its own board in the global and sets the program's game state to level 3
// in play with a current player. An answer of 0 does not mean that a result was stored: a bonus
// level and a failed save also give 0, and only this log line tells of them.
const char* const LeaderboardRefusal =
    "TGameParameters::UpdateLeaderboard(): error: Score not recorded in leaderboard.";

// The board makes its items through this function, so it is set before _Create. Entry's cast to
// the game's item type relies on it.
TLeaderboardItem* NewGameLeaderboardItem()
{
    return new TFernhollowLeaderboardItem;
}

} // namespace

class GameLeaderboardTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        previousBoard = g_Leaderboard;
        g_Leaderboard = &board;
        board.itemFactory = NewGameLeaderboardItem;
        ASSERT_EQ(board._Create(12, 1, 40), 0);
        TGameState& game = TGameState::Program();
        game.inGame = 1;
        game.currentProfile = &ann;
        game.levelCode = 3;
        parameters.gametype = 1;
        parameters.elapsedtime = 250.0f;
        parameters.logcount = 12;
        parameters.treecount = 4;
    }
    void TearDown() override
    {
        g_Leaderboard = previousBoard;
        board.ClearLists();
        board.ReleaseLists();
        // The program's state outlives the test, so it is reset to drop its pointer to ann, a
        // member of this fixture.
        TGameState::Program() = TGameState();
        PlayerTest::TearDown();
    }

    std::filesystem::path BoardPath() const { return Root() / "save" / "leaderboard"; }
    std::string StoredBoard() const
    {
        // A missing file gives an empty string, so a test that compares contents first checks that
        // there are some.
        std::ifstream file(BoardPath(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    const TFernhollowLeaderboardItem* Entry(int list, int index) const
    {
        return static_cast<const TFernhollowLeaderboardItem*>((*board.GetList(list))[index]);
    }

    TLeaderboard board;
    TLeaderboard* previousBoard = nullptr;
    TFernhollowPlayerProfile ann{u"Ann"};
    TGameParameters parameters;
};

TEST_F(GameLeaderboardTest, CompletedLevelIsRankedOnItsListAndSaved)
{
    // Level code 3 goes to list 2, one less than the code.
    ASSERT_EQ(parameters.UpdateLeaderboard(), 0);
    ASSERT_EQ(board.GetList(2)->Count(), 1);
    const TFernhollowLeaderboardItem* entry = Entry(2, 0);
    EXPECT_EQ(std::u16string(entry->name.Data()), u"Ann");
    EXPECT_EQ(entry->gameType, 1);
    EXPECT_EQ(entry->time, 250.0f);
    EXPECT_EQ(entry->logCount, 12);
    EXPECT_EQ(entry->treeCount, 4);

    // A faster run of the timed level goes before it, in the file too.
    parameters.elapsedtime = 200.0f;
    ASSERT_EQ(parameters.UpdateLeaderboard(), 0);
    TLeaderboard reread;
    reread.itemFactory = NewGameLeaderboardItem;
    // _Create also reads the saved file, so a second board of the same shape shows what was stored
    // without a separate load.
    ASSERT_EQ(reread._Create(12, 1, 40), 0);
    ASSERT_EQ(reread.GetList(2)->Count(), 2);
    EXPECT_EQ(static_cast<const TFernhollowLeaderboardItem*>((*reread.GetList(2))[0])->time, 200.0f);
    reread.ClearLists();
    reread.ReleaseLists();
}

TEST_F(GameLeaderboardTest, BonusLevelIsNotRecordedAndTheBoardStaysAsItWas)
{
    // A normal result goes in first, so that there is a file and an entry the bonus level could
    // have changed.
    ASSERT_EQ(parameters.UpdateLeaderboard(), 0);
    const std::string stored = StoredBoard();
    ASSERT_FALSE(stored.empty());
    // A negative code has no list to go to, so the result is refused with a log line and nothing
    // is saved.
    TGameState::Program().levelCode = -8;
    EXPECT_EQ(parameters.UpdateLeaderboard(), 0);
    EXPECT_EQ(LogLinesAt(90, LeaderboardRefusal).size(), 1u);
    EXPECT_EQ(StoredBoard(), stored);
    for (int list = 0; list < board.GetListCount(); ++list)
        EXPECT_EQ(board.GetList(list)->Count(), list == 2 ? 1 : 0) << list;
}

TEST_F(GameLeaderboardTest, TutorialsAndGamesWithoutAPlayerAreNotRanked)
{
    struct TCase
    {
        int32_t levelCode;
        int32_t inGame;
        bool profile;
        int answer;
    };
    // Tutorials (21 and 24) are passed over with 0; a game not in play or without a player answers
    // 1. Neither case logs the refusal or creates the file.
    const TCase cases[] = {{21, 1, true, 0}, {24, 1, true, 0}, {3, 0, true, 1}, {3, 1, false, 1}};
    for (const TCase& item : cases)
    {
        TGameState& game = TGameState::Program();
        game.levelCode = item.levelCode;
        game.inGame = item.inGame;
        game.currentProfile = item.profile ? &ann : nullptr;
        EXPECT_EQ(parameters.UpdateLeaderboard(), item.answer) << item.levelCode;
    }
    for (int list = 0; list < board.GetListCount(); ++list)
        EXPECT_EQ(board.GetList(list)->Count(), 0) << list;
    EXPECT_FALSE(std::filesystem::exists(BoardPath()));
    EXPECT_TRUE(LogLinesHolding(LeaderboardRefusal).empty());
}

TEST_F(GameLeaderboardTest, BoardWhoseSaveFailsKeepsTheEntryItTook)
{
    // The save folder cannot be made: a file stands in its way.
    WriteFile(Root() / "blocked", "file");
    SetSaveFolder("blocked/save");
    EXPECT_EQ(parameters.UpdateLeaderboard(), 0);
    EXPECT_EQ(LogLinesAt(90, LeaderboardRefusal).size(), 1u);
    // The entry goes into the list before the save and is not taken out when that fails, so the
    // board in memory is ahead of the file.
    ASSERT_EQ(board.GetList(2)->Count(), 1);
    EXPECT_EQ(Entry(2, 0)->logCount, 12);
    EXPECT_EQ(std::u16string(Entry(2, 0)->name.Data()), u"Ann");
}
