#pragma once
// A 10,000-triangle collision mesh (a rolling height grid 100 x 200 units,
// heights within -3..3) in a dynamics scene of the benchmark's own, with a
// collision manager over it: what the ray benchmarks cast against.
#include "ageia/CollisionMeshBytes.h"
#include "ageia/TNxCollisionManager.h"
#include "ageia/TNxDynamicsManager.h"
#include "engine/system/nodes/TNode.h"
#include "platform/physx/NxCooking.h"
#include "platform/physx/TCookedMesh.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

struct TRollingGrid
{
    static constexpr int CellsX = 50, CellsZ = 100; // 2 triangles a cell: 10,000
    static constexpr float Cell = 2.0f;

    std::vector<float> points;
    std::vector<uint32_t> triangles;

    TRollingGrid()
    {
        for (int z = 0; z <= CellsZ; ++z)
            for (int x = 0; x <= CellsX; ++x)
            {
                const float height = std::sin(float(x) * 0.3f) * std::cos(float(z) * 0.2f) * 3.0f;
                points.insert(points.end(), {float(x) * Cell, height, float(z) * Cell});
            }
        for (int z = 0; z < CellsZ; ++z)
            for (int x = 0; x < CellsX; ++x)
            {
                const uint32_t a = uint32_t(z * (CellsX + 1) + x), b = a + 1, c = a + CellsX + 1, d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
    }

    static const TRollingGrid& Get()
    {
        static const TRollingGrid grid;
        return grid;
    }

    // The cooked mesh with its normals, as a collision mesh resource holds
    // them.
    std::vector<uint8_t> CollisionBytes() const
    {
        NxTriangleMeshDesc desc;
        desc.numVertices = uint32_t(points.size() / 3);
        desc.numTriangles = uint32_t(triangles.size() / 3);
        desc.pointStrideBytes = 12;
        desc.triangleStrideBytes = 12;
        desc.points = points.data();
        desc.triangles = triangles.data();
        TMemoryNxStream cooked;
        NxCookTriangleMesh(desc, cooked);
        std::vector<float> normals;
        for (size_t i = 0; i < points.size() / 3; ++i)
            normals.insert(normals.end(), {0.0f, 1.0f, 0.0f});
        return WriteCollisionMeshBytes(cooked.Bytes(), normals);
    }
};

// The grid as a static collision mesh (groups mask 1) of a fresh dynamics
// manager and collision manager, installed as the program's while it lives.
class TRollingGridScene
{
public:
    TRollingGridScene()
    {
        dynamics = std::make_unique<TNxDynamicsManager>();
        g_DynamicsManager = dynamics.get();
        dynamics->InitializeManager();
        collision = std::make_unique<TNxCollisionManager>();
        g_CollisionManager = collision.get();
        // The mesh data is read from its bytes as a load reads them.
        const TRollingGrid& grid = TRollingGrid::Get();
        bytes = grid.CollisionBytes();
        const uint32_t cookedSize = uint32_t(bytes.size() - grid.points.size() * 4);
        data.dataType = TCollisionMeshData::TypeTriangles;
        TCollisionMeshRead read;
        ReadCollisionMeshBytes(*dynamics->GetSdk(), data.dataType, bytes.data(), uint32_t(bytes.size()),
                               int32_t(cookedSize), "grid", "bench: ", read);
        data.pMesh = read.mesh;
        data.pNormals = read.normals;
        data.state = TResource::StateLoaded;
        mesh = static_cast<TNxCollisionMesh*>(collision->CreateCollisionMesh(&node, &data, 0));
        mesh->SetGroupsMask(1);
        mesh->OnEnable(1);
    }
    ~TRollingGridScene()
    {
        collision->EndManager();
        dynamics->GetSdk()->releaseTriangleMesh(*data.GetTriangleMesh());
        g_CollisionManager = nullptr;
        collision.reset();
        g_DynamicsManager = nullptr;
        dynamics.reset();
    }
    TRollingGridScene(const TRollingGridScene&) = delete;
    TRollingGridScene& operator=(const TRollingGridScene&) = delete;

    std::unique_ptr<TNxDynamicsManager> dynamics;
    std::unique_ptr<TNxCollisionManager> collision;
    TNxCollisionMesh* mesh = nullptr;

private:
    std::vector<uint8_t> bytes;
    TNxCollisionMeshData data;
    TNode node;
};
