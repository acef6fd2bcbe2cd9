#pragma once
// Cooked collision meshes: a convex mesh (a hull) and a triangle mesh, made
// by the SDK from a stream of cooked bytes and shared by the shapes that use
// them. The descriptions are what the cooker takes.

#include "platform/physx/NxFoundation.h"

enum NxMeshFlags
{
    NX_MF_FLIPNORMALS = 1 << 0,
    NX_MF_16_BIT_INDICES = 1 << 1,
};

enum NxConvexFlags
{
    NX_CF_FLIPNORMALS = 1 << 0,
    NX_CF_16_BIT_INDICES = 1 << 1,
    NX_CF_COMPUTE_CONVEX = 1 << 2,
};

enum NxInternalArray
{
    NX_ARRAY_TRIANGLES = 0,
    NX_ARRAY_VERTICES = 1,
    NX_ARRAY_NORMALS = 2,
    NX_ARRAY_HULL_VERTICES = 3,
    NX_ARRAY_HULL_POLYGONS = 4,
    NX_ARRAY_TRIANGLES_REMAP = 5,
};

class NxSimpleTriangleMesh
{
public:
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;
};

class NxTriangleMeshDesc : public NxSimpleTriangleMesh
{
public:
    NxU32 materialIndexStride = 0;
    const void* materialIndices = nullptr;
};

class NxConvexMeshDesc
{
public:
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;
};

// Arrays of a mesh: NX_ARRAY_VERTICES are three floats a vertex,
// NX_ARRAY_TRIANGLES three NxU32 indices a triangle (counter-clockwise seen
// from outside for a hull). NX_ARRAY_HULL_VERTICES is the vertex array of a
// convex mesh.
class NxConvexMesh
{
public:
    virtual ~NxConvexMesh() = default;
    virtual NxU32 getCount(NxU32 submesh, NxInternalArray array) const = 0;
    virtual const void* getBase(NxU32 submesh, NxInternalArray array) const = 0;
    virtual NxU32 getStride(NxU32 submesh, NxInternalArray array) const = 0;
    virtual NxU32 getReferenceCount() const = 0;
};

class NxTriangleMesh
{
public:
    virtual ~NxTriangleMesh() = default;
    virtual NxU32 getCount(NxU32 submesh, NxInternalArray array) const = 0;
    virtual const void* getBase(NxU32 submesh, NxInternalArray array) const = 0;
    virtual NxU32 getStride(NxU32 submesh, NxInternalArray array) const = 0;
    virtual NxU32 getReferenceCount() const = 0;
    // The material of a triangle, 0 when the mesh holds none.
    virtual NxU16 getTriangleMaterial(NxU32 triangle) const = 0;
};
