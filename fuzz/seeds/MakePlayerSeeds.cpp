// First inputs of the player-file target, written by the player containers'
// own save: a profile, an unnamed profile, a saved game and a settings file.
#include "PlayerFuzzClasses.h"

#include "core/stream/TMemoryStream.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void SeedContainer(const std::filesystem::path& out, const char* what, TPlayerContainer* container)
{
    TMemoryStream stream;
    if (TPlayerContainer::_Save(&stream, container) != 0 || stream.GetSize() == 0)
        return;
    std::filesystem::create_directories(out / "player_container");
    std::ofstream(out / "player_container" / (std::string("seed-") + what), std::ios::binary)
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
    SeedContainer(out, "profile", &profile);
    PlayerFuzz::TProfile unnamed;
    unnamed.uid = 2;
    SeedContainer(out, "profile-unnamed", &unnamed);

    PlayerFuzz::TSavedGame savedGame;
    savedGame.owner = owner;
    savedGame.summary = 12;
    savedGame.payload = "running game";
    SeedContainer(out, "saved-game", &savedGame);

    PlayerFuzz::TSettings settings;
    settings.selectedUid = 1;
    settings.payload = "settings";
    SeedContainer(out, "settings", &settings);
}
