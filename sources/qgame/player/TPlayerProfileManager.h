#pragma once
// TPlayerProfileManager: every player profile found below the save folder,
// registered as ("PlayerProfile", "PlayerProfile") into
// g_PlayerProfileManager. The front end starts it once with Initialize (6):
// the game's settings container is created, the game's factories installed
// and every profile loaded with its saved games. The manager has no frame
// steps.
//
// The game's own classes live above this library: the game registers one
// factory per kind at static start-up (RegisterGameClasses), and Initialize
// installs them.

#include "core/system/templates/DArray.h"
#include "engine/system/TManager.h"

#include <cstdint>

class TPlayerContainer;
class TPlayerProfile;
class TPlayerSavedGame;
class TPlayerSettings;

class TPlayerProfileManager : public TManager
{
public:
    // The patch level this program writes player files with.
    static constexpr int32_t CurrentPatchLevel = 6;

    enum TGameClassKind
    {
        GameClassSettings = 0,
        GameClassProfile = 1,
        GameClassSavedGame = 2,
        GameClassKindCount = 3,
    };
    // Answers a new object of the game's class of that kind: a
    // TPlayerSettings, a TPlayerProfile or a TPlayerSavedGame.
    using TGameClassFactory = TPlayerContainer* (*)();
    // Registers the game's factory of one kind; null removes it.
    static void RegisterGameClasses(TGameClassKind kind, TGameClassFactory factory);

    // The patch level of the program's manager, or CurrentPatchLevel
    // without one.
    static int32_t ExpectedPatchLevel();

    TPlayerProfileManager();
    ~TPlayerProfileManager() override;

    // 0 when every profile was loaded; 1 when already initialised, when the
    // game's classes are not registered, or when loading failed.
    int Initialize(int32_t patchLevel);
    int _Reload(int32_t patchLevel);
    int _LoadProfiles();

    int GetProfileCount() const { return profiles.Count(); }
    // Null outside 0 to count - 1.
    TPlayerProfile* GetProfile(int index) const;
    TPlayerProfile* GetProfileByUid(int64_t uid) const;
    // Indices, or -1.
    int FindProfileByUid(int64_t uid) const;
    int FindProfileByName(const char16_t* name) const;

    TPlayerSettings* GetSettings() const { return settings; }

    // New objects of the game's classes; null without a factory.
    TPlayerProfile* _CreateProfile() const;
    TPlayerSavedGame* _CreateSavedGame() const;

    DArray<TPlayerProfile*, 0> profiles;
    int32_t expectedPatchLevel = CurrentPatchLevel;
    TPlayerSettings* settings = nullptr;
    TGameClassFactory profileFactory = nullptr;
    TGameClassFactory savedGameFactory = nullptr;

protected:
    void _ClearProfiles();
};

extern TPlayerProfileManager* g_PlayerProfileManager;
