/*
 * Describes skeleton data and skinned mesh mappings to the cluster system and gives bounded access
 * to their counts and parents. Code that walks the bones should use these getters and not the raw
 * fields, which may hold anything an image contained.
 */
#include "engine/render/animation/TSkeletonData.h"

#include "core/cluster/TClassDescription.h"
#include "engine/render/meshes/TMeshData.h"

#include <cstddef>
#include <cstring>

TClassDescription& TSkeletonData::GetDescription()
{
    static const TSkeletonData prototype;
    static TClassDescription description("TSkeletonData", TypeId, sizeof(TSkeletonData), &prototype, 1,
                                         {TResource::DependenciesField(), TResource::DependentsField()});
    return description;
}

TClassDescription& TSkeletonMeshData::GetDescription()
{
    static TClassDescription description(
        "TSkeletonMeshData", TypeId, sizeof(TSkeletonMeshData), nullptr, 0,
        {
            TFieldDescription(TFieldDescription::Pointer, "TSkeletonMeshData::pMeshData",
                              offsetof(TSkeletonMeshData, pMeshData), TMeshData::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TSkeletonMeshData::pSkeletonData",
                              offsetof(TSkeletonMeshData, pSkeletonData), TSkeletonData::TypeId),
        });
    return description;
}

namespace {

[[maybe_unused]] TClassDescription& s_Data = TSkeletonData::GetDescription();
[[maybe_unused]] TClassDescription& s_MeshData = TSkeletonMeshData::GetDescription();

} // namespace

TSkeletonData::TSkeletonData(const TSkeletonData& other) : TResource(other), boneCount(other.boneCount)
{
    // Copies all 60 records, whatever boneCount says.
    memcpy(bones, other.bones, sizeof(bones));
}

int TSkeletonData::GetBoneCount() const
{
    // A stored count of 70 gives 60, and -1 gives 0.
    return boneCount < 0 ? 0 : boneCount > MaxBones ? MaxBones : boneCount;
}

int TSkeletonData::GetParent(int bone) const
{
    // For bone 5, a stored parent of 2 is returned, while 5 or 9 gives -1. A pass in index order
    // therefore always finds the parent done first. The bone index itself is not checked and must
    // be within 0..59.
    const int parent = bones[bone].parent;
    return parent >= 0 && parent < bone ? parent : -1;
}

int TSkeletonMeshData::GetMeshBoneCount() const
{
    return meshBoneCount < 0 ? 0 : meshBoneCount > MaxBones ? MaxBones : meshBoneCount;
}
