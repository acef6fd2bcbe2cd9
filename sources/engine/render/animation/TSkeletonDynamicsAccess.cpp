/*
 * Gives outside code access to a skeleton through static calls that accept a null skeleton. The
 * joint calls work on the bones of the skeleton data, while the attachment calls work on what the
 * pose calls joints, so indices of the two kinds must not be mixed. Missing records give neutral
 * answers: 0, -1, an empty name or TMatrix(1.0f).
 */
#include "engine/render/animation/TSkeletonDynamicsAccess.h"

#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonData.h"
#include "engine/render/animation/TSkeletonPose.h"
#include "engine/system/nodes/TNode.h"

namespace {

TSkeletonData* DataOf(TSkeleton* skeleton)
{
    return skeleton ? skeleton->pSkeletonData : nullptr;
}

TSkeletonPose* PoseOf(TSkeleton* skeleton)
{
    return skeleton ? skeleton->pSkeletonPose : nullptr;
}

} // namespace

bool TSkeletonDynamicsAccess::RequestData(TSkeleton* skeleton)
{
    TSkeletonData* data = DataOf(skeleton);
    // True only when Request answers 0; without data it is false.
    return data && data->Request() == 0;
}

int TSkeletonDynamicsAccess::GetJointCount(TSkeleton* skeleton)
{
    TSkeletonData* data = DataOf(skeleton);
    return data ? data->GetBoneCount() : 0;
}

int TSkeletonDynamicsAccess::FindJoint(TSkeleton* skeleton, TSkeletonBone* joint)
{
    TSkeletonData* data = DataOf(skeleton);
    if (!data || !joint)
        return -1;
    // Bones are matched by address, not by name, so a copy of a bone record gives -1.
    for (int b = 0; b < data->GetBoneCount(); ++b)
        if (&data->bones[b] == joint)
            return b;
    return -1;
}

TMatrix TSkeletonDynamicsAccess::GetJointMatrix(TSkeleton* skeleton, int index)
{
    if (index < 0 || index >= GetJointCount(skeleton))
        return TMatrix(1.0f);
    // This is the inverse bind matrix, not the current pose.
    return DataOf(skeleton)->bones[index].inverseBind;
}

const char* TSkeletonDynamicsAccess::GetJointName(TSkeletonBone* joint)
{
    return joint ? joint->name.asChar() : "";
}

const char* TSkeletonDynamicsAccess::GetDataName(TSkeleton* skeleton)
{
    TSkeletonData* data = DataOf(skeleton);
    return data ? data->name.asChar() : "";
}

TMatrix TSkeletonDynamicsAccess::GetNodeWorldMatrix(TSkeleton* skeleton)
{
    return skeleton ? skeleton->GetNodeOrRoot()->worldMatrix : TMatrix(1.0f);
}

void TSkeletonDynamicsAccess::WriteJointPose(TSkeleton* skeleton, int index, const TMatrix& pose)
{
    TSkeletonPose* target = skeleton ? skeleton->__GetWritablePose() : nullptr;
    // The limit is the smaller of the data's and the pose's bone counts. With 40 bones in the data
    // and 32 in the pose, index 35 passes GetJointMatrix but is ignored here.
    if (!target || index < 0 || index >= skeleton->__GetBoneCount())
        return;
    target->frontModel[index] = pose;
    // Both arrays take the matrix, so Evaluate reads the same one with or without
    // EvaluateFromBack. The second write is skipped when there is no back array or both are the
    // same.
    if (target->backModel && target->backModel != target->frontModel)
        target->backModel[index] = pose;
}

int TSkeletonDynamicsAccess::GetAttachmentCount(TSkeleton* skeleton)
{
    TSkeletonPose* pose = PoseOf(skeleton);
    return pose ? pose->GetJointCount() : 0;
}

int TSkeletonDynamicsAccess::FindAttachment(TSkeleton* skeleton, TName name)
{
    TSkeletonPose* pose = PoseOf(skeleton);
    return pose ? pose->FindJoint(name) : -1;
}

void TSkeletonDynamicsAccess::WriteAttachment(TSkeleton* skeleton, int index, const TMatrix& matrix)
{
    TSkeletonPose* pose = PoseOf(skeleton);
    if (pose && index >= 0 && index < pose->GetJointCount())
        pose->SetJointMatrix(index, matrix);
}
