#pragma once
// TSkeletonPose: the posed bones of one skeleton, a resource (class type 54,
// resource kind 9). Loading allocates one block of four arrays of n
// matrices: the front model and front local arrays, which nodes and skinning
// read, and the back model and back local arrays, which the evaluation
// writes. The skeleton manager's main-thread step exchanges the pairs. A
// pose that is not loaded has no block and is left alone by everyone.
//
// Up to 24 joints let game code steer bones: each names a bone, a type and a
// matrix (types in TSkeleton.h).

#include "core/math/TMatrix.h"
#include "core/system/TName.h"
#include "engine/render/animation/TAnimationKey.h"
#include "engine/system/resources/TResource.h"

#include <cstdint>

class TSkeleton;

struct TSkeletonJoint
{
    TName name;
    int32_t bone;
    int32_t type;
    TMatrix matrix;
    // The bone an aiming joint looks at.
    int32_t secondBone;
};

static_assert(sizeof(TSkeletonJoint) == 80, "a joint record is 80 bytes");

class TSkeletonPose : public TResource
{
public:
    static constexpr uint16_t TypeId = 54;
    static constexpr int MaxBones = 60;
    static constexpr int MaxJoints = 24;

    TSkeletonPose() { kind = KindSkeleton; }
    TSkeletonPose(const TSkeletonPose& other);
    ~TSkeletonPose() override;

    // Allocates the block of 4 n identity matrices and marks the pose loaded.
    int OnResourceLoad() override;
    // Frees the block and clears the five pointers.
    int OnResourceUnload() override;

    // The index of the joint with that name, -1 when none.
    int FindJoint(TName jointName) const;
    // Copies the matrix into the joint; an index outside the joints is
    // refused with a log line.
    void SetJointMatrix(int index, const TMatrix& matrix);

    bool HasBlock() const { return block != nullptr; }
    // The bone count held to 0..60.
    int GetBoneCount() const;
    // The joint count held to 0..24.
    int GetJointCount() const;
    // Forgets the block an image carried and leaves the record unloaded.
    void __ResetRuntime();

    static TClassDescription& GetDescription();

    TAnimationKey rootKey{};
    TSkeleton* pSkeleton = nullptr;
    int32_t complete = 0;
    int32_t boneCount = 0;
    TMatrix* block = nullptr;
    TMatrix* frontModel = nullptr;
    TMatrix* frontLocal = nullptr;
    TMatrix* backModel = nullptr;
    TMatrix* backLocal = nullptr;
    int32_t jointCount = 0;
    TSkeletonJoint joints[MaxJoints] = {};

private:
    void _FreeBlock();
};
