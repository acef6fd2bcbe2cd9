#pragma once
// TSkeletonData: the bones of a skeleton, a resource (class type 51,
// resource kind 9) that stands in cluster images: up to 60 bones, parents
// before their children, each with its inverse bind matrix and its bind
// matrix relative to the parent.
//
// TSkeletonMeshData (class type 52): how a skinned mesh data's bones map to
// the bones of a skeleton data, and the skeleton last drawn with it.
//
// Counts and indices come from images and are held to what the records
// hold: GetBoneCount limits the count, GetParent answers -1 for a parent
// that is not an earlier bone, GetMeshBoneCount limits the mesh's count.

#include "core/math/TMatrix.h"
#include "core/system/TName.h"
#include "engine/system/resources/TResource.h"

#include <cstdint>

class TMeshData;
class TSkeleton;

struct TSkeletonBone
{
    TName name;
    // -1 for a root.
    int16_t parent;
    int16_t reserved;
    TMatrix inverseBind;
    // Relative to the parent.
    TMatrix bindLocal;
};

static_assert(sizeof(TSkeletonBone) == 136, "a bone record is 136 bytes");

class TSkeletonData : public TResource
{
public:
    static constexpr uint16_t TypeId = 51;
    static constexpr int MaxBones = 60;

    TSkeletonData() { kind = KindSkeleton; }
    TSkeletonData(const TSkeletonData& other);

    // The bone count held to 0..60.
    int GetBoneCount() const;
    // The bone's parent, or -1 for a root and for a parent that is not an
    // earlier bone.
    int GetParent(int bone) const;

    static TClassDescription& GetDescription();

    int32_t boneCount = 0;
    TSkeletonBone bones[MaxBones];
};

struct TSkeletonMeshData
{
    static constexpr uint16_t TypeId = 52;
    static constexpr int MaxBones = 60;

    // The mesh bone count held to 0..60.
    int GetMeshBoneCount() const;

    static TClassDescription& GetDescription();

    TMeshData* pMeshData = nullptr;
    TSkeletonData* pSkeletonData = nullptr;
    int32_t meshBoneCount = 0;
    // Carried in images; not read here.
    uint8_t carried[244] = {};
    // Mesh bone k is skeleton bone boneMap[k].
    uint8_t boneMap[MaxBones] = {};
    // Set by the skinning plug-in.
    TSkeleton* pLastSkeleton = nullptr;
};
