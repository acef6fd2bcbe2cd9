// The game's saved game over the level flow's fixture: saved through Ann's
// profile into the test's save folder, listed, and loaded back with
// JoinLevel into the level the test installs.
#include "GameLogicFixture.h"
#include "LevelFlowFixture.h"
#include "game/logic/TFernhollowSavedGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using GameLogicTesting::FloatBytes;
using GameLogicTesting::Int32Bytes;
using GameLogicTesting::TBoundedStream;

namespace {

// Behind the container header and the owner's uid.
constexpr size_t SavedGamePayload = 8 + 8;
// Offset of the game chunk: 16 bytes of header and uid, 4 of level code and 44 of summary (eleven
// 4-byte values) put it at byte 64.
constexpr size_t SavedGameChunk = SavedGamePayload + 4 + 44;

const char* const SavedGamePatchError =
    "TFernhollowSavedGame::OnPreLoad(): error: Saved game is from a different patch level. Don't know how to "
    "convert.";

} // namespace

// Adds to the level flow a running game with recognisable parameters. Most values differ from one
// another, so a field stored in the wrong place shows up in the comparisons.
class FernhollowSavedGameTest : public LevelFlowTest
{
protected:
    void SetUp() override
    {
        LevelFlowTest::SetUp();
        // The earlier pointer is kept so that TearDown can put it back for the tests that follow.
        previousLogic = g_GameLogicManager;
        g_GameLogicManager = logic;
        // The factory decides the class behind each TPlayerSavedGame. The dynamic_casts in the
        // tests depend on it, for new saves as well as for listed ones.
        manager->savedGameFactory = [] { return static_cast<TPlayerContainer*>(new TFernhollowSavedGame); };
        logic->gameState.levelCode = 7;
        logic->gameState.inGame = 1;
        logic->gameState.currentProfile = profile;
        TGameParameters& parameters = logic->parameters;
        parameters.gametype = 1;
        parameters.state = TLevelState::Running;
        parameters.machine = Cutter;
        parameters.logstack = 3;
        // The cutter's orbit camera, which entering the cutter chooses.
        parameters.camera = 0;
        parameters.targetlogs = 20;
        parameters.targettrees = 6;
        parameters.timelimit = 600.0f;
        parameters.logcount = 11;
        parameters.treecount = 2;
        parameters.elapsedtime = 125.5f;
        parameters.timeofday = 0.5f;
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the global pointer first, then the base fixture.
        g_GameLogicManager = previousLogic;
        LevelFlowTest::TearDown();
    }

    // The file of a saved game of Ann's.
    std::filesystem::path SavedGameFile(const TPlayerSavedGame* saved) const
    {
        // The file is named after the saved game's id, so id 3 is save/ann/3.save under the test's
        // root.
        return Root() / "save" / "ann" / (std::to_string(saved->id) + ".save");
    }
    static std::string ReadSaved(const std::filesystem::path& path)
    {
        // Binary mode keeps line-end translation from shifting the offsets the tests cut at.
        std::ifstream file(path, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    // Lays out the eleven summary values in file order, so one string comparison checks both the
    // values and their order. The time of day is not among them.
    static std::string Summary(const TGameParameters& p)
    {
        return Int32Bytes(p.gametype) + Int32Bytes(p.state) + Int32Bytes(p.machine) + Int32Bytes(p.logstack) +
               Int32Bytes(p.camera) + Int32Bytes(p.targetlogs) + Int32Bytes(p.targettrees) +
               FloatBytes(p.timelimit) + Int32Bytes(p.logcount) + Int32Bytes(p.treecount) +
               FloatBytes(p.elapsedtime);
    }

    TGameLogicManager* previousLogic = nullptr;
};

TEST_F(FernhollowSavedGameTest, SavedThroughTheProfileItHoldsTheLevelTheSummaryAndTheGameChunk)
{
    // Taken before the save, so the stored copy is held against the parameters as they stood
    // beforehand.
    const std::string summary = Summary(logic->parameters);
    auto* saved = dynamic_cast<TFernhollowSavedGame*>(profile->SaveGame(0));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->levelCode, 7);
    EXPECT_EQ(Summary(saved->parameters), summary);

    const std::string bytes = ReadSaved(SavedGameFile(saved));
    // Something must follow the chunk's marker and size. Stopping here also keeps the substr calls
    // below from throwing on a short file.
    ASSERT_GT(bytes.size(), SavedGameChunk + 8);
    EXPECT_EQ(bytes.substr(0, 8), PlayerTest::Header(6));
    EXPECT_EQ(bytes.substr(8, 8), PlayerTest::Int64(profile->uid));
    EXPECT_EQ(bytes.substr(SavedGamePayload, 4), Int32Bytes(7));
    EXPECT_EQ(bytes.substr(SavedGamePayload + 4, 44), summary);
    EXPECT_EQ(bytes.substr(SavedGameChunk, 4), Int32Bytes(static_cast<int32_t>(TName("game").Value())));
    // The size counts everything behind the marker, its own 4 bytes included: a file of 200 bytes
    // would hold 200 - 64 - 4 = 132.
    EXPECT_EQ(bytes.substr(SavedGameChunk + 4, 4), Int32Bytes(static_cast<int32_t>(bytes.size() - SavedGameChunk - 4)));

    // Listed again from the folder, it reads the header part only.
    ASSERT_EQ(profile->RefreshSavedGames(), 0);
    ASSERT_EQ(profile->GetSavedGameCount(), 1);
    auto* listed = dynamic_cast<TFernhollowSavedGame*>(profile->GetSavedGame(0));
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->levelCode, 7);
    EXPECT_EQ(Summary(listed->parameters), summary);
}

TEST_F(FernhollowSavedGameTest, JoinLevelResumesTheSavedParameters)
{
    TGameParameters before = logic->parameters;
    ASSERT_NE(profile->SaveGame(0), nullptr);
    ASSERT_EQ(profile->RefreshSavedGames(), 0);
    TPlayerSavedGame* listed = profile->GetSavedGame(0);

    // Each value set here differs from the saved one (11 logs, 125.5 seconds, 0.5 and the cutter),
    // so a value the load left alone would be noticed.
    logic->parameters.logcount = 0;
    logic->parameters.elapsedtime = 3.0f;
    logic->parameters.timeofday = 0.9f;
    logic->parameters.machine = Truck;
    logic->gameState.inGame = 0;
    logic->JoinLevel(listed, 7);
    // JoinLevel only leaves a request; the next Update carries it out. Clearing in between limits
    // the check to calls made by the load.
    Calls().clear();
    // A step of 0 seconds keeps the clock from running on past the saved 125.5.
    Update(0.0f);
    EXPECT_EQ(Summary(logic->parameters), Summary(before));
    // The summary has no time of day, so 0.5 can only come back from what is stored behind it.
    EXPECT_FLOAT_EQ(logic->parameters.timeofday, 0.5f);
    EXPECT_EQ(logic->GetActiveMachine(), Cutter);
    EXPECT_EQ(level.ActiveVehicleMachine(), Cutter);
    EXPECT_EQ(logic->gameState.inGame, 1);
    EXPECT_EQ(logic->GetLevel(), 7);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "ShowLoadFailed"), 0);
}

TEST_F(FernhollowSavedGameTest, SavedGameOfAnotherPatchLevelIsNotListed)
{
    TPlayerSavedGame* saved = profile->SaveGame(0);
    ASSERT_NE(saved, nullptr);
    const std::filesystem::path path = SavedGameFile(saved);
    std::string bytes = ReadSaved(path);
    // Byte 4 lies in the container header, where the patch level is kept. With 5 in place of 6,
    // OnPreLoad refuses the file.
    bytes[4] = 5;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    // A refused file does not fail the refresh; it is left out of the list and logged.
    ASSERT_EQ(profile->RefreshSavedGames(), 0);
    EXPECT_EQ(profile->GetSavedGameCount(), 0);
    EXPECT_EQ(LogLinesAt(90, SavedGamePatchError).size(), 1u);
}

TEST_F(FernhollowSavedGameTest, DamagedGameChunkFailsTheLoadAndTheMenusShowIt)
{
    TPlayerSavedGame* saved = profile->SaveGame(0);
    ASSERT_NE(saved, nullptr);
    const std::filesystem::path path = SavedGameFile(saved);
    std::string bytes = ReadSaved(path);
    // The chunk's size claims one byte more than its payload holds.
    const std::string size = bytes.substr(SavedGameChunk + 4, 4);
    // Copied out with memcpy because the string's buffer need not be aligned for an int32_t.
    int32_t claimed = 0;
    std::memcpy(&claimed, size.data(), 4);
    bytes.replace(SavedGameChunk + 4, 4, Int32Bytes(claimed + 1));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    // Listing stops before the chunk, so the damage goes unnoticed here and the game is still
    // offered.
    ASSERT_EQ(profile->RefreshSavedGames(), 0);
    ASSERT_EQ(profile->GetSavedGameCount(), 1);

    TPlayerSavedGame* listed = profile->GetSavedGame(0);
    EXPECT_EQ(listed->Load(0), 1);
    logic->JoinLevel(listed, 7);
    Calls().clear();
    Update(0.0f);
    // The failed load must not enter the level, and the menus are told exactly once.
    EXPECT_EQ(logic->gameState.inGame, 0);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "ShowLoadFailed"), 1);
}

TEST_F(FernhollowSavedGameTest, StreamThatStopsTakingBytesFailsTheSave)
{
    // Cut in the level code, in the summary, at the chunk's marker and inside
    // the chunk's payload.
    for (int capacity : {2, 4 + 20, 48, 48 + 8 + 100})
    {
        // OnSave is called without the container, so counting starts at the level code. 48 is 4 +
        // 44 and leaves no room for the marker; 156 leaves 100 bytes of payload behind marker and
        // size.
        TFernhollowSavedGame saved;
        TBoundedStream stream(capacity);
        EXPECT_EQ(saved.OnSave(&stream), 1) << capacity;
    }
    // With room to spare the same object saves, so the failures above come from the capacity
    // alone.
    TFernhollowSavedGame whole;
    TBoundedStream stream(1 << 20);
    EXPECT_EQ(whole.OnSave(&stream), 0);
}

TEST_F(FernhollowSavedGameTest, ListingReadsTheLevelAndWhatThereIsOfTheSummary)
{
    // Twelve bytes: the level code and the first two of the eleven summary values. OnPreLoad
    // accepts a summary that breaks off, but not a missing level code.
    const std::string stored = Int32Bytes(-8) + Int32Bytes(6) + Int32Bytes(3);
    TFernhollowSavedGame listed;
    TBoundedStream stream(static_cast<int>(stored.size()), stored);
    EXPECT_EQ(listed.OnPreLoad(6, &stream), 0);
    EXPECT_EQ(listed.levelCode, -8);
    EXPECT_EQ(listed.parameters.gametype, 6);
    EXPECT_EQ(listed.parameters.state, TLevelState::Failed);

    TFernhollowSavedGame empty;
    // Two bytes cannot hold the level code, so patch level 6 fails as well. Only the call with 5
    // logs the patch level error, hence the single line below.
    TBoundedStream nothing(2, "ab");
    EXPECT_EQ(empty.OnPreLoad(6, &nothing), 1);
    EXPECT_EQ(empty.OnPreLoad(5, &nothing), 1);
    EXPECT_EQ(LogLinesAt(90, SavedGamePatchError).size(), 1u);
}
