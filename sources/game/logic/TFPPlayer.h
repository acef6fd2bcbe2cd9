#pragma once
// TFPPlayer (class type 167): a player on foot, machine 7, one record per
// player id. The player walks, looks around and fells trees with a
// chainsaw, whose cut is drawn as a line of textured triangles.

#include "core/math/TVector.h"
#include "engine/render/TPosTexColorVertex.h"

#include <cstdint>

class TCamera;
class TClassDescription;
class TDynamicsBody;
class TNode;
class TOrbitCamera;
class TSkeleton;
class TTexture;
struct TAnimation;

// One segment of the cut line: two triangles.
struct TCutLineSegment
{
    static constexpr int VertexCount = 6;

    TPosTexColorVertex aVertex[VertexCount];
    uint8_t reserved[16];
};

static_assert(sizeof(TCutLineSegment) == 160, "a cut-line segment is 160 bytes");

struct TFPPlayer
{
    static constexpr uint16_t TypeId = 167;
    static constexpr int MaxCutLineSegments = 1024;

    static TClassDescription& GetDescription();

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
    // A target tree is in reach: the HUD shows the guide.
    int32_t showclosestobjectinfo = 0;
    // Horizontal distance from the camera to the nearest cuttable tree;
    // 10000 when none.
    float closestobjectdist = 10000.0f;
    TVector closestobject{};
    int32_t closestobjectid = 0;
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

    // Brings the segment count into 0..MaxCutLineSegments.
    void ClampCutLine();
};
