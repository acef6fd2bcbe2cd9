#pragma once
// Contact modification on Bullet's contact points, run by the solver before
// it turns the points into rows: the scene's callback sees each point of a
// pair in which an actor has NX_AF_CONTACT_MODIFICATION; refused points are
// removed, changed frictions and restitution replace the point's combined
// values (Bullet keeps one friction per point: the dynamic ones combined),
// and changed impulse bounds are answered for the point's solver row.

#include <unordered_map>

class btPersistentManifold;

struct TContactLimits
{
    float minImpulse = 0;
    float maxImpulse = 0;
};

void ModifyContacts(btPersistentManifold** manifolds, int count,
                    std::unordered_map<const void*, TContactLimits>& limits);
