// Closest rays cast down onto a 10,000-triangle collision mesh (a rolling
// height grid) through the collision manager's RaycastClosest, against the
// same rays on the same triangles in plain Bullet (a bounding-volume tree
// shape in a collision world): the ratio is the cost of the SDK stand-in's
// query, the scene lock and the result's translation back to engine objects.
#include "BenchManagerSystem.h"
#include "RollingGridMesh.h"

#include <btBulletCollisionCommon.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int RayCount = 1024;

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
        rays.push_back(TCollisionRay{{next() * TRollingGrid::CellsX * TRollingGrid::Cell, 20.0f,
                                      next() * TRollingGrid::CellsZ * TRollingGrid::Cell},
                                     0.0f,
                                     {0, -1, 0},
                                     40.0f});
    return rays;
}

void CollisionManagerRaycastClosest(benchmark::State& state)
{
    const TBenchManagerSystem system;
    {
        TRollingGridScene scene;
        const std::vector<TCollisionRay> rays = Rays();
        int64_t hits = 0;
        for (auto _ : state)
        {
            for (const TCollisionRay& ray : rays)
            {
                TCollisionResult result{};
                result.mask = 1;
                hits += scene.collision->RaycastClosest(&ray, &result);
                benchmark::DoNotOptimize(result);
            }
        }
        state.SetItemsProcessed(state.iterations() * RayCount);
        state.counters["hit fraction"] = double(hits) / double(state.iterations() * RayCount);
    }
}
BENCHMARK(CollisionManagerRaycastClosest)->Unit(benchmark::kMicrosecond);

void PlainBulletRayTest(benchmark::State& state)
{
    const TRollingGrid& grid = TRollingGrid::Get();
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
