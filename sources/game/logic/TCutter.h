#pragma once
// TCutter (class type 164): the level's tractor with the tree-cutting tool,
// machine 0. The record comes whole with the level's cluster image; a level
// without a cutter leaves the game logic's default record in place, whose
// initialized is 0.

#include "core/math/TVector.h"
#include "game/logic/TMachineControls.h"

#include <cstdint>

struct TAnimation;
class TClassDescription;
class TNode;
class TSkeleton;

struct TCutter
{
    static constexpr uint16_t TypeId = 164;

    static TClassDescription& GetDescription();

    int32_t initialized = 0;
    // A target tree is in reach: the HUD shows the guide.
    int32_t showclosestobjectinfo = 0;
    // From the cutter locator to the nearest cuttable tree's aim point;
    // 10000 when none.
    float closestobjectdist = 10000.0f;
    TVector closestobject{};
    // Index in the game logic's tree array.
    int32_t closestobjectid = 0;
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
};
