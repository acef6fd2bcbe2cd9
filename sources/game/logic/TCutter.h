#pragma once
// TCutter (class type 164): the level's tractor with the tree-cutting tool,
// machine 0. The record comes whole with the level's cluster image; a level
// without a cutter leaves the game logic's default record in place, whose
// initialized is 0.

#include "core/math/TVector.h"
#include "game/logic/TClosestObject.h"
#include "game/logic/TMachineControls.h"

#include <cstdint>

struct TAnimation;
class TClassDescription;
class TGameLogicManager;
class TGameSaveContext;
class TGameVehicle;
class TNode;
class TSkeleton;

struct TCutter
{
    static constexpr uint16_t TypeId = 164;

    // The tool's reach: a tree is in position strictly between these
    // distances and below the angle.
    static constexpr float MinCutDistance = 0.8f;
    static constexpr float MaxCutDistance = 1.4f;
    static constexpr float MaxCutAngle = 20.0f;
    // Trees farther than this are not offered as the target.
    static constexpr float TargetReach = 20.0f;

    static TClassDescription& GetDescription();

    bool IsInitialized() const { return initialized != 0; }
    // The cut animation plays.
    bool IsCutting() const;
    // The nearest tree is within the tool's reach and angle.
    bool IsInPosition() const;

    // The frame's step: the input record, the cut's timeline, the driving
    // input while no cut plays, the cut tree's landing and the target
    // search. Nothing when the level has no cutter.
    void Update(TGameLogicManager& logic);
    // "action": starts the cut when in position with the handbrake latched,
    // else warns (or, for another player's cutter, tells him).
    void OnAction(TGameLogicManager& logic);

    // The "cutter" chunk's payload: 0, or 1 after logging the field. A saved
    // tree index outside the level's treeCount trees loads as -1, logged.
    int OnSaveGame(TGameSaveContext& context);
    int OnLoadGame(TGameSaveContext& context, int treeCount);

    int32_t initialized = 0;
    // Its distance is from the cutter locator to the tree's aim point.
    TClosestObject closest;
    // Degrees minus 90; 180 when the tree is on the wrong side or none.
    float alignmentangle = 180.0f;
    // HUD guides 0..3: angle, distance.
    float guide1 = 0.0f;
    float guide2 = 0.0f;
    TNode* pCutterLocator = nullptr;
    TSkeleton* pCutterSkeleton = nullptr;
    TAnimation* pAniCutting = nullptr;
    int32_t fallingtree = 0;
    int32_t fallingtreesounded = 0;
    TNode* pSpotLight = nullptr;
    TNode* pPlayer = nullptr;
    TNode* pParticles = nullptr;
    TNode* pExhaustParticle = nullptr;
    // Tree index shown as the target; -1 none.
    int32_t treeTarget = -1;
    TMachineControls controls;

private:
    // The timeline while the cut plays, else the driving input.
    void _StepCut(TGameLogicManager& logic, const uint16_t* keys);
    // The cut tree's landing sound and, once the animation is over and the
    // tree at rest, its landing: true when the cut ended this way.
    bool _StepLanding(TGameLogicManager& logic);
    void _EndCut();
    void _SearchTarget(TGameLogicManager& logic, bool controlled, TGameVehicle* record);
};
