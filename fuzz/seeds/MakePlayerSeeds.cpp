// First inputs of the player-file targets, written by the player containers'
// own save: a profile, an unnamed profile, a saved game and a settings file;
// a leaderboard.
#include "PlayerFuzzClasses.h"

#include "core/stream/TMemoryStream.h"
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
}
