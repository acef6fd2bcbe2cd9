/*
 * Packs a machine's input actions into its key state and reports changes to the host. Update does
 * the packing and calls Send only when something changed and there is an object.
 */
#include "network/multiplayer/TKeyInfo.h"

#include "engine/input/TInputManager.h"
#include "network/multiplayer/NetMessages.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/sync/TSyncObject.h"

namespace {

// Not owned: it must stay alive until SetFocus replaces it.
TKeyInfoFocus* s_Focus = nullptr;

} // namespace

void TKeyInfo::SetFocus(TKeyInfoFocus* focus)
{
    s_Focus = focus;
}

int TKeyInfo::Update(int count, TInputAction* const* actions, int secondCount, TInputAction* const* secondActions,
                     TSyncObject* object)
{
    if ((IsMultiPlayerGameRunning() && object && object->IsRemoteControlled()) || (s_Focus && s_Focus->HasInputFocus()))
        return 0;
    if (!g_InputManager)
        return 0;
    int changes = g_InputManager->PackActionStates(keys->words, count, actions, 0);
    // The second group starts at state number count: with 10 first actions it begins at state 10.
    if (secondCount > 0)
        changes += g_InputManager->PackActionStates(keys->words, secondCount, secondActions, count);
    if (changes > 0 && object)
        Send(object);
    return changes;
}

int TKeyInfo::UpdateActions(int count, TInputAction* const* actions, TSyncObject* object)
{
    return Update(count, actions, 0, nullptr, object);
}

int TKeyInfo::Send(TSyncObject* object)
{
    if (!IsMultiPlayerGameRunning())
        return 1;
    TMultiPlayerManager* manager = g_MultiPlayerManager;
    // Id 0 is the host's own player and a negative id means none is assigned, so neither sends.
    if (manager->localPlayerId < 1)
        return 2;
    TServerKeyInfo message = TServerKeyInfo::Make(manager->localPlayerId, object->GetSyncIndex(), *keys);
    message.SendToServer(sizeof(message));
    return 0;
}
