#pragma once
// TDynamicsManager: the engine's rigid-body simulation service, reached
// through g_DynamicsManager ("Dynamics"). It owns the cluster arrays of
// dynamics materials (78), geometries (79), bodies (80) and prop proxies
// (81), makes SDK objects of them, steps the simulation on a worker thread
// and copies the poses back into the scene nodes every frame.

#include "core/math/TVector.h"
#include "core/system/TName.h"
#include "engine/system/TManager.h"

#include <cstdint>

class TDynamicsBody;
class TDynamicsGeometry;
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
