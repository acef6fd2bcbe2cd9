#pragma once
// TSkeletonDynamicsAccess: how dynamics bodies reach skeletons. A body's
// joint is a bone of the skeleton's data, found by identity; its matrix is
// the bone's inverse bind matrix. A joint write lands in the pose's front
// model array, which nodes and skinning read, and in its back model array
// when that is a separate array, so the exchange of the main-thread step
// keeps it whichever of the two managers updates first. An attachment entry
// is one of the pose's joint records. Indices outside the arrays, skeletons
// without data and poses without their matrix block are left alone.
//
// The program's skeleton manager installs one in g_DynamicsSkeletonAccess.

#include "engine/dynamics/TDynamicsSkeletonAccess.h"

class TSkeletonDynamicsAccess : public TDynamicsSkeletonAccess
{
public:
    bool RequestData(TSkeleton* skeleton) override;
    int GetJointCount(TSkeleton* skeleton) override;
    int FindJoint(TSkeleton* skeleton, TSkeletonBone* joint) override;
    TMatrix GetJointMatrix(TSkeleton* skeleton, int index) override;
    const char* GetJointName(TSkeletonBone* joint) override;
    const char* GetDataName(TSkeleton* skeleton) override;
    TMatrix GetNodeWorldMatrix(TSkeleton* skeleton) override;
    void WriteJointPose(TSkeleton* skeleton, int index, const TMatrix& pose) override;
    int GetAttachmentCount(TSkeleton* skeleton) override;
    int FindAttachment(TSkeleton* skeleton, TName name) override;
    void WriteAttachment(TSkeleton* skeleton, int index, const TMatrix& matrix) override;
};
