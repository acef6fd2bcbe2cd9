// The damage manager's worker step: 1,024 area hits applied to 500 actors
// spread over a field (health large enough that none is destroyed) and, in
// the same run, a plain loop that sums the same hits over the same actor
// positions: the ratio is what the step costs beyond the distances
// themselves (the event copy, the node checks, the health and prop
// bookkeeping).
#include "BenchManagerSystem.h"
#include "core/cluster/TCluster.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/damage/TDamageManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int ActorCount = 500;
constexpr int EventCount = TDamageManager::QueueCapacity;

struct TDamageField
{
    TDamageField() : nodes(ActorCount), actors(ActorCount)
    {
        if (!g_Cluster)
            g_Cluster = TrackedNew<TCluster>();
        manager = std::make_unique<TDamageManager>();
        for (int i = 0; i < ActorCount; ++i)
        {
            TMatrix place(1.0f);
            place.m[12] = static_cast<float>(i % 25) * 4.0f;
            place.m[14] = static_cast<float>(i / 25) * 4.0f;
            nodes[i].worldMatrix = place;
            TDamageActor& actor = actors[i];
            actor.pNode = &nodes[i];
            actor.maxHealth = actor.health = 1.0e30f;
            actor.response[TDamageActor::AreaFactorA] = 1.0f;
            actor.response[TDamageActor::AreaReductionA] = 0.5f;
        }
        manager->SetArray(TDamageActor::TypeId, actors.data(), ActorCount);
        for (int e = 0; e < EventCount; ++e)
        {
            TDamageEvent& event = events[e];
            event = TDamageEvent{};
            event.values[TDamageEvent::AreaA] = 10.0f;
            event.values[TDamageEvent::RadiusA] = 6.0f;
            event.position = TVector(static_cast<float>(e % 32) * 3.0f, 0.0f, static_cast<float>(e / 32) * 3.0f);
        }
    }
    ~TDamageField() { manager->SetArray(TDamageActor::TypeId, nullptr, 0); }
    void Post()
    {
        for (const TDamageEvent& event : events)
            manager->AddDamage(event.position, event.values, event.pHitNode);
    }

    TBenchManagerSystem system;
    std::vector<TNode> nodes;
    std::vector<TDamageActor> actors;
    TDamageEvent events[EventCount];
    std::unique_ptr<TDamageManager> manager;
};

void BM_DamageWorkerStep(benchmark::State& state)
{
    TDamageField field;
    for (auto _ : state)
    {
        state.PauseTiming();
        field.Post();
        state.ResumeTiming();
        field.manager->ThreadUpdateManager(0.05f);
    }
    benchmark::DoNotOptimize(field.actors[0].health);
    state.SetItemsProcessed(state.iterations() * ActorCount * EventCount);
}
BENCHMARK(BM_DamageWorkerStep)->Unit(benchmark::kMillisecond);

// The baseline: the same distances and area sums, nothing else.
void BM_DamagePlainLoop(benchmark::State& state)
{
    TDamageField field;
    std::vector<float> health(ActorCount, 1.0e30f);
    for (auto _ : state)
    {
        for (int a = 0; a < ActorCount; ++a)
        {
            const TMatrix& world = field.nodes[a].worldMatrix;
            const TVector at(world.m[12], world.m[13], world.m[14]);
            for (const TDamageEvent& event : field.events)
            {
                const float d = TVector::Distance(event.position, at);
                if (d < event.values[TDamageEvent::RadiusA])
                    health[a] -= 0.5f * event.values[TDamageEvent::AreaA];
            }
        }
        benchmark::DoNotOptimize(health.data());
    }
    state.SetItemsProcessed(state.iterations() * ActorCount * EventCount);
}
BENCHMARK(BM_DamagePlainLoop)->Unit(benchmark::kMillisecond);

} // namespace
