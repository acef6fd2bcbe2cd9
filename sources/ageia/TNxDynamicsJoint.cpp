/*
 * Keeps a joint's record usable with and without a live SDK joint. Attaching a body stores its
 * pose relative to the joint's node, and creation later multiplies that pose back to world space,
 * so the node should stand in its intended place before bodies are attached. Enabling asks for the
 * SDK joint once body A has an actor, and disabling releases it. While it exists, anchor, axis and
 * break limits go straight to it; without it those setters change nothing.
 */
#include "ageia/TNxDynamicsJoint.h"

#include "ageia/TNxDynamicsBody.h"
#include "ageia/TNxDynamicsManager.h"
#include "ageia/TNxPose.h"
#include "core/cluster/TClassDescription.h"
#include "engine/system/nodes/TNode.h"

#include <algorithm>
#include <cstring>

TClassDescription& TNxDynamicsJoint::GetDescription()
{
    using F = TFieldDescription;
    // The description keeps the addresses of the prototype and the rules, so all of them are
    // static and are built before it.
    static const TNxDynamicsJoint prototype;
    // The SDK joint belongs to this run only.
    static const TRunTimeField runTime[] = {
        {"joint", offsetof(TNxDynamicsJoint, joint), sizeof(TNxDynamicsJoint::joint)},
    };
    static const TImageRules rules{runTime, {}, nullptr};
    static TClassDescription description(
        "TDynamicsJoint", TypeId, sizeof(TNxDynamicsJoint), &prototype, 1,
        {
            F(F::Pointer, "TNodeObject::pNode", offsetof(TNxDynamicsJoint, pNode), TNode::TypeId),
            F(F::Pointer, "pBodyA", offsetof(TNxDynamicsJoint, pBodyA), TDynamicsBody::TypeId),
            F(F::Pointer, "pBodyB", offsetof(TNxDynamicsJoint, pBodyB), TDynamicsBody::TypeId),
        },
        &rules);
    return description;
}

TNxDynamicsJoint::TNxDynamicsJoint() : TDynamicsJoint(TName("TDynamicsJoint")) {}

// The base is copied first and the assignment then fills the fields of this class. A field added
// to the class must be added to the assignment too, or copies will keep its default value.
TNxDynamicsJoint::TNxDynamicsJoint(const TNxDynamicsJoint& other) : TDynamicsJoint(other)
{
    *this = other;
}

TNxDynamicsJoint& TNxDynamicsJoint::operator=(const TNxDynamicsJoint& other)
{
    if (this == &other)
        return *this;
    pNode = other.pNode;
    typeName = other.typeName;
    joint = other.joint;
    pBodyA = other.pBodyA;
    pBodyB = other.pBodyB;
    kind = other.kind;
    std::copy(std::begin(other.limitPoint), std::end(other.limitPoint), limitPoint);
    limitPlaneCount = other.limitPlaneCount;
    // The count is copied as it is, but the planes only within the array: a count of 7 copies 4
    // planes. This matters for records that __ClearRunTime has not cut yet.
    const int planes = std::clamp(other.limitPlaneCount, 0, MaxLimitPlanes);
    std::copy(other.limitPlanes, other.limitPlanes + planes, limitPlanes);
    broken = other.broken;
    memcpy(descriptor, other.descriptor, sizeof(descriptor));
    localFrameA = other.localFrameA;
    localFrameB = other.localFrameB;
    std::copy(std::begin(other.spare), std::end(other.spare), spare);
    return *this;
}

const TMatrix& TNxDynamicsJoint::NodeWorld() const
{
    // Static because the function returns a reference, which has to outlive the call.
    static const TMatrix identity(1.0f);
    return pNode ? pNode->worldMatrix : identity;
}

int TNxDynamicsJoint::SdkTypeOf(int32_t engineKind)
{
    // The position in the table is the engine kind, so the order must follow the engine's kinds.
    // The value -1 tells callers that there is no SDK type.
    static constexpr int types[KindCount] = {
        NX_JOINT_CYLINDRICAL,   NX_JOINT_D6,        NX_JOINT_DISTANCE, NX_JOINT_FIXED,    NX_JOINT_POINT_ON_LINE,
        NX_JOINT_POINT_IN_PLANE, NX_JOINT_PRISMATIC, NX_JOINT_PULLEY,   NX_JOINT_REVOLUTE, NX_JOINT_SPHERICAL};
    return engineKind >= 0 && engineKind < KindCount ? types[engineKind] : -1;
}

void TNxDynamicsJoint::__ResetDescriptor()
{
    // Cleared in full first, since a kind's descriptor can be shorter than the field and would
    // leave the tail of the former one. An unknown kind ends with zeros.
    memset(descriptor, 0, sizeof(descriptor));
    const int type = SdkTypeOf(kind);
    if (type < 0)
        return;
    NxUtilLib* util = NxGetUtilLib();
    memcpy(descriptor, util->NxGetDefaultJointDesc(NxJointType(type)), util->NxGetJointDescSize(NxJointType(type)));
}

void TNxDynamicsJoint::OnEnable(int flag)
{
    if (!flag)
    {
        _ReleaseJoint();
        return;
    }
    auto* bodyA = static_cast<TNxDynamicsBody*>(pBodyA);
    // The scene comes from body A's actor. Without that actor nothing is made, and this method
    // doesn't try again until the next enable.
    if (!joint && bodyA && bodyA->actor)
        _CreateJoint(&bodyA->actor->getScene());
}

void TNxDynamicsJoint::OnTransform(TName cause)
{
    (void)cause;
    // Only a joint without body B follows its node. Node changes made while g_DynamicsUpdating is
    // set are not sent back to the SDK.
    if (pBodyB || !joint || g_DynamicsUpdating || !pNode)
        return;
    joint->setGlobalAnchor(ToNx(pNode->worldMatrix.GetRow(3)));
    // Row 2 is also the axis _CreateJoint uses for kinds other than D6.
    joint->setGlobalAxis(ToNx(pNode->worldMatrix.GetRow(2)));
}

void TNxDynamicsJoint::SetBodyA(TDynamicsBody* body)
{
    pBodyA = body;
    // The body's world matrix times the inverse of the node's: a body at x = 5 and an unrotated
    // node at x = 3 give an offset of 2. Null clears the body but leaves the old frame.
    if (body)
        localFrameA = TMatrix::MultiplyInverseRigid(body->GetNodeOrRoot()->worldMatrix, NodeWorld());
}

void TNxDynamicsJoint::SetBodyB(TDynamicsBody* body, const TMatrix& world)
{
    pBodyB = body;
    // The caller supplies the world matrix, so body B can be attached in a pose other than its
    // present one.
    if (body)
        localFrameB = TMatrix::MultiplyInverseRigid(world, NodeWorld());
    if (joint && kind == KindFixed)
        _Reload<NxFixedJointDesc>([](NxFixedJointDesc&) {});
}

void TNxDynamicsJoint::AttachBodyB(TDynamicsBody* body)
{
    // The identity is only a filler, since SetBodyB ignores the matrix when there is no body.
    SetBodyB(body, body ? body->GetNodeOrRoot()->worldMatrix : TMatrix(1.0f));
}

int32_t TNxDynamicsJoint::GetState()
{
    return joint ? int32_t(joint->getState()) : 0;
}

void TNxDynamicsJoint::SetGlobalAnchor(const TVector& anchor)
{
    if (joint)
        joint->setGlobalAnchor(ToNx(anchor));
}

void TNxDynamicsJoint::SetGlobalAxis(const TVector& axis)
{
    if (joint)
        joint->setGlobalAxis(ToNx(axis));
}

TVector TNxDynamicsJoint::GetGlobalAnchor()
{
    return joint ? FromNx(joint->getGlobalAnchor()) : TVector(0, 0, 0, 1);
}

TVector TNxDynamicsJoint::GetGlobalAxis()
{
    // Without an SDK joint the axis has zero length, so callers must not divide by its length.
    return joint ? FromNx(joint->getGlobalAxis()) : TVector(0, 0, 0, 1);
}

void TNxDynamicsJoint::SetBreakable(float maxForce, float maxTorque)
{
    if (joint)
        joint->setBreakable(maxForce, maxTorque);
}

void TNxDynamicsJoint::GetBreakable(float& maxForce, float& maxTorque)
{
    // Without an SDK joint both arguments keep the caller's values, so they should be set
    // beforehand.
    if (joint)
        joint->getBreakable(maxForce, maxTorque);
}

bool TNxDynamicsJoint::IsBreakable()
{
    if (!joint)
        return false;
    float maxForce = 0, maxTorque = 0;
    joint->getBreakable(maxForce, maxTorque);
    return maxForce > 0 || maxTorque > 0;
}
