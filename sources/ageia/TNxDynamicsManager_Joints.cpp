// The dynamics manager's joints: the joint array, creation and release of
// their SDK joints, and the rebuilding of fixed joints after a body moved.
#include "ageia/TNxDynamicsManager.h"

#include "core/system/Abort.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"

#include <vector>

// The first match in array order wins when names repeat. A joint without a node counts as having
// the default name, so searching for TName() can find it.
TDynamicsJoint* TNxDynamicsManager::FindJoint(TName name)
{
    for (int i = 0; i < joints.Count(); ++i)
    {
        const TNode* node = joints[i].pNode;
        if ((node ? node->name : TName()) == name)
            return &joints[i];
    }
    return nullptr;
}

TDynamicsJoint* TNxDynamicsManager::CreateJoint(TNode* node, int kind)
{
    TManagerManager::CheckUnlocked("TNxDynamicsManager::CreateJoint");
    if (kind < 0 || kind >= TDynamicsJoint::KindCount)
        ABORT("TNxDynamicsManager::CreateJoint", "unimplemented");
    TNxDynamicsJoint* joint = joints.Add("TNxDynamicsManager::CreateJoint(): error: ");
    if (!joint)
        return nullptr;
    joint->kind = kind;
    joint->__ResetDescriptor();
    // Without a node the joint still joins the array, but __RebuildFixedJoints passes over it.
    if (node)
        node->AddObject(joint);
    return joint;
}

void TNxDynamicsManager::_CreateJoints()
{
    for (int i = 0; i < joints.Count(); ++i)
        joints[i]._CreateJoint(scene);
}

void TNxDynamicsManager::_ReleaseJoints()
{
    for (int i = 0; i < joints.Count(); ++i)
        joints[i]._ReleaseJoint();
}

// Works in two passes around the move, so that the fixed joints holding this body as their B side
// are switched off while its pose jumps. Joints that hold it as body A are left alone.
void TNxDynamicsManager::__RebuildFixedJoints(TNxDynamicsBody* body, const NxMat34& target)
{
    std::vector<TNxDynamicsJoint*> remembered;
    for (int i = 0; i < joints.Count(); ++i)
    {
        TNxDynamicsJoint& joint = joints[i];
        if (joint.kind != TDynamicsJoint::KindFixed || joint.pBodyB != body || !joint.pNode ||
            !joint.pNode->IsEnabled())
            continue;
        joint.pNode->Enable(TNode::Off, TNode::Own);
        // Just the joints switched off here are remembered, so a node that was already disabled
        // stays so.
        remembered.push_back(&joint);
        if (joint.pBodyA)
            joint.pBodyA->OnTransform(TName());
    }
    // With no such joint the pose is not set here at all.
    if (remembered.empty())
        return;
    if (body->actor)
        body->actor->setGlobalPose(target);
    for (TNxDynamicsJoint* joint : remembered)
        joint->pNode->Enable(TNode::On, TNode::Own);
}
