#pragma once
// Shapes of an actor. What every kind shares lives in TShapeCore, which the
// Bullet shape points at through its user pointer, so that the filter and
// contact callbacks find the SDK shape behind a Bullet shape.

#include "platform/physx/NxShape.h"

#include <memory>

class btCollisionShape;
class TBulletActor;
class TBulletConvexMesh;
class TBulletTriangleMesh;

class TShapeCore
{
public:
    TBulletActor* actor = nullptr;
    NxShape* face = nullptr;  // the SDK shape this core belongs to
    NxShapeType type = NX_SHAPE_BOX;
    NxMat34 localPose;
    NxU32 flags = 0;
    NxCollisionGroup group = 0;
    NxGroupsMask groupsMask;
    NxMaterialIndex material = 0;
    NxReal skinWidth = 0;
    NxReal mass = 0;
    NxReal density = 1;
    std::unique_ptr<btCollisionShape> bullet;
    TBulletConvexMesh* convex = nullptr;
    TBulletTriangleMesh* triangles = nullptr;

    TShapeCore();
    ~TShapeCore();

    // The core behind a Bullet shape, or null for a shape that is not ours.
    static TShapeCore* Of(const btCollisionShape* shape);
    // A new Bullet shape for this core's kind (size changes pass it in).
    void SetBullet(std::unique_ptr<btCollisionShape> shape);
    bool IsTrigger() const { return flags & NX_TRIGGER_ENABLE; }
    NxMat34 GlobalPose() const;
    void SetGlobalPose(const NxMat34& pose);
    void SetLocalPose(const NxMat34& pose);
    // Filtering changed: the actor's pairs are found again.
    void Refilter();
};

template <class Interface>
class TShapeOf : public Interface
{
public:
    TShapeCore core;

    TShapeOf() { core.face = this; }

    NxActor& getActor() const override;
    NxShapeType getType() const override { return core.type; }
    void setLocalPose(const NxMat34& pose) override { core.SetLocalPose(pose); }
    NxMat34 getLocalPose() const override { return core.localPose; }
    void setGlobalPose(const NxMat34& pose) override { core.SetGlobalPose(pose); }
    NxMat34 getGlobalPose() const override { return core.GlobalPose(); }
    void setGroup(NxCollisionGroup group) override { core.group = group & 31; core.Refilter(); }
    NxCollisionGroup getGroup() const override { return core.group; }
    void setGroupsMask(const NxGroupsMask& mask) override { core.groupsMask = mask; core.Refilter(); }
    NxGroupsMask getGroupsMask() const override { return core.groupsMask; }
    void setMaterial(NxMaterialIndex index) override { core.material = index; }
    NxMaterialIndex getMaterial() const override { return core.material; }
    void setFlag(NxShapeFlag flag, bool value) override
    {
        core.flags = value ? core.flags | flag : core.flags & ~NxU32(flag);
        core.Refilter();
    }
    bool getFlag(NxShapeFlag flag) const override { return (core.flags & flag) != 0; }
    NxU32 getFlags() const override { return core.flags; }
    void setSkinWidth(NxReal width) override;
    NxReal getSkinWidth() const override { return core.skinWidth; }
    NxReal getMass() const override { return core.mass; }
};

class TBoxShape : public TShapeOf<NxBoxShape>
{
public:
    NxBoxShape* isBox() override { return this; }
    void setDimensions(const NxVec3& halfExtents) override;
    NxVec3 getDimensions() const override { return dimensions; }
    NxVec3 dimensions;
};

class TSphereShape : public TShapeOf<NxSphereShape>
{
public:
    NxSphereShape* isSphere() override { return this; }
    void setRadius(NxReal value) override;
    NxReal getRadius() const override { return radius; }
    NxReal radius = 0;
};

class TCapsuleShape : public TShapeOf<NxCapsuleShape>
{
public:
    NxCapsuleShape* isCapsule() override { return this; }
    void setDimensions(NxReal radiusValue, NxReal heightValue) override;
    NxReal getRadius() const override { return radius; }
    NxReal getHeight() const override { return height; }
    NxReal radius = 0, height = 0;
};

class TConvexShape : public TShapeOf<NxConvexShape>
{
public:
    ~TConvexShape() override;
    NxConvexShape* isConvexMesh() override { return this; }
    NxConvexMesh& getConvexMesh() override;
};

class TTriangleMeshShape : public TShapeOf<NxTriangleMeshShape>
{
public:
    ~TTriangleMeshShape() override;
    NxTriangleMeshShape* isTriangleMesh() override { return this; }
    NxTriangleMesh& getTriangleMesh() override;
    bool overlapAABBTriangles(const NxBounds3& bounds, NxU32 flags,
                              NxUserEntityReport<NxU32>* callback) const override;
};

// Makes the shape of a description for an actor; null with the reason when
// the description cannot be used.
std::unique_ptr<NxShape> CreateShape(TBulletActor& actor, const NxShapeDesc& desc, bool moving, NxReal defaultSkin,
                                     TShapeCore*& core, const char*& reason);

// Volume, centre (shape space) and inertia tensor per unit mass (about the
// centre, shape axes) of a core, for the actor's mass properties.
struct TShapeMass
{
    float volume = 0;
    float centre[3] = {0, 0, 0};
    float inertia[3][3] = {};
};
TShapeMass MeasureShape(const NxShape& shape, const TShapeCore& core);
