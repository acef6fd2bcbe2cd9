/*
 * Reads and writes one player's profile data and keeps the list of that player's saved games in
 * step with the files in the profile's folder. RefreshSavedGames rebuilds that list: a file name
 * becomes a time stamp, an older date-style name is converted to an id, the game is loaded and
 * checked to belong to this profile, and the list is sorted last. A saved game's id is a file time
 * and also names its file, so loading and deleting find the file through the id alone. New
 * saved-game objects come from the global profile manager, and the profile owns those in its list.
 */
#include "qgame/player/TPlayerProfile.h"

#include "core/stream/TFileStream.h"
#include "core/system/FileAttributes.h"
#include "core/system/FileTime.h"
#include "core/system/TFindFile.h"
#include "core/system/TSystemLog.h"
#include "qgame/player/FormatMarker.h"
#include "qgame/player/PlayerFile.h"
#include "qgame/player/TPlayerProfileManager.h"
#include "qgame/player/TPlayerSavedGame.h"

#include <cinttypes>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* OnLoadInternalError = "TPlayerProfile::OnLoadInternal(): error: ";
constexpr const char* RefreshError = "TPlayerProfile::RefreshSavedGames(): error: ";
// One millisecond in file-time ticks.
constexpr int64_t MillisecondTicks = 10000;

std::string NameUtf8(const TPlayerName& name)
{
    return PlayerPaths::Utf8(name.Text());
}

// The calendar fields a saved game's name stands for, and its id.
struct TSavedGameStamp
{
    TDateTime time = {};
    int64_t id = 0;
    // False when the date and the file time could not be converted into each other; time and id
    // are then not to be used.
    bool valid = false;
};

// A legacy name holds its date as the 18 digits YYYYMMDDxhhmmssmmm.
TSavedGameStamp StampOfLegacyName(int64_t digits)
{
    TSavedGameStamp stamp;
    // Each division drops the digits to the right of a field and the remainder drops those to its
    // left. For 200903150142530123 this gives year 2009, month 3, day 15, hour 14, minute 25,
    // second 30 and 123 milliseconds; the digit between day and hour is skipped.
    stamp.time.year = static_cast<uint16_t>(digits / 100000000000000LL % 10000);
    stamp.time.month = static_cast<uint8_t>(digits / 1000000000000LL % 100);
    stamp.time.day = static_cast<uint8_t>(digits / 10000000000LL % 100);
    stamp.time.hour = static_cast<uint8_t>(digits / 10000000 % 100);
    stamp.time.minute = static_cast<uint8_t>(digits / 100000 % 100);
    stamp.time.second = static_cast<uint8_t>(digits / 1000 % 100);
    stamp.time.milliseconds = static_cast<uint16_t>(digits % 1000);
    stamp.valid = stamp.time.GetFileTime(&stamp.id) == 0;
    if (stamp.valid)
    {
        // The day of the week, as the file time gives it.
        TDateTime check = {};
        // The name carries no weekday, so it is taken from a round trip through the file time;
        // FieldsValid later looks at it too.
        check.SetFileTime(stamp.id);
        stamp.time.dayOfWeek = check.dayOfWeek;
    }
    return stamp;
}

// The reverse of StampOfLegacyName: the id is already the file time, and the calendar fields are
// worked out only so that FieldsValid can judge them.
TSavedGameStamp StampOfId(int64_t id)
{
    TSavedGameStamp stamp;
    stamp.id = id;
    stamp.valid = stamp.time.SetFileTime(id) == 0;
    return stamp;
}

bool FieldsValid(const TDateTime& time)
{
    return time.year >= 2000 && time.month >= 1 && time.month <= 12 && time.dayOfWeek <= 6 && time.day >= 1 &&
           time.day <= 31 && time.hour < 24 && time.minute < 60 && time.second < 60 && time.milliseconds < 1000;
}

} // namespace

int64_t (*TPlayerProfile::Clock)() = __GetLocalFileTime;

TPlayerProfile::~TPlayerProfile()
{
    _ClearSavedGames();
}

// Destroys the saved games as well as emptying the list, so a pointer taken earlier from
// GetSavedGame or SaveGame must not be used after a refresh or after the profile is gone.
void TPlayerProfile::_ClearSavedGames()
{
    for (int i = 0; i < savedGames.Count(); ++i)
        delete savedGames[i];
    savedGames.Clear();
}

bool TPlayerProfile::_HasFolder(const char* prefix) const
{
    if (PlayerPaths::IsFolderName(name.Text()))
        return true;
    LOG_ERROR(prefix, "Player profile name '%s' can not name a folder.", NameUtf8(name).c_str());
    return false;
}

int TPlayerProfile::OnSaveInternal(TStream* stream)
{
    if (FormatMarker::Write(stream) != 0 || stream->Write(&uid, 8) != 8)
        return 1;
    // The count includes the terminator, which is not stored: "Bob" counts 4, so length 3 and 6
    // bytes of text are written. An array with no elements would give -1 and is stored as length
    // 0.
    int32_t length = name.Count() - 1;
    if (length < 0)
        length = 0;
    if (stream->Write(&length, 4) != 4)
        return 1;
    if (length > 0 && stream->Write(name.Data(), length * 2) != length * 2)
        return 1;
    return OnSave(stream);
}

int TPlayerProfile::OnLoadInternal(int32_t level, TStream* stream)
{
    // A negative version means the marker could not be read, 0 means the earlier format with an
    // 8-bit name, and anything else the format with UTF-16 units. Both formats continue with the
    // uid and the name length.
    const int version = FormatMarker::Read(stream);
    if (version < 0)
        return 1;
    int64_t storedUid = 0;
    if (stream->Read(&storedUid, 8) != 8)
        return 1;
    // Profiles are looked up by uid, so two loaded ones may not share it. The check comes before
    // uid is assigned, and loading the same object again is allowed because it only meets itself.
    const TPlayerProfile* other = g_PlayerProfileManager ? g_PlayerProfileManager->GetProfileByUid(storedUid) : nullptr;
    if (other && other != this)
    {
        LOG_ERROR(OnLoadInternalError, "Profile '%s' has same uid (%" PRId64 ") as profile '%s'.",
                  NameUtf8(name).c_str(), storedUid, NameUtf8(other->name).c_str());
        return 1;
    }
    uid = storedUid;
    int32_t length = 0;
    if (stream->Read(&length, 4) != 4)
        return 1;
    if (version != 0)
    {
        // At most 31 units leave room for the terminator in the 32-unit buffer below; the check
        // must stay ahead of the read, since the length comes straight from the file.
        if (length < 0 || length > 31)
        {
            LOG_ERROR(OnLoadInternalError, "Invalid Name length.");
            return 1;
        }
        char16_t units[32] = {};
        if (length > 0 && stream->Read(units, length * 2) != length * 2)
            return 1;
        units[length] = 0;
        name.Set(units);
    }
    else
    {
        // Earlier-format names of 32 to 127 bytes fit no name here: the
        // profile is refused and its files stay.
        if (length < 0 || length > 31)
        {
            LOG_ERROR(OnLoadInternalError, "Invalid Name length.");
            return 1;
        }
        char bytes[32] = {};
        if (length > 0 && stream->Read(bytes, length) != length)
            return 1;
        bytes[length] = 0;
        name.Set(static_cast<const char*>(bytes));
    }
    return OnLoad(level, stream);
}

int TPlayerProfile::LoadGame(TPlayerSavedGame* savedGame, int32_t value)
{
    if (!_HasFolder("TPlayerProfile::LoadGame(): error: "))
        return 1;
    // The caller must have set the id, as the file is found through it.
    const std::u16string path = PlayerPaths::SavedGameFile(name.Text(), savedGame->id);
    TFileStream file;
    if (!PlayerFile::IsFile(path) || file.OpenW(path.c_str(), FileStreamModeRead) != FileStreamOpened)
    {
        LOG_ERROR("TPlayerProfile::LoadGame(): error: ", "Unable to load saved game file '%s'.",
                  PlayerPaths::Utf8(path).c_str());
        return 1;
    }
    // Set before _Load so that the value is already in place while the object's own load hooks
    // run.
    savedGame->userValue = value;
    const int result = TPlayerContainer::_Load(&file, savedGame);
    LOG_PRINT("TPlayerProfile::LoadGame(): ", "%s", result == 0 ? "done" : "done with errors");
    file.Close();
    return result;
}

TPlayerSavedGame* TPlayerProfile::SaveGame(int32_t value)
{
    if (!_HasFolder("TPlayerProfile::SaveGame(): error: "))
        return nullptr;
    // Two saves in one millisecond, or an hour repeated when the clocks go
    // back, would meet a taken name.
    int64_t id = Clock();
    // If the file for id N exists, N + 10000 is tried next, then N + 20000, until a free name is
    // found, so an existing saved game is not overwritten.
    while (__FileExists(PlayerPaths::SavedGameFile(name.Text(), id).c_str()))
        id += MillisecondTicks;
    const std::u16string path = PlayerPaths::SavedGameFile(name.Text(), id);

    TPlayerSavedGame* savedGame = g_PlayerProfileManager ? g_PlayerProfileManager->_CreateSavedGame() : nullptr;
    if (!savedGame)
    {
        LOG_PRINT("TPlayerProfile::SaveGame(): ", "Failed.");
        return nullptr;
    }
    // The id, owner and value are filled in before the save, so the object's save hooks can rely
    // on them.
    savedGame->id = id;
    savedGame->owner = this;
    savedGame->userValue = value;
    int saveResult = 0;
    const int written = TPlayerContainer::_SaveWhole(path, savedGame, &saveResult);
    if (written == SaveWholeFileFailed)
        LOG_ERROR("TPlayerProfile::SaveGame(): error: ", "Unable to create saved game file '%s'.",
                  PlayerPaths::Utf8(path).c_str());
    if (written != SaveWholeDone)
    {
        LOG_PRINT("TPlayerProfile::SaveGame(): ", "Failed.");
        delete savedGame;
        return nullptr;
    }
    LOG_PRINT("TPlayerProfile::SaveGame(): ", "Success.");
    savedGames.Add(savedGame);
    // Add put the new game at the end; the others now move back one place and it goes to the
    // front. With C added to B, A the list runs B, A, C, then B, B, A, then C, B, A.
    TPlayerSavedGame** games = &savedGames[0];
    for (int i = savedGames.Count() - 1; i > 0; --i)
        games[i] = games[i - 1];
    games[0] = savedGame;
    return savedGame;
}

int TPlayerProfile::RefreshSavedGames()
{
    _ClearSavedGames();
    if (!_HasFolder(RefreshError))
        return 0;
    TFindFileW search;
    for (int found = search.First(PlayerPaths::SavedGameSearch(name.Text()).c_str()); found == 0;
         found = search.Next())
    {
        if (search.Match().attributes & 0x10)
            continue;
        _ListSavedGame(search.Name());
    }
    _SortSavedGames();
    return 0;
}

void TPlayerProfile::_ListSavedGame(const char16_t* fileName)
{
    const std::string fileText = PlayerPaths::Utf8(fileName);
    // Without a dot in the name, find answers npos and substr keeps the whole name.
    const std::string digits = fileText.substr(0, fileText.find('.'));
    const int64_t number = strtoll(digits.c_str(), nullptr, 10);
    // The first digit alone tells the two kinds of name apart: a leading 2 is read as the year of
    // a legacy date, anything else as an id.
    const bool legacy = !digits.empty() && digits[0] == '2';
    const TSavedGameStamp stamp = legacy ? StampOfLegacyName(number) : StampOfId(number);
    // Checked before a legacy file moves: a failing file stays as it is.
    if (!stamp.valid || !FieldsValid(stamp.time))
    {
        LOG_ERROR(RefreshError, "Can't get a valid timestamp from saved game '%s'.", fileText.c_str());
        return;
    }
    if (legacy)
    {
        const std::u16string oldPath = PlayerPaths::SavedGameFile(name.Text(), number);
        // Copy first, delete second: if the copy fails the old file is still there, and if only
        // the delete fails the new file is complete, so the game is still listed.
        if (PlayerFile::Copy(oldPath, PlayerPaths::SavedGameFile(name.Text(), stamp.id)) != 0)
        {
            LOG_ERROR(RefreshError, "Unable to copy saved game file '%s'.", PlayerPaths::Utf8(oldPath).c_str());
            return;
        }
        if (PlayerFile::Delete(oldPath) != 0)
            LOG_ERROR(RefreshError, "Unable to delete game file '%s'.", PlayerPaths::Utf8(oldPath).c_str());
    }
    TPlayerSavedGame* savedGame = g_PlayerProfileManager ? g_PlayerProfileManager->_CreateSavedGame() : nullptr;
    if (!savedGame)
        return;
    // From here on the id is the converted one, so LoadGame opens the new file even for a legacy
    // name.
    savedGame->id = stamp.id;
    if (LoadGame(savedGame, 0) != 0)
    {
        delete savedGame;
        return;
    }
    // Files can be copied between folders by hand; a game that belongs to another profile, or to
    // none, is left on disk but kept out of this list.
    if (savedGame->owner != this)
    {
        LOG_ERROR(RefreshError, "Invalid player profile uid (%" PRId64 ", expected %" PRId64 ") while pre-loading.",
                  savedGame->owner ? savedGame->owner->uid : 0, uid);
        delete savedGame;
        return;
    }
    savedGames.Add(savedGame);
}

void TPlayerProfile::_SortSavedGames()
{
    // Largest id first; the earliest entry wins a tie.
    const int count = savedGames.Count();
    // Selection sort: ids 5, 9, 7 become 9, 5, 7 after the first pass and 9, 7, 5 after the
    // second.
    for (int i = 0; i + 1 < count; ++i)
    {
        int largest = i;
        for (int j = i + 1; j < count; ++j)
            if (savedGames[j]->id > savedGames[largest]->id)
                largest = j;
        TPlayerSavedGame* swapped = savedGames[i];
        savedGames[i] = savedGames[largest];
        savedGames[largest] = swapped;
    }
}

TPlayerSavedGame* TPlayerProfile::GetSavedGame(int index) const
{
    if (index < 0 || index >= savedGames.Count())
        return nullptr;
    return savedGames[index];
}

int TPlayerProfile::DeleteSavedGame(int index)
{
    if (index < 0 || index >= savedGames.Count())
        return 3;
    if (!_HasFolder("TPlayerProfile::DeleteSavedGame(): error: "))
        return 1;
    TPlayerSavedGame* savedGame = savedGames[index];
    const std::u16string path = PlayerPaths::SavedGameFile(name.Text(), savedGame->id);
    // The file goes first. If that fails the entry stays, so the list still matches the folder.
    if (PlayerFile::Delete(path) != 0)
    {
        LOG_ERROR("TPlayerProfile::DeleteSavedGame(): error: ", "Error deleting saved game '%s'.",
                  PlayerPaths::Utf8(path).c_str());
        return 1;
    }
    const int count = savedGames.Count();
    // Closing the gap by shifting keeps the newest-first order, and the object is destroyed only
    // once the list no longer points to it.
    for (int i = index; i + 1 < count; ++i)
        savedGames[i] = savedGames[i + 1];
    savedGames.SetCount(count - 1);
    delete savedGame;
    return 0;
}
