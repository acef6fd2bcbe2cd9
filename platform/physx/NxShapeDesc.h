/*
 * Declares the plain data from which shapes are made: a common base with pose, filtering, material
 * and mass fields, and one derived class for each kind with its geometry. A derived constructor
 * passes its NxShapeType to the base, and that value later tells code holding a base reference
 * which class it has. Callers fill in the fields directly, may check them with isValid, and can
 * reuse a description after setToDefault.
 */
#pragma once
// Shape descriptions: what an actor is made of. Each description class starts
// with its interface word; `type` says which class it is.

#include "platform/physx/NxMaterial.h"

using NxCollisionGroup = NxU16;

class NxConvexMesh;
class NxTriangleMesh;
class NxCCDSkeleton;

enum NxShapeType
{
    NX_SHAPE_PLANE = 0,
    NX_SHAPE_SPHERE = 1,
    NX_SHAPE_BOX = 2,
    NX_SHAPE_CAPSULE = 3,
    NX_SHAPE_WHEEL = 4,
    NX_SHAPE_CONVEX = 5,
    NX_SHAPE_MESH = 6,
    NX_SHAPE_HEIGHTFIELD = 7,
};

enum NxShapeFlag
{
    NX_TRIGGER_ON_ENTER = 1 << 0,
    NX_TRIGGER_ON_LEAVE = 1 << 1,
    NX_TRIGGER_ON_STAY = 1 << 2,
    // Combines bits 0 to 2, so its value is 7. A test of flags & NX_TRIGGER_ENABLE is true when
    // any one of the three is set; compare with the whole value to require all of them.
    NX_TRIGGER_ENABLE = NX_TRIGGER_ON_ENTER | NX_TRIGGER_ON_LEAVE | NX_TRIGGER_ON_STAY,
    NX_SF_VISUALIZATION = 1 << 3,
    NX_SF_DISABLE_COLLISION = 1 << 4,
    NX_SF_FEATURE_INDICES = 1 << 5,
    NX_SF_DISABLE_RAYCASTING = 1 << 6,
    NX_SF_POINT_CONTACT_FORCE = 1 << 7,
    NX_SF_DISABLE_SCENE_QUERIES = 1 << 14,
};

// 128 bits of filtering data per shape (see NxScene's filter operations).
struct NxGroupsMask
{
    NxU32 bits0 = 0, bits1 = 0, bits2 = 0, bits3 = 0;
};

class NxShapeDesc
{
public:
    // Has no initialiser because the protected constructor is the one that sets it. It has to
    // match the real class, since code may cast on it.
    NxShapeType type;
    NxMat34 localPose;
    NxU32 shapeFlags = NX_SF_VISUALIZATION;
    NxCollisionGroup group = 0;
    NxMaterialIndex materialIndex = 0;
    NxCCDSkeleton* ccdSkeleton = nullptr;
    NxReal density = 1.0f;
    NxReal mass = -1.0f;
    // Negative: the SDK's skin width.
    NxReal skinWidth = -1.0f;
    void* userData = nullptr;
    const char* name = nullptr;
    NxGroupsMask groupsMask;

    virtual ~NxShapeDesc() = default;
    virtual void setToDefault() = 0;
    virtual bool isValid() const;

protected:
    explicit NxShapeDesc(NxShapeType shapeType) : type(shapeType) {}
    // Copying is protected so that a description cannot be sliced through a base reference. The
    // derived classes still get their own public copy operations.
    NxShapeDesc(const NxShapeDesc&) = default;
    NxShapeDesc& operator=(const NxShapeDesc&) = default;
    // Shared step of the setToDefault overrides below: each calls it for the base fields and then
    // resets its own.
    void setShapeDefaults();
};

class NxBoxShapeDesc : public NxShapeDesc
{
public:
    NxVec3 dimensions;  // half extents

    NxBoxShapeDesc() : NxShapeDesc(NX_SHAPE_BOX) {}
    void setToDefault() override { setShapeDefaults(); dimensions.zero(); }
    bool isValid() const override;
};

class NxSphereShapeDesc : public NxShapeDesc
{
public:
    NxReal radius = 1.0f;

    NxSphereShapeDesc() : NxShapeDesc(NX_SHAPE_SPHERE) {}
    // The defaults are written twice, here and in the initialiser above, and have to be changed
    // together or a reset object will differ from a new one. The same holds for the other kinds.
    void setToDefault() override { setShapeDefaults(); radius = 1.0f; }
    bool isValid() const override;
};

// A capsule along the local Y axis: a cylinder of `height` between the
// centres of its two end spheres.
class NxCapsuleShapeDesc : public NxShapeDesc
{
public:
    NxReal radius = 1.0f;
    // Leaves out the round ends, so the full length is height + 2 * radius: the defaults give 1 +
    // 2 * 1 = 3.
    NxReal height = 1.0f;
    NxU32 flags = 0;

    NxCapsuleShapeDesc() : NxShapeDesc(NX_SHAPE_CAPSULE) {}
    void setToDefault() override { setShapeDefaults(); radius = 1.0f; height = 1.0f; flags = 0; }
    bool isValid() const override;
};

class NxConvexShapeDesc : public NxShapeDesc
{
public:
    // A plain pointer that the description does not own: setToDefault and destruction drop it
    // without releasing the mesh. The mesh goes back through NxPhysicsSDK::releaseConvexMesh.
    NxConvexMesh* meshData = nullptr;
    NxU32 meshFlags = 0;

    NxConvexShapeDesc() : NxShapeDesc(NX_SHAPE_CONVEX) {}
    void setToDefault() override { setShapeDefaults(); meshData = nullptr; meshFlags = 0; }
    bool isValid() const override;
};

class NxTriangleMeshShapeDesc : public NxShapeDesc
{
public:
    // Not owned either; this one goes back through releaseTriangleMesh.
    NxTriangleMesh* meshData = nullptr;
    NxU32 meshFlags = 0;

    NxTriangleMeshShapeDesc() : NxShapeDesc(NX_SHAPE_MESH) {}
    void setToDefault() override { setShapeDefaults(); meshData = nullptr; meshFlags = 0; }
    bool isValid() const override;
};
