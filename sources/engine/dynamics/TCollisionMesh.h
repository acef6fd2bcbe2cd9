#pragma once
// TCollisionMesh: a collision mesh placed on a scene node (class type 65).
// On its own it is static collision; created below a dynamics body it
// becomes one of the body's geometries instead, and its group and groups
// mask then reach that geometry.

#include "core/cluster/ClassNames.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TDynamicsGeometry;

class TCollisionMesh : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 65;

    TCollisionMesh() : TNodeObject(ClassNames::TCollisionMesh) {}

    virtual void SetGroupsMask(uint32_t mask) = 0;
    virtual uint32_t GetGroupsMask() = 0;
    virtual void SetGroup(uint16_t group) = 0;
    virtual uint16_t GetGroup() = 0;
    // The body's geometry that carries this mesh, or null.
    virtual void SetGeometry(TDynamicsGeometry* geometry) = 0;
    virtual TDynamicsGeometry* GetGeometry() = 0;

    // The game material of the surface, read by the contact modification and
    // the ballistics.
    TName materialName{"Default"};
};
