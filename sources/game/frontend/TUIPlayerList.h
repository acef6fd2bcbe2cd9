#pragma once
// TUIPlayerList: the players of the multiplayer game under the heading
// "Online" at the item's place, every occupied player slot in slot order,
// one name a line. Nothing is drawn outside a game, without players, or
// while the HUD's level book ("Info Open") is shown.

#include "game/frontend/TUIItem.h"

class TUIPlayerList : public TUIItem
{
public:
    static constexpr float LineHeight = 24.0f;

    int Draw() override;

private:
    // Whether the level book of the tree the list lies in is shown.
    bool _IsBookOpen();
};
