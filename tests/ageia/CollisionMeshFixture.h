#pragma once
// Collision meshes in a dynamics scene: a resource manager and a collision
// manager of the test's own, installed as the program's ones, cooked meshes
// written into repositories with their normals, and collision meshes made on
// nodes of the test.

#include "DynamicsFixture.h"
#include "RepositoryBuilder.h"

#include "ageia/CollisionMeshBytes.h"
#include "ageia/TNxCollisionManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "platform/physx/NxCooking.h"
#include "platform/physx/TCookedMesh.h"

#include <deque>
#include <string>
#include <vector>

// A square of side 4 around the origin in the y = 0 plane, two triangles
// facing up: triangle 0 = vertices 0, 3, 2 (material 7), triangle 1 =
// vertices 0, 2, 1 (material 9). Vertex v's normal is (v, 1, -v).
struct TSquareMesh
{
    std::vector<float> points{-2, 0, -2, 2, 0, -2, 2, 0, 2, -2, 0, 2};
    std::vector<uint32_t> triangles{0, 3, 2, 0, 2, 1};
    std::vector<uint16_t> materials{7, 9};

    std::vector<uint8_t> Cooked() const
    {
        NxTriangleMeshDesc desc;
        desc.numVertices = uint32_t(points.size() / 3);
        desc.numTriangles = uint32_t(triangles.size() / 3);
        desc.pointStrideBytes = 12;
        desc.triangleStrideBytes = 12;
        desc.points = points.data();
        desc.triangles = triangles.data();
        desc.materialIndexStride = 2;
        desc.materialIndices = materials.data();
        TMemoryNxStream stream;
        EXPECT_TRUE(NxCookTriangleMesh(desc, stream));
        return stream.Bytes();
    }
    std::vector<float> Normals() const
    {
        std::vector<float> normals;
        for (size_t v = 0; v < points.size() / 3; ++v)
            normals.insert(normals.end(), {float(v), 1.0f, -float(v)});
        return normals;
    }
};

// A convex box of half extent 0.5 around the origin.
inline std::vector<uint8_t> CookedUnitHull()
{
    std::vector<float> points;
    for (int i = 0; i < 8; ++i)
        points.insert(points.end(), {i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    NxConvexMeshDesc desc;
    desc.numVertices = 8;
    desc.pointStrideBytes = 12;
    desc.points = points.data();
    desc.flags = NX_CF_COMPUTE_CONVEX;
    TMemoryNxStream stream;
    EXPECT_TRUE(NxCookConvexMesh(desc, stream));
    return stream.Bytes();
}

class CollisionMeshTest : public DynamicsTest
{
protected:
    void SetUp() override
    {
        DynamicsTest::SetUp();
        previousResources = g_ResourceManager;
        resources = TrackedNew<TResourceManager>();
        g_ResourceManager = resources;
        previousCollision = g_CollisionManager;
        collision = TrackedNew<TNxCollisionManager>();
        g_CollisionManager = collision;
    }
    void TearDown() override
    {
        collision->__ReleaseActors();
        dynamics->_ReleaseObjects();
        for (TResource* resource : loaded)
            resource->Release();
        g_CollisionManager = previousCollision;
        TrackedDelete(collision);
        g_ResourceManager = previousResources;
        TrackedDelete(resources);
        DynamicsTest::TearDown();
    }

    // Mesh data of the type whose resource bytes are `bytes` in a repository
    // of their own, loaded additively (the scene's arrays stay); not
    // requested yet.
    TNxCollisionMeshData& NewData(int32_t type, const std::vector<uint8_t>& bytes, int32_t cookedSize,
                                  uint32_t declaredSize)
    {
        TNxCollisionMeshData& data = dataStore.emplace_back();
        data.name = TName(("collision" + std::to_string(dataStore.size())).c_str());
        data.dataType = type;
        data.cookedSize = cookedSize;
        const int32_t id = 0x400 + int32_t(dataStore.size());
        RepositoryBuilder builder(id, TRepositoryHeader::FlagResident);
        data.offset = builder.AddBytes(bytes);
        data.size = declaredSize;
        data.repositoryId = id;
        const std::string file = "collision" + std::to_string(dataStore.size()) + ".data";
        builder.Write(file);
        EXPECT_EQ(resources->LoadRepository(file.c_str(), TResourceManager::LoadAdditive), 0);
        loaded.push_back(&data);
        return data;
    }
    TNxCollisionMeshData& NewSquareData()
    {
        const TSquareMesh square;
        const std::vector<uint8_t> cooked = square.Cooked();
        const std::vector<uint8_t> bytes = WriteCollisionMeshBytes(cooked, square.Normals());
        return NewData(TCollisionMeshData::TypeTriangles, bytes, int32_t(cooked.size()), uint32_t(bytes.size()));
    }
    TNxCollisionMeshData& NewHullData()
    {
        const std::vector<uint8_t> cooked = CookedUnitHull();
        return NewData(TCollisionMeshData::TypeConvex, cooked, int32_t(cooked.size()), uint32_t(cooked.size()));
    }

    // A static collision mesh of the data on an enabled node at the point,
    // with groups mask 1, its actor made.
    TNxCollisionMesh& MakeMesh(TNxCollisionMeshData& data, float x, float y, float z)
    {
        TNode& node = MakeNode(x, y, z);
        node.name = TName(("mesh" + std::to_string(nodes.size())).c_str());
        auto* mesh = static_cast<TNxCollisionMesh*>(collision->CreateCollisionMesh(&node, &data, 0));
        mesh->SetGroupsMask(1);
        mesh->OnEnable(1);
        return *mesh;
    }

    TResourceManager* resources = nullptr;
    TNxCollisionManager* collision = nullptr;
    std::deque<TNxCollisionMeshData> dataStore;
    std::vector<TResource*> loaded;

private:
    TResourceManager* previousResources = nullptr;
    TCollisionManager* previousCollision = nullptr;
};
