/*
 * Finds, loads and owns the player profiles below the save folder, and creates the game's own
 * profile, saved-game and settings objects through factories registered beforehand. Initialize
 * needs those factories; it creates the settings, then _Reload loads the profiles and after them
 * the settings, whose stored uid is matched against the loaded list. Lookups by index, uid and
 * name all scan that one list. The selection lives in the settings object as a uid, which is why
 * clearing the profiles also resets it. FinalizeManager undoes Initialize, so the manager can be
 * initialised again afterwards.
 */
#include "qgame/player/TPlayerProfileManager.h"

#include "core/cluster/TCluster.h"
#include "core/stream/TFileStream.h"
#include "core/system/TFindFile.h"
#include "core/system/TSystemLog.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/variables/TVariable.h"
#include "engine/system/variables/TVariableValue.h"
#include "qgame/player/TLeaderboard.h"
#include "qgame/player/PlayerFile.h"
#include "qgame/player/PlayerPaths.h"
#include "qgame/player/TPlayerProfile.h"
#include "qgame/player/TPlayerSavedGame.h"
#include "qgame/player/TPlayerSettings.h"

#include <algorithm>
#include <cstdio>
#include <string>

TPlayerProfileManager* g_PlayerProfileManager = nullptr;

namespace {

constexpr const char* ProfilesInitializePrefix = "TPlayerProfileManager::Initialize(): ";
constexpr const char* InitializeError = "TPlayerProfileManager::Initialize(): error: ";
constexpr const char* LoadProfilesPrefix = "TPlayerProfileManager::_LoadProfiles(): ";
constexpr const char* LoadProfilesError = "TPlayerProfileManager::_LoadProfiles(): error: ";

// The game's registered factories; the game registers them during static
// initialisation, in whatever order against the manager.
TPlayerProfileManager::TGameClassFactory* GameClasses()
{
    // A function-local static is ready whenever it is first asked for, so a registration from
    // another source file works even if it runs before this file's own static objects are built.
    static TPlayerProfileManager::TGameClassFactory factories[TPlayerProfileManager::GameClassKindCount] = {};
    return factories;
}

// The program's manager, registered during static initialisation.
struct TPlayerProfileManagerInstance
{
    TPlayerProfileManager manager;
    TPlayerProfileManagerInstance()
    {
        g_ManagerManager->RegisterManager("PlayerProfile", "PlayerProfile", &g_PlayerProfileManager, &manager);
    }
    ~TPlayerProfileManagerInstance()
    {
        // Runs before the manager member is destroyed, so code reached from the profiles'
        // destructors finds a null pointer, not a half-destroyed manager. Another manager
        // installed in the meantime is left in place.
        if (g_PlayerProfileManager == &manager)
            g_PlayerProfileManager = nullptr;
    }
};

TPlayerProfileManagerInstance s_PlayerProfileManager;

// Start-up settings kept with the profiles.
TVariable s_MenuFadeTime("sound_menufadetime", "Time required to crossfade between game and menu audio.",
                         TVariable::FlagStartup, TVariableValue::Int(4));
TVariable s_DeviceMouseSensitivity("device_mouse_sensitivity", "", TVariable::FlagStartup, TVariableValue::Int(5));
TVariable s_InvertAxis("device_invert_axis", "", TVariable::FlagStartup, TVariableValue::Int(0));

} // namespace

void TPlayerProfileManager::RegisterGameClasses(TGameClassKind kind, TGameClassFactory factory)
{
    // The kind is an array index, so GameClassKindCount and anything outside the range is ignored.
    // Initialize copies the profile and saved-game factories, so registering one later has no
    // effect until the next Initialize.
    if (kind >= 0 && kind < GameClassKindCount)
        GameClasses()[kind] = factory;
}

int32_t TPlayerProfileManager::ExpectedPatchLevel()
{
    return g_PlayerProfileManager ? g_PlayerProfileManager->expectedPatchLevel : CurrentPatchLevel;
}

TPlayerProfileManager::TPlayerProfileManager() = default;

TPlayerProfileManager::~TPlayerProfileManager()
{
    // Must come before the settings are deleted, because _ClearProfiles writes to them.
    _ClearProfiles();
    delete settings;
}

void TPlayerProfileManager::_ClearProfiles()
{
    // Resetting the uid first makes GetSelectedIndex answer -1 while the profiles are being
    // destroyed. Only the object in memory changes; the settings file is not written here.
    if (settings)
        settings->selectedUid = 0;
    for (int i = 0; i < profiles.Count(); ++i)
        delete profiles[i];
    profiles.Clear();
}

int TPlayerProfileManager::Initialize(int32_t patchLevel)
{
    LOG_PRINT(ProfilesInitializePrefix, "start");
    // A non-null settings object marks the manager as initialised. It stays set even when _Reload
    // reports a failure, so another attempt needs FinalizeManager first.
    if (settings)
    {
        LOG_ERROR(InitializeError, "Already initialized.");
        return 1;
    }
    const TGameClassFactory* factories = GameClasses();
    // The settings and profile factories are required. The saved-game factory may be missing;
    // profiles then still load, but _CreateSavedGame answers null and no game is listed or saved.
    TPlayerContainer* created = factories[GameClassSettings] && factories[GameClassProfile]
                                    ? factories[GameClassSettings]()
                                    : nullptr;
    settings = dynamic_cast<TPlayerSettings*>(created);
    if (!settings)
    {
        // Reached with an object of the wrong class or with null; deleting null does nothing.
        delete created;
        LOG_ERROR(InitializeError, "Game classes not registered.");
        return 1;
    }
    profileFactory = factories[GameClassProfile];
    savedGameFactory = factories[GameClassSavedGame];
    const int result = _Reload(patchLevel);
    LOG_PRINT(ProfilesInitializePrefix, "end");
    return result;
}

void TPlayerProfileManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
}

void TPlayerProfileManager::FinalizeManager()
{
    if (g_Leaderboard)
    {
        g_Leaderboard->ClearLists();
        g_Leaderboard->ReleaseLists();
    }
    _ClearProfiles();
    delete settings;
    // Nulling the pointer lets Initialize run again and keeps the destructor from deleting the
    // settings twice.
    settings = nullptr;
    profileFactory = nullptr;
    savedGameFactory = nullptr;
}

int TPlayerProfileManager::_Reload(int32_t patchLevel)
{
    // Set before anything is read, so that code asking ExpectedPatchLevel during the load gets the
    // new level.
    expectedPatchLevel = patchLevel;
    _ClearProfiles();
    // The profiles must be loaded first, as _LoadSettings looks for the selected uid among them.
    // The settings are attempted whatever the first result was.
    const int profilesResult = _LoadProfiles();
    const int settingsResult = _LoadSettings();
    return profilesResult != 0 || settingsResult != 0 ? 1 : 0;
}

int TPlayerProfileManager::_LoadProfiles()
{
    const std::u16string saveFolder = PlayerPaths::SaveFolder();
    TFindFileW search;
    // Finding nothing is the normal state before the first profile exists and is no error.
    // Profiles refused further down are logged and skipped, and do not change the result either.
    if (search.First((saveFolder + u"/*").c_str()) != 0)
        return 0;
    _ClearProfiles();
    // First has already fetched one entry, so the loop starts with found at 0 and calls Next only
    // after handling it.
    for (int found = 0; found == 0; found = search.Next())
    {
        const std::u16string entry = search.Name();
        if (entry == u"." || entry == u".." || !PlayerFile::IsFolder(saveFolder + u"/" + entry))
            continue;
        // The file is named after its folder: the entry "bob" leads to "bob/bob.profile" below the
        // save folder.
        const std::u16string path = PlayerPaths::ProfileFile(entry.c_str());
        TFileStream file;
        if (!PlayerFile::IsFile(path) || file.OpenW(path.c_str(), FileStreamModeRead) != FileStreamOpened)
        {
            LOG_ERROR(LoadProfilesError, "Couldn't read player profile file %s.", PlayerPaths::Utf8(path).c_str());
            continue;
        }
        TPlayerProfile* profile = _CreateProfile();
        if (!profile)
            continue;
        LOG_PRINT(LoadProfilesPrefix, "Found player profile %s", PlayerPaths::Utf8(entry).c_str());
        // A profile that cannot be read is moved aside before a new profile
        // of its name can be written over it.
        const int loaded = TPlayerContainer::_Load(&file, profile);
        // Closed before KeepDamaged touches the file.
        file.Close();
        // A profile whose uid is already in the list ends here as well, since its OnLoadInternal
        // fails: of two folders with the same uid, the one found first is kept.
        if (loaded != 0)
        {
            PlayerFile::KeepDamaged(path, LoadProfilesPrefix, TPlayerContainer::_LoadFailureText(loaded));
            delete profile;
            continue;
        }
        // A stored name that is not this folder's would later write into
        // another folder.
        const char16_t* name = profile->name.Text();
        // Both sides are folded because folder names are lower case: a stored "Bob" belongs in
        // "bob", a stored "Alice" does not.
        if (!PlayerPaths::IsFolderName(name) || PlayerPaths::FoldCase(name) != PlayerPaths::FoldCase(entry))
        {
            LOG_ERROR(LoadProfilesError, "Player profile %s does not belong to folder %s.",
                      PlayerPaths::Utf8(name).c_str(), PlayerPaths::Utf8(entry).c_str());
            PlayerFile::KeepDamaged(path, LoadProfilesPrefix, "its name is not its folder's");
            delete profile;
            continue;
        }
        // The profile joins the list first, so it can be found by uid while its saved games are
        // being loaded.
        profiles.Add(profile);
        profile->RefreshSavedGames();
    }
    return 0;
}

TPlayerProfile* TPlayerProfileManager::GetProfile(int index) const
{
    if (index < 0 || index >= profiles.Count())
        return nullptr;
    return profiles[index];
}

TPlayerProfile* TPlayerProfileManager::GetProfileByUid(int64_t uid) const
{
    // FindProfileByUid answers -1 for an unknown uid, which GetProfile turns into null.
    return GetProfile(FindProfileByUid(uid));
}

int TPlayerProfileManager::FindProfileByUid(int64_t uid) const
{
    for (int i = 0; i < profiles.Count(); ++i)
        if (profiles[i]->uid == uid)
            return i;
    return -1;
}

int TPlayerProfileManager::FindProfileByName(const char16_t* name) const
{
    for (int i = 0; i < profiles.Count(); ++i)
        if (PlayerPaths::EqualIgnoringCase(profiles[i]->name.Text(), name ? name : u""))
            return i;
    return -1;
}

void TPlayerProfileManager::MakeUniqueName(char16_t* name, int maxUnits) const
{
    if (!name)
        return;
    // One unit of the buffer is kept for the terminator, so at most 127 units of text are used.
    maxUnits = std::clamp(maxUnits, 0, NameBufferUnits - 1);
    std::u16string given(name);
    if (static_cast<int>(given.size()) > maxUnits)
        given.resize(maxUnits);
    std::u16string candidate = given;
    char suffix[16];
    // Each try starts again from the given name, so a taken "Bob" leads to "Bob01" and then
    // "Bob02", not "Bob0102". With maxUnits 6, "Player" is cut to give "Play01", and at n = 100
    // "Pla100". The limit on n keeps the loop finite.
    for (int n = 1; FindProfileByName(candidate.c_str()) >= 0 && n < 1000000; ++n)
    {
        const int suffixUnits = std::snprintf(suffix, sizeof(suffix), "%02d", n);
        candidate = given.substr(0, static_cast<size_t>(std::max(maxUnits - suffixUnits, 0)));
        for (int i = 0; i < suffixUnits; ++i)
            candidate.push_back(static_cast<char16_t>(suffix[i]));
    }
    std::copy(candidate.begin(), candidate.end(), name);
    name[candidate.size()] = u'\0';
}

TPlayerProfile* TPlayerProfileManager::_CreateProfile() const
{
    TPlayerContainer* created = profileFactory ? profileFactory() : nullptr;
    // A factory that returns an object of another class gives null here, and that object is
    // deleted so it does not leak. A non-null result belongs to the caller.
    TPlayerProfile* profile = dynamic_cast<TPlayerProfile*>(created);
    if (!profile)
        delete created;
    return profile;
}

TPlayerSavedGame* TPlayerProfileManager::_CreateSavedGame() const
{
    TPlayerContainer* created = savedGameFactory ? savedGameFactory() : nullptr;
    TPlayerSavedGame* savedGame = dynamic_cast<TPlayerSavedGame*>(created);
    if (!savedGame)
        delete created;
    return savedGame;
}
