#pragma once
// TPlayerProfile: one player's profile, kept as
// "<save folder>/<name>/<name>.profile" (name folded to lower case) with its
// saved games beside it. The file holds the marker 0xFF and version 1, the
// uid, the name as an int32 length and UTF-16 units, then the game's data.
// Files of the earlier format hold the uid directly and an 8-bit name.
//
// A profile whose name cannot be a folder (PlayerPaths::IsFolderName) has no
// folder: it lists, saves, loads and deletes no saved game.

#include "core/system/templates/DArray.h"
#include "qgame/player/PlayerPaths.h"
#include "qgame/player/TPlayerContainer.h"

#include <cstdint>

class TPlayerSavedGame;

class TPlayerProfile : public TPlayerContainer
{
public:
    TPlayerProfile() = default;
    ~TPlayerProfile() override;
    TPlayerProfile(const TPlayerProfile&) = delete;
    TPlayerProfile& operator=(const TPlayerProfile&) = delete;

    int OnLoadInternal(int32_t level, TStream* stream) override;
    int OnSaveInternal(TStream* stream) override;
    // Called after the profile became the selected one, and when it stops
    // being it.
    virtual void OnSelect() {}
    virtual void OnDeselect() {}

    // Reads one saved game of this profile from its file: 0; 1 when the file
    // cannot be opened; else the container's load result.
    int LoadGame(TPlayerSavedGame* savedGame, int32_t value);
    // Saves the running game as a new saved game at the front of the list;
    // null on failure.
    TPlayerSavedGame* SaveGame(int32_t value);
    // Rebuilds the saved-games list from the profile's folder, newest first.
    int RefreshSavedGames();
    // Null outside 0 to count - 1.
    TPlayerSavedGame* GetSavedGame(int index) const;
    int GetSavedGameCount() const { return savedGames.Count(); }
    // 0; 1 when the file cannot be deleted (the entry stays); 3 bad index.
    int DeleteSavedGame(int index);

    // The clock new saved games take their ids from: the local time as a
    // file time (__GetLocalFileTime); tests hold it still.
    static int64_t (*Clock)();

    int64_t uid = 0;
    TPlayerName name;
    // Owned, newest first.
    DArray<TPlayerSavedGame*, 0> savedGames;

private:
    void _ClearSavedGames();
    // True when the name can be a folder; else logs why the call does nothing.
    bool _HasFolder(const char* prefix) const;
    // Reads one file found in the folder into the list (a step of
    // RefreshSavedGames).
    void _ListSavedGame(const char16_t* fileName);
    void _SortSavedGames();
};
