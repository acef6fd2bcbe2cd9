// The ballistics manager's worker step: 512 projectiles falling onto a
// 10,000-triangle collision mesh (every segment hits and the shot stops),
// against, in the same run, the same 512 segment rays cast alone through
// the collision manager's RaycastClosest: the ratio is what the step adds
// to its rays (the arc, the trail progress, the game-material look-up and
// the damage post).
#include "BenchManagerSystem.h"
#include "RollingGridMesh.h"
#include "core/cluster/TCluster.h"
#include "qgame/ballistics/TBallisticsManager.h"
#include "qgame/damage/TDamageManager.h"
#include "qgame/gamematerial/TGameMaterial.h"
#include "qgame/gamematerial/TGameMaterialManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int ShotCount = TBallisticsManager::MaxProjectiles;
constexpr float ShotStep = 1.0f;

// Shots straight down from y = 20 over the grid, spread by a fixed
// sequence; one step carries each 40 units down, through the grid.
std::vector<TProjectile> Shots()
{
    std::vector<TProjectile> shots(ShotCount);
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (TProjectile& p : shots)
    {
        const TVector start(next() * TRollingGrid::CellsX * TRollingGrid::Cell, 20.0f,
                            next() * TRollingGrid::CellsZ * TRollingGrid::Cell, 1.0f);
        p.frame = TMatrix(1.0f);
        p.frame.SetBasis(TVector(0.0f, -1.0f, 0.0f), TVector(0.0f, 0.0f, 1.0f));
        p.frame.SetRow(3, start);
        p.length = 40.0f;
        p.height = 0.0f;
        p.fade = 0.0f;
        for (float& value : p.damage)
            value = 1.0f;
        p.time = 0.0f;
        p.duration = ShotStep;
        p.trailLength = 2.0f;
        p.trailWidth = 0.05f;
        p.reserved = 0.0f;
        p.Evaluate();
        p.previous = p.position;
        p.bounce = TVector(0.0f, 0.0f, 0.0f, 0.0f);
        p.bounceDirection = TVector(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return shots;
}

// The shots' first segments as rays.
std::vector<TCollisionRay> SegmentRays(const std::vector<TProjectile>& shots)
{
    std::vector<TCollisionRay> rays;
    for (TProjectile p : shots)
    {
        const TVector from = p.position;
        p.time += ShotStep;
        p.Evaluate();
        TCollisionRay ray;
        ray.SetFromPoints(p.position, from);
        rays.push_back(ray);
    }
    return rays;
}

// The level's game materials: one pair, no ricochet, no effects.
struct TBenchMaterials
{
    TBenchMaterials()
    {
        if (!g_Cluster)
            g_Cluster = TrackedNew<TCluster>();
        manager = std::make_unique<TGameMaterialManager>();
        previous = g_GameMaterialManager;
        g_GameMaterialManager = manager.get();
        material = TGameMaterial{};
        manager->SetArray(TGameMaterial::TypeId, &material, 1);
        const TGameMaterialEntry entry{TProjectile::DefaultMaterial(), TProjectile::DefaultMaterial(), 0, 0};
        manager->SetBlock(0, &entry, sizeof(entry));
    }
    ~TBenchMaterials()
    {
        manager->SetArray(TGameMaterial::TypeId, nullptr, 0);
        g_GameMaterialManager = previous;
    }
    std::unique_ptr<TGameMaterialManager> manager;
    TGameMaterialManager* previous = nullptr;
    TGameMaterial material;
};

void BallisticsStep(benchmark::State& state)
{
    const TBenchManagerSystem system;
    {
        TRollingGridScene scene;
        scene.mesh->SetGroupsMask(0xFFFFFFFFu);
        TBenchMaterials materials;
        auto damage = std::make_unique<TDamageManager>();
        TDamageManager* previousDamage = g_DamageManager;
        g_DamageManager = damage.get();
        auto ballistics = std::make_unique<TBallisticsManager>();
        const std::vector<TProjectile> shots = Shots();
        int64_t stopped = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            for (const TProjectile& p : shots)
                ballistics->AddProjectile(p);
            // The damage queue is emptied as its worker step would.
            damage->ThreadUpdateManager(0.05f);
            state.ResumeTiming();
            ballistics->ThreadUpdateManager(ShotStep);
            stopped += ShotCount - ballistics->GetProjectileCount();
            ballistics->OnClusterUnload();
        }
        state.SetItemsProcessed(state.iterations() * ShotCount);
        state.counters["stopped fraction"] = double(stopped) / double(state.iterations() * ShotCount);
        g_DamageManager = previousDamage;
    }
}
BENCHMARK(BallisticsStep)->Unit(benchmark::kMicrosecond);

void BallisticsSegmentRaysAlone(benchmark::State& state)
{
    const TBenchManagerSystem system;
    {
        TRollingGridScene scene;
        scene.mesh->SetGroupsMask(0xFFFFFFFFu);
        const std::vector<TCollisionRay> rays = SegmentRays(Shots());
        int64_t hits = 0;
        for (auto _ : state)
        {
            for (const TCollisionRay& ray : rays)
            {
                TCollisionResult result{};
                result.mask = 0xFFFFFFFFu;
                hits += scene.collision->RaycastClosest(&ray, &result);
                benchmark::DoNotOptimize(result);
            }
        }
        state.SetItemsProcessed(state.iterations() * ShotCount);
        state.counters["hit fraction"] = double(hits) / double(state.iterations() * ShotCount);
    }
}
BENCHMARK(BallisticsSegmentRaysAlone)->Unit(benchmark::kMicrosecond);

} // namespace
