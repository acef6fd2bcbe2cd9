#pragma once
// TLeaderboardItem: one entry of a leaderboard list, a name and the local
// time it was made (as a file time; -1 for an entry built empty to be
// loaded). The game's entry class adds its result and the ranking rule.

#include "qgame/player/PlayerPaths.h"

#include <cstdint>

class TStream;

class TLeaderboardItem
{
public:
    // An empty entry, to be loaded.
    TLeaderboardItem();
    // A new entry of that name (at most 31 units), stamped now.
    explicit TLeaderboardItem(const char16_t* itemName);
    virtual ~TLeaderboardItem() = default;

    // The derived entry's data; level is the file's patch level.
    virtual int OnLoad(int32_t level, TStream* stream) = 0;
    virtual int OnSave(TStream* stream) = 0;
    // Below 0 when this entry ranks before the other.
    virtual int Compare(const TLeaderboardItem* other) const = 0;

    TPlayerName name;
    int64_t timeStamp;
};
