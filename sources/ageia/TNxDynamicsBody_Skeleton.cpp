/*
 * Ties a body to a skeleton joint or attachment and writes the body's pose back into it. The two
 * setters store the skeleton, an index code and a binding matrix taken from the current poses;
 * __WriteSkeleton later multiplies that binding with a new body pose. The sign and size of
 * skeletonJoint tell joints, attachments and unbound bodies apart.
 */
#include "ageia/TNxDynamicsBody.h"

#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsSkeletonAccess.h"
#include "engine/system/nodes/TNode.h"

namespace {

// Inverse of the joint's matrix x the skeleton node's world matrix x the
// inverse of the body node's world matrix.
TMatrix Binding(TDynamicsSkeletonAccess* access, TSkeleton* skeleton, int joint, const TMatrix& bodyWorld)
{
    // The binding holds the offset at the time of the call, so both nodes must already stand in
    // their matching poses.
    const TMatrix jointToWorld = TMatrix::MultiplyAffine(TMatrix::InvertRigid(access->GetJointMatrix(skeleton, joint)),
                                                         access->GetNodeWorldMatrix(skeleton));
    return TMatrix::MultiplyInverseRigid(jointToWorld, bodyWorld);
}

} // namespace

void TNxDynamicsBody::SetSkeletonJoint(TSkeleton* skeleton, TSkeletonBone* joint)
{
    pSkeleton = skeleton;
    // Stays -1, which IsBound rejects, if a step below fails.
    skeletonJoint = -1;
    TDynamicsSkeletonAccess* access = g_DynamicsSkeletonAccess;
    if (!access || !skeleton)
        return;
    const int index = access->FindJoint(skeleton, joint);
    if (index < 0)
    {
        LOG_ERROR("TNxDynamicsBody::SetSkeletonJoint(): error: ", "Can't find joint index for '%s' on skeleton '%s'.",
                  access->GetJointName(joint), access->GetDataName(skeleton));
        return;
    }
    skeletonJoint = index;
    binding = Binding(access, skeleton, index, GetNodeOrRoot()->worldMatrix);
}

void TNxDynamicsBody::SetSkeletonAttachment(TSkeleton* skeleton, TSkeletonAttachmentRequest* request)
{
    pSkeleton = skeleton;
    TDynamicsSkeletonAccess* access = g_DynamicsSkeletonAccess;
    if (!access || !skeleton || !request)
        return;
    const int entry = access->FindAttachment(skeleton, request->name);
    // Entries are stored from -10 downwards: entry 0 becomes -10 and entry 3 becomes -13. An entry
    // not found gives -9, which counts as unbound.
    skeletonJoint = -((entry < 0 ? -1 : entry) + 10);
    if (request->joint >= 0 && request->joint < access->GetJointCount(skeleton))
        binding = Binding(access, skeleton, request->joint, GetNodeOrRoot()->worldMatrix);
    request->state = 2;
}

bool TNxDynamicsBody::IsBound() const
{
    return pSkeleton && (skeletonJoint >= 0 || skeletonJoint <= -10);
}

void TNxDynamicsBody::__WriteSkeleton(const TMatrix& bodyPose)
{
    TDynamicsSkeletonAccess* access = g_DynamicsSkeletonAccess;
    if (!access || !IsBound() || !access->RequestData(pSkeleton))
        return;
    const TMatrix pose = TMatrix::Multiply(binding, bodyPose);
    // Indices come from images: writes outside the skeleton's arrays are
    // skipped.
    if (skeletonJoint >= 0)
    {
        // Joints are written relative to the skeleton's node, attachments with the pose as it
        // stands.
        if (skeletonJoint < access->GetJointCount(pSkeleton))
            access->WriteJointPose(pSkeleton, skeletonJoint,
                                   TMatrix::MultiplyInverseRigid(pose, access->GetNodeWorldMatrix(pSkeleton)));
        return;
    }
    // Undoes the attachment code: -13 gives entry 3.
    const int entry = -(skeletonJoint + 10);
    if (entry < access->GetAttachmentCount(pSkeleton))
        access->WriteAttachment(pSkeleton, entry, pose);
}
