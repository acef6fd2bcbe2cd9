#pragma once
// A dynamics world that sets bodies at rest aside. A body set aside keeps its
// place in the broad phase, so it is touched, hit by rays and found by bounds
// queries as before, but leaves the world's lists that every step walks
// (bounds, islands, kinematic state, integration): a level's thousands of
// standing trees cost a step nothing. Only bodies a step leaves as they are
// may be set aside: static bodies and sleeping kinematic ones.

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

class TBulletWorld : public btDiscreteDynamicsWorld
{
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    static bool IsSetAside(const btCollisionObject& object)
    {
        return object.getBroadphaseHandle() && object.getWorldArrayIndex() < 0;
    }
    // Takes the body out of the step's lists, keeping the order of the
    // others, and moves its bounds to the broad phase's tree of resting
    // bodies, where Bullet moves unchanged bounds after a few steps anyway.
    void SetAside(btRigidBody& body);
    // Puts a body set aside back into the step's lists at the index.
    void Restore(btRigidBody& body, int index);
    // A body set aside is put back before Bullet removes it.
    void removeRigidBody(btRigidBody* body) override;

private:
    void MoveToRestingTree(btRigidBody& body);
};
