#pragma once
// TDynamicsManager: the engine's rigid-body simulation service, reached
// through g_DynamicsManager ("Dynamics"). It owns the cluster arrays of
// dynamics materials (78), geometries (79), bodies (80), prop proxies (81)
// and joints (82), makes SDK objects of them, steps the simulation on a
// worker thread and copies the poses back into the scene nodes every frame.

#include "core/math/TVector.h"
#include "core/system/TName.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TDynamicsBody;
class TDynamicsGeometry;
class TDynamicsJoint;
class TDynamicsMaterial;
class TNode;

class TDynamicsManager : public TManager
{
public:
    virtual int GetMaterialCount() = 0;
    virtual TDynamicsMaterial* GetMaterial(int index) = 0;
    virtual TDynamicsMaterial* CreateMaterial(TName name) = 0;
    virtual int GetBodyCount() = 0;
    virtual TDynamicsBody* GetBody(int index) = 0;
    virtual TDynamicsBody* CreateBody(TNode* node) = 0;
    virtual int GetJointCount() = 0;
    // The first joint whose node bears the name (a joint without node has
    // the empty name), or null.
    virtual TDynamicsJoint* FindJoint(TName name) = 0;
    virtual TDynamicsJoint* GetJoint(int index) = 0;
    // A joint of kind 0-9 (TDynamicsJoint) on the node; another kind is
    // fatal ("unimplemented").
    virtual TDynamicsJoint* CreateJoint(TNode* node, int kind) = 0;
    virtual void SetGravity(const TVector& gravity) = 0;
    virtual TVector GetGravity() = 0;
    virtual void EnableBodyPairCollision(TDynamicsBody* a, TDynamicsBody* b, int enable) = 0;
    virtual void EnableGeometryPairCollision(TDynamicsGeometry* a, TDynamicsGeometry* b, int enable) = 0;
    virtual void SetActorGroupPairFlags(uint16_t groupA, uint16_t groupB, uint32_t flags) = 0;
    virtual void SetGroupCollision(uint16_t groupA, uint16_t groupB, int enable) = 0;
    virtual void SetDominanceGroupPair(uint16_t groupA, uint16_t groupB, int flag) = 0;
};

// The program's dynamics manager; null until one is registered.
inline TDynamicsManager* g_DynamicsManager = nullptr;
