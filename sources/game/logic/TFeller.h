#pragma once
// TFeller (class type 166): the tracked feller buncher, machine 6; its
// vehicle is "Feller_Vehicle". It swings a turret and a two-part boom,
// grabs a standing tree with its head, cuts it and holds it. A level
// without a feller leaves the game logic's default record in place, whose
// initialized is 0, and every operation then does nothing.

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "game/logic/TClosestObject.h"
#include "game/logic/TMachineControls.h"

#include <cstdint>

class TClassDescription;
class TDynamicsBody;
class TGameLogicManager;
class TGameSaveContext;
class TNode;
class TSkeleton;
class TTree;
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

    // Joint modifier slots (aModifier), by the skeleton's modifier names.
    enum TModifier
    {
        ModifierTurret = 0,
        ModifierHandBig = 1,
        ModifierHandSmall = 2,
        ModifierHeadSmall = 3,
        ModifierHeadBig = 4,
    };
    static const char* const ModifierNames[ModifierCount];

    // A tree is in reach of the search below this horizontal distance.
    static constexpr float TargetReach = 20.0f;
    // The first and second boom's angle limits, and the head tilt's.
    static constexpr float FirstBoomMin = -25.5f;
    static constexpr float FirstBoomMax = 10.0f;
    static constexpr float SecondBoomMin = -32.0f;
    static constexpr float SecondBoomMax = 10.0f;
    static constexpr float TiltMin = -28.0f;
    static constexpr float TiltMax = 45.0f;
    // The fork animations play at this speed.
    static constexpr float ForkSpeed = 3.0f;
    // The collision group of a held tree and of a tree put down.
    static constexpr uint16_t HeldGroup = 6;
    static constexpr uint16_t FelledGroup = 5;
    // The tutorial page shown while a cut tree stands in the head.
    static constexpr int PutDownPage = 4;

    static TClassDescription& GetDescription();

    bool IsInitialized() const { return initialized != 0; }
    // Either fork animation plays.
    bool IsForkMoving() const;
    // The head is at the nearest tree: closer than 1 with the reach, both
    // tilts and the height guides strictly between 1 and 2.
    bool IsInPosition() const;

    // The five controls from the feller's input record when apply is set,
    // then the joint modifiers from the angles, applied or not.
    void Control(TGameLogicManager& logic, float dt, bool apply);
    // The frame's step: the input record, the hydraulics, the cut and the
    // state machine. Nothing when the level has no feller.
    void Update(TGameLogicManager& logic);
    // "action": grabs the tree in position with the handbrake latched, puts
    // a held tree down, or warns (or tells another player's feller's
    // driver).
    void OnAction(TGameLogicManager& logic);
    void OpenFork();
    void CloseFork();
    // The angles' matrices into the skeleton's modifiers.
    void WriteModifiers();

    // The "feller" chunk's payload: 0, or 1 after logging the field. Tree
    // indices and the held tree's handle are checked against the level's
    // trees; one that names none loads as none, logged.
    int OnSaveGame(TGameSaveContext& context);
    int OnLoadGame(TGameLogicManager& logic, TGameSaveContext& context);

    int32_t initialized = 0;
    // Its distance is horizontal, from the head locator; shown, the HUD
    // shows the guides.
    TClosestObject closest;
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

private:
    void _Search(TGameLogicManager& logic, bool controlled, bool searching);
    void _Grab(TGameLogicManager& logic);
    // Takes the cut tree into the head once its body is at rest.
    void _Take(TTree& tree);
    void _Release(TGameLogicManager& logic, bool putDown);
    void _StepCut(TGameLogicManager& logic);
    // The held tree from a saved game, at the stored locator matrix.
    void _HoldLoaded(TTree& tree, int index, const TMatrix& locator);
    void _EndGrab();
};
