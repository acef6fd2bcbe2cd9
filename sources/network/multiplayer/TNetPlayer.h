#pragma once
// TNetPlayer: one of the 16 player slots of a multiplayer game. The records
// belong to the multiplayer listener, which hands their addresses to the
// multiplayer manager.

#include "core/system/TName.h"
#include "network/multiplayer/TNetText.h"

#include <cstdint>

class TNetPlayer
{
public:
    // Player states.
    static constexpr int StateFree = 0;
    static constexpr int StateConnecting = 1;
    static constexpr int StateLoading = 5;
    static constexpr int StatePlaying = 6;
    static constexpr int StateLeaving = 7;

    TNetPlayer();

    // Stores the name (none: empty), cut to 31 units, and its hash: NameHash
    // of the UTF-8 text (empty when the name does not convert into 31 bytes),
    // interned in the name manager when one exists.
    void SetName(const char16_t* text);
    // The UTF-8 text of the name hash; empty when the name manager does not
    // know it.
    const char* GetNameText() const;
    // True when a game is joined and this is the local player's slot.
    bool IsLocal() const;

    int32_t slot = -1;
    // Incoming peer id of the player's connection on the server host; -1
    // none, and none again once that connection has ended.
    int32_t peer = -1;
    float timer = 0.0f;
    int32_t state = StateFree;
    TName nameHash;
    TNetText<char16_t, 32> name;
    // On the host: the player's leave has been told to the players (set by
    // RemovePlayer, cleared when the slot is given out again).
    bool leaveAnnounced = false;
};
