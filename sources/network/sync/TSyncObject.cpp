/*
 * Answers who controls a synchronised object by comparing its control player id with the local
 * player's slot, and changes that id. SetControlPlayerId updates the manager's local control list
 * first, then stores the id through the virtual setter.
 */
#include "network/sync/TSyncObject.h"

#include "core/system/TSystemLog.h"
#include "network/multiplayer/TMultiPlayerManager.h"

namespace {

// The local player's slot while in a game; -1 outside one.
int LocalSlot()
{
    const TMultiPlayerManager* manager = g_MultiPlayerManager;
    return manager && manager->IsConnected() ? manager->localPlayerId : -1;
}

const TName s_EmptyName;

} // namespace

const TName* TSyncObject::GetName()
{
    return &s_EmptyName;
}

bool TSyncObject::IsRemoteControlled()
{
    const int id = GetControlPlayerId();
    // An id of -1 means nobody, so it is not remote. With local slot 2, id 0 is remote while 2 and
    // -1 are not.
    return IsMultiPlayerGameRunning() && id >= 0 && id != LocalSlot();
}

bool TSyncObject::IsUncontrolled()
{
    return IsMultiPlayerGameRunning() && GetControlPlayerId() == -1;
}

bool TSyncObject::IsLocallyControlled()
{
    return !IsMultiPlayerGameRunning() || GetControlPlayerId() == LocalSlot();
}

bool TSyncObject::IsServerControlled()
{
    return !IsMultiPlayerGameRunning() || GetControlPlayerId() == 0;
}

void TSyncObject::SetControlPlayerId(int32_t id)
{
    const int oldId = GetControlPlayerId();
    if (id == oldId)
        return;
    TMultiPlayerManager* manager = g_MultiPlayerManager;
    // Outside a game the local player id is -1: an object given up then is
    // not the local player's.
    const int local = manager ? manager->localPlayerId : -1;
    if (manager && local >= 0)
    {
        if (id == -1 && oldId == local)
            manager->RemoveLocalControl(this);
        if (id == local)
            manager->AddLocalControl(this);
    }
    _SetControlPlayerId(id);
    // The id is read back for the log because an override of _SetControlPlayerId may react to the
    // request and store another value.
    LOG_PRINT("TSyncObject::SetControlPlayerId(): ", "obj #%d id (%d)->(%d)=(%d)", GetSyncIndex(), oldId, id,
              GetControlPlayerId());
}
