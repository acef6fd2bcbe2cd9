// The cooker: convex hulls by Bullet's hull computer; triangle meshes kept
// in the order given.
#include "platform/physx/NxCooking.h"

#include "platform/physx/TCookedMesh.h"
#include "platform/physx/TSdkReport.h"

#include <LinearMath/btConvexHullComputer.h>

#include <cstring>

namespace {

// Turns caller-supplied vertex and index arrays into a TCookedMesh and writes it to a stream. Both
// cooking functions first check the description, then read it through the strided readers, fill
// the mesh and write it as their last step, so a refused description leaves the stream untouched.
// The convex path replaces the input points by those of the computed hull and then fixes the
// winding. The triangle path copies what it is given. NxInitCooking sets the output pointer shared
// here, both paths hand it to SDK_REPORT, and NxCloseCooking clears it.
NxUserOutputStream* s_CookingOutput = nullptr;

float ReadCoordinate(const void* points, NxU32 stride, NxU32 vertex, int axis)
{
    // Copied bytewise because a caller's stride may leave the float unaligned. The size_t cast
    // widens the product before it can wrap at 32 bits. With stride 16, vertex 2 and axis 1 the
    // offset is 2 * 16 + 4 = 36.
    float value;
    memcpy(&value, static_cast<const uint8_t*>(points) + size_t(vertex) * stride + axis * 4, 4);
    return value;
}

uint32_t ReadIndex(const void* triangles, NxU32 stride, NxU32 triangle, int corner, bool sixteenBits)
{
    // The stride separates whole triangles, while corners lie packed within one. With 16-bit
    // indices, stride 6, triangle 2 and corner 1 the value is read at byte 12 + 2 = 14.
    const uint8_t* at = static_cast<const uint8_t*>(triangles) + size_t(triangle) * stride;
    if (sixteenBits)
    {
        uint16_t index;
        memcpy(&index, at + corner * 2, 2);
        return index;
    }
    uint32_t index;
    memcpy(&index, at + corner * 4, 4);
    return index;
}

// Keeps every hull triangle counter-clockwise seen from outside: its normal
// points away from the hull's centre.
void OrientOutwards(TCookedMesh& mesh)
{
    // The mean of the vertices lies inside a solid convex hull, so it can tell inside from outside
    // for each face. The mesh must have vertices, as the sum is divided by their count.
    btVector3 centre(0, 0, 0);
    const float* p = mesh.positions.data();
    for (uint32_t v = 0; v < mesh.VertexCount(); ++v)
        centre += btVector3(p[3 * v], p[3 * v + 1], p[3 * v + 2]);
    centre /= btScalar(mesh.VertexCount());
    for (uint32_t t = 0; t < mesh.TriangleCount(); ++t)
    {
        uint32_t* corner = &mesh.indices[3 * t];
        btVector3 a(p[3 * corner[0]], p[3 * corner[0] + 1], p[3 * corner[0] + 2]);
        btVector3 b(p[3 * corner[1]], p[3 * corner[1] + 1], p[3 * corner[1] + 2]);
        btVector3 c(p[3 * corner[2]], p[3 * corner[2] + 1], p[3 * corner[2] + 2]);
        // With the centre at the origin, a (0,0,1), b (0,1,1) and c (1,0,1) give the normal
        // (0,0,-1) and a dot product of -1, so b and c change places. Swapping two corners
        // reverses the winding and keeps the same triangle.
        if ((b - a).cross(c - a).dot((a + b + c) / 3 - centre) < 0)
            std::swap(corner[1], corner[2]);
    }
}

}  // namespace

bool NxInitCooking(NxUserAllocator*, NxUserOutputStream* outputStream)
{
    // The pointer is kept, not owned: the stream must outlive its use here, until NxCloseCooking
    // or another call replaces it. The allocator is ignored.
    s_CookingOutput = outputStream;
    return true;
}

void NxCloseCooking()
{
    s_CookingOutput = nullptr;
}

bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream)
{
    // A stride of 12 bytes is the least that holds three 4-byte coordinates.
    if (desc.numVertices < 4 || !desc.points || desc.pointStrideBytes < 12)
    {
        SDK_REPORT(s_CookingOutput, NXE_INVALID_PARAMETER, "cooking: a convex mesh needs at least 4 points");
        return false;
    }
    std::vector<float> coordinates(size_t(desc.numVertices) * 3);
    for (NxU32 v = 0; v < desc.numVertices; ++v)
        for (int axis = 0; axis < 3; ++axis)
            coordinates[3 * v + axis] = ReadCoordinate(desc.points, desc.pointStrideBytes, v, axis);
    btConvexHullComputer hull;
    // The coordinates were packed above, hence the fixed stride of 12 whatever the caller's was.
    // The two zeros are the shrink amount and its clamp, so the hull is not pulled inwards.
    hull.compute(coordinates.data(), 12, int(desc.numVertices), 0, 0);
    TCookedMesh mesh;
    mesh.kind = TCookedMeshKind::Convex;
    for (int v = 0; v < hull.vertices.size(); ++v)
        for (int axis = 0; axis < 3; ++axis)
            mesh.positions.push_back(float(hull.vertices[v][axis]));
    // Hull faces are polygons, so each is cut into a fan around its first vertex. A face 0, 1, 2,
    // 3 gives (0,1,2) and (0,2,3); the walk ends at the edge that leads back to 0. The indices
    // refer to hull.vertices, whose order the positions above keep.
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        int anchor = first->getSourceVertex();
        while (edge->getTargetVertex() != anchor)
        {
            mesh.indices.push_back(uint32_t(anchor));
            mesh.indices.push_back(uint32_t(edge->getSourceVertex()));
            mesh.indices.push_back(uint32_t(edge->getTargetVertex()));
            edge = edge->getNextEdgeOfFace();
        }
    }
    // A tetrahedron, the smallest solid, has 4 vertices and 4 triangles, so anything below that is
    // refused. This also keeps OrientOutwards from dividing by zero.
    if (mesh.VertexCount() < 4 || mesh.TriangleCount() < 4)
    {
        SDK_REPORT(s_CookingOutput, NXE_INVALID_PARAMETER, "cooking: the points span no volume");
        return false;
    }
    OrientOutwards(mesh);
    mesh.Write(stream);
    return true;
}

bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream)
{
    // A vertex count of zero gets past this test but fails at the first index below, since no
    // index is less than zero.
    if (desc.numTriangles == 0 || !desc.triangles || !desc.points || desc.pointStrideBytes < 12)
    {
        SDK_REPORT(s_CookingOutput, NXE_INVALID_PARAMETER, "cooking: a triangle mesh needs points and triangles");
        return false;
    }
    bool sixteenBits = desc.flags & NX_MF_16_BIT_INDICES;
    // Three indices take 6 bytes at 16 bits each and 12 at 32 bits; a smaller stride would make
    // neighbouring triangles overlap.
    if (desc.triangleStrideBytes < (sixteenBits ? 6u : 12u))
    {
        SDK_REPORT(s_CookingOutput, NXE_INVALID_PARAMETER, "cooking: the triangle stride is too small");
        return false;
    }
    TCookedMesh mesh;
    mesh.kind = TCookedMeshKind::Triangles;
    for (NxU32 v = 0; v < desc.numVertices; ++v)
        for (int axis = 0; axis < 3; ++axis)
            mesh.positions.push_back(ReadCoordinate(desc.points, desc.pointStrideBytes, v, axis));
    bool flip = desc.flags & NX_MF_FLIPNORMALS;
    for (NxU32 t = 0; t < desc.numTriangles; ++t)
        for (int corner = 0; corner < 3; ++corner)
        {
            // Flipping reads corners 0, 2, 1 instead of 0, 1, 2, so a triangle (7,8,9) is stored
            // as (7,9,8) and its normal turns round. Corner 0 stays first either way.
            int from = flip && corner ? 3 - corner : corner;
            uint32_t index = ReadIndex(desc.triangles, desc.triangleStrideBytes, t, from, sixteenBits);
            if (index >= desc.numVertices)
            {
                SDK_REPORT(s_CookingOutput, NXE_INVALID_PARAMETER, "cooking: triangle %u uses vertex %u of %u", t,
                           index, desc.numVertices);
                return false;
            }
            mesh.indices.push_back(index);
        }
    // One material per triangle, in triangle order, which matches the indices because no triangle
    // is dropped or moved. Without the array, the list gets no entries here.
    if (desc.materialIndices)
        for (NxU32 t = 0; t < desc.numTriangles; ++t)
        {
            uint16_t material;
            memcpy(&material, static_cast<const uint8_t*>(desc.materialIndices) + size_t(t) * desc.materialIndexStride,
                   2);
            mesh.materials.push_back(material);
        }
    mesh.Write(stream);
    return true;
}
