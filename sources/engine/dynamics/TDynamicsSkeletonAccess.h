#pragma once
// What a dynamics body needs of the skeleton it drives: its joints (the bones
// of its skeleton data), the pose arrays it writes and its attachment entries
// (the joint records of its pose, which game code steers). The skeleton's owner installs
// the program's one access object in g_DynamicsSkeletonAccess; without one
// bodies bind to and write nothing.

#include "core/math/TMatrix.h"
#include "core/system/TName.h"

class TSkeleton;
struct TSkeletonBone;

class TDynamicsSkeletonAccess
{
public:
    virtual ~TDynamicsSkeletonAccess() = default;
    // Requests the skeleton's data resource; true when it is loaded.
    virtual bool RequestData(TSkeleton* skeleton) = 0;
    virtual int GetJointCount(TSkeleton* skeleton) = 0;
    // Index of the joint among the skeleton data's joints (by identity), or -1.
    virtual int FindJoint(TSkeleton* skeleton, TSkeletonBone* joint) = 0;
    virtual TMatrix GetJointMatrix(TSkeleton* skeleton, int index) = 0;
    virtual const char* GetJointName(TSkeletonBone* joint) = 0;
    // The name of the skeleton's data.
    virtual const char* GetDataName(TSkeleton* skeleton) = 0;
    virtual TMatrix GetNodeWorldMatrix(TSkeleton* skeleton) = 0;
    // Writes a joint's pose into the pose resource's current array and, when
    // it keeps one, its second array.
    virtual void WriteJointPose(TSkeleton* skeleton, int index, const TMatrix& pose) = 0;
    virtual int GetAttachmentCount(TSkeleton* skeleton) = 0;
    // Index of the attachment entry of that name, or -1.
    virtual int FindAttachment(TSkeleton* skeleton, TName name) = 0;
    virtual void WriteAttachment(TSkeleton* skeleton, int index, const TMatrix& matrix) = 0;
};

inline TDynamicsSkeletonAccess* g_DynamicsSkeletonAccess = nullptr;
