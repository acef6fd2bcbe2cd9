// The sawmill: felled trees brought to its entrance become four queued
// logs each, which its output puts into the level one at a time, each
// released after a delay; and the loose branches of lying trees left far
// behind the camera, which are cleared away.
#include "game/logic/TGameLogicManager.h"

#include "engine/dynamics/TDynamicsBody.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/GameSession.h"
#include "game/logic/TGameType.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include <cmath>

namespace {

// A tree is delivered when an end is closer than this to the entrance.
constexpr float DeliveryReach = 1.5f;
constexpr int32_t LogsPerTree = 4;
// Seconds a spawned log waits before it is in play.
constexpr float ReleaseDelay = 15.0f;
// A log in play this close to the next spawn position holds the queue.
constexpr float SpawnClearance = 8.0f;
// Branches farther than this from the camera (and every player) go.
constexpr float DebrisReach = 60.0f;

float Distance(const TMatrix& a, const TMatrix& b)
{
    const float x = a.m[12] - b.m[12], y = a.m[13] - b.m[13], z = a.m[14] - b.m[14];
    return std::sqrt(x * x + y * y + z * z);
}

} // namespace

void TGameLogicManager::_DeliverToSawmill(float dt)
{
    for (int i = 0; i < trunks.Count(); ++i)
    {
        TTrunk& log = trunks[i];
        if (!log.wakeup)
            continue;
        if (log.wakeupmovingdistance > ReleaseDelay)
            log.Release();
        else
            log.wakeupmovingdistance += dt;
        break;
    }
    if (!pSawmillEntrance)
        return;
    for (int i = 0; i < trees.Count(); ++i)
    {
        TTree& tree = trees[i];
        // A lying tree whose instance went elsewhere has no ends to measure.
        TNode* body = tree.dead && tree.pImposterBody ? tree.pImposterBody->pNode : nullptr;
        if (!body || !body->IsEnabled())
            continue;
        bool reached = false;
        for (const TNode* end : {tree.pTreeEndLocator1, tree.pTreeEndLocator2})
            reached = reached || (end && Distance(end->worldMatrix, pSawmillEntrance->worldMatrix) < DeliveryReach);
        if (!reached)
            continue;
        _Deliver(tree);
        return;
    }
}

void TGameLogicManager::_Deliver(TTree& tree)
{
    if (TGameType::Of(parameters.gametype).treeCount == TGameType::TTreeCount::Delivered)
    {
        ++parameters.treecount;
        SetTutorialPage(parameters.treecount < parameters.targettrees ? 1 : 0);
    }
    tree.Remove();
    if (GameSession::Decides())
    {
        parameters.logstack += LogsPerTree;
        parameters.remotelogstack = parameters.logstack;
    }
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->SetSawmillEmitter(pSawmillEntrance);
}

void TGameLogicManager::_ReleaseQueuedLog()
{
    if (parameters.remotelogstack == 0)
    {
        if (g_SoundPlayerManager)
            g_SoundPlayerManager->SetSawmillEmitter(nullptr);
        return;
    }
    // A client has nothing queued of its own; alone or on the host an empty
    // queue (a copy out of step, say from a file) spawns nothing either.
    if (parameters.logstack <= 0)
        return;
    TTrunk* next = nullptr;
    for (int i = 0; i < trunks.Count() && !next; ++i)
    {
        if (trunks[i].wakeup)
            return;
        if (trunks[i].sleeping)
            next = &trunks[i];
    }
    if (!next)
        return;
    for (int i = 0; i < trunks.Count(); ++i)
    {
        const TTrunk& log = trunks[i];
        const TNode* node = log.active && log.pBody ? log.pBody->pNode : nullptr;
        if (node && Distance(node->worldMatrix, next->InitialBodyMatrix) < SpawnClearance)
            return;
    }
    next->Spawn();
    --parameters.logstack;
    parameters.remotelogstack = parameters.logstack;
}

void TGameLogicManager::_ClearBranchDebris()
{
    const TNode* camera = _CurrentCameraNode();
    if (!camera)
        return;
    const bool inGame = GameSession::InGame();
    for (int i = 0; i < trees.Count(); ++i)
    {
        TTree& tree = trees[i];
        if (!tree.pDebranching || Distance(tree.pDebranching->worldMatrix, camera->worldMatrix) <= DebrisReach)
            continue;
        bool nearPlayer = false;
        for (int r = 0; inGame && r < machineRecords.Count() && !nearPlayer; ++r)
        {
            const TNode* player = machineRecords[r].pPlayer;
            nearPlayer = player && player->IsEnabled() &&
                         Distance(tree.pDebranching->worldMatrix, player->worldMatrix) <= DebrisReach;
        }
        if (nearPlayer)
            continue;
        tree.pDebranching->Enable(TNode::Off, TNode::Own);
        tree.pDebranching = nullptr;
    }
}
