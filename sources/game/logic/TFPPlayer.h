#pragma once
// TFPPlayer (class type 167): a player on foot, machine 7, one record per
// player id. The player walks, looks around and fells trees with a
// chainsaw, whose cut is drawn as a line of textured triangles.

#include "core/math/TVector.h"
#include "engine/renderinterfaces/CanvasRecords.h"
#include "game/logic/TClosestObject.h"

#include <cstdint>

class TCamera;
class TClassDescription;
class TDynamicsBody;
class TGameLogicManager;
class TGameSaveContext;
class TNode;
class TOrbitCamera;
class TSkeleton;
class TTexture;
struct TAnimation;

// One segment of the cut line: two triangles.
struct TCutLineSegment
{
    static constexpr int VertexCount = 6;

    TCanvasVertex aVertex[VertexCount];
    uint8_t reserved[16];
};

static_assert(sizeof(TCutLineSegment) == 160, "a cut-line segment is 160 bytes");

struct TFPPlayer
{
    static constexpr uint16_t TypeId = 167;
    static constexpr int MaxCutLineSegments = 1024;

    // The saw starts strictly between these distances from the tree and
    // below the angle (degrees).
    static constexpr float MinCutDistance = 2.8f;
    static constexpr float MaxCutDistance = 3.2f;
    static constexpr float MaxCutAngle = 10.0f;
    // Trees nearer than this are offered as the target.
    static constexpr float TargetReach = 20.0f;
    // The cut line grows while fewer segments are in use.
    static constexpr int CutLineLimit = 1021;
    // The tree starts to fall past this frame of the sawing animation.
    static constexpr float FallFrame = 850.0f;
    // The name of the view from above the falling tree.
    static constexpr const char* OrbitCameraName = "Player_Orbit_Camera";

    static TClassDescription& GetDescription();

    bool IsInitialized() const { return initialized != 0; }
    // The sawing animation plays.
    bool IsSawing() const;
    // The nearest tree is within the saw's reach and angle.
    bool IsInPosition() const;

    // Walking at the body's current place: the body shown and at rest, the
    // player's camera the main viewport's and the active one.
    void Activate();
    // Walking on the ground below the position (1.6 above the ground's
    // hit), or at the position itself when no ground is below it.
    void ActivateAt(const TVector& position);
    // Stops walking and hides the body.
    void Deactivate();
    // The walking keys push the body along the camera's level axes (not
    // while sawing); the right mouse button held turns the view (only up
    // and down while sawing).
    void Move(TGameLogicManager& logic);
    // "action": starts sawing the tree in position, else warns.
    void OnAction(TGameLogicManager& logic);
    // The frame's step: the sawing animation's timeline, the return to
    // walking, the felled tree's landing, the cut line and the target
    // search. Only while walking or watching the tree fall.
    void Update(TGameLogicManager& logic, float dt);
    // Draws the cut line while a cut is under way.
    void RenderCutLine();

    // The "player" chunk's payload: 0, or 1 after logging the field. A tree
    // index outside the level's treeCount trees loads as -1, logged.
    int OnSaveGame(TGameSaveContext& context);
    int OnLoadGame(TGameSaveContext& context, int treeCount);

    int32_t initialized = 0;
    int32_t reserved = 0;
    // The first-person camera.
    TCamera* pCamera = nullptr;
    TDynamicsBody* pBody = nullptr;
    // Pitch and yaw of the view in degrees, two further words.
    float Rotation[4] = {};
    // Walking.
    int32_t active = 0;
    // The chainsaw; emitter of the saw sounds.
    TNode* pMotorkaNode = nullptr;
    // Its distance is horizontal, from the camera.
    TClosestObject closest;
    // Signed, in degrees; 180 when none.
    float alignmentangle = 180.0f;
    // HUD guides 0..3.
    float guide1 = 0.0f;
    float guide2 = 0.0f;
    // Tree index shown as the target; -1 none.
    int32_t treeTarget = -1;
    TSkeleton* pPlayerSkeleton = nullptr;
    // The sawing animation.
    TAnimation* pAniCutting = nullptr;
    // Sawdust.
    TNode* pParticles = nullptr;
    TOrbitCamera* pOrbitCamera = nullptr;
    int32_t fallingtreesounded = 0;
    int32_t fallingtree = 0;
    // Seconds in the current phase.
    float fallingtimer = 0.0f;
    // The tree is down; back to walking after 5 s.
    int32_t waitforswitch = 0;
    // The saw blade: position and z axis of the cut ray.
    TNode* pRayLineLocator = nullptr;
    TTexture* pRayLineTexture = nullptr;
    // Segments in use, 0..MaxCutLineSegments.
    int32_t cutlinecount = 0;
    TCutLineSegment aCutLine[MaxCutLineSegments] = {};
    // The cut line's last hit, which the next segment starts from; valid
    // while hasLastHit.
    TVector lastHit{};
    int32_t hasLastHit = 0;

    // Brings the segment count into 0..MaxCutLineSegments.
    void ClampCutLine();

private:
    // The animation's timeline: the fall, the sawdust and the saw.
    void _StepSawing(TGameLogicManager& logic, float t);
    // The felled tree's landing sound and, at rest or late, its landing.
    void _StepLanding(TGameLogicManager& logic, float dt);
    // One more segment of the cut line where the blade's ray meets a tree.
    void _GrowCutLine();
    void _AddSegment(const TVector& from, const TVector& to, const TVector& normal);
    void _SearchTarget(TGameLogicManager& logic);
    void _ClearTarget();
};
