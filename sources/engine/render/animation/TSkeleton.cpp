/*
 * Sets up skeletons, builds their blend functions and drives scene nodes from the finished pose.
 * Evaluate requests the pose, optionally computes it through __EvaluatePose, then copies model
 * matrices into the mapped nodes. Bone counts, map counts and bone indices are checked before use,
 * because they may come from an image. The class description lists each pointer a skeleton holds,
 * down to the node of every map pair.
 */
#include "engine/render/animation/TSkeleton.h"

#include "core/cluster/ClassNames.h"
#include "core/cluster/TClassDescription.h"
#include "core/system/TSystemLog.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/animation/TSkeletonData.h"
#include "engine/render/animation/TSkeletonPose.h"
#include "engine/system/nodes/TNode.h"

#include <cstddef>

namespace {

// Byte offset, from the start of a skeleton, of the node pointer in one map pair. Pair 3 lies
// three pair sizes past pair 0; the key in front of the pointer is skipped by the offset of value.
constexpr size_t NodeOffset(int pair)
{
    return offsetof(TSkeleton, nodeMap) + TSkeleton::TNodeMap::PairsOffset() + pair * sizeof(TSkeleton::TNodePair) +
           offsetof(TSkeleton::TNodePair, value);
}

} // namespace

#define QUELLARY_SKELETON_NODE(i) \
    TFieldDescription(TFieldDescription::Pointer, "TSkeleton::nodeMap[" #i "]", NodeOffset(i), TNode::TypeId)

TClassDescription& TSkeleton::GetDescription()
{
    // Built before the description, which takes its address; both live until the program ends.
    static const TSkeleton prototype;
    static TClassDescription description(
        "TSkeleton", TypeId, sizeof(TSkeleton), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode", offsetof(TSkeleton, pNode),
                              TNode::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TSkeleton::pSkeletonData",
                              offsetof(TSkeleton, pSkeletonData), TSkeletonData::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TSkeleton::pSkeletonPose",
                              offsetof(TSkeleton, pSkeletonPose), TSkeletonPose::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TSkeleton::Function.aAnimation",
                              offsetof(TSkeleton, function) + offsetof(TSkeletonFunction, aAnimation),
                              TAnimation::TypeId, TSkeletonFunction::MaxAnimations),
            QUELLARY_SKELETON_NODE(0),  QUELLARY_SKELETON_NODE(1),  QUELLARY_SKELETON_NODE(2),
            QUELLARY_SKELETON_NODE(3),  QUELLARY_SKELETON_NODE(4),  QUELLARY_SKELETON_NODE(5),
            QUELLARY_SKELETON_NODE(6),  QUELLARY_SKELETON_NODE(7),  QUELLARY_SKELETON_NODE(8),
            QUELLARY_SKELETON_NODE(9),  QUELLARY_SKELETON_NODE(10), QUELLARY_SKELETON_NODE(11),
            QUELLARY_SKELETON_NODE(12), QUELLARY_SKELETON_NODE(13), QUELLARY_SKELETON_NODE(14),
            QUELLARY_SKELETON_NODE(15), QUELLARY_SKELETON_NODE(16), QUELLARY_SKELETON_NODE(17),
            QUELLARY_SKELETON_NODE(18), QUELLARY_SKELETON_NODE(19), QUELLARY_SKELETON_NODE(20),
            QUELLARY_SKELETON_NODE(21), QUELLARY_SKELETON_NODE(22), QUELLARY_SKELETON_NODE(23),
        });
    return description;
}

#undef QUELLARY_SKELETON_NODE

namespace {

// Binding this reference builds the description during static initialization instead of at the
// first call from elsewhere.
[[maybe_unused]] TClassDescription& s_SkeletonDescription = TSkeleton::GetDescription();

} // namespace

// A pair with key 0 and a null node maps nothing, since Evaluate skips null nodes whatever their
// key.
TSkeleton::TSkeleton() : TNodeObject(ClassNames::TSkeleton)
{
    // Images carry all 24 node words whatever the count.
    for (int i = 0; i < MaxNodes; ++i)
        nodeMap[i] = TNodePair{0, nullptr};
    for (int b = 0; b < MaxBones; ++b)
        boneKeys[b] = TAnimationKey::Zero();
}

// The destination is given as a register name and stored as an index: 33 is stored as 1. The
// source is stored as given, so 3 names animation slot 3 and 33 names register 1. Callers should
// keep destinations within 32..39, as there are 8 registers.
int TSkeleton::AddAnimationBlend(int destination, int source)
{
    // A reference, so the increment at the end updates the function itself. The index returned is
    // the count before that increment.
    int& count = function.instructionCount;
    if (count < 0 || count >= TSkeletonFunction::MaxInstructions)
    {
        LOG_ERROR("TSkeleton::AddAnimationBlend(): error: ", "the function holds %d instructions, at most %d", count,
                  TSkeletonFunction::MaxInstructions);
        return -1;
    }
    TSkeletonInstruction& instruction = function.aInstruction[count];
    instruction.operation = TSkeletonInstruction::Copy;
    instruction.destination = static_cast<int8_t>(destination - RegisterBase);
    instruction.sourceA = static_cast<int8_t>(source);
    instruction.sourceB = -1;
    instruction.parameter = 0.0f;
    return count++;
}

// The smaller count bounds both arrays: 40 bones in the data and 32 in the pose give 32. If either
// record is absent the answer is 0.
int TSkeleton::__GetBoneCount() const
{
    const int data = pSkeletonData ? pSkeletonData->GetBoneCount() : 0;
    const int pose = pSkeletonPose ? pSkeletonPose->GetBoneCount() : 0;
    return data < pose ? data : pose;
}

TSkeletonPose* TSkeleton::__GetWritablePose() const
{
    TSkeletonPose* pose = pSkeletonPose;
    return pose && pose->HasBlock() && pSkeletonData ? pose : nullptr;
}

void TSkeleton::__EvaluatePose(bool requests)
{
    // With no instructions, or a negative count, the bones take their bind matrices, and the
    // joints and hierarchy are still applied.
    const int count = function.instructionCount;
    if (count > 0)
        __EvaluateBlend(requests);
    else
        __ResetPose(true);
}

void TSkeleton::Evaluate(int evaluateFlags)
{
    // Requested before the check below, which needs the pose's block. If the block is not there
    // yet, this call leaves the nodes as they are.
    if (pSkeletonPose)
        pSkeletonPose->Request();
    TSkeletonPose* pose = __GetWritablePose();
    if (!pose)
        return;
    if (evaluateFlags & EvaluatePose)
        __EvaluatePose(true);
    // The evaluation writes the back arrays. Where front and back are separate, flags of 2 compute
    // a pose but give the nodes the front matrices, while 3 gives them the pose just computed.
    const TMatrix* models = (evaluateFlags & EvaluateFromBack) ? pose->backModel : pose->frontModel;
    const int bones = __GetBoneCount();
    int pairs = nodeMap.Count();
    if (pairs > MaxNodes)
        pairs = MaxNodes;
    for (int i = 0; i < pairs; ++i)
    {
        const TNodePair& pair = nodeMap[i];
        // A bad pair is skipped without ending the loop, so the pairs after it still drive their
        // nodes.
        if (!pair.value || pair.key < 0 || pair.key >= bones)
            continue;
        // Set before UpdateTransform so that the update works from the new matrix.
        pair.value->localMatrix = models[pair.key];
        pair.value->UpdateTransform(TName());
    }
}
