// The joint-and-hierarchy pass over a pose's back arrays.
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonData.h"
#include "engine/render/animation/TSkeletonPose.h"
#include "engine/system/nodes/TNode.h"

#include <cstring>

namespace {

// Bone i's x row points at bone j, its z row stays, y = z x x; the
// translation stays.
TMatrix Aim(const TMatrix& from, const TMatrix& to)
{
    // With from at the origin, to at (0, 3, 0) and a z row of (0, 0, 1), x becomes (0, 1, 0) and y
    // becomes (-1, 0, 0).
    TMatrix aimed = from;
    TVector x = TVector::Normalized(TVector::Subtract(to.GetRow(3), from.GetRow(3)));
    const TVector z = from.GetRow(2);
    TVector y = TVector::Cross(z, x);
    // The fourth column of an axis row must be 0 for the matrix to stay affine.
    x.w = 0.0f;
    y.w = 0.0f;
    aimed.SetRow(0, x);
    aimed.SetRow(1, y);
    return aimed;
}

} // namespace

// Expects parent-relative matrices in backModel and turns them into model-space ones. Joints that
// change a bone come first, so its children inherit the change; aiming joints come last because
// they need final positions.
void TSkeleton::__ApplyJoints()
{
    TSkeletonPose* pose = __GetWritablePose();
    if (!pose)
        return;
    const int bones = __GetBoneCount();
    TMatrix* model = pose->backModel;
    TMatrix* local = pose->backLocal;
    const int joints = pose->GetJointCount();
    // Marks bones whose matrix is already in model space, so that the hierarchy loop does not
    // multiply them by their parent again.
    bool absolute[MaxBones] = {};
    const auto valid = [bones](int bone) { return bone >= 0 && bone < bones; };

    if (!(flags & FlagNoJoints))
    {
        for (int j = 0; j < joints; ++j)
        {
            const TSkeletonJoint& joint = pose->joints[j];
            if (!valid(joint.bone))
                continue;
            TMatrix& target = model[joint.bone];
            switch (joint.type)
            {
            case JointWorld:
            case JointAbsolute:
                // This leaves the switch only: the bone keeps its animated matrix and follows its
                // parent.
                if (flags & FlagNoAbsoluteJoints)
                    break;
                absolute[joint.bone] = true;
                // A world joint is taken back through the node's world matrix: with an unrotated
                // node at x = 10, a joint at x = 12 puts the bone at x = 2.
                target = joint.type == JointAbsolute
                             ? joint.matrix
                             : TMatrix::MultiplyInverseRigid(joint.matrix, GetNodeOrRoot()->worldMatrix);
                break;
            case JointReplace:
                target = joint.matrix;
                break;
            case JointAfter:
                // Vectors are rows, so the right-hand matrix acts last: here the joint acts in the
                // parent's space, and in JointBefore in the bone's own.
                target = TMatrix::MultiplyAffine(target, joint.matrix);
                break;
            case JointBefore:
                target = TMatrix::MultiplyAffine(joint.matrix, target);
                break;
            default:
                break;
            }
        }
    }

    // The two arrays are one from the third exchange after a load on.
    if (local != model)
        memcpy(local, model, sizeof(TMatrix) * bones);

    // Ascending order matters: model[parent] must already be in model space when a child uses it.
    // A last element of 0 also exempts a bone.
    for (int b = 0; b < bones; ++b)
    {
        const int parent = pSkeletonData->GetParent(b);
        if (absolute[b] || parent < 0 || model[b].m[15] == 0.0f)
            continue;
        model[b] = TMatrix::MultiplyAffine(model[b], model[parent]);
    }

    if (!(flags & FlagNoJoints))
    {
        for (int j = 0; j < joints; ++j)
        {
            const TSkeletonJoint& joint = pose->joints[j];
            if ((joint.type != JointAim && joint.type != JointAimBoth) || !valid(joint.bone) ||
                !valid(joint.secondBone))
                continue;
            const int i = joint.bone, k = joint.secondBone;
            // Children of an aimed bone are not recomputed; they keep the matrices from the loop
            // above.
            model[i] = Aim(model[i], model[k]);
            // Callers that cleared complete beforehand, as __EvaluateBlend does, get the aimed
            // matrix in the model array alone.
            if (pose->complete == 1)
                local[i] = model[i];
            if (joint.type == JointAimBoth)
            {
                // Aim keeps translations, so the second bone looks straight back at the first.
                model[k] = Aim(model[k], model[i]);
                if (pose->complete == 1)
                    local[k] = model[k];
            }
        }
    }
    pose->complete = 1;
}
