// 512 lens flares without occlusion test drawn through the flare manager's
// render step into its batch (a dynamic mesh that only hands out memory)
// against writing the same 3,072 vertices into such a mesh and drawing it
// once in the same run: the ratio is the cost of the per-flare cone, facing
// and corner arithmetic and the batch bookkeeping.
#include "BenchManagerSystem.h"
#include "CountingDynamicMesh.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/meshes/TDynamicMeshManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/materials/TShader.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/effects/TLensFlare.h"
#include "qgame/effects/TLensFlareManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int FlareCount = 512;
constexpr int VertexCount = FlareCount * 6;

// Hands out the one blend shader; flushing has nothing to draw.
class TFlareBenchCanvas : public TCanvasManager
{
public:
    TShader* GetShader(int) override { return &shader; }
    void Flush() override {}
    TBenchShader shader;
};

void LensFlareRender(benchmark::State& state)
{
    // Nodes take objects only while a manager system runs.
    const TBenchManagerSystem system;

    TCountingMeshManager meshes;
    TDynamicMeshManager* previousMeshes = g_DynamicMeshManager;
    g_DynamicMeshManager = &meshes;
    TFlareBenchCanvas canvas;
    TCanvasManager* previousCanvas = g_CanvasManager;
    g_CanvasManager = &canvas;
    TRenderManager* previousRender = g_RenderManager;
    g_RenderManager = nullptr;
    auto cameras = std::make_unique<TCameraManager>();
    TCameraManager* previousCameras = g_CameraManager;
    g_CameraManager = cameras.get();

    // A camera at the origin looking down +z.
    TNode cameraNode;
    cameraNode.worldMatrix = TMatrix(1.0f);
    TCamera camera;
    camera.pNode = &cameraNode;
    camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 1000.0f);
    camera.UpdateMatrices();
    cameras->SetActiveCamera(&camera);

    std::vector<TNode> nodes(FlareCount);
    std::vector<TLensFlare> flares(FlareCount);
    for (int i = 0; i < FlareCount; ++i)
    {
        TMatrix world(1.0f);
        world.m[12] = static_cast<float>(i % 32 - 16);
        world.m[13] = static_cast<float>(i / 32 - 8);
        world.m[14] = 50.0f;
        nodes[i].worldMatrix = world;
        nodes[i].flags |= TNode::FlagEnabled | TNode::FlagParentEnabled;
        flares[i].pNode = &nodes[i];
        flares[i].testSize = 0.0f;
    }
    auto manager = std::make_unique<TLensFlareManager>();
    manager->SetArray(TLensFlare::TypeId, flares.data(), FlareCount);
    manager->OnClusterLoad();

    for (auto _ : state)
        manager->RenderManager();
    state.counters["vertices"] =
        benchmark::Counter(static_cast<double>(meshes.mesh.drawn) / static_cast<double>(state.iterations()));

    manager.reset();
    g_CameraManager = previousCameras;
    g_RenderManager = previousRender;
    g_CanvasManager = previousCanvas;
    g_DynamicMeshManager = previousMeshes;
}

// The same vertices written into the mesh and drawn once.
void WriteFlareVertices(benchmark::State& state)
{
    TCountingMesh mesh;
    mesh.SetFormat(VertexCount, 0, nullptr, nullptr);
    for (auto _ : state)
    {
        auto* room = static_cast<TPosTexColorVertex*>(mesh.LockVertices(VertexCount));
        for (int i = 0; i < VertexCount; ++i)
            room[i].Set(TVector(static_cast<float>(i), 1.0f, 50.0f), 0.5f, 0.5f, 0xFFFFFFFFu);
        mesh.Draw(VertexCount, 0, 1);
    }
}

BENCHMARK(WriteFlareVertices)->Unit(benchmark::kMicrosecond);
BENCHMARK(LensFlareRender)->Unit(benchmark::kMicrosecond);

} // namespace
