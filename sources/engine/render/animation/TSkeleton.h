#pragma once
// TSkeleton: the node object that poses the bones of a skeleton data every
// frame into its pose (class type 53, type name "TSkeleton").
//
// The pose comes from a blend function of up to 8 instructions over up to 8
// animation slots and 8 key registers, run bone by bone: register 1 starts
// each bone with the skeleton's bone key, register 0 is the result (the
// bone's bind local matrix while no instruction wrote it). A source below 32
// names an animation slot, 32 and above a register. Then the joints steer
// their bones and the hierarchy turns local matrices into model matrices:
//
//     type 1, 5  local = joint matrix (5 stays absolute)
//     type 2     local = joint matrix x inverse of the skeleton node's world
//                (absolute)
//     type 3     local = local x joint;  type 4  local = joint x local
//     type 6     the bone aims at the second bone;  7  both aim at each other
//
// Absolute bones and bones whose matrix has [3][3] = 0 are not multiplied by
// their parent. Finally the node map drives scene nodes with the model
// matrices. Everything read from images (counts, bones, slots, registers,
// indices) is held to what the records hold; a bad entry is skipped.

#include "core/math/TMatrix.h"
#include "core/system/templates/SArray.h"
#include "core/system/templates/SSet.h"
#include "core/system/templates/TMapKey.h"
#include "engine/render/animation/TAnimationKey.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

struct TAnimation;
class TNode;
class TSkeletonData;
class TSkeletonPose;

struct TSkeletonInstruction
{
    enum TOperation : uint8_t
    {
        Copy = 0,
        Accumulate = 1,
        AddKeys = 2,
        InterpolateKeys = 3,
    };

    uint8_t operation;
    int8_t destination;
    int8_t sourceA;
    // -1: none.
    int8_t sourceB;
    // The weight of an interpolation.
    float parameter;
};

static_assert(sizeof(TSkeletonInstruction) == 8, "an instruction is 8 bytes");

struct TSkeletonFunction
{
    static constexpr int MaxInstructions = 8;
    static constexpr int MaxAnimations = 8;

    int32_t instructionCount = 0;
    TSkeletonInstruction aInstruction[MaxInstructions] = {};
    TAnimation* aAnimation[MaxAnimations] = {};
};

class TSkeleton : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 53;
    static constexpr int MaxBones = 60;
    static constexpr int MaxNodes = 24;
    static constexpr int RegisterCount = 8;
    // Sources from here on name registers.
    static constexpr int RegisterBase = 32;

    // Flags.
    // Evaluated only by explicit Evaluate calls.
    static constexpr uint32_t FlagManual = 0x1;
    static constexpr uint32_t FlagNoJoints = 0x2;
    static constexpr uint32_t FlagNoAbsoluteJoints = 0x4;
    static constexpr uint32_t FlagRelativeSkinning = 0x10;

    // Evaluate flags.
    static constexpr int EvaluateFromBack = 1;
    static constexpr int EvaluatePose = 2;

    // Joint types.
    enum TJointType : int32_t
    {
        JointReplace = 1,
        JointWorld = 2,
        JointAfter = 3,
        JointBefore = 4,
        JointAbsolute = 5,
        JointAim = 6,
        JointAimBoth = 7,
    };

    using TNodePair = TMapKey<int32_t, TNode*>;
    using TNodeMap = SSet<TNodePair, MaxNodes, int32_t, 0>;

    TSkeleton();

    // Appends a copy instruction from source into register destination - 32;
    // its index, or -1 when the function is full (logged).
    int AddAnimationBlend(int destination, int source);
    // On the calling thread: with EvaluatePose the pose is evaluated as the
    // threaded step does; then the mapped nodes take the back (EvaluateFromBack)
    // or front model matrices.
    void Evaluate(int evaluateFlags);

    // The bone pass over the back arrays, the joints and hierarchy, and the
    // root pass. With requests (main thread) the pose and the animations'
    // data are requested first.
    void __EvaluateBlend(bool requests);
    // Back model = bind local matrices; with pass, the joints and hierarchy.
    void __ResetPose(bool pass);
    // The joints, the hierarchy and the aiming joints over the back arrays.
    void __ApplyJoints();
    // The evaluation the threaded step runs.
    void __EvaluatePose(bool requests);
    // The pose to write: loaded, with its block; null otherwise.
    TSkeletonPose* __GetWritablePose() const;
    // The bones both the pose and the data hold.
    int __GetBoneCount() const;

    static TClassDescription& GetDescription();

    uint32_t flags = 0;
    TSkeletonData* pSkeletonData = nullptr;
    TSkeletonPose* pSkeletonPose = nullptr;
    TSkeletonFunction function;
    TAnimationKey rootKey{};
    SArray<TAnimationKey, MaxBones, 0> boneKeys;
    TNodeMap nodeMap;

private:
    // A source's key for bone b; false when the source gives none.
    bool _FetchBone(int source, int bone, const TAnimationKey* registers, TAnimationKey& key) const;
    bool _FetchRoot(int source, const TAnimationKey* registers, TAnimationKey& key) const;
    // Runs the instructions with a fetch; true when register 0 was written.
    template <class Fetch>
    bool _Run(TAnimationKey* registers, Fetch fetch) const;
};
