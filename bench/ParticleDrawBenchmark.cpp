// Drawing 200 systems of 256 quad particles into the particle batch (a
// dynamic mesh that only hands out memory) against copying the same number of
// vertex bytes with memcpy in the same run: the ratio is the cost of the
// frustum test, the facing frames, the curves and the corner arithmetic.
#include "core/cluster/TClassDescription.h"
#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterHandle.h"
#include "core/cluster/TClusterManager.h"
#include "BenchManagerSystem.h"
#include "CountingDynamicMesh.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/meshes/TDynamicMeshManager.h"
#include "engine/render/materials/TShader.h"
#include "engine/system/managers/TManagerManager.h"
#include "qfx/TQFXParticleManager.h"
#include "tests/support/FixedClusterArray.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int SystemCount = 200;
constexpr int ParticleCount = 256;
// Six vertices per quad particle, two triangles, make 200 x 256 x 6 = 307,200 vertices. Both
// benchmarks report this same byte count per pass, so their rates compare directly.
constexpr size_t VertexBytes = size_t(SystemCount) * ParticleCount * 6 * sizeof(TPosTexColorVertex);

// The blend shaders are a cluster array the user ids point into.
constexpr uint16_t ShaderType = 901;

TClassDescription& ShaderDescription()
{
    // Built on first use and kept for the whole run, because the shader array and the cluster
    // registry are both given this same object.
    static TClassDescription description("TBenchShader", ShaderType, sizeof(TBenchShader), nullptr, 0, {});
    return description;
}

void ParticleDraw(benchmark::State& state)
{
    // Nodes take objects only while a manager system runs.
    const TBenchManagerSystem system;
    // Static because the registry keeps using the array's address, while the benchmark library may
    // call this function several times.
    static TFixedClusterArray<TBenchShader, 4> shaderArray{ShaderDescription()};
    // The initialiser runs on the first call only, so later calls do not register the array and
    // its four names again.
    static const bool registered = [] {
        // The user ids of the blend shaders live in a cluster registry.
        static TCluster cluster;
        // A cluster that is already installed is kept. The fallback is static since g_Cluster
        // still points to it after the function returns.
        if (!g_Cluster)
            g_Cluster = &cluster;
        g_Cluster->AddManager(&shaderArray, &ShaderDescription());
        const char* names[] = {"Shader_particle_alphablend", "Shader_particle_add", "Shader_particle_subtract",
                               "Shader_particle_multiply"};
        // The position in names is also the slot in the shader array: "Shader_particle_subtract"
        // gets the handle of slot 2. Reordering the names changes which shader each one finds.
        for (uint32_t i = 0; i < 4; ++i)
            g_Cluster->AddUserId(TName(names[i]), TClusterHandle::Make(ShaderType, i));
        return true;
    }();
    (void)registered;

    TCountingMeshManager meshes;
    TDynamicMeshManager* previousMeshes = g_DynamicMeshManager;
    // Installed before the particle manager is made and put back after it is destroyed, so the
    // counting meshes are in place for its whole life.
    g_DynamicMeshManager = &meshes;
    auto manager = std::make_unique<TQFXParticleManager>();
    TParticleManager* previous = g_ParticleManager;
    g_ParticleManager = manager.get();

    // A camera at the origin looking down +z.
    TNode cameraNode;
    cameraNode.worldMatrix = TMatrix(1.0f);
    TCamera camera;
    camera.pNode = &cameraNode;
    camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 1000.0f);
    camera.UpdateMatrices();

    TParticleEmitterData* data = manager->CreateEmitterData(TName("bench"));
    data->particleCount = ParticleCount;
    data->spriteForm = 1;
    data->facingMode = 0;
    data->widthFactor = {1.0f, 0.0f};
    data->sizeFactor = {1.0f, 0.0f};
    data->keyTime1 = 0.3f;
    data->keyTime2 = 0.7f;
    data->tint = TVector(1.0f, 1.0f, 1.0f, 1.0f);
    // Sized once and never grown, since each emitter is given the address of its node.
    std::vector<TNode> nodes(SystemCount);
    for (TNode& node : nodes)
    {
        node.worldMatrix = TMatrix(1.0f);
        manager->CreateSystem(manager->CreateEmitter(&node, data));
    }
    manager->OnClusterLoad();
    for (int s = 0; s < SystemCount; ++s)
    {
        // The particles are written by hand and no update runs, so every timed pass starts from
        // the same 256 live particles per system.
        auto* system = static_cast<TQParticleSystem*>(manager->GetSystem(s));
        system->particles._Resize(ParticleCount);
        system->particles.SetCount(ParticleCount);
        TBox box{};
        for (int i = 0; i < ParticleCount; ++i)
        {
            TParticle p{};
            // Ages run from 0 to 255/256, so they cover the whole size curve without reaching 1;
            // particle 128 sits at 0.5, the middle time.
            p.age = static_cast<float>(i) / ParticleCount;
            // A 16 x 16 grid with x and y from -8 to 7: particle 37 lands at x = 5 - 8 = -3, y = 2
            // - 8 = -6. Depth runs from 20 to 69, repeating every 50 systems.
            p.SetPosition(TVector(static_cast<float>(i % 16 - 8), static_cast<float>(i / 16 - 8),
                                  20.0f + static_cast<float>(s % 50)));
            p.angle = static_cast<float>(i);
            p.sizeFactor = 1.0f;
            p.sizeMiddleTime = 0.5f;
            p.startSize = 1.0f, p.middleSize = 2.0f, p.endSize = 0.5f;
            // Cycles through 0 to 15, so each class holds 16 of the 256 particles, one column of
            // the grid.
            p.lodClass = static_cast<uint8_t>(i & 15);
            p.nextFree = TParticle::Alive;
            system->particles[i] = p;
            box.AddPoint(p.Position());
        }
        box.Update();
        // With no update step to measure it, the box is set here. It encloses the particle
        // centres, not their sizes.
        system->box = box;
        system->liveCount = ParticleCount;
    }

    TQParticleBatch& batch = manager->GetBatch();
    for (auto _ : state)
    {
        for (int s = 0; s < SystemCount; ++s)
            static_cast<TQParticleSystem*>(manager->GetSystem(s))->Draw(batch, manager->GetBlendShaders(), camera);
        // Flushed inside the timed loop, so vertices still waiting in the batch count towards this
        // pass and do not spill into the next.
        batch.Flush();
    }
    // The total over all passes divided by their number; 307,200 means every particle was drawn as
    // a full quad. The byte rate below assumes that figure whatever was drawn.
    state.counters["vertices"] =
        benchmark::Counter(static_cast<double>(meshes.mesh.drawn) / static_cast<double>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(VertexBytes));

    for (int s = 0; s < SystemCount; ++s)
        static_cast<TQParticleSystem*>(manager->GetSystem(s))->particles.Clear();
    manager->GetBlendShaders().Drop();
    // Destroyed explicitly while the nodes and the mesh manager still exist; left to scope exit,
    // the nodes, declared later, would go first.
    manager.reset();
    g_ParticleManager = previous;
    g_DynamicMeshManager = previousMeshes;
}

// The same vertex bytes copied from a filled array in batch-sized pieces.
void CopyVertexBytes(benchmark::State& state)
{
    std::vector<TPosTexColorVertex> source(size_t(SystemCount) * ParticleCount * 6);
    for (size_t i = 0; i < source.size(); ++i)
        source[i].Set(TVector(static_cast<float>(i), 1.0f, 2.0f), 0.5f, 0.5f, static_cast<uint32_t>(i));
    std::vector<TPosTexColorVertex> target(TQParticleBatch::ParticleCapacity);
    for (auto _ : state)
    {
        for (size_t done = 0; done < source.size(); done += TQParticleBatch::ParticleCapacity)
        {
            // The last piece may be shorter: with a capacity of 1,000, 307 full pieces would leave
            // 200 vertices. The cast gives std::min two arguments of one type.
            const size_t count = std::min(source.size() - done, size_t(TQParticleBatch::ParticleCapacity));
            std::memcpy(target.data(), source.data() + done, count * sizeof(TPosTexColorVertex));
            // Nothing reads the target, so without these two calls the compiler could drop the
            // copies.
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(VertexBytes));
}

BENCHMARK(CopyVertexBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParticleDraw)->Unit(benchmark::kMicrosecond);

} // namespace
