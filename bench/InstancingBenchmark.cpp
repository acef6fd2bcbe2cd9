// A frame of 4,800 instances of one small mesh, queued through its
// instancing record and drawn in batches of 48, and, in the same run, the
// same instances drawn as 4,800 single mesh draws: the ratio is what the
// batches save. Drawn on the headless driver into a small target.
#include "BenchDevice.h"
#include "core/math/TMatrix.h"
#include "core/system/TName.h"
#include "core/system/TNameManager.h"
#include "core/system/TPluginRegistry.h"
#include "core/system/TrackedMemory.h"
#include "directx/render/materials/TDxEffectStateFilter.h"
#include "directx/render/meshes/TDxMeshData.h"
#include "directx/render/meshes/TDxMeshDataInstancing.h"
#include "directx/render/meshes/TDxMeshManager.h"
#include "directx/render/materials/TDxShader.h"
#include "directx/render/materials/TDxShaderManager.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/meshes/TVertexFormat.h"
#include "engine/system/managers/TManagerManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Draws the same 4,800 small squares in two ways and reports the time and the draws of a frame for
// each. TScene opens a device, sets up the shader and mesh managers on it and makes two meshes,
// one of 48 squares with an instancing record and one of a single square. Frame submits one Draw
// for each world matrix, flushes the instancing and reads the target back. Scene() builds all this
// on first use, and DrawFrames picks the mesh by member pointer.
constexpr int Instances = 4800;
// The matrix array in InstancedSource has its 48 written out, so it has to change together with
// BatchSize.
constexpr int Copies = TDxMeshDataInstancing::BatchSize;

// The instanced shader places each copy by its instance's matrix; the single
// one by the object matrix.
const char* const InstancedSource = R"(
parameter float4x4 TObjectInstanceMatrix[48]
{
    string plugin = "yes"
}
technique defaultshader
{
    pass p0
    {
        state ZEnable = 0
        vertex <<<
        in vec4 POSITION0;
        void main() { gl_Position = TObjectInstanceMatrix(int(POSITION0.z + 0.5)) * vec4(POSITION0.xy, 0.5, 1.0); }
        >>>
        pixel <<<
        out vec4 COLOR0;
        void main() { COLOR0 = vec4(1.0); }
        >>>
    }
}
)";
// Differs from the instanced source only in where the matrix comes from; the pixel work is the
// same, so the two timings compare submission.
const char* const SingleSource = R"(
parameter float4x4 TObjectMatrix
{
    string plugin = "yes"
}
technique defaultshader
{
    pass p0
    {
        state ZEnable = 0
        vertex <<<
        in vec4 POSITION0;
        void main() { gl_Position = TObjectMatrix * vec4(POSITION0.xy, 0.5, 1.0); }
        >>>
        pixel <<<
        out vec4 COLOR0;
        void main() { COLOR0 = vec4(1.0); }
        >>>
    }
}
)";

// Builds the device, managers, shaders and meshes in dependency order. A constructor that returns
// early leaves ready false, and DrawFrames checks that before it touches anything else.
struct TScene : TBenchDevice
{
    TScene()
    {
        // Comes first because names are made from text further down.
        g_NameManager = TrackedNew<TNameManager>();
        if (!OpenDevice(u"QuellaryInstancingBenchmark", u"instancing", 64, 64))
            return;
        // GetRenderTargetData copies only into a system memory surface of the target's size and
        // format, hence the same 64 by 64 here.
        device->CreateOffscreenPlainSurface(64, 64, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &readBack, nullptr);
        // Shaders may be made once the manager system is initialised.
        system = TrackedNew<TManagerManager>();
        g_ManagerManager = system;
        system->CreateSystem(TName("Bench", 1));
        system->Initialize();
        g_PluginRegistry = TrackedNew<TPluginRegistry>();
        filter = TrackedNew<TDxEffectStateFilter>(device, nullptr);
        shaders = TrackedNew<TDxShaderManager>();
        shaders->SetDevice(device, filter);
        shaders->BeginManager();
        meshes = TrackedNew<TDxMeshManager>();
        // The mesh manager keeps its statistics in counters, which DrawFrames clears and reads.
        meshes->SetDevice(device, filter, &counters);
        g_MeshManager = meshes;

        const TVertexElement position{TName(), 1, 3, 0};
        // MakeShader copies format.key into the shader variant, so the format must be set before
        // the shaders are made.
        TVertexFormat::Set(&format, 1, &position);
        instancedMaterial.pShader = MakeShader("instanced", InstancedSource, instancedVariant);
        singleMaterial.pShader = MakeShader("single", SingleSource, singleVariant);
        MakeMesh("copies", Copies, &instancedMaterial);
        MakeMesh("single", 1, &singleMaterial);
        // Creating moves the records: they are looked up once all exist.
        instanced = static_cast<TDxMeshData*>(meshes->FindMeshData(TName("copies")));
        single = static_cast<TDxMeshData*>(meshes->FindMeshData(TName("single")));
        // Only the mesh of 48 squares gets an instancing record; the other one is left to draw
        // each instance by itself.
        instanced->CreateInstancing(Copies, nullptr);
        meshes->PrepareInstanceBuffers();
        for (int i = 0; i < Instances; ++i)
        {
            worlds.emplace_back(1.0f);
            // Lays the instances out in 80 columns and 60 rows across the target. Instance 0 lands
            // at (-1, -1) and instance 4,799, in column 79 and row 59, at about (0.975, 0.967).
            // The steps of 0.025 and 0.033 exceed the square's side of 0.02, so the squares don't
            // overlap.
            worlds.back().m[12] = static_cast<float>(i % 80) / 40.0f - 1.0f;
            worlds.back().m[13] = static_cast<float>(i / 80) / 30.0f - 1.0f;
        }
        ready = true;
    }

    // Compiles the source, describes the result as one variant for the scene's vertex format and
    // loads the shader from it. The variant is a scene member passed by reference, so the pointer
    // given to SetVariants lasts as long as the scene.
    TDxShader* MakeShader(const char* name, const char* source, TDxShaderProgramData& variant)
    {
        const std::vector<uint8_t> bytes = CompileBenchEffect(source);
        // The shader is handed a pointer into these bytes, so they are kept in the scene. When
        // effectBytes grows, its inner vectors are moved and their storage stays where it is, so
        // the first shader's pointer holds after the second push.
        effectBytes.push_back(bytes);
        variant = {};
        variant.vertex = format.key;
        variant.size = static_cast<uint32_t>(bytes.size());
        auto* shader = static_cast<TDxShader*>(shaders->CreateShader(TName(name, 1)));
        shader->SetVariants(&variant, 1);
        shader->SetResourceBytes(effectBytes.back().data(), variant.size);
        // Loading comes last, once the variants and the bytes are in place.
        shader->OnResourceLoad();
        return shader;
    }

    // copies copies of a small square; z is the copy's instance index.
    void MakeMesh(const char* name, int copies, TMaterial* material)
    {
        std::vector<float> positions;
        std::vector<uint16_t> indices;
        for (int copy = 0; copy < copies; ++copy)
        {
            const float k = static_cast<float>(copy);
            // The corners go top left, top right, bottom left, bottom right, and the triangles 0 1
            // 2 and 1 3 2 share the diagonal. Copy 2 starts at vertex 8 and gets the indices 8, 9,
            // 10, 9, 11, 10. The shader adds 0.5 to z before cutting it to an integer, so a
            // slightly inexact k still selects the right matrix.
            positions.insert(positions.end(), {0, 0.02f, k, 0.02f, 0.02f, k, 0, 0, k, 0.02f, 0, k});
            for (int index : {0, 1, 2, 1, 3, 2})
                indices.push_back(static_cast<uint16_t>(4 * copy + index));
        }
        // Four vertices and two triangles a copy: 48 copies make 192 vertices, 96 triangles and
        // 288 indices, well within 16-bit indices.
        const TMeshSurface surface = {0, 0, 4 * copies, 0, 2 * copies, material};
        auto* data = static_cast<TDxMeshData*>(meshes->CreateMeshData(TName(name, 1)));
        data->SetVertexFormat(&format);
        data->SetGeometry(4 * copies, 6 * copies, &surface, 1);
        // SetGeometry must have sized the buffers by now. The factors are bytes per element, 4 for
        // a float and 2 for an index, so 48 copies fill 2,304 and 576 bytes.
        std::memcpy(data->LockVertices(), positions.data(), positions.size() * 4);
        data->UnlockVertices();
        std::memcpy(data->LockIndices(), indices.data(), indices.size() * 2);
        data->UnlockIndices();
    }

    // One frame of every instance of the mesh data.
    void Frame(TDxMeshData* data)
    {
        device->BeginScene();
        for (const TMatrix& world : worlds)
            data->Draw(&world, nullptr);
        // Sends out instances still waiting in a batch; it has to happen before EndScene for them
        // to belong to this frame.
        meshes->FlushInstancing();
        device->EndScene();
        // The pixels are read back, so the driver finishes the frame's work.
        IDirect3DSurface9* target = nullptr;
        // GetRenderTarget adds a reference, which the Release at the end gives back; without it
        // each frame would leak one.
        device->GetRenderTarget(0, &target);
        // If the surface could not be created the frame is still drawn, just without the read
        // back.
        if (target && readBack && SUCCEEDED(device->GetRenderTargetData(target, readBack)))
        {
            D3DLOCKED_RECT locked{};
            if (SUCCEEDED(readBack->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            {
                benchmark::DoNotOptimize(*static_cast<volatile uint8_t*>(locked.pBits));
                readBack->UnlockRect();
            }
        }
        if (target)
            target->Release();
    }

    IDirect3DSurface9* readBack = nullptr;
    TManagerManager* system = nullptr;
    TDxEffectStateFilter* filter = nullptr;
    TDxShaderManager* shaders = nullptr;
    TDxMeshManager* meshes = nullptr;
    TManagerStatistics counters{};
    TVertexFormat format;
    TDxShaderProgramData instancedVariant{};
    TDxShaderProgramData singleVariant{};
    std::vector<std::vector<uint8_t>> effectBytes;
    TMaterial instancedMaterial;
    TMaterial singleMaterial;
    // These point at records inside the mesh manager, so no mesh data may be created after they
    // are looked up.
    TDxMeshData* instanced = nullptr;
    TDxMeshData* single = nullptr;
    std::vector<TMatrix> worlds;
    bool ready = false;
};

TScene& Scene()
{
    // Built on the first call and then shared, so registering the benchmarks opens no device and
    // set-up stays out of the timed loops.
    static TScene scene;
    return scene;
}

// Frames of the scene's mesh data, with the draws a frame counted.
void DrawFrames(benchmark::State& state, TDxMeshData* TScene::*data)
{
    TScene& scene = Scene();
    if (!scene.ready)
    {
        // SkipWithError only marks the run; the function still has to return by itself.
        state.SkipWithError("no device");
        return;
    }
    // The library may call a benchmark several times to settle its iteration count, so the
    // counters start from zero on each call. The average then divides by this call's iterations
    // alone: 4,800 instances in full batches of 48 make 100 draws a frame.
    scene.counters = {};
    for (auto _ : state)
        scene.Frame(scene.*data);
    state.counters["draws a frame"] = benchmark::Counter(scene.counters.batches, benchmark::Counter::kAvgIterations);
}

void BM_InstancesInBatchesOf48(benchmark::State& state) { DrawFrames(state, &TScene::instanced); }
void BM_InstancesAsSingleDraws(benchmark::State& state) { DrawFrames(state, &TScene::single); }

BENCHMARK(BM_InstancesAsSingleDraws)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstancesInBatchesOf48)->Unit(benchmark::kMillisecond);

} // namespace
