// The game's console commands typed into a command manager of the test's
// own over the level flow's level: they are listed, the login takes only
// the access code, the level end and the open levels need it, and a level
// saved to a file comes back from it.
#include "LevelFlowFixture.h"
#include "engine/system/commands/TCommandManager.h"
#include "game/logic/GameCheats.h"

#include "game/logic/TLevelFlow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Keeps the command manager's output, line by line, for Printed to search.
class TGameCommandListener : public TCommandMethods
{
public:
    void OnOutput(const char* text, int) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

class GameCommandsTest : public LevelFlowTest
{
protected:
    void SetUp() override
    {
        LevelFlowTest::SetUp();
        previousCommands = g_CommandManager;
        commands = TrackedNew<TCommandManager>();
        g_CommandManager = commands;
        commands->SetListener(&listener);
        previousLogic = g_GameLogicManager;
        // The typed commands then act on the same logic object whose parameters the tests read
        // back.
        g_GameLogicManager = logic;
        // The flags are the program's: every test starts logged out.
        Type("cheating.login \"none\"");
    }
    void TearDown() override
    {
        // Both globals are put back before the command manager is deleted and the base tears down,
        // so neither is left pointing at a destroyed object.
        g_GameLogicManager = previousLogic;
        g_CommandManager = previousCommands;
        TrackedDelete(commands);
        LevelFlowTest::TearDown();
    }

    void Type(const std::string& line) { commands->ExecuteString(line.c_str()); }
    // Looks for a substring in all output since the fixture was made. The lines are not cleared
    // between commands, so a match may stem from an earlier command of the same test.
    bool Printed(const std::string& part) const
    {
        for (const std::string& line : listener.lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    TCommandManager* commands = nullptr;
    TCommandManager* previousCommands = nullptr;
    TGameLogicManager* previousLogic = nullptr;
    // A member, so it outlives the command manager that was given its address: TearDown deletes
    // the manager first.
    TGameCommandListener listener;
};

TEST_F(GameCommandsTest, TheFiveCommandsAreListedWithEmptyHelps)
{
    Type("command.list");
    for (const char* name : {"cheating.login", "cheating.endlevel", "cheating.openalllevels", "game.save", "game.load"})
    {
        // A listed command is expected as three spaces, its name and the suffix, for example "
        // game.save|200^k".
        EXPECT_TRUE(Printed(std::string("   ") + name + "|200^k")) << name;
        const int index = commands->FindCommand(TName(name));
        // Asserted, not just expected, because a negative index must not reach GetCommand below.
        ASSERT_GE(index, 0) << name;
        EXPECT_STREQ(commands->GetCommand(index)->shortHelp, "") << name;
        EXPECT_STREQ(commands->GetCommand(index)->longHelp, "") << name;
    }
}

TEST_F(GameCommandsTest, TheLoginTakesOnlyTheAccessCodeAndOneParameter)
{
    Type("cheating.login \"QuTeMoLaVinoRedaxa\"");
    EXPECT_TRUE(GameCheats::IsLoggedIn());
    // A call with the wrong number of parameters is refused before it touches the login, which
    // stays in force.
    Type("cheating.login \"QuTeMoLaVinoRedaxa\" \"again\"");
    EXPECT_TRUE(Printed("command does not take 2 parameter (1 expected)"));
    EXPECT_TRUE(GameCheats::IsLoggedIn());
    // The same letters in lower case do not match, and the failed attempt also ends the earlier
    // login.
    Type("cheating.login \"qutemolavinoredaxa\"");
    EXPECT_FALSE(GameCheats::IsLoggedIn());
}

TEST_F(GameCommandsTest, TheLevelEndNeedsTheLoginAndTheNextUpdateEndsAQuantityLevel)
{
    Run(5);
    // The two targets differ, so swapped counts would show, and the chip count is there to prove
    // that the command leaves it alone.
    logic->parameters.targetlogs = 3;
    logic->parameters.targettrees = 2;
    logic->parameters.chipcount = 7;
    // Logged out, the command changes nothing and both counts stay at 0.
    Type("cheating.endlevel");
    EXPECT_EQ(logic->parameters.logcount, 0);
    EXPECT_EQ(logic->parameters.treecount, 0);

    Type("cheating.login \"QuTeMoLaVinoRedaxa\"");
    Type("cheating.endlevel");
    // Logged in, each count is raised to its target: logs from 0 to 3, trees from 0 to 2.
    EXPECT_EQ(logic->parameters.logcount, 3);
    EXPECT_EQ(logic->parameters.treecount, 2);
    EXPECT_EQ(logic->parameters.chipcount, 7);
    Update(0.1f);
    EXPECT_EQ(logic->parameters.state, TLevelState::Succeeded);
}

TEST_F(GameCommandsTest, AllLevelsOpenOnlyAfterTheLogin)
{
    // Made before any command is typed, so the last check shows that it follows the flag as it
    // changes.
    TLevelFlow flow(logic);
    Type("cheating.openalllevels");
    EXPECT_FALSE(GameCheats::AreAllLevelsOpen());
    EXPECT_FALSE(flow.AreAllLevelsOpen());
    Type("cheating.login \"QuTeMoLaVinoRedaxa\"");
    Type("cheating.openalllevels");
    EXPECT_TRUE(GameCheats::AreAllLevelsOpen());
    // The menus' level choice asks the level flow.
    EXPECT_TRUE(flow.AreAllLevelsOpen());
}

TEST_F(GameCommandsTest, ALevelSavedToAFileComesBackWithItsCountsClocksAndWeather)
{
    Run(5);
    // A reference to the live parameters, so the checks after the load read what the load wrote;
    // the copy taken below keeps the expected values.
    TGameParameters& p = logic->parameters;
    p.logcount = 2;
    p.treecount = 1;
    p.elapsedtime = 95.25f;
    p.playtime = 120.5f;
    p.timeofday = 0.4f;
    p.weatherstate = 3;
    p.nextweatherchange = -1.0f;
    p.raintime = 42.0f;
    const TGameParameters saved = p;
    const std::string file = (Root() / "a.game").string();
    Type("game.save \"" + file + "\"");
    // One chunk and nothing else: the marker, then the rest's length.
    const std::string bytes = ReadWholeFile(file);
    // The header copy below needs 8 bytes, and a chunk with content is longer than that.
    ASSERT_GT(bytes.size(), 8u);
    uint32_t header[2] = {};
    std::memcpy(header, bytes.data(), 8);
    EXPECT_EQ(header[0], TName("game").Value());
    // The length counts itself but not the marker: a file of 100 bytes would hold 96.
    EXPECT_EQ(header[1], bytes.size() - 4);

    // Every field gets a value other than the saved one, so a load that did nothing would fail
    // each check.
    p.logcount = 0;
    p.treecount = 0;
    p.elapsedtime = 0.0f;
    p.playtime = 0.0f;
    p.timeofday = 0.9f;
    p.weatherstate = 0;
    p.nextweatherchange = 1500.0f;
    p.raintime = 360.0f;
    Type("game.load \"" + file + "\"");

    EXPECT_EQ(p.logcount, saved.logcount);
    EXPECT_EQ(p.treecount, saved.treecount);
    EXPECT_EQ(p.elapsedtime, saved.elapsedtime);
    EXPECT_EQ(p.playtime, saved.playtime);
    EXPECT_EQ(p.timeofday, saved.timeofday);
    EXPECT_EQ(p.weatherstate, saved.weatherstate);
    EXPECT_EQ(p.nextweatherchange, saved.nextweatherchange);
    EXPECT_EQ(p.raintime, saved.raintime);
    // The rain has no sound in this level; the chunks read whole.
    EXPECT_EQ(LogLinesAt(90, "OnLoadGame"), std::vector<std::string>{});
    EXPECT_EQ(LogLinesAt(90, "TGameSaveContext"), std::vector<std::string>{});
}

// The file is written whole: a save that cannot be written keeps the old
// file and says why.
TEST_F(GameCommandsTest, ASaveThatCannotBeWrittenKeepsTheOldFileAndSaysWhy)
{
    Run(5);
    const std::string file = (Root() / "a.game").string();
    {
        // The inner scope closes the stream, so the old text is on disk before the save runs.
        std::ofstream old(file, std::ios::binary);
        old << "an older save";
    }
    // A directory under the temporary file's name makes opening it for writing fail.
    std::filesystem::create_directory(file + ".tmp");
    Type("game.save \"" + file + "\"");
    EXPECT_EQ(ReadWholeFile(file), "an older save");
    EXPECT_EQ(LogLinesAt(90, "TCommandgame_save::Execute(): error: can't save '" + file + "': Is a directory").size(),
              1u);
}

TEST_F(GameCommandsTest, AFileThatDoesNotOpenFailsAtTheFirstField)
{
    // The missing file is reported once, by the read of the chunk's id.
    Type("game.load \"" + (Root() / "missing.game").string() + "\"");
    EXPECT_EQ(LogLinesAt(90, "unable to read chunk 'game' id").size(), 1u);
    Type("game.save");
    EXPECT_TRUE(Printed("command does not take 0 parameter (1 expected)"));
}

} // namespace
