#pragma once
// The SDK's mesh objects over cooked mesh data. Shapes take a reference
// while they use a mesh; the SDK refuses to release a mesh in use.

#include "platform/physx/NxMesh.h"
#include "platform/physx/TCookedMesh.h"

#include <memory>

class btCollisionShape;
class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;

// Volume, centre and inertia tensor per unit mass (about the centre) of a
// closed mesh, for mass properties; an open mesh counts as its bounding box.
struct TMeshVolume
{
    float volume = 0;
    float centre[3] = {0, 0, 0};
    float inertia[3][3] = {};
};

class TBulletConvexMesh : public NxConvexMesh
{
public:
    explicit TBulletConvexMesh(TCookedMesh data);

    NxU32 getCount(NxU32 submesh, NxInternalArray array) const override;
    const void* getBase(NxU32 submesh, NxInternalArray array) const override;
    NxU32 getStride(NxU32 submesh, NxInternalArray array) const override;
    NxU32 getReferenceCount() const override { return references; }

    const TCookedMesh& Data() const { return mesh; }
    const TMeshVolume& Volume() const { return volume; }
    // A new hull shape of these points for one SDK shape.
    std::unique_ptr<btCollisionShape> CreateShape() const;
    void AddReference() { ++references; }
    void RemoveReference() { --references; }

private:
    TCookedMesh mesh;
    TMeshVolume volume;
    NxU32 references = 0;
};

class TBulletTriangleMesh : public NxTriangleMesh
{
public:
    explicit TBulletTriangleMesh(TCookedMesh data);
    ~TBulletTriangleMesh() override;

    NxU32 getCount(NxU32 submesh, NxInternalArray array) const override;
    const void* getBase(NxU32 submesh, NxInternalArray array) const override;
    NxU32 getStride(NxU32 submesh, NxInternalArray array) const override;
    NxU32 getReferenceCount() const override { return references; }
    NxU16 getTriangleMaterial(NxU32 triangle) const override;

    const TCookedMesh& Data() const { return mesh; }
    const TMeshVolume& Volume() const { return volume; }
    // A shape for a static or kinematic actor (a shared bounding volume
    // tree) or for a moving one (GImpact).
    std::unique_ptr<btCollisionShape> CreateShape(bool moving);
    void AddReference() { ++references; }
    void RemoveReference() { --references; }

private:
    TCookedMesh mesh;
    TMeshVolume volume;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> tree;
    NxU32 references = 0;
};
