// Player files: the bytes read as a profile, as a saved game being listed
// and then loaded for play, and as the settings container, all from memory;
// then as the game's own profile, settings and saved game being listed. A
// profile that loads is written again and must read back the same.
#include "FuzzEnvironment.h"
#include "FuzzFolder.h"
#include "PlayerFuzzClasses.h"

#include "core/stream/TMemoryStream.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TFernhollowSavedGame.h"
#include "game/logic/TGameSettings.h"

#include <string>
#include <vector>

namespace {

// A stream over a copy of the input, at its start.
struct TInput
{
    TInput(const uint8_t* data, size_t size) : bytes(data, data + size)
    {
        stream.Open(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));
    }
    std::vector<uint8_t> bytes;
    TMemoryStream stream;
};

void ReadAsProfile(const uint8_t* data, size_t size)
{
    TInput input(data, size);
    PlayerFuzz::TProfile profile;
    if (TPlayerContainer::_Load(&input.stream, &profile) != 0)
        return;
    TMemoryStream written;
    if (TPlayerContainer::_Save(&written, &profile) != 0)
        __builtin_trap();
    written.Seek(0, StreamOriginStart);
    PlayerFuzz::TProfile again;
    if (TPlayerContainer::_Load(&written, &again) != 0 || again.uid != profile.uid ||
        std::u16string(again.name.Text()) != profile.name.Text() || again.payload != profile.payload)
        __builtin_trap(); // what was written reads back as itself
}

void ReadAsSavedGame(const uint8_t* data, size_t size, TPlayerProfile* owner)
{
    TInput listed(data, size);
    PlayerFuzz::TSavedGame savedGame;
    if (TPlayerContainer::_Load(&listed.stream, &savedGame) != 0)
        return;
    if (savedGame.owner != owner)
        __builtin_trap(); // the manager's only profile owns every saved game
    TInput played(data, size);
    TPlayerContainer::_Load(&played.stream, &savedGame);
}

void ReadAsSettings(const uint8_t* data, size_t size)
{
    TInput input(data, size);
    PlayerFuzz::TSettings settings;
    TPlayerContainer::_Load(&input.stream, &settings);
}

// The game's classes. A saved game is only listed: loading one for play
// reads its "game" chunk into a running level, which the game chunk target
// covers.
void ReadAsGameFiles(const uint8_t* data, size_t size)
{
    TInput profileInput(data, size);
    TFernhollowPlayerProfile profile;
    TPlayerContainer::_Load(&profileInput.stream, &profile);
    TInput settingsInput(data, size);
    TGameSettings settings;
    if (TPlayerContainer::_Load(&settingsInput.stream, &settings) == 0 &&
        (settings.serverName.Count() > TGameSettings::TextUnits ||
         settings.serverPassword.Count() > TGameSettings::TextUnits))
        __builtin_trap(); // a stored text keeps to its 32 units
    TInput listed(data, size);
    TFernhollowSavedGame savedGame;
    TPlayerContainer::_Load(&listed.stream, &savedGame);
}

// The profile manager's only profile.
TPlayerProfile* s_Owner = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzInitialize(argc, argv);
    s_Owner = PlayerFuzz::InstallPlayerFuzzClasses();
    FuzzKeepNames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    ReadAsProfile(data, size);
    ReadAsSavedGame(data, size, s_Owner);
    ReadAsSettings(data, size);
    ReadAsGameFiles(data, size);
    return 0;
}
