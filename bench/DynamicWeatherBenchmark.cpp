// A frame of rain: the weather manager's update and render step drawing 20
// layers of the 10,000-quad drop mesh (detail level 5) into a dynamic mesh
// that only counts its draws, against drawing the same mesh 20 times
// directly in the same run: the ratio is the cost of the wind, the drift,
// the roofed-area search and the per-layer shader values.
#include "BenchManagerSystem.h"
#include "core/cluster/TClassDescription.h"
#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterHandle.h"
#include "core/cluster/TClusterManager.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/meshes/TDynamicMeshManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/materials/TShader.h"
#include "engine/system/variables/TDeferredVariable.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/variables/TVariable.h"
#include "qgame/weather/TDynamicWeatherManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The same count sets the rain's intensity, the baseline's inner loop and the items processed by
// both benchmarks, so their rates can be compared layer by layer.
constexpr int Layers = 20;
constexpr int Quads = 10000;

// The fixture stores this variable's address in the weather manager's deferred variable and does
// not take it out again, so it needs static lifetime.
TVariable s_BenchDetail("weatherbench_detaillevel", "", TVariable::FlagNeverSaved, TVariableValue::Int(5));

// A mesh kept in plain vectors: the weather code fills it through the usual lock calls, and no
// graphics device is involved.
class TWeatherBenchMesh : public TDynamicMeshData
{
public:
    int IsCreated() override { return 1; }
    // Sizes both buffers and zeroes them, which invalidates pointers from earlier locks. The
    // vertex format is ignored because the buffer is typed: only TWeatherDropVertex data fits it.
    void SetFormat(int vertexCapacity, int indexCapacity, const TVertexFormat*, TShader* shader) override
    {
        vertices.assign(static_cast<size_t>(vertexCapacity), TWeatherDropVertex{});
        indices.assign(static_cast<size_t>(indexCapacity), 0);
        pShader = shader;
    }
    // Returns the start of the whole buffer whatever the argument says. Writes land directly in
    // the vector, so Unlock has nothing to copy back.
    void* LockVertices(int) override { return vertices.data(); }
    void* LockIndices(int) override { return indices.data(); }
    void Unlock() override {}
    void Reset() override {}
    // Counts the full index buffer whatever range is passed, so the baseline may call it with
    // zeros. DoNotOptimize keeps the compiler from dropping the access to the vertices.
    void Draw(int, int, int) override
    {
        drawn += static_cast<int64_t>(indices.size());
        benchmark::DoNotOptimize(vertices.data());
    }
    std::vector<TWeatherDropVertex> vertices;
    std::vector<uint16_t> indices;
    // 64 bits wide because the count grows quickly: 20 draws of 60,000 indices add 1,200,000 per
    // iteration, which would pass a 32-bit int after about 1,790 iterations.
    int64_t drawn = 0;
};

class TWeatherBenchMeshes : public TDynamicMeshManager
{
public:
    // Each call hands out the same member mesh, whatever the description asks for. It stays owned
    // by this object, so a caller must not delete it, and the benchmark can inspect its buffers
    // afterwards.
    TDynamicMeshData* CreateMeshData(const TDynamicMeshDescription*) override { return &mesh; }
    TWeatherBenchMesh mesh;
};

class TWeatherBenchShader : public TShader
{
public:
    // Nothing here loads a shader, so the state is set by hand.
    TWeatherBenchShader() { state = StateLoaded; }
};

// The rain shader as the one record of an array, so its user id resolves.
class TWeatherBenchShaders : public TClusterManager
{
public:
    static constexpr uint16_t TypeId = 904;
    // Returns 0 and fills the three outputs for the bench's own type; for another type id it
    // returns 1 and leaves them untouched.
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override
    {
        if (typeId != TypeId)
            return 1;
        *base = &shader;
        *count = 1;
        *description = &Description();
        return 0;
    }
    static TClassDescription& Description()
    {
        // Built once on first use, so AddManager and GetArray refer to the same description
        // object.
        static TClassDescription description("TWeatherBenchShader", TypeId, sizeof(TWeatherBenchShader), nullptr,
                                             0, {});
        return description;
    }
    TWeatherBenchShader shader;
};

// The program's services the weather reads, installed while it lives.
struct TWeatherBench
{
    // The previous* members are initialised before this body runs, so they already hold the old
    // globals when the assignments below replace them.
    TWeatherBench()
    {
        g_DynamicMeshManager = &meshes;
        g_RenderManager = nullptr;
        g_CameraManager = cameras.get();
        g_Cluster = cluster.get();
        cluster->AddManager(&shaders, &TWeatherBenchShaders::Description());
        // Type 904 with index 0 leads through GetArray to the single shader record.
        cluster->AddUserId(TName("Shader_dynamicweather", 1), TClusterHandle::Make(TWeatherBenchShaders::TypeId, 0));
        cluster->__BuildTypeTable();
        cameraNode.worldMatrix = TMatrix(1.0f);
        camera.pNode = &cameraNode;
        camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 1000.0f);
        // Comes after the node and the projection are set, since the matrices are derived from
        // them.
        camera.UpdateMatrices();
        cameras->SetActiveCamera(&camera);
        TDeferredVariable& level = TDynamicWeatherManager::GetDetailLevelVariable();
        level.variable = &s_BenchDetail;
        level.state = TDeferredVariable::StateFound;
        weather = std::make_unique<TDynamicWeatherManager>();
        TWeatherSettings settings = TWeatherSettings::Defaults();
        settings.intensity = static_cast<float>(Layers);
        settings.textureName = TName("Texture_drops", 1).Value();
        weather->SetCurrentSettings(settings);
    }
    // The weather manager goes first, while the services it uses are still installed. The globals
    // are then put back before the members they pointed to are destroyed.
    ~TWeatherBench()
    {
        weather.reset();
        g_Cluster = previousCluster;
        g_CameraManager = previousCameras;
        g_RenderManager = previousRender;
        g_DynamicMeshManager = previousMeshes;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    const TBenchManagerSystem system;
    TWeatherBenchMeshes meshes;
    TWeatherBenchShaders shaders;
    std::unique_ptr<TCameraManager> cameras = std::make_unique<TCameraManager>();
    std::unique_ptr<TCluster> cluster = std::make_unique<TCluster>();
    TNode cameraNode;
    TCamera camera;
    std::unique_ptr<TDynamicWeatherManager> weather;
    TDynamicMeshManager* previousMeshes = g_DynamicMeshManager;
    TRenderManager* previousRender = g_RenderManager;
    TCameraManager* previousCameras = g_CameraManager;
    TCluster* previousCluster = g_Cluster;
};

void DynamicWeatherFrame(benchmark::State& state)
{
    TWeatherBench bench;
    for (auto _ : state)
    {
        bench.weather->UpdateManager(1.0f / 60.0f);
        bench.weather->RenderManager();
    }
    // Two triangles a quad make 6 indices, so 60,000 are expected. Another size means the detail
    // level did not take effect and the timing would be of a different mesh.
    if (bench.meshes.mesh.indices.size() != 6u * Quads)
        state.SkipWithError("the drop mesh is not the 10,000 quads of level 5");
    state.SetItemsProcessed(state.iterations() * Layers);
}
BENCHMARK(DynamicWeatherFrame);

// The baseline: the same mesh drawn 20 times.
void DynamicWeatherPlainDraws(benchmark::State& state)
{
    TWeatherBench bench;
    // One untimed frame makes the weather manager create and fill the drop mesh, so the loop below
    // times draws alone.
    bench.weather->UpdateManager(1.0f / 60.0f);
    bench.weather->RenderManager();
    TDynamicMeshData* mesh = bench.weather->GetDropMesh().GetMesh();
    for (auto _ : state)
    {
        for (int i = 0; i < Layers; ++i)
            mesh->Draw(0, 0, 0);
    }
    state.SetItemsProcessed(state.iterations() * Layers);
}
BENCHMARK(DynamicWeatherPlainDraws);

} // namespace
