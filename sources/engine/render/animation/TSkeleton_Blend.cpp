// The blend function: the bone pass, the root pass and the bind pose.
#include "engine/render/animation/TAnimation.h"
#include "engine/render/animation/TAnimationData.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonData.h"
#include "engine/render/animation/TSkeletonPose.h"

namespace {

// An animation slot that can be sampled: set, with loaded data.
const TAnimation* SlotAnimation(const TSkeletonFunction& function, int slot)
{
    // Slot numbers come straight from instructions, so a source of -1 or one past the last slot
    // ends here as no animation.
    if (slot < 0 || slot >= TSkeletonFunction::MaxAnimations)
        return nullptr;
    const TAnimation* animation = function.aAnimation[slot];
    return animation && animation->HasLoadedData() ? animation : nullptr;
}

bool IsRegister(int index)
{
    return index >= 0 && index < TSkeleton::RegisterCount;
}

// The model matrix of a key: its rotation with rows scaled by the scale and
// the position as the translation row.
TMatrix KeyMatrix(const TAnimationKey& key)
{
    TMatrix m;
    m.SetQuaternion(key.GetRotation());
    const float scale[3] = {key.scale.x, key.scale.y, key.scale.z};
    // Row r is multiplied by scale component r: a scale of (2, 1, 1) doubles m[0], m[1] and m[2],
    // the x axis, and leaves the other rows alone.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.m[row * 4 + column] *= scale[row];
    m.SetRow(3, key.position);
    return m;
}

} // namespace

// Sources from RegisterBase up name registers, lower ones animation slots. False means there is
// nothing to read, such as an animation without a track for the bone, and key is then left
// unchanged.
bool TSkeleton::_FetchBone(int source, int bone, const TAnimationKey* registers, TAnimationKey& key) const
{
    if (source >= RegisterBase)
    {
        if (!IsRegister(source - RegisterBase))
            return false;
        key = registers[source - RegisterBase];
        return true;
    }
    const TAnimation* animation = SlotAnimation(function, source);
    const int track = animation ? animation->GetTrack(bone) : -1;
    if (track < 0)
        return false;
    key = animation->pAnimationData->SampleKey(track, animation->time);
    // Weights are indexed by track, not by bone. The sample is blended from the zero key by its
    // track's weight, so a smaller weight contributes less when keys are added.
    if (const TAnimationTrackWeights* weights = animation->pTrackWeights)
        key = TAnimationKey::Interpolate(TAnimationKey::Zero(), key, weights->weights[track]);
    return true;
}

// Unlike a bone, the root is not sampled at a time: the data's one root key is taken and its
// position scaled by the rate. At rate 0.5 a position x of 4 gives 2, while rotation and scale
// stay as stored.
bool TSkeleton::_FetchRoot(int source, const TAnimationKey* registers, TAnimationKey& key) const
{
    if (source >= RegisterBase)
    {
        if (!IsRegister(source - RegisterBase))
            return false;
        key = registers[source - RegisterBase];
        return true;
    }
    const TAnimation* animation = SlotAnimation(function, source);
    if (!animation)
        return false;
    key = animation->pAnimationData->rootKey;
    key.position.x *= animation->rate;
    key.position.y *= animation->rate;
    key.position.z *= animation->rate;
    return true;
}

// Runs the function's instructions in order over the registers, with fetch deciding whether a
// source means a bone or the root. An instruction with a bad destination, an unknown operation or
// an unreadable first source is skipped and the rest still run. The result tells whether register
// 0, the output, was written.
template <class Fetch>
bool TSkeleton::_Run(TAnimationKey* registers, Fetch fetch) const
{
    bool written = false;
    int count = function.instructionCount;
    if (count > TSkeletonFunction::MaxInstructions)
        count = TSkeletonFunction::MaxInstructions;
    for (int i = 0; i < count; ++i)
    {
        const TSkeletonInstruction& instruction = function.aInstruction[i];
        const int destination = instruction.destination;
        if (!IsRegister(destination) || instruction.operation > TSkeletonInstruction::InterpolateKeys)
            continue;
        TAnimationKey a, b;
        if (!fetch(instruction.sourceA, registers, a))
            continue;
        TAnimationKey& target = registers[destination];
        if (destination == 0)
            written = true;
        // A second source of -1 means none, and b keeps its default key. Any other second source
        // that cannot be read turns the instruction into a plain copy of a, even for Accumulate,
        // which then replaces the target instead of adding to it.
        if (instruction.sourceB != -1 && !fetch(instruction.sourceB, registers, b))
        {
            target = a;
            continue;
        }
        switch (instruction.operation)
        {
        case TSkeletonInstruction::Copy:
            target = a;
            break;
        case TSkeletonInstruction::Accumulate:
            // The target is also an input here, so its value before this instruction matters.
            target = TAnimationKey::Add(a, target);
            break;
        case TSkeletonInstruction::AddKeys:
            target = TAnimationKey::Add(a, b);
            break;
        default:
            target = TAnimationKey::Interpolate(a, b, instruction.parameter);
            break;
        }
    }
    return written;
}

void TSkeleton::__EvaluateBlend(bool requests)
{
    // Requests are optional because a load must not start on a worker thread.
    if (requests)
    {
        if (pSkeletonPose)
            pSkeletonPose->Request();
        for (TAnimation* animation : function.aAnimation)
            if (animation && animation->pAnimationData)
                animation->pAnimationData->Request();
    }
    TSkeletonPose* pose = __GetWritablePose();
    if (!pose)
        return;
    pose->complete = 0;
    TAnimationKey registers[RegisterCount] = {};
    const int bones = __GetBoneCount();
    for (int b = 0; b < bones; ++b)
    {
        // Only register 1 is refilled per bone. The others keep what the previous bone left, so a
        // function that accumulates has to write its target first.
        registers[1] = boneKeys[b];
        const bool written = _Run(registers, [this, b](int source, const TAnimationKey* r, TAnimationKey& key) {
            return _FetchBone(source, b, r, key);
        });
        // These matrices are still relative to the parent bone. A bone for which nothing reached
        // register 0, say with no animation loaded, takes its bind pose.
        pose->backModel[b] = written ? KeyMatrix(registers[0]) : pSkeletonData->bones[b].bindLocal;
    }
    // Runs after the whole loop, as it multiplies bones by their parents and needs them all filled
    // in.
    __ApplyJoints();
    // The same instructions run once more for the root, now with the skeleton's own root key in
    // register 1.
    registers[1] = rootKey;
    _Run(registers,
         [this](int source, const TAnimationKey* r, TAnimationKey& key) { return _FetchRoot(source, r, key); });
    pose->rootKey = registers[0];
}

// Without pass the back matrices stay relative to their parents and complete stays 0, so the
// hierarchy still has to be applied.
void TSkeleton::__ResetPose(bool pass)
{
    TSkeletonPose* pose = __GetWritablePose();
    if (!pose)
        return;
    pose->complete = 0;
    const int bones = __GetBoneCount();
    for (int b = 0; b < bones; ++b)
        pose->backModel[b] = pSkeletonData->bones[b].bindLocal;
    if (pass)
        __ApplyJoints();
}
