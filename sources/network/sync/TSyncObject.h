#pragma once
// TSyncObject: a piece of game state that every process of a multiplayer
// game keeps a copy of. Its sync index is its place in the level's table of
// synchronised objects (the same on every process); its control player id is
// the slot of the player whose process is the authority for it, or -1.
// Outside a game every question whether this process may act on an object
// answers yes.

#include "core/system/TName.h"
#include "network/sync/TSyncStream.h"

#include <cstdint>

class TSyncObject
{
public:
    virtual ~TSyncObject() = default;

    virtual int32_t GetSyncIndex() { return syncIndex; }
    virtual void SetSyncIndex(int32_t index) { syncIndex = index; }
    virtual int32_t GetControlPlayerId() { return controlPlayerId; }
    // Stores the id; an implementation may react to it.
    virtual void _SetControlPlayerId(int32_t id) { controlPlayerId = id; }
    virtual const TName* GetName();
    virtual const TName* GetObjectName() { return GetName(); }
    virtual const TName* GetClassName() = 0;
    virtual void OnLoadSync(TSyncStream* stream) = 0;
    virtual int OnSaveSync(TSyncStream* stream) = 0;

    // In a game: controlled by a player other than the local one.
    bool IsRemoteControlled();
    // In a game: nobody controls it.
    bool IsUncontrolled();
    // In a game: the local player controls it; outside one, always.
    bool IsLocallyControlled();
    // In a game: the host's player controls it; outside one, always.
    bool IsServerControlled();

    // Changes the control player id, keeping the local control list in step,
    // and logs the change; nothing for the current id.
    void SetControlPlayerId(int32_t id);

    int32_t controlPlayerId = -1;
    int32_t syncIndex = -1;
};
