#pragma once
// TUIPlayerList: the players of the multiplayer game under the heading
// "Online" at the item's place, every occupied player slot in slot order,
// one name a line; a player who is leaving is no longer listed. Nothing is
// drawn outside a game, without players, or while the HUD's level book
// ("Info Open") is shown.

#include "game/frontend/TUIItem.h"
#include "network/multiplayer/TMultiPlayerManager.h"

class TUIPlayerList : public TUIItem
{
public:
    static constexpr float LineHeight = 24.0f;

    int Draw() override;
    // The names the list shows, in slot order: their count (0 outside a
    // game, or while the multiplayer manager counts no players).
    static int ListPlayers(char16_t (&names)[TMultiPlayerManager::MaxPlayers][32]);

private:
    // Whether the level book of the tree the list lies in is shown.
    bool _IsBookOpen();
};
