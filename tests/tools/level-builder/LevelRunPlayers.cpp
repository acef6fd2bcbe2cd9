// What a level's players on foot hold right after the level's load.
#include "LevelRun.h"

#include "ageia/TNxDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/TGameLogicManager.h"

#include <algorithm>
#include <string>

// Tallies over the players' records, mostly as counts: a player that passes a check adds one, so a
// check that holds for the whole level ends equal to note.records. The counts add to what the note
// already holds, so it must come in zeroed.
void NotePlayers(TPlayersNote& note)
{
    TGameLogicManager& logic = *g_GameLogicManager;
    note.records = logic.GetPlayerCount();
    const int view = logic.FindOrbitCamera(TName(TFPPlayer::OrbitCameraName));
    // A start above any real length, for the minimum below. It stays at 1 << 30 when the level has
    // no player; a player without a cutting animation brings it down to 0.
    note.shortestSawing = 1 << 30;
    for (int i = 0; i < note.records; ++i)
    {
        const TFPPlayer& player = *logic.GetPlayer(i);
        note.initialized += player.IsInitialized();
        auto* body = static_cast<TNxDynamicsBody*>(player.pBody);
        // Counted when the body has an actor although its node is disabled.
        if (body && body->actor && body->pNode && !body->pNode->IsEnabled() && body->GetGeometryCount() == 1 &&
            body->GetGeometry(0)->GetKind() == TDynamicsGeometry::KindCapsule)
            ++note.hiddenCapsulesInScene;
        note.camerasOnTheirNodes += player.pCamera && player.pCamera->pNode &&
                                    player.pCamera->pNode->GetParent() == (body ? body->pNode : nullptr);
        note.chainsawsWithBladeAndDust += player.pMotorkaNode && player.pRayLineLocator && player.pParticles &&
                                          !player.pParticles->IsEnabled();
        const TSkeleton* skeleton = player.pPlayerSkeleton;
        const TAnimation* sawing = player.pAniCutting;
        // The animation must point back at this very skeleton, so one shared by two players counts
        // for one of them at most.
        if (skeleton && sawing && skeleton->function.instructionCount == 1 &&
            skeleton->function.aAnimation[0] == sawing && sawing->pSkeleton == skeleton)
            ++note.ownSawingLayers;
        note.shortestSawing = std::min(note.shortestSawing, sawing ? sawing->GetLength() : 0);
        note.lineTextures += player.pRayLineTexture != nullptr;
        note.sharingTheView += view >= 0 && player.pOrbitCamera == logic.GetOrbitCamera(view);
    }
}
