// Joints of a scene: creation, release, breaking.
#include "platform/physx/TBulletScene.h"

#include "platform/physx/TBulletJoint.h"
#include "platform/physx/TRefusals.h"
#include "platform/physx/TSdkReport.h"

#include <algorithm>

// Keeps the scene's list of joints, where each entry owns the joint handed to the caller and holds
// a raw pointer to its core. In each step the cores are readied before Bullet runs and tested
// against their limits afterwards; those past them are broken and queued with their impulse.
// fetchResults then empties the queue through the user's notify, whose answer decides whether the
// joint is released.
NxJoint* TBulletScene::createJoint(const NxJointDesc& desc)
{
    if (TakeRefusal(TRefusedCreation::Joint))
    {
        SDK_REPORT(Output(), NXE_OUT_OF_MEMORY, "createJoint: creation refused");
        return nullptr;
    }
    const char* problem = JointDescProblem(desc);
    for (int side = 0; side < 2 && !problem; ++side)
    {
        NxActor* actor = desc.actor[side];
        if (actor && std::find(actorList.begin(), actorList.end(), actor) == actorList.end())
            problem = "an actor of another scene";
    }
    // Two null sides are equal as well, so a joint with no actor at all is turned down here; a
    // single null side is let through.
    if (!problem && desc.actor[0] == desc.actor[1])
        problem = "both sides on one actor";
    if (!problem && !((desc.actor[0] && desc.actor[0]->isDynamic()) || (desc.actor[1] && desc.actor[1]->isDynamic())))
        problem = "no dynamic actor";
    if (problem)
    {
        SDK_REPORT(Output(), NXE_INVALID_PARAMETER, "createJoint: %s", problem);
        return nullptr;
    }
    TBulletJointCore* core = nullptr;
    std::unique_ptr<NxJoint> joint = MakeBulletJoint(*this, desc.type, core);
    joint->userData = desc.userData;
    core->Load(desc, true);
    joints.push_back({std::move(joint), core});
    return joints.back().joint.get();
}

void TBulletScene::releaseJoint(NxJoint& released)
{
    auto found = std::find_if(joints.begin(), joints.end(), [&](auto& entry) { return entry.joint.get() == &released; });
    if (found == joints.end())
    {
        SDK_REPORT(Output(), NXE_INVALID_PARAMETER, "releaseJoint: the joint is not in this scene");
        return;
    }
    // The queue holds raw pointers, so a pending break must go before the joint is destroyed;
    // otherwise DeliverJointBreaks would hand out a dead joint.
    std::erase_if(brokenJoints, [&](auto& broken) { return broken.first == &released; });
    joints.erase(found);
}

void TBulletScene::PrepareJointsForStep()
{
    for (TJointEntry& entry : joints)
        entry.core->BeforeStep();
}

void TBulletScene::FindJointBreaks(float step)
{
    for (TJointEntry& entry : joints)
    {
        NxReal impulse = 0;
        if (entry.core->PastLimits(step, impulse))
        {
            entry.core->Break();
            brokenJoints.emplace_back(entry.joint.get(), impulse);
        }
    }
}

void TBulletScene::DeliverJointBreaks()
{
    // The notify may release joints; each break is taken off the list first.
    while (!brokenJoints.empty())
    {
        auto [joint, impulse] = brokenJoints.front();
        brokenJoints.erase(brokenJoints.begin());
        // Without a notify the broken joint is released; an answer of false leaves it in the
        // scene's list, broken.
        const bool release = userNotify ? userNotify->onJointBreak(impulse, *joint) : true;
        if (release)
            releaseJoint(*joint);
    }
}

void TBulletScene::UnbindJoints(const TBulletActor& actor)
{
    for (TJointEntry& entry : joints)
        if (entry.core->Uses(actor))
            entry.core->Unbind();
}

void TBulletScene::ReleaseJoints()
{
    brokenJoints.clear();
    joints.clear();
}
