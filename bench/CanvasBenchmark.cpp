// A frame of 2,000 lines drawn through the canvas (one call a line, the 2-D
// line batch drawing when full and at the flush) and, in the same run, the
// same 4,000 vertices written straight into one dynamic mesh and drawn
// once: the ratio is what the canvas costs. Drawn on the headless driver
// with the shipped canvas line effect.
#include "BenchDevice.h"
#include "directx/render/scene/DxScreenMatrix.h"
#include "directx/render/text/TDxCanvasManager.h"
#include "directx/render/meshes/TDxDynamicMeshManager.h"
#include "directx/render/materials/TDxEffectStateFilter.h"
#include "directx/render/materials/TDxShaderManager.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/system/managers/TManagerManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both benchmarks loop over this count and report it as their items, so their rates compare line
// for line; the direct mesh is sized for twice as many vertices.
constexpr int LinesPerFrame = 2000;
constexpr int Width = 320;
constexpr int Height = 200;

// Built once and used by both benchmarks. The constructor returns early when the device or the
// line effect fails, leaving ready false and the later members null, so the destructor has to cope
// with a half-built scene.
struct TScene : TBenchDevice
{
    TScene()
    {
        if (!OpenDevice(u"QuellaryCanvasBenchmark", u"canvas", Width, Height))
            return;
        g_ManagerManager->CreateSystem(TName("Bench"));
        g_ManagerManager->Initialize();

        // The filter takes the address of counters and is itself handed to the shader and mesh
        // managers, so it has to outlive both.
        filter = std::make_unique<TDxEffectStateFilter>(device, &counters);
        shaders = std::make_unique<TDxShaderManager>();
        shaders->SetDevice(device, filter.get());
        shaders->BeginManager();
        g_ShaderManager = shaders.get();
        TDxGlobalParameter global{};
        // The key has to be the name of the shared parameter declared in the global effect below.
        global.key = TName("CanvasColor");
        shaders->SetGlobalParameters(&global, 1);
        // The pass hands the position through unchanged and writes the shared colour, whose
        // default of 1, 1, 1, 1 is opaque white.
        globalBytes = CompileBenchEffect(R"(
parameter shared float4 CanvasColor = 1, 1, 1, 1
technique defaultshader
{
    pass p0
    {
        vertex <<<
        in vec4 POSITION0;
        void main() { gl_Position = POSITION0; }
        >>>
        pixel <<<
        out vec4 COLOR0;
        void main() { COLOR0 = CanvasColor; }
        >>>
    }
}
)");
        shaders->SetGlobalEffect(globalBytes.data(), static_cast<uint32_t>(globalBytes.size()));

        // The directory is a macro set at build time. A file that does not open leaves the source
        // text empty.
        std::ifstream file(std::string(QUELLARY_CANVAS_SHADERS) + "/Shader_canvas2dline.fx");
        std::stringstream source;
        source << file.rdbuf();
        effectBytes = CompileBenchEffect(source.str());
        if (effectBytes.empty())
            return;
        // The variant is keyed by the canvas's own vertex format, and its size has to be the
        // length of the bytes passed with it below.
        variant.vertex = TDxCanvasManager::GetVertexFormat().key;
        variant.size = static_cast<uint32_t>(effectBytes.size());
        lineShader = static_cast<TDxShader*>(shaders->CreateShader(TName("Shader_canvas2dline")));
        lineShader->SetVariants(&variant, 1);
        lineShader->SetResourceBytes(effectBytes.data(), variant.size);
        lineShader->OnResourceLoad();

        meshes = std::make_unique<TDxDynamicMeshManager>();
        meshes->SetDevice(device, filter.get(), &counters);
        g_DynamicMeshManager = meshes.get();
        // The benchmarks open and close scenes on the device directly, so the flag is set by hand
        // once and left set.
        render.sceneOpen = 1;
        g_RenderManager = &render;
        canvas = std::make_unique<TDxCanvasManager>();
        canvas->BeginManager();
        // The aperture equals the back buffer's size, so one canvas unit is one pixel.
        canvas->SetApertureSize(static_cast<float>(Width), static_cast<float>(Height), 0);
        canvas->OnClusterLoad();

        // Same mesh manager, vertex format and shader as the canvas lines, which leaves the way
        // the vertices are written and batched as the difference between the runs.
        direct = meshes->CreateMeshData(nullptr);
        direct->SetFormat(LinesPerFrame * 2, 0, &TDxCanvasManager::GetVertexFormat(), lineShader);
        direct->primitiveKind = TDynamicMeshData::LineList;
        // GetRenderTargetData copies only into a system-memory surface of the target's size and
        // format, so these arguments must follow the back buffer's.
        device->CreateOffscreenPlainSurface(Width, Height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &readBack, nullptr);
        // Set last, so true means that every earlier step was reached.
        ready = readBack != nullptr;
    }
    // Takes the scene down in reverse. Each global is cleared before the manager it points to is
    // freed, the filter goes after the managers that hold it, and the read-back surface is
    // released before the device that made it.
    ~TScene()
    {
        if (canvas)
        {
            canvas->OnClusterUnload();
            canvas->EndManager();
        }
        canvas.reset();
        g_RenderManager = nullptr;
        g_DynamicMeshManager = nullptr;
        meshes.reset();
        g_ShaderManager = nullptr;
        if (shaders)
            shaders->EndManager();
        shaders.reset();
        filter.reset();
        if (readBack)
            readBack->Release();
        CloseDevice();
    }

    // Line i of a frame: a slanted line across the target.
    static void Line(int i, float* x0, float* y0, float* x1, float* y1)
    {
        *x0 = static_cast<float>(i % Width);
        *y0 = 0.0f;
        *x1 = static_cast<float>((i * 7) % Width);
        *y1 = static_cast<float>(Height - 1 - i % 50);
    }

    bool ready = false;
    // Passed by address to the filter and the mesh manager, so it must stay in place while they
    // live.
    TManagerStatistics counters{};
    std::unique_ptr<TDxEffectStateFilter> filter;
    std::unique_ptr<TDxShaderManager> shaders;
    std::unique_ptr<TDxDynamicMeshManager> meshes;
    TRenderManager render;
    std::unique_ptr<TDxCanvasManager> canvas;
    std::vector<uint8_t> globalBytes;
    std::vector<uint8_t> effectBytes;
    TDxShaderProgramData variant{};
    TDxShader* lineShader = nullptr;
    TDynamicMeshData* direct = nullptr;
    IDirect3DSurface9* readBack = nullptr;
};

// The scene is built on the first call, by whichever benchmark runs first and before its timed
// loop, and is destroyed at program exit.
TScene& Scene()
{
    static TScene scene;
    return scene;
}

// Reads the target back, so that both runs wait for what they drew.
void Finish(TScene& scene)
{
    IDirect3DSurface9* target = nullptr;
    // GetRenderTarget adds a reference, so the Release below is needed on every frame.
    scene.device->GetRenderTarget(0, &target);
    scene.device->GetRenderTargetData(target, scene.readBack);
    target->Release();
}

void BM_CanvasLines(benchmark::State& state)
{
    TScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("no device or canvas effect");
        return;
    }
    const TColor white(1.0f, 1.0f, 1.0f, 1.0f);
    for (auto _ : state)
    {
        scene.device->BeginScene();
        for (int i = 0; i < LinesPerFrame; ++i)
        {
            float x0, y0, x1, y1;
            TScene::Line(i, &x0, &y0, &x1, &y1);
            scene.canvas->DrawLine(x0, y0, x1, y1, white);
        }
        // The lines still waiting in the batch have to be drawn before the scene closes, or the
        // frame would be timed without them.
        scene.canvas->Flush();
        scene.device->EndScene();
        Finish(scene);
    }
    state.SetItemsProcessed(state.iterations() * LinesPerFrame);
}
BENCHMARK(BM_CanvasLines)->Unit(benchmark::kMicrosecond);

void BM_DynamicMeshLines(benchmark::State& state)
{
    TScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("no device or canvas effect");
        return;
    }
    // All four channels are full, so this matches the canvas run's white whatever the channel
    // order.
    const uint32_t white = 0xFFFFFFFFu;
    // Aperture units, as the canvas draws its batches.
    DxScreenMatrix::Set(DxScreenMatrix::RectangleMapping, 1.0f / Width, -0.5f, -1.0f / Height, 0.5f);
    // Both mappings are set here because this benchmark may be selected alone, with no canvas draw
    // before it.
    DxScreenMatrix::Set(DxScreenMatrix::TextureMapping, 1.0f, 0.0f, 1.0f, 0.0f);
    for (auto _ : state)
    {
        scene.device->BeginScene();
        // One lock takes the whole frame, exactly the 4,000 vertices of capacity set in the scene.
        auto* vertices = static_cast<TCanvasVertex*>(scene.direct->LockVertices(LinesPerFrame * 2));
        if (!vertices)
        {
            state.SkipWithError("the dynamic mesh did not lock");
            return;
        }
        for (int i = 0; i < LinesPerFrame; ++i)
        {
            float x0, y0, x1, y1;
            TScene::Line(i, &x0, &y0, &x1, &y1);
            vertices[i * 2] = TCanvasVertex{x0, y0, 0.0f, 0.0f, 0.0f, white};
            vertices[i * 2 + 1] = TCanvasVertex{x1, y1, 0.0f, 0.0f, 0.0f, white};
        }
        scene.direct->Draw(LinesPerFrame * 2, 0, 1);
        scene.device->EndScene();
        Finish(scene);
    }
    state.SetItemsProcessed(state.iterations() * LinesPerFrame);
}
BENCHMARK(BM_DynamicMeshLines)->Unit(benchmark::kMicrosecond);

} // namespace
