/*
 * Declares the live shape interface: a common base for pose, filtering, material and flags, and
 * one derived interface for each kind with operations of its own. Code holding a plain NxShape
 * reaches those operations through the cast that matches the kind, then calls the derived
 * interface on the same object. The triangle mesh interface also answers bounds queries, passing
 * triangle indices to a callback.
 */
#pragma once
// A shape of an actor. Kind-specific operations are reached through the
// is*() casts, which answer null for another kind.

#include "platform/physx/NxSceneQuery.h"
#include "platform/physx/NxShapeDesc.h"

class NxActor;
class NxBoxShape;
class NxSphereShape;
class NxCapsuleShape;
class NxConvexShape;
class NxTriangleMeshShape;
// Only declared here because NxWheelShape.h includes this header to derive from NxShape. Code that
// uses the result of isWheel has to include that header itself.
class NxWheelShape;

class NxShape
{
public:
    void* userData = nullptr;

    virtual ~NxShape() = default;
    virtual NxActor& getActor() const = 0;
    virtual NxShapeType getType() const = 0;
    virtual void setLocalPose(const NxMat34& pose) = 0;
    virtual NxMat34 getLocalPose() const = 0;
    virtual void setGlobalPose(const NxMat34& pose) = 0;
    virtual NxMat34 getGlobalPose() const = 0;
    virtual void setGroup(NxCollisionGroup group) = 0;
    virtual NxCollisionGroup getGroup() const = 0;
    virtual void setGroupsMask(const NxGroupsMask& mask) = 0;
    virtual NxGroupsMask getGroupsMask() const = 0;
    virtual void setMaterial(NxMaterialIndex index) = 0;
    virtual NxMaterialIndex getMaterial() const = 0;
    virtual void setFlag(NxShapeFlag flag, bool value) = 0;
    virtual bool getFlag(NxShapeFlag flag) const = 0;
    virtual NxU32 getFlags() const = 0;
    virtual void setSkinWidth(NxReal width) = 0;
    virtual NxReal getSkinWidth() const = 0;
    virtual NxReal getMass() const = 0;

    // The base answers null everywhere, so a kind overrides just its own cast and callers test the
    // result. The casts are not const and cannot be called on a const NxShape. Planes and height
    // fields have type values but no cast, so getType is the way to tell them.
    virtual NxBoxShape* isBox() { return nullptr; }
    virtual NxSphereShape* isSphere() { return nullptr; }
    virtual NxCapsuleShape* isCapsule() { return nullptr; }
    virtual NxConvexShape* isConvexMesh() { return nullptr; }
    virtual NxTriangleMeshShape* isTriangleMesh() { return nullptr; }
    virtual NxWheelShape* isWheel() { return nullptr; }
};

class NxBoxShape : public NxShape
{
public:
    // Takes half extents, as NxBoxShapeDesc does: a box of 2 by 4 by 6 is passed as (1, 2, 3).
    virtual void setDimensions(const NxVec3& halfExtents) = 0;
    virtual NxVec3 getDimensions() const = 0;
};

class NxSphereShape : public NxShape
{
public:
    virtual void setRadius(NxReal radius) = 0;
    virtual NxReal getRadius() const = 0;
};

class NxCapsuleShape : public NxShape
{
public:
    virtual void setDimensions(NxReal radius, NxReal height) = 0;
    virtual NxReal getRadius() const = 0;
    virtual NxReal getHeight() const = 0;
};

class NxConvexShape : public NxShape
{
public:
    virtual NxConvexMesh& getConvexMesh() = 0;
};

class NxTriangleMeshShape : public NxShape
{
public:
    virtual NxTriangleMesh& getTriangleMesh() = 0;
    // Hands the indices of the triangles that overlap the bounds (world or
    // shape space, NxQueryFlags) to the callback in batches; answers whether
    // any was found.
    virtual bool overlapAABBTriangles(const NxBounds3& bounds, NxU32 flags,
                                      NxUserEntityReport<NxU32>* callback) const = 0;
};
