/*
 * Loads, saves and ranks a result as four 4-byte values. OnLoad and OnSave walk the same member
 * order, which must stay identical on both sides.
 */
#include "game/logic/TFernhollowLeaderboardItem.h"

#include "core/stream/TStream.h"
#include "qgame/player/TPlayerProfile.h"

TFernhollowLeaderboardItem::TFernhollowLeaderboardItem(const TPlayerProfile* profile, int32_t type, float seconds,
                                                       int32_t logs, int32_t trees)
    : TLeaderboardItem(profile ? profile->name.Data() : u""), gameType(type), time(seconds), logCount(logs),
      treeCount(trees)
{
}

int TFernhollowLeaderboardItem::OnLoad(int32_t level, TStream* stream)
{
    // An entry of level 0 carries none of these values, so the members stay as they are and the
    // load succeeds.
    if (level <= 0)
        return 0;
    void* values[] = {&gameType, &time, &logCount, &treeCount};
    for (void* value : values)
        if (stream->Read(value, 4) != 4)
            return 1;
    return 0;
}

int TFernhollowLeaderboardItem::OnSave(TStream* stream)
{
    const void* values[] = {&gameType, &time, &logCount, &treeCount};
    for (const void* value : values)
        if (stream->Write(value, 4) != 4)
            return 1;
    return 0;
}

int TFernhollowLeaderboardItem::Compare(const TLeaderboardItem* other) const
{
    // The cast is unchecked: other must be of this class.
    const auto* item = static_cast<const TFernhollowLeaderboardItem*>(other);
    // A negative result ranks this entry first: a time of 50 against 60 gives -1, as does a sum of
    // 7 against 5.
    if (gameType == GameTypeTimed && time != item->time)
        return time < item->time ? -1 : 1;
    const int32_t sum = logCount + treeCount;
    const int32_t otherSum = item->logCount + item->treeCount;
    return sum > otherSum ? -1 : (sum < otherSum ? 1 : 0);
}
