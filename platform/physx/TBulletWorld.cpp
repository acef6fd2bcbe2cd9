/*
 * Takes bodies out of the arrays Bullet walks in each step and puts them back. A world array index
 * of -1, on a body that still has its broad phase proxy, is the mark that SetAside leaves and
 * Restore looks for. Since bodies know their own place in the array, both shift the others one by
 * one and renumber them.
 */
#include "platform/physx/TBulletWorld.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

void TBulletWorld::SetAside(btRigidBody& body)
{
    const int index = body.getWorldArrayIndex();
    if (index < 0 || index >= m_collisionObjects.size() || m_collisionObjects[index] != &body)
        return;
    const int last = m_collisionObjects.size() - 1;
    // With A, B, C, D and B set aside, C moves to 1 and D to 2, so the last slot is free to drop.
    for (int i = index; i < last; ++i)
    {
        m_collisionObjects[i] = m_collisionObjects[i + 1];
        m_collisionObjects[i]->setWorldArrayIndex(i);
    }
    m_collisionObjects.pop_back();
    body.setWorldArrayIndex(-1);
    // Newly set aside bodies are mostly the last ones added.
    for (int i = body.isStaticObject() ? -1 : m_nonStaticRigidBodies.size() - 1; i >= 0; --i)
        if (m_nonStaticRigidBodies[i] == &body)
        {
            // Unlike the world's array, this list does not keep its order: the last body takes the
            // freed place.
            m_nonStaticRigidBodies.swap(i, m_nonStaticRigidBodies.size() - 1);
            m_nonStaticRigidBodies.pop_back();
            break;
        }
    // What the island manager gives a static or kinematic body each step:
    // no island, no solver body yet.
    body.setIslandTag(-1);
    body.setCompanionId(-1);
    MoveToRestingTree(body);
}

void TBulletWorld::Restore(btRigidBody& body, int index)
{
    if (!IsSetAside(body))
        return;
    index = std::clamp(index, 0, m_collisionObjects.size());
    m_collisionObjects.push_back(&body);
    // Walks down from the new last slot, so each body is copied before its slot is overwritten.
    // The proxy stays in the resting tree.
    for (int i = m_collisionObjects.size() - 1; i > index; --i)
    {
        m_collisionObjects[i] = m_collisionObjects[i - 1];
        m_collisionObjects[i]->setWorldArrayIndex(i);
    }
    m_collisionObjects[index] = &body;
    body.setWorldArrayIndex(index);
    if (!body.isStaticObject())
        m_nonStaticRigidBodies.push_back(&body);
}

void TBulletWorld::removeRigidBody(btRigidBody* body)
{
    // Put back at the end, the body shifts no other. A body not set aside is left where it is.
    Restore(*body, m_collisionObjects.size());
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

void TBulletWorld::MoveToRestingTree(btRigidBody& body)
{
    auto* broadphase = dynamic_cast<btDbvtBroadphase*>(getBroadphase());
    auto* proxy = static_cast<btDbvtProxy*>(body.getBroadphaseHandle());
    constexpr int resting = btDbvtBroadphase::STAGECOUNT;
    if (!broadphase || !proxy || proxy->stage == resting)
        return;
    // Out of its stage's list, into the resting bodies' list.
    btDbvtProxy*& stageList = broadphase->m_stageRoots[proxy->stage];
    if (proxy->links[0])
        proxy->links[0]->links[1] = proxy->links[1];
    else
        stageList = proxy->links[1];
    if (proxy->links[1])
        proxy->links[1]->links[0] = proxy->links[0];
    btDbvtProxy*& restingList = broadphase->m_stageRoots[resting];
    proxy->links[0] = nullptr;
    proxy->links[1] = restingList;
    if (restingList)
        restingList->links[0] = proxy;
    restingList = proxy;
    broadphase->m_sets[0].remove(proxy->leaf);
    // The leaf belongs to one tree only, so it leaves the moving tree before the proxy gets a new
    // leaf in the other.
    proxy->leaf = broadphase->m_sets[1].insert(btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax), proxy);
    proxy->stage = resting;
    broadphase->m_needcleanup = true;
}
