#pragma once
// Joints between small boxes of the dynamics fixture, with gravity: a
// joint node at a point, bodies attached, and the SDK objects made by a
// cluster-load pass.

#include "DynamicsFixture.h"

#include "ageia/TNxDynamicsJoint.h"

#include <cmath>

class JointTest : public DynamicsTest
{
protected:
    static constexpr float Half = 0.1f;

    void SetUp() override
    {
        DynamicsTest::SetUp();
        dynamics->SetGravity(TVector(0, -9.8f, 0, 0));
    }

    // A joint of the kind on a new node at the point, body A attached and
    // body B (when given) attached at its current pose.
    TNxDynamicsJoint& MakeJoint(int kind, float x, float y, float z, TNxDynamicsBody* a,
                                TNxDynamicsBody* b = nullptr)
    {
        TNode& node = MakeNode(x, y, z);
        auto* joint = static_cast<TNxDynamicsJoint*>(dynamics->CreateJoint(&node, kind));
        joint->SetBodyA(a);
        if (b)
            joint->AttachBodyB(b);
        return *joint;
    }

    // A small box of the fixture.
    TNxDynamicsBody& Weight(float x, float y, float z) { return MakeBox(x, y, z, Half); }

    static TVector Position(TNxDynamicsBody& body)
    {
        const NxVec3 p = body.actor->getGlobalPosition();
        return TVector(p.x, p.y, p.z, 1.0f);
    }

    static float Distance(const TVector& a, const TVector& b)
    {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }

    // The record's descriptor as the SDK joint holds it now.
    template <class D>
    static D Saved(TNxDynamicsJoint& joint)
    {
        D desc;
        joint.joint->saveToDesc(desc);
        return desc;
    }
};
