#pragma once
// TFernhollowLeaderboardItem: the game's leaderboard entry. Besides the name
// and the time stamp it keeps the game type, the time spent and the log and
// tree counts of the finished level; stored in that order, 16 bytes. Timed
// games (type 1) rank by the smaller time, all others (and equal times) by
// the larger sum of logs and trees.

#include "game/logic/TGameType.h"
#include "qgame/player/TLeaderboardItem.h"

#include <cstdint>

class TPlayerProfile;

class TFernhollowLeaderboardItem : public TLeaderboardItem
{
public:
    // The one game type ranked by time.
    static constexpr int32_t GameTypeTimed = TGameType::Timed;

    // An empty entry, to be loaded.
    TFernhollowLeaderboardItem() = default;
    // The profile's name (empty without a profile), stamped now.
    TFernhollowLeaderboardItem(const TPlayerProfile* profile, int32_t gameType, float time, int32_t logCount,
                               int32_t treeCount);

    // The four values only above patch level 0.
    int OnLoad(int32_t level, TStream* stream) override;
    int OnSave(TStream* stream) override;
    int Compare(const TLeaderboardItem* other) const override;

    int32_t gameType = 0;
    float time = 0.0f;
    int32_t logCount = 0;
    int32_t treeCount = 0;
};
