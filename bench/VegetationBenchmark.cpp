// 50 vegetation clusters of 2,000 instances each, drawn for one proxy each
// in a new frame (every instance's distance, quad opacity and mesh opacity
// evaluated, the near ones drawn through a mesh whose data draws nothing),
// against drawing the same clusters for a second proxy within the frame,
// which replays each cluster's full-detail list: the ratio is what the
// once-a-frame evaluation saves the later proxies.
#include "BenchManagerSystem.h"
#include "core/system/TTimer.h"
#include "core/system/TrackedMemory.h"
#include "engine/render/imposters/ImposterQuad.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/meshes/TMeshData.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/variables/TVariable.h"
#include "qgame/vegetation/TVegetationManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int ClusterCount = 50;
constexpr int InstanceCount = 2000;

class TVegetationBenchMeshData : public TMeshData
{
public:
    TVegetationBenchMeshData() { meshFlags = FlagNoSizeCull; }
    void DrawWithShader(const TMatrix*, TShader*, TRenderObject*) override { ++draws; }
    int64_t draws = 0;
};

int64_t s_BenchNow = 0;
int64_t BenchClock()
{
    return s_BenchNow;
}

// The clusters, a record of one mesh, a camera at the origin and the
// manager, installed as the program's while it lives.
class TVegetationBenchScene
{
public:
    TVegetationBenchScene()
    {
        g_CommandManager = commands.get();
        g_Timer = &timer;
        g_CameraManager = &cameras;
        cameraNode.worldMatrix = TMatrix(1.0f);
        camera.pNode = &cameraNode;
        cameras.pMainCamera = cameras.pActiveCamera = &camera;
        g_VegetationManager = manager.get();
        const int index = commands->FindVariable(TName("imposter.distance"));
        distance = index >= 0 ? commands->GetVariable(index) : nullptr;
        if (distance)
            distance->SetFloat4(4.0f, 4.0f, 8.0f, 1.0f);

        mesh.pMeshData = &data;
        mesh.pRenderQueue = &queue;
        record.meshCount = 1;
        record.aMesh[0] = &mesh;
        record.aMatrix[0] = TMatrix(1.0f);
        manager->SetArray(TPropDataRender::TypeId, &record, 1);

        // Each cluster a square of 45 x 45 instances 3 metres apart around
        // the camera, each shifted a little: every instance is evaluated,
        // the nearest few dozen of each are drawn in full detail.
        for (int c = 0; c < ClusterCount; ++c)
        {
            TVegetationCluster& cluster = clusters[c];
            const float x0 = -66.0f + static_cast<float>(c % 3);
            auto* quads = static_cast<TImposterQuad*>(TrackedMalloc(InstanceCount * sizeof(TImposterQuad)));
            memset(static_cast<void*>(quads), 0, InstanceCount * sizeof(TImposterQuad));
            for (int k = 0; k < InstanceCount; ++k)
            {
                TImposterVertex& vertex = quads[k].vertices[0];
                vertex.position[0] = static_cast<int16_t>(x0 + static_cast<float>(k % 45) * 3.0f);
                vertex.position[2] = static_cast<int16_t>(-66.0f + static_cast<float>(k / 45) * 3.0f);
                vertex.scale = 50;
                vertex.color[0] = vertex.color[1] = vertex.color[2] = vertex.color[3] = 255;
            }
            cluster.instances.pointer = quads;
            cluster.instances.count = cluster.instances.capacity = InstanceCount;
            cluster.state = TResource::StateLoaded;
            cluster.boxA.centre = TVector(0.0f, 0.0f, 0.0f, 0.0f);
            cluster.boxB.size = TVector(135.0f, 1.0f, 135.0f, 191.0f);
        }
    }
    ~TVegetationBenchScene()
    {
        g_VegetationManager = nullptr;
        g_CameraManager = nullptr;
        g_Timer = nullptr;
        g_CommandManager = nullptr;
    }
    TVegetationBenchScene(const TVegetationBenchScene&) = delete;
    TVegetationBenchScene& operator=(const TVegetationBenchScene&) = delete;

    void NextFrame()
    {
        s_BenchNow += 16'666'667;
        timer.Update();
        manager->UpdateManager(0.0f);
    }
    void DrawAll()
    {
        for (TVegetationCluster& cluster : clusters)
            manager->DrawCluster(&cluster, &queue, true, nullptr);
    }

    const TBenchManagerSystem system;
    std::unique_ptr<TCommandManager> commands = std::make_unique<TCommandManager>();
    TTimer timer{&BenchClock};
    TCameraManager cameras;
    TNode cameraNode;
    TCamera camera;
    std::unique_ptr<TVegetationManager> manager = std::make_unique<TVegetationManager>();
    TVariable* distance = nullptr;
    TRenderQueue queue;
    TVegetationBenchMeshData data;
    TMesh mesh;
    TPropDataRender record;
    std::vector<TVegetationCluster> clusters = std::vector<TVegetationCluster>(ClusterCount);
};

void VegetationEvaluate(benchmark::State& state)
{
    TVegetationBenchScene scene;
    if (!scene.distance)
        state.SkipWithError("no imposter_distance variable");
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.NextFrame();
        state.ResumeTiming();
        scene.DrawAll();
    }
    state.counters["full detail"] = static_cast<double>(scene.manager->GetFullDetailCount()) /
                                    static_cast<double>(state.iterations());
}

void VegetationReplay(benchmark::State& state)
{
    TVegetationBenchScene scene;
    if (!scene.distance)
        state.SkipWithError("no imposter_distance variable");
    scene.NextFrame();
    scene.DrawAll();
    for (auto _ : state)
        scene.DrawAll();
    state.counters["replayed"] = static_cast<double>(scene.data.draws) / static_cast<double>(state.iterations() + 1);
}

BENCHMARK(VegetationReplay)->Unit(benchmark::kMicrosecond);
BENCHMARK(VegetationEvaluate)->Unit(benchmark::kMicrosecond);

} // namespace
