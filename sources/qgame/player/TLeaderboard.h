#pragma once
// TLeaderboard: the best results of every level, kept as ranked lists of
// entries in "<save folder>/leaderboard", a player container. The board
// holds a fixed number of lists of at most a fixed number of entries; it
// owns every entry in them. Every addition saves the whole board. The game
// registers its entry class's factory at static start-up; the front end
// starts the board once with Initialize (12, 1, 40).
//
// The file's data: the marker 0xFF and version 1, the int32 list count, then
// per list the int32 entry count and the entries (int32 name length, UTF-16
// name, int64 time stamp, the game's data). Files of the earlier format have
// no marker and 8-bit names.

#include "core/system/templates/DArray.h"
#include "qgame/player/TPlayerContainer.h"

#include <cstdint>

class TLeaderboardItem;

class TLeaderboard : public TPlayerContainer
{
public:
    using TItemFactory = TLeaderboardItem* (*)();
    using TList = DArray<TLeaderboardItem*, 0>;

    // Registers the game's entry factory; null removes it.
    static void RegisterItemFactory(TItemFactory factory);

    TLeaderboard() = default;
    ~TLeaderboard() override;
    TLeaderboard(const TLeaderboard&) = delete;
    TLeaderboard& operator=(const TLeaderboard&) = delete;

    // 0 when the lists were made and the file loaded; 1 when already
    // initialised or no entry factory is registered; else the load's result.
    int Initialize(int32_t lists, int32_t keepDuplicates, int32_t maximumEntries);
    int _Create(int32_t lists, int32_t keepDuplicates, int32_t maximumEntries);
    // 0 when there is no file; else the container's load result.
    int _Load();
    // 0; 1 when the file cannot be written (the old file stays); else the
    // container's save result.
    int _Save();

    int OnLoad(int32_t level, TStream* stream) override;
    int OnSave(TStream* stream) override;

    // 0 inserted and saved; 1 inserted but the save failed (the board owns the
    // item either way), or a negative index or no item; 2 a list index at or
    // above the list count. With 1 for bad arguments and with 2 the item stays
    // the caller's.
    int AddItem(int32_t listIndex, TLeaderboardItem* item);
    void ClearLists();
    void ReleaseLists();

    int GetListCount() const { return listCount; }
    // Null outside the lists.
    const TList* GetList(int index) const;

    TList* lists = nullptr;
    int32_t listCount = 0;
    int32_t initialized = 0;
    int32_t keepDuplicates = 0;
    int32_t maximumEntries = 0;
    TItemFactory itemFactory = nullptr;

private:
    // Reads one entry's name, time stamp and data: 0, 1 bad data or failed
    // hook, 2 short read.
    int _LoadItem(int version, int32_t level, TStream* stream, TLeaderboardItem* item);
};

extern TLeaderboard* g_Leaderboard;
