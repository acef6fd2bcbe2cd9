#pragma once
// A physics scene for joint tests: a notify that records joint breaks and
// answers as told, 1 kg boxes, and descriptors filled from world anchors.

#include "PhysicsFixture.h"

#include "platform/physx/NxJoint.h"

#include <utility>
#include <vector>

class BreakNotify : public RecordingNotify
{
public:
    bool answer = true;
    std::vector<std::pair<NxJoint*, NxReal>> breaks;

    bool onJointBreak(NxReal impulse, NxJoint& joint) override
    {
        breaks.emplace_back(&joint, impulse);
        return answer;
    }
};

class JointFixture : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        scene->setUserNotify(&breakNotify);
    }

    // A 1 kg box (half extent 0.1) at the point.
    NxActor* Weight(const NxVec3& position)
    {
        NxActor* actor = Box(position, {0.1f, 0.1f, 0.1f}, true, 125.0f);
        EXPECT_NEAR(actor->getMass(), 1.0f, 1e-4f);
        return actor;
    }

    // Fills a descriptor for the actor (and the world) with the world anchor
    // and axis.
    template <class D>
    D Describe(NxActor* a, NxActor* b, const NxVec3& anchor, const NxVec3& axis)
    {
        D desc;
        desc.actor[0] = a;
        desc.actor[1] = b;
        NxGetUtilLib()->NxJointDesc_SetGlobalAnchor(desc, anchor);
        NxGetUtilLib()->NxJointDesc_SetGlobalAxis(desc, axis);
        return desc;
    }

    BreakNotify breakNotify;
};
