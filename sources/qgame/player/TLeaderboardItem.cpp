/*
 * Builds entries either blank, for loading, or named and stamped.
 */
#include "qgame/player/TLeaderboardItem.h"

#include "core/system/FileTime.h"

TLeaderboardItem::TLeaderboardItem() : timeStamp(-1)
{
    // The cast selects the UTF-16 overload of Set.
    name.Set(static_cast<const char16_t*>(nullptr));
}

TLeaderboardItem::TLeaderboardItem(const char16_t* itemName) : timeStamp(__GetLocalFileTime())
{
    name.Set(itemName);
}
