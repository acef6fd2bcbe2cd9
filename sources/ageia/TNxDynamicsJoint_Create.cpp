// Making and releasing a joint's SDK joint.
#include "ageia/TNxDynamicsJoint.h"

#include "ageia/TNxDynamicsBody.h"
#include "ageia/TNxPose.h"
#include "core/system/TSystemLog.h"
#include "engine/system/nodes/TNode.h"

#include <algorithm>

namespace {

// One default descriptor of each class, made on first use: the class
// identity a record's descriptor takes.
const NxJointDesc& DefaultOf(int type)
{
    // Filled one entry at a time as types are asked for. The type is used as an index unchecked,
    // so _CreateJoint turns away -1 before it calls this.
    static const NxJointDesc* defaults[NX_JOINT_COUNT] = {};
    if (!defaults[type])
        defaults[type] = NxGetUtilLib()->NxGetDefaultJointDesc(NxJointType(type));
    return *defaults[type];
}

// The direction expressed in the frame: its dot products with the frame's
// three axis rows, normalised.
NxVec3 InFrame(const TVector& direction, const TMatrix& frame)
{
    // A direction (0, 0, 1) in a frame whose row 0 is (0, 0, 1) gives (1, 0, 0).
    NxVec3 local(TVector::Dot(direction, frame.GetRow(0)), TVector::Dot(direction, frame.GetRow(1)),
                 TVector::Dot(direction, frame.GetRow(2)));
    const float length = local.magnitude();
    // A zero direction is returned as it is, to avoid dividing by zero.
    return length > 0 ? local * (1.0f / length) : local;
}

TVector Axis(const TMatrix& m, int row)
{
    TVector v = m.GetRow(row);
    v.w = 0;
    return v;
}

}  // namespace

void TNxDynamicsJoint::_CreateJoint(NxScene* scene)
{
    static const char* const Prefix = "TNxDynamicsJoint::_CreateJoint(): error: ";
    auto* bodyA = static_cast<TNxDynamicsBody*>(pBodyA);
    auto* bodyB = static_cast<TNxDynamicsBody*>(pBodyB);
    // These cases are quiet because the joint is either there already or can't be made yet; a
    // later enable may succeed. A bad kind, by contrast, is logged below.
    if (joint || !scene || !pNode || !pNode->IsEnabled() || !bodyA || !bodyA->actor)
        return;
    const int type = SdkTypeOf(kind);
    if (type < 0)
    {
        LOG_ERROR(Prefix, "joint '%s' is of kind %d, outside 0..%d; it has no SDK joint", pNode->GetPath(), kind,
                  KindCount - 1);
        return;
    }
    broken = 0;
    NxJointDesc& desc = Descriptor<NxJointDesc>();
    // Only the type is taken from the default. The remaining settings stay as loaded or as
    // _ReleaseJoint saved them.
    desc.type = DefaultOf(type).type;
    NxActor* actorA = bodyA->actor;
    NxActor* actorB = bodyB ? bodyB->actor : nullptr;
    desc.actor[0] = actorA;
    // A null second actor ties the joint to the world. This also happens when body B exists but
    // has no actor.
    desc.actor[1] = actorB;

    const TMatrix& world = pNode->worldMatrix;
    const bool fixed = kind == KindFixed;
    // Rebuilds the world poses the bodies had relative to the node when they were attached, moved
    // along with the node since then. A fixed joint uses the bodies' present node poses instead.
    TMatrix frameA = TMatrix::MultiplyAffine(localFrameA, world);
    TMatrix frameB = TMatrix::MultiplyAffine(localFrameB, world);
    if (fixed)
    {
        frameA = bodyA->GetNodeOrRoot()->worldMatrix;
        frameB = bodyB ? bodyB->GetNodeOrRoot()->worldMatrix : TMatrix(1.0f);
    }
    NxMat34 savedA, savedB;
    if (!fixed)
    {
        savedA = actorA->getGlobalPose();
        // The SDK turns the global anchor and axis into each actor's local space using its current
        // pose. The actors are therefore put into their attachment poses for the time of creation,
        // and their real poses are saved to be restored at the end.
        actorA->setGlobalPose(ToNxPose(frameA));
        if (actorB)
        {
            savedB = actorB->getGlobalPose();
            actorB->setGlobalPose(ToNxPose(frameB));
        }
    }
    NxUtilLib* util = NxGetUtilLib();
    util->NxJointDesc_SetGlobalAnchor(desc, ToNx(world.GetRow(3)));
    const bool d6 = kind == KindD6;
    // A D6 joint takes row 0 as its axis and row 1 as its normal; the others take row 2 and row 0.
    util->NxJointDesc_SetGlobalAxis(desc, ToNx(Axis(world, d6 ? 0 : 2)));
    if (d6 || !fixed)
    {
        const TVector normal = Axis(world, d6 ? 1 : 0);
        // Uses the same frames the actors were just moved to, so that normal, anchor and axis
        // agree.
        desc.localNormal[0] = InFrame(normal, frameA);
        if (bodyB)
            desc.localNormal[1] = InFrame(normal, frameB);
    }
    // Lets code that holds only the SDK joint find this record.
    desc.userData = this;
    joint = scene->createJoint(desc);
    // There is no early return here, because the actors still have to go back to their saved
    // poses.
    if (!joint)
        LOG_ERROR(Prefix, "the SDK refused the joint of '%s' (kind %d); it has none", pNode->GetPath(), kind);
    if (joint && limitPlaneCount != 0)
    {
        // Limits are stored in the node's frame, but the SDK takes them in world space. Points are
        // moved and turned, normals only turned: with an unrotated node at y = 2, the point (0, 0,
        // 1) becomes (0, 2, 1).
        const TVector point = world.TransformPoint(TVector(limitPoint[0], limitPoint[1], limitPoint[2], 1.0f));
        joint->setLimitPoint(ToNx(point), limitPoint[3] != 0.0f);
        for (int i = 0; i < std::clamp(limitPlaneCount, 0, MaxLimitPlanes); ++i)
        {
            const TJointLimitPlane& plane = limitPlanes[i];
            const TVector normal = world.RotateVector(TVector(plane.normal[0], plane.normal[1], plane.normal[2], 0));
            const TVector at = world.TransformPoint(TVector(plane.point[0], plane.point[1], plane.point[2], 1.0f));
            joint->addLimitPlane(ToNx(normal), ToNx(at), plane.restitution);
        }
    }
    if (!fixed)
    {
        actorA->setGlobalPose(savedA);
        if (actorB)
            actorB->setGlobalPose(savedB);
    }
}

void TNxDynamicsJoint::_ReleaseJoint()
{
    if (!joint)
        return;
    // The state must be saved before the release, which ends the SDK joint. Clearing the pointer
    // afterwards lets OnEnable make a new one from the saved descriptor.
    joint->saveToDesc(Descriptor<NxJointDesc>());
    joint->getScene().releaseJoint(*joint);
    joint = nullptr;
}

void TNxDynamicsJoint::__ClearRunTime(int index)
{
    // A pointer from a loaded image refers to nothing in this run, so it is dropped without a
    // release.
    joint = nullptr;
    if (limitPlaneCount < 0 || limitPlaneCount > MaxLimitPlanes)
    {
        // A count of -3 becomes 0 and a count of 9 becomes 4.
        const int32_t cut = limitPlaneCount < 0 ? 0 : MaxLimitPlanes;
        LOG_ERROR("TNxDynamicsJoint::__ClearRunTime(): error: ",
                  "joint %d has %d limit planes, outside 0..%d; it keeps %d", index, limitPlaneCount, MaxLimitPlanes,
                  cut);
        limitPlaneCount = cut;
    }
}
