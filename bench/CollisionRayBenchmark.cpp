// Closest rays cast down onto a 10,000-triangle collision mesh (a rolling
// height grid) through the collision manager's RaycastClosest, against the
// same rays on the same triangles in plain Bullet (a bounding-volume tree
// shape in a collision world): the ratio is the cost of the SDK stand-in's
// query, the scene lock and the result's translation back to engine objects.
#include "BenchManagerSystem.h"
#include "ageia/CollisionMeshBytes.h"
#include "ageia/TNxCollisionManager.h"
#include "ageia/TNxDynamicsManager.h"
#include "engine/system/TNode.h"
#include "platform/physx/NxCooking.h"
#include "platform/physx/TCookedMesh.h"

#include <btBulletCollisionCommon.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int CellsX = 50, CellsZ = 100;  // 2 triangles a cell: 10,000
constexpr float Cell = 2.0f;
constexpr int RayCount = 1024;

struct TGrid
{
    std::vector<float> points;
    std::vector<uint32_t> triangles;

    TGrid()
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
};

const TGrid& Grid()
{
    static const TGrid grid;
    return grid;
}

// Rays straight down from y = 20 over the grid, spread by a fixed sequence.
std::vector<TCollisionRay> Rays()
{
    std::vector<TCollisionRay> rays;
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < RayCount; ++i)
        rays.push_back(TCollisionRay{{next() * CellsX * Cell, 20.0f, next() * CellsZ * Cell}, 0.0f, {0, -1, 0}, 40.0f});
    return rays;
}

std::vector<uint8_t> CollisionBytes()
{
    const TGrid& grid = Grid();
    NxTriangleMeshDesc desc;
    desc.numVertices = uint32_t(grid.points.size() / 3);
    desc.numTriangles = uint32_t(grid.triangles.size() / 3);
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 12;
    desc.points = grid.points.data();
    desc.triangles = grid.triangles.data();
    TMemoryNxStream cooked;
    NxCookTriangleMesh(desc, cooked);
    std::vector<float> normals;
    for (size_t i = 0; i < grid.points.size() / 3; ++i)
        normals.insert(normals.end(), {0.0f, 1.0f, 0.0f});
    return WriteCollisionMeshBytes(cooked.Bytes(), normals);
}

void CollisionManagerRaycastClosest(benchmark::State& state)
{
    const TBenchManagerSystem system;
    {
        auto dynamics = std::make_unique<TNxDynamicsManager>();
        g_DynamicsManager = dynamics.get();
        dynamics->InitializeManager();
        TNxCollisionManager collision;
        // The mesh data is read from its bytes as a load reads them.
        const std::vector<uint8_t> bytes = CollisionBytes();
        const uint32_t cookedSize = uint32_t(bytes.size() - Grid().points.size() * 4);
        TNxCollisionMeshData data;
        data.dataType = TCollisionMeshData::TypeTriangles;
        TCollisionMeshRead read;
        ReadCollisionMeshBytes(*dynamics->GetSdk(), data.dataType, bytes.data(), uint32_t(bytes.size()),
                               int32_t(cookedSize), "grid", "bench: ", read);
        data.pMesh = read.mesh;
        data.pNormals = read.normals;
        data.state = TResource::StateLoaded;
        TNode node;
        auto* mesh = static_cast<TNxCollisionMesh*>(collision.CreateCollisionMesh(&node, &data, 0));
        mesh->SetGroupsMask(1);
        mesh->OnEnable(1);

        const std::vector<TCollisionRay> rays = Rays();
        int64_t hits = 0;
        for (auto _ : state)
        {
            for (const TCollisionRay& ray : rays)
            {
                TCollisionResult result{};
                result.mask = 1;
                hits += collision.RaycastClosest(&ray, &result);
                benchmark::DoNotOptimize(result);
            }
        }
        state.SetItemsProcessed(state.iterations() * RayCount);
        state.counters["hit fraction"] = double(hits) / double(state.iterations() * RayCount);
        collision.EndManager();
        dynamics->GetSdk()->releaseTriangleMesh(*data.GetTriangleMesh());
        dynamics.reset();
        g_DynamicsManager = nullptr;
    }
}
BENCHMARK(CollisionManagerRaycastClosest)->Unit(benchmark::kMicrosecond);

void PlainBulletRayTest(benchmark::State& state)
{
    const TGrid& grid = Grid();
    btTriangleIndexVertexArray arrays(int(grid.triangles.size() / 3), reinterpret_cast<int*>(
                                          const_cast<uint32_t*>(grid.triangles.data())),
                                      12, int(grid.points.size() / 3), const_cast<float*>(grid.points.data()), 12);
    btBvhTriangleMeshShape shape(&arrays, true);
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btCollisionObject object;
    object.setCollisionShape(&shape);
    world.addCollisionObject(&object);
    world.updateAabbs();

    const std::vector<TCollisionRay> rays = Rays();
    int64_t hits = 0;
    for (auto _ : state)
    {
        for (const TCollisionRay& ray : rays)
        {
            const btVector3 from(ray.origin[0], ray.origin[1], ray.origin[2]);
            const btVector3 to = from + btVector3(ray.direction[0], ray.direction[1], ray.direction[2]) * ray.distance;
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            world.rayTest(from, to, result);
            hits += result.hasHit() ? 1 : 0;
            benchmark::DoNotOptimize(result.m_hitPointWorld);
        }
    }
    state.SetItemsProcessed(state.iterations() * RayCount);
    state.counters["hit fraction"] = double(hits) / double(state.iterations() * RayCount);
    world.removeCollisionObject(&object);
}
BENCHMARK(PlainBulletRayTest)->Unit(benchmark::kMicrosecond);

} // namespace
