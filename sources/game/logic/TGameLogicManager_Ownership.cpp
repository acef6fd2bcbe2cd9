// The host's upkeep of control over the lying trees and the logs: a body
// moving with nobody in control is taken over, so that its pose is sent to
// everybody; a body at rest is given up, so that whoever touches it next
// can take it.
#include "game/logic/TGameLogicManager.h"

#include "engine/dynamics/TDynamicsBody.h"
#include "game/logic/GameSession.h"

namespace {

// At rest with everything it touches: the actor's own state, which a body
// put to sleep on purpose (a tree given up) shows at once.
bool AtRest(TDynamicsBody* body)
{
    return body->IsGroupSleeping();
}

} // namespace

void TGameLogicManager::_KeepOwnership()
{
    if (!GameSession::InGame() || GameSession::LocalPlayerId() != 0)
        return;
    const int32_t host = GameSession::LocalPlayerId();
    for (int i = 0; i < trees.Count(); ++i)
    {
        TTree& tree = trees[i];
        if (!tree.pImposterBody)
            continue;
        const bool asleep = AtRest(tree.pImposterBody);
        if (asleep && tree.GetControlPlayerId() == host)
            g_MultiPlayerManager->ReleaseControl(&tree);
        else if (!asleep && tree.GetControlPlayerId() == -1)
            g_MultiPlayerManager->RequestControl(&tree);
    }
    for (int i = 0; i < trunks.Count(); ++i)
    {
        TTrunk& log = trunks[i];
        const int32_t controller = log.GetControlPlayerId();
        // A log still in the pool belongs to nobody.
        if (log.sleeping)
        {
            if (controller == host)
                g_MultiPlayerManager->ReleaseControl(&log);
            continue;
        }
        if (!log.pBody)
            continue;
        const bool asleep = AtRest(log.pBody);
        if (!asleep && controller == -1)
            g_MultiPlayerManager->RequestControl(&log);
        else if (asleep && controller != -1)
            g_MultiPlayerManager->ReleaseControl(&log);
    }
}
