// First inputs of the player-file targets, written by the player containers'
// own save: a profile, an unnamed profile, a saved game and a settings file;
// the game's saved game of each game type, written in the program's empty
// level; a leaderboard of test entries and one of the game's entries.
#include "PlayerFuzzClasses.h"

#include "core/stream/TMemoryStream.h"
#include "game/logic/TFernhollowLeaderboardItem.h"
#include "game/logic/TFernhollowSavedGame.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameType.h"
#include "qgame/player/TLeaderboard.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void SeedContainer(const std::filesystem::path& out, const char* target, const char* what,
                   TPlayerContainer* container)
{
    TMemoryStream stream;
    if (TPlayerContainer::_Save(&stream, container) != 0 || stream.GetSize() == 0)
        return;
    std::filesystem::create_directories(out / target);
    std::ofstream(out / target / (std::string("seed-") + what), std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.GetBuffer(0)), stream.GetSize());
}

// One saved game per game type, each with a summary of its own.
void SeedGameSavedGames(const std::filesystem::path& out, TPlayerProfile* owner)
{
    if (!g_GameLogicManager)
        return;
    TGameParameters& parameters = g_GameLogicManager->parameters;
    const TGameParameters kept = parameters;
    const int32_t keptLevel = g_GameLogicManager->gameState.levelCode;
    for (int32_t type = 0; type < TGameType::Count; ++type)
    {
        parameters.gametype = type;
        parameters.state = TLevelState::Running;
        parameters.logstack = type % 4;
        parameters.targetlogs = 10 + type;
        parameters.targettrees = type;
        parameters.timelimit = 300.0f + 30.0f * static_cast<float>(type);
        parameters.logcount = type * 2;
        parameters.treecount = type / 2;
        parameters.elapsedtime = 42.5f + static_cast<float>(type);
        g_GameLogicManager->gameState.levelCode = type == 2 ? -4 : (type < 9 ? type + 1 : 21);
        TFernhollowSavedGame savedGame;
        savedGame.owner = owner;
        SeedContainer(out, "player_container", ("game-saved-game-type" + std::to_string(type)).c_str(), &savedGame);
    }
    parameters = kept;
    g_GameLogicManager->gameState.levelCode = keptLevel;
}

} // namespace

void WritePlayerSeeds(const std::filesystem::path& out)
{
    TPlayerProfile* owner = PlayerFuzz::InstallPlayerFuzzClasses();

    PlayerFuzz::TProfile profile;
    profile.uid = 0x0102030405060708;
    profile.name.Set(u"Ann \u00C5berg");
    profile.payload = "game data";
    SeedContainer(out, "player_container", "profile", &profile);
    PlayerFuzz::TProfile unnamed;
    unnamed.uid = 2;
    SeedContainer(out, "player_container", "profile-unnamed", &unnamed);

    PlayerFuzz::TSavedGame savedGame;
    savedGame.owner = owner;
    savedGame.summary = 12;
    savedGame.payload = "running game";
    SeedContainer(out, "player_container", "saved-game", &savedGame);

    PlayerFuzz::TSettings settings;
    settings.selectedUid = 1;
    settings.payload = "settings";
    SeedContainer(out, "player_container", "settings", &settings);
    SeedGameSavedGames(out, owner);

    // Two lists of twelve filled, one of them to its maximum of 40.
    TLeaderboard board;
    board.itemFactory = PlayerFuzz::NewItem;
    board.listCount = 12;
    board.lists = new TLeaderboard::TList[12];
    board.maximumEntries = 40;
    const char16_t* const names[] = {u"Ann", u"Bo", u"\u00C5sa"};
    for (int i = 0; i < 41; ++i)
    {
        auto* item = new PlayerFuzz::TItem;
        item->name.Set(names[i % 3]);
        item->timeStamp = 133594528890100000 + i;
        item->score = i * 7 % 13;
        board.lists[i < 40 ? 0 : 5].Add(item);
    }
    SeedContainer(out, "leaderboard", "board", &board);

    // The game's entries: a timed list and a counted one.
    TLeaderboard gameBoard;
    gameBoard.itemFactory = +[]() -> TLeaderboardItem* { return new TFernhollowLeaderboardItem; };
    gameBoard.listCount = 12;
    gameBoard.lists = new TLeaderboard::TList[12];
    gameBoard.maximumEntries = 40;
    for (int i = 0; i < 6; ++i)
    {
        auto* item = new TFernhollowLeaderboardItem(nullptr, i < 3 ? 1 : 3, 60.0f + static_cast<float>(i) * 12.5f,
                                                    i * 4, i * 3);
        item->name.Set(names[i % 3]);
        item->timeStamp = 133594528890200000 + i;
        gameBoard.lists[i < 3 ? 0 : 7].Add(item);
    }
    SeedContainer(out, "leaderboard", "game-board", &gameBoard);
}
