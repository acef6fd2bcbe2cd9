#pragma once
// TPlayerProfileManager: every player profile found below the save folder,
// registered as ("PlayerProfile", "PlayerProfile") into
// g_PlayerProfileManager. The front end starts it once with Initialize (6):
// the game's settings container is created, the game's factories installed,
// every profile loaded with its saved games and the profile named in
// "game.settings" selected. The front end then adds, renames, deletes and
// selects profiles. The selected profile is the one whose uid the settings
// hold. The manager has no frame steps; at its end it also releases the
// leaderboard's lists.
//
// The game's own classes live above this library: the game registers one
// factory per kind at static start-up (RegisterGameClasses), and Initialize
// installs them.

#include "core/system/templates/DArray.h"
#include "core/cluster/TClusterMethods.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TPlayerContainer;
class TPlayerProfile;
class TPlayerSavedGame;
class TPlayerSettings;

class TPlayerProfileManager : public TManager, public TClusterMethods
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
    // Selects the profile the settings file names, or the first.
    int _LoadSettings();
    // 0; 2 when the file cannot be written (the old file stays); else the
    // container's save result.
    int _SaveSettings();
    // 0; 1 when the file cannot be written or the name is no folder; else the
    // container's save result.
    int _SaveProfile(TPlayerProfile* profile);
    int SaveProfile(TPlayerProfile* profile);

    // 0 when the profile was saved, appended and selected; 1 otherwise (the
    // profile stays the caller's): an unsafe or taken name is refused before
    // anything is written.
    int AddProfile(TPlayerProfile* profile);
    // 0; 3 bad index; 2 when the folder cannot be removed (the profile stays,
    // deselected).
    int DeleteProfile(int index);
    // 0; 1 another profile has the name; 2 an invalid name, or a file
    // operation or save failed; 3 bad index.
    int RenameProfile(int index, const char16_t* newName);
    // 0 (also when nothing changes); 1 bad index or the settings cannot be
    // saved (the selection stays).
    int SelectProfile(int index);
    // -1 when none is selected.
    int GetSelectedIndex() const;

    int InitializeManager() override { return 0; }
    // Releases the leaderboard's lists, the profiles, the settings and the
    // factories.
    void FinalizeManager() override;
    void BeginManager() override;

    int GetProfileCount() const { return profiles.Count(); }
    // Null outside 0 to count - 1.
    TPlayerProfile* GetProfile(int index) const;
    TPlayerProfile* GetProfileByUid(int64_t uid) const;
    // Indices, or -1.
    int FindProfileByUid(int64_t uid) const;
    int FindProfileByName(const char16_t* name) const;
    // Makes the name (a buffer of NameBufferUnits) one no profile has,
    // case ignored: while taken, it becomes the name first given followed
    // by "%02d" of 1, 2, 3 ..., the given name cut so that the whole stays
    // within maxUnits.
    static constexpr int NameBufferUnits = 128;
    void MakeUniqueName(char16_t* name, int maxUnits = NameBufferUnits - 1) const;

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
    // Takes the profile out of the list without destroying it.
    void _RemoveProfile(TPlayerProfile* profile);
    // Logs a bad index.
    bool _CheckIndex(int index) const;
};

extern TPlayerProfileManager* g_PlayerProfileManager;
