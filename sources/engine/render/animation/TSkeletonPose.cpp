/*
 * Owns the matrix memory of a pose and guards access to its joints. Loading makes one allocation
 * and points the four arrays into it, and unloading frees it through the block pointer alone,
 * since the other four may have been exchanged. Counts can come from an image, so code here reads
 * them through the clamping getters.
 */
#include "engine/render/animation/TSkeletonPose.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/TSystemLog.h"
#include "core/system/TrackedMemory.h"
#include "engine/render/animation/TSkeleton.h"

#include <cstddef>
#include <cstring>

TClassDescription& TSkeletonPose::GetDescription()
{
    static const TSkeletonPose prototype;
    static TClassDescription description(
        "TSkeletonPose", TypeId, sizeof(TSkeletonPose), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TSkeletonPose::pSkeleton",
                              offsetof(TSkeletonPose, pSkeleton), TSkeleton::TypeId),
            TResource::DependenciesField(),
            TResource::DependentsField(),
        });
    return description;
}

namespace {

// Calls GetDescription during static initialisation, so the description exists without waiting for
// a first use.
[[maybe_unused]] TClassDescription& s_SkeletonPoseDescription = TSkeletonPose::GetDescription();

} // namespace

// The five matrix pointers and complete keep their defaults: two poses sharing a block would free
// it twice.
TSkeletonPose::TSkeletonPose(const TSkeletonPose& other)
    : TResource(other), rootKey(other.rootKey), pSkeleton(other.pSkeleton), boneCount(other.boneCount),
      jointCount(other.jointCount)
{
    memcpy(joints, other.joints, sizeof(joints));
}

TSkeletonPose::~TSkeletonPose()
{
    _FreeBlock();
}

void TSkeletonPose::_FreeBlock()
{
    if (block)
        TrackedFree(block);
    block = frontModel = frontLocal = backModel = backLocal = nullptr;
}

// Frees nothing, so calling it on a pose that owns a block leaks that block.
void TSkeletonPose::__ResetRuntime()
{
    block = frontModel = frontLocal = backModel = backLocal = nullptr;
    repository = nullptr;
    state = StateUnloaded;
    complete = 0;
}

int TSkeletonPose::GetBoneCount() const
{
    return boneCount < 0 ? 0 : boneCount > MaxBones ? MaxBones : boneCount;
}

int TSkeletonPose::GetJointCount() const
{
    return jointCount < 0 ? 0 : jointCount > MaxJoints ? MaxJoints : jointCount;
}

int TSkeletonPose::OnResourceLoad()
{
    // A second load without an unload would otherwise leak the first block.
    _FreeBlock();
    const int n = GetBoneCount();
    // A pose without bones is still marked loaded but has no block, so loaded does not imply
    // HasBlock.
    if (n > 0)
    {
        block = static_cast<TMatrix*>(TrackedMalloc(static_cast<size_t>(n) * 4 * sizeof(TMatrix)));
        for (int i = 0; i < 4 * n; ++i)
            block[i] = TMatrix(1.0f);
        // For n = 2 the arrays start at matrices 0, 2, 4 and 6 of the block's 8.
        frontModel = block;
        backModel = block + n;
        frontLocal = block + 2 * n;
        backLocal = block + 3 * n;
    }
    SetLoaded(TResource::Loaded, TResource::KeepPages);
    return 0;
}

int TSkeletonPose::OnResourceUnload()
{
    _FreeBlock();
    return 0;
}

int TSkeletonPose::FindJoint(TName jointName) const
{
    for (int j = 0; j < GetJointCount(); ++j)
        if (joints[j].name == jointName)
            return j;
    return -1;
}

void TSkeletonPose::SetJointMatrix(int index, const TMatrix& matrix)
{
    if (index < 0 || index >= GetJointCount())
    {
        LOG_ERROR("TSkeletonPose::SetJointMatrix(): error: ", "'%s': no joint %d (%d joints)", name.asChar(), index,
                  GetJointCount());
        return;
    }
    joints[index].matrix = matrix;
}
