// The particle manager's update step over 200 spawned systems of 256 live
// particles each, against a plain loop moving the same number of particles
// in the same run: the ratio is the cost of the manager, the emitters, the
// age modes, gravity and the bounding boxes.
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNodeManager.h"
#include "qfx/TQFXParticleManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int SystemCount = 200;
constexpr int ParticleCount = 256;
constexpr float Step = 1.0f / 60.0f;

void ParticleUpdateStep(benchmark::State& state)
{
    // Nodes take objects only while a manager system runs.
    static const bool started = [] {
        g_ManagerManager->CreateSystem(TName("Bench"));
        g_ManagerManager->Initialize();
        return true;
    }();
    (void)started;
    TCameraManager cameras;
    TNode cameraNode;
    TCamera camera;
    camera.pNode = &cameraNode;
    cameras.SetMainCamera(&camera);
    cameras.pActiveCamera = &camera;
    TCameraManager* previousCameras = g_CameraManager;
    g_CameraManager = &cameras;

    auto manager = std::make_unique<TQFXParticleManager>();
    TParticleManager* previous = g_ParticleManager;
    g_ParticleManager = manager.get();
    manager->SetVisible(TParticleManager::On, TParticleManager::Absolute);
    // The burst fills each system; the particles live on in cycles.
    TParticleEmitterData* data = manager->CreateEmitterData(TName("bench"));
    data->particleCount = ParticleCount;
    data->burst = {static_cast<float>(ParticleCount), 0.001f};
    data->lifetime = {2.0f, 1.0f};
    data->speed = {4.0f, 2.0f};
    data->spread = {30.0f, 0.0f};
    data->gravity = 0.2f;
    data->ageMode = TParticleEmitterData::AgeRepeat;
    data->timeScale = {1.0f, 0.0f};
    for (int i = 0; i < SystemCount; ++i)
    {
        TMatrix at(1.0f);
        at.m[12] = static_cast<float>(i);
        manager->SpawnSystem(data, nullptr, at, nullptr);
    }
    for (auto _ : state)
        manager->UpdateManager(Step);
    state.counters["live"] = static_cast<double>(manager->GetLiveSystem(0)->liveCount);
    state.SetItemsProcessed(state.iterations() * SystemCount * ParticleCount);

    // The spawned systems' nodes are queued as moved; they go with the
    // manager, so the queue is delivered first (the benchmark runs this
    // function several times, and a later run would queue onto a freed node).
    if (g_NodeManager)
        g_NodeManager->UpdateManager(0.0f);
    manager.reset();
    g_ParticleManager = previous;
    g_CameraManager = previousCameras;
}

// The same number of particles aged and moved with gravity in one array.
void PlainParticleLoop(benchmark::State& state)
{
    std::vector<TParticle> particles(SystemCount * ParticleCount);
    for (size_t i = 0; i < particles.size(); ++i)
    {
        TParticle& p = particles[i];
        p = TParticle{};
        p.ageRate = 0.4f;
        p.speed = 5.0f;
        p.direction[2] = 1.0f;
        p.age = static_cast<float>(i % 100) / 100.0f;
    }
    for (auto _ : state)
    {
        for (TParticle& p : particles)
        {
            p.age += p.ageRate * Step;
            if (p.age >= 1.0f)
                p.age -= 1.0f;
            for (int k = 0; k < 3; ++k)
                p.position[k] += p.direction[k] * p.speed * Step;
            p.direction[1] -= 0.2f * 18.0f * Step / p.speed;
        }
        benchmark::DoNotOptimize(particles.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SystemCount * ParticleCount);
}

} // namespace

BENCHMARK(PlainParticleLoop);
BENCHMARK(ParticleUpdateStep);
