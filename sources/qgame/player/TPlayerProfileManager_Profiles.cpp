// The profile manager's settings file and the front end's profile edits:
// add, delete, rename and select. A name reaches a path only after
// PlayerPaths::IsFolderName accepted it, and every file is written whole.
#include "qgame/player/TPlayerProfileManager.h"

#include "core/stream/TFileStream.h"
#include "core/system/Directory.h"
#include "core/system/FileAttributes.h"
#include "core/system/TSystemLog.h"
#include "qgame/player/PlayerFile.h"
#include "qgame/player/PlayerPaths.h"
#include "qgame/player/TPlayerProfile.h"
#include "qgame/player/TPlayerSettings.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

constexpr const char* RenamePrefix = "TPlayerProfileManager::RenameProfile(): ";
constexpr const char* RenameError = "TPlayerProfileManager::RenameProfile(): error: ";
constexpr const char* SelectPrefix = "TPlayerProfileManager::SelectProfile(): ";
constexpr const char* DeletePrefix = "TPlayerProfileManager::DeleteProfile(): ";
constexpr const char* DeleteError = "TPlayerProfileManager::DeleteProfile(): error: ";
constexpr const char* AddError = "TPlayerProfileManager::AddProfile(): error: ";

std::string Utf8(const std::u16string& text)
{
    return PlayerPaths::Utf8(text);
}

std::string Utf8(const TPlayerName& name)
{
    return PlayerPaths::Utf8(name.Text());
}

// A name as 8-bit text, keeping the low byte of each unit.
std::string LowBytes(const TPlayerName& name)
{
    std::string text;
    // For log text only: units above 0xFF lose their high byte, so different names can come out
    // the same. Paths go through Utf8 instead.
    for (const char16_t* unit = name.Text(); *unit; ++unit)
        text.push_back(static_cast<char>(*unit & 0xFF));
    return text;
}

std::u16string SettingsFile()
{
    return PlayerPaths::SaveFolderFile(u"game.settings");
}

bool IsLink(const std::u16string& path)
{
    // lstat describes the link itself, where stat would follow it and report the target. A path
    // that does not exist answers false.
    struct stat status;
    return lstat(Utf8(path).c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool Move(const std::u16string& from, const std::u16string& to)
{
    // On POSIX systems rename silently replaces an existing file, so a caller that must keep the
    // destination has to check for it first.
    return rename(Utf8(from).c_str(), Utf8(to).c_str()) == 0;
}

} // namespace

int TPlayerProfileManager::_LoadSettings()
{
    // With no profiles there is nothing to select, so the settings file is not even opened.
    if (profiles.Count() == 0 || !settings)
        return 0;
    int index = -1;
    TFileStream file;
    const std::u16string path = SettingsFile();
    if (PlayerFile::IsFile(path) && file.OpenW(path.c_str(), FileStreamModeRead) == FileStreamOpened)
    {
        const int loaded = TPlayerContainer::_Load(&file, settings);
        file.Close();
        // The uid may name a profile that was deleted or refused on loading; index then stays -1
        // and the first profile is chosen below.
        if (loaded == 0)
            index = FindProfileByUid(settings->selectedUid);
        else
            PlayerFile::KeepDamaged(path, "TPlayerProfileManager::_LoadSettings(): ",
                                    TPlayerContainer::_LoadFailureText(loaded));
    }
    file.Close();
    if (index < 0)
    {
        LOG_ERROR("TPlayerProfileManager::_LoadSettings(): error: ", "Invalid selected profile uid %" PRId64
                                                                     " in settings.",
                  settings->selectedUid);
        index = 0;
    }
    // Without this reset SelectProfile would find the stored profile already selected and return
    // at once, skipping the saved-game refresh and OnSelect. As a result, a successful start also
    // writes the settings file once.
    settings->selectedUid = 0;
    return SelectProfile(index);
}

int TPlayerProfileManager::_SaveSettings()
{
    const std::u16string path = SettingsFile();
    int saveResult = 0;
    // Missing settings are reported like a file that cannot be written, giving 2.
    const int written = settings ? TPlayerContainer::_SaveWhole(path, settings, &saveResult) : TPlayerContainer::SaveWholeFileFailed;
    if (written == TPlayerContainer::SaveWholeObjectFailed)
        return saveResult;
    if (written == TPlayerContainer::SaveWholeFileFailed)
    {
        LOG_ERROR("TPlayerProfileManager::_SaveSettings(): error: ", "Can't save settings to %s.", Utf8(path).c_str());
        return 2;
    }
    return 0;
}

int TPlayerProfileManager::_SaveProfile(TPlayerProfile* profile)
{
    const char16_t* name = profile->name.Text();
    // An empty path stands for a name that may not become a folder; nothing is written then and
    // the call answers 1.
    const std::u16string path = PlayerPaths::IsFolderName(name) ? PlayerPaths::ProfileFile(name) : std::u16string();
    int saveResult = 0;
    const int written = path.empty() ? TPlayerContainer::SaveWholeFileFailed : TPlayerContainer::_SaveWhole(path, profile, &saveResult);
    if (written == TPlayerContainer::SaveWholeObjectFailed)
        return saveResult;
    if (written == TPlayerContainer::SaveWholeFileFailed)
    {
        LOG_ERROR("TPlayerProfileManager::_SaveProfile(): error: ",
                  "Couldn't save player profile %s. Can't open profile file %s", Utf8(profile->name).c_str(),
                  Utf8(path).c_str());
        return 1;
    }
    return 0;
}

int TPlayerProfileManager::SaveProfile(TPlayerProfile* profile)
{
    return _SaveProfile(profile);
}

int TPlayerProfileManager::AddProfile(TPlayerProfile* profile)
{
    if (!profile)
        return 1;
    LOG_PRINT("TPlayerProfileManager::AddProfile(): ", "Adding player profile %s", Utf8(profile->name).c_str());
    // An unsafe name would write outside the save folder, a taken one over
    // another profile's file.
    if (!PlayerPaths::IsFolderName(profile->name.Text()))
    {
        LOG_ERROR(AddError, "Invalid player profile name '%s'.", Utf8(profile->name).c_str());
        return 1;
    }
    // The comparison ignores case because the folder name is folded: "Bob" and "BOB" would share
    // one folder.
    if (FindProfileByName(profile->name.Text()) >= 0)
    {
        LOG_ERROR(AddError, "Can't add player profile '%s'. A player profile exists with same name.",
                  Utf8(profile->name).c_str());
        return 1;
    }
    // Written before the list is touched, so a failed save leaves both the list and the selection
    // as they were.
    if (_SaveProfile(profile) != 0)
        return 1;
    const int previous = GetSelectedIndex();
    // SelectProfile works by index, so the profile has to be in the list before it can be
    // selected.
    profiles.Add(profile);
    if (SelectProfile(profiles.Count() - 1) == 0)
        return 0;
    SelectProfile(previous);
    // Taken out again without being destroyed, because after a failure the caller still owns it.
    _RemoveProfile(profile);
    return 1;
}

void TPlayerProfileManager::_RemoveProfile(TPlayerProfile* profile)
{
    const int count = profiles.Count();
    for (int i = 0; i < count; ++i)
    {
        if (profiles[i] != profile)
            continue;
        // The remaining profiles keep their order, but those behind the gap get a new index. The
        // selection is held as a uid and so survives: with A, B, C and C selected, removing A
        // moves the selected index from 2 to 1.
        for (int j = i; j + 1 < count; ++j)
            profiles[j] = profiles[j + 1];
        profiles.SetCount(count - 1);
        return;
    }
}

bool TPlayerProfileManager::_CheckIndex(int index) const
{
    if (index >= 0 && index < profiles.Count())
        return true;
    LOG_ERROR("TPlayerProfileManager::_CheckIndex(): error: ", "Player profile index %d out of range.", index);
    return false;
}

int TPlayerProfileManager::DeleteProfile(int index)
{
    if (!_CheckIndex(index))
        return 3;
    TPlayerProfile* profile = profiles[index];
    LOG_PRINT(DeletePrefix, "Deleting player profile %s.", Utf8(profile->name).c_str());
    // Noted now, because after the deselection below the answer would be lost.
    const bool wasSelected = index == GetSelectedIndex();
    if (wasSelected)
        SelectProfile(-1);
    // A name that is no folder would delete the save folder or the one above;
    // a folder that is a link would lead out of the save folder.
    const char16_t* name = profile->name.Text();
    const std::u16string folder = PlayerPaths::IsFolderName(name) ? PlayerPaths::ProfileFolder(name) : std::u16string();
    // The tests run left to right and stop at the first that holds, so the delete is not tried for
    // an empty path or a link. Even a delete that reports success counts only if nothing is left
    // at the path.
    if (folder.empty() || IsLink(folder) || __DirectoryDelete(folder.c_str()) != DirectoryDeleteDone ||
        __FileExists(folder.c_str()))
    {
        LOG_ERROR(DeleteError, "Can't delete player profile file %s.",
                  folder.empty() ? Utf8(profile->name).c_str() : Utf8(folder).c_str());
        return 2;
    }
    // Out of the list before the next selection, so that index 0 means a remaining profile; the
    // object itself is destroyed last.
    _RemoveProfile(profile);
    if (wasSelected)
        SelectProfile(profiles.Count() > 0 ? 0 : -1);
    delete profile;
    return 0;
}

int TPlayerProfileManager::RenameProfile(int index, const char16_t* newName)
{
    if (!_CheckIndex(index))
        return 3;
    TPlayerProfile* profile = profiles[index];
    const std::string oldText = Utf8(profile->name);
    const std::string newText = PlayerPaths::Utf8(newName ? newName : u"");
    // Checked before anything moves: a name of over 31 units fits no profile,
    // an unsafe one would move the folder out of place.
    if (!newName || !PlayerPaths::IsFolderName(newName))
    {
        LOG_ERROR(RenameError, "Can't rename player profile '%s' to '%s'. Invalid name.", oldText.c_str(),
                  newText.c_str());
        return 2;
    }
    // An exact comparison, so a change of case only goes on to be carried out.
    if (std::u16string(profile->name.Text()) == newName)
        return 0;
    const int taken = FindProfileByName(newName);
    // Finding the profile itself is allowed: "bob" to "Bob" matches its own entry because case is
    // ignored.
    if (taken >= 0 && taken != index)
    {
        LOG_ERROR(RenameError, "Can't rename player profile '%s' to '%s'. A player profile exists with same name.",
                  oldText.c_str(), newText.c_str());
        return 1;
    }
    LOG_PRINT(RenamePrefix, "Renaming player profile '%s' to '%s'", oldText.c_str(), newText.c_str());
    const char16_t* oldName = profile->name.Text();
    // All paths are built while the profile still has its old name, since oldName points into the
    // profile's own text and must not be used after name.Set.
    const std::u16string oldFolder = PlayerPaths::ProfileFolder(oldName);
    const std::u16string newFolder = PlayerPaths::ProfileFolder(newName);
    const std::u16string oldFile = PlayerPaths::ProfileFile(oldName);
    const std::u16string middleFile = oldFolder + u"/" + PlayerPaths::FoldCase(newName) + u".profile";
    // Equal folders mean that only the case changed; nothing moves on disk and only the stored
    // name is rewritten. Otherwise, for "bob" to "alice", bob/bob.profile becomes
    // bob/alice.profile, and then the folder bob becomes alice, which gives alice/alice.profile.
    if (oldFolder != newFolder)
    {
        // The list was checked above, but a folder can exist without a loaded profile, for example
        // one that was refused on loading. Moving onto it could mix or replace its contents.
        if (__FileExists(newFolder.c_str()))
        {
            LOG_ERROR(RenameError, "Can't rename player profile '%s' to '%s'. Destination folder '%s' exists.",
                      oldText.c_str(), newText.c_str(), Utf8(newFolder).c_str());
            return 2;
        }
        // A missing profile file does not stop the rename, as _SaveProfile below writes a new one.
        if (__FileExists(oldFile.c_str()) && !Move(oldFile, middleFile))
        {
            LOG_ERROR(RenameError, "Can't rename player profile '%s' to '%s'. Can't rename to target profile file '%s'.",
                      oldText.c_str(), newText.c_str(), Utf8(middleFile).c_str());
            return 2;
        }
        if (!Move(oldFolder, newFolder))
        {
            LOG_ERROR(RenameError, "Can't rename player profile '%s' to '%s'. Can't move profile folder from '%s' to '%s'.",
                      oldText.c_str(), newText.c_str(), Utf8(oldFolder).c_str(), Utf8(newFolder).c_str());
            LOG_PRINT(RenamePrefix, "Restoring old profile.");
            // Undoes the first step: inside the old folder the file must have its old name again,
            // or _LoadProfiles would not find it there.
            if (__FileExists(middleFile.c_str()) && !Move(middleFile, oldFile))
                LOG_ERROR(RenameError, "Couldn't restore original filename from '%s' to '%s'. Profile will be unavailable.",
                          Utf8(middleFile).c_str(), Utf8(oldFile).c_str());
            return 2;
        }
    }
    profile->name.Set(newName);
    // The moved file still stores the old name, and _LoadProfiles refuses a profile whose stored
    // name does not match its folder, so it is written again at once.
    if (_SaveProfile(profile) != 0)
        return 2;
    if (index == GetSelectedIndex() && _SaveSettings() != 0)
        return 2;
    return 0;
}

int TPlayerProfileManager::SelectProfile(int index)
{
    const int count = profiles.Count();
    if (index >= count)
    {
        LOG_ERROR("TPlayerProfileManager::SelectProfile(): error: ", "Index %d out of range [-1, 0-%d].", index, count);
        return 1;
    }
    // Any negative index means that no profile is to be selected.
    if (index < 0)
        index = -1;
    // Selecting the current profile again calls no hooks, refreshes no saved games and writes no
    // file.
    if (index == GetSelectedIndex())
        return 0;
    if (!settings)
        return 1;
    TPlayerProfile* previous = GetProfile(GetSelectedIndex());
    TPlayerProfile* next = GetProfile(index);
    const int64_t previousUid = settings->selectedUid;
    // The uid is changed first because _SaveSettings writes what the settings object holds. If the
    // save fails it is put back, and neither profile is told anything.
    settings->selectedUid = next ? next->uid : 0;
    if (_SaveSettings() != 0)
    {
        settings->selectedUid = previous ? previous->uid : previousUid;
        return 1;
    }
    if (previous)
    {
        // By now the settings already name the new profile, so GetSelectedIndex called from
        // OnDeselect no longer answers the old one.
        previous->OnDeselect();
        LOG_PRINT(SelectPrefix, "Deselected player profile '%s'", LowBytes(previous->name).c_str());
    }
    if (next)
    {
        // Refreshed before OnSelect so that the hook sees the current list. This destroys the
        // profile's earlier saved-game objects, so pointers to them end here.
        next->RefreshSavedGames();
        next->OnSelect();
        LOG_PRINT(SelectPrefix, "Selected player profile '%s'", LowBytes(next->name).c_str());
    }
    else
        LOG_PRINT(SelectPrefix, "Selected player profile '%s'", "<none>");
    return 0;
}

int TPlayerProfileManager::GetSelectedIndex() const
{
    // Uid 0 stands for no selection, so a profile must carry another uid to count as selected.
    if (!settings || settings->selectedUid == 0)
        return -1;
    // Worked out on each call and not stored, so it stays right when indices shift; a uid that is
    // no longer in the list also gives -1.
    return FindProfileByUid(settings->selectedUid);
}
