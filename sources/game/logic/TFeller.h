#pragma once
// TFeller (class type 166): the tracked feller buncher, machine 6; its
// vehicle is "Feller_Vehicle". It swings a turret and a two-part boom,
// grabs a standing tree with its head, cuts it and holds it. A level
// without a feller leaves the game logic's default record in place, whose
// initialized is 0.

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "game/logic/TMachineControls.h"

#include <cstdint>

class TClassDescription;
class TDynamicsBody;
class TNode;
class TSkeleton;
struct TAnimation;

struct TFeller
{
    static constexpr uint16_t TypeId = 166;
    static constexpr int GuideCount = 5;
    static constexpr int ModifierCount = 5;

    // fellerState values.
    enum TState
    {
        StateSearching = 0,
        StateGrabbing = 1,
        StateHolding = 2,
        StatePuttingDown = 3,
        StateDropping = 4,
    };

    static TClassDescription& GetDescription();

    int32_t initialized = 0;
    // A target tree is in reach: the HUD shows the guides.
    int32_t showclosestobjectinfo = 0;
    // Horizontal distance from the head locator to the nearest cuttable
    // tree; 10000 when none.
    float closestobjectdist = 10000.0f;
    TVector closestobject{};
    int32_t closestobjectid = 0;
    // Degrees minus 90; 180 when none.
    float bigheadtilt = 180.0f;
    float smallheadtilt = 180.0f;
    // Alignment guides g1..g5, each 0..3: reach, lateral, big-head tilt,
    // small-head tilt, height.
    float aGuide[GuideCount] = {};
    // The head's reference point, and where a held tree is put.
    TNode* pFellerLocator = nullptr;
    TNode* pFellerTreeLocator = nullptr;
    TAnimation* pAniOpen = nullptr;
    TAnimation* pAniClose = nullptr;
    TAnimation* pAniLight = nullptr;
    int32_t fallingtree = 0;
    int32_t fallingtreesounded = 0;
    TSkeleton* pFellerSkeleton = nullptr;
    // The held tree's lying body; null while the head is empty, and in a
    // feller loaded from a cluster image.
    TDynamicsBody* pImposterBody = nullptr;
    // Markers placed at the held tree's ends.
    TNode* pTreeNode = nullptr;
    TNode* pTreeNodeExtended = nullptr;
    // The skeleton's turret, big hand, small hand, small head and big head
    // joint modifiers.
    int32_t aModifier[ModifierCount] = {};
    TNode* smallheadlocator = nullptr;
    TNode* bigheadlocator = nullptr;
    // Each control: its angle (degrees), speed and held direction (-1, 0, 1).
    float turretrotationbuff = 0.0f;
    float turretspeed = 0.0f;
    int32_t turretdirection = 0;
    float extendbuff = 0.0f;
    float extendspeed = 0.0f;
    int32_t extenddirection = 0;
    float extendbuff2 = 0.0f;
    float extend2speed = 0.0f;
    int32_t extend2direction = 0;
    float forkrotationbuff = 0.0f;
    float forkrotationspeed = 0.0f;
    int32_t forkrotationdirection = 0;
    // The head tilt moved this frame; its angle.
    int32_t forkmoving = 0;
    float forkmove = 0.0f;
    TNode* pSpotLight = nullptr;
    TNode* pPlayer = nullptr;
    TNode* pExhaustParticle = nullptr;
    TNode* pParticles = nullptr;
    // Tree index shown as the target; -1 none.
    int32_t treeTarget = -1;
    int32_t canplaysound = 0;
    int32_t fellerState = StateSearching;
    int32_t forkIsOpened = 0;
    // Index of the held tree; -1 none.
    int32_t treeInHand = -1;
    // The close animation's cut is pending.
    int32_t cutting = 0;
    // The markers' initial local matrices.
    TMatrix initTreeNodeMatrix = TMatrix(1.0f);
    TMatrix initTreeNodeExtendedMatrix = TMatrix(1.0f);
    // The joint modifier matrices.
    TMatrix rotx = TMatrix(1.0f);
    TMatrix roty = TMatrix(1.0f);
    TMatrix rotx2 = TMatrix(1.0f);
    TMatrix rotx3 = TMatrix(1.0f);
    TMatrix rotz = TMatrix(1.0f);
    TMachineControls controls;
};
