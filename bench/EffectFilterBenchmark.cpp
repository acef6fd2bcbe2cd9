// A frame of 1,000 effect starts whose passes mostly set the states the
// previous one set, through the effect state filter and, in the same run,
// straight to the device: the ratio is what the filter saves. Drawn on the
// headless driver.
#include "directx/render/TDxEffectStateFilter.h"
#include "engine/system/TManager.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/D3DX9Effect.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
#include "tools/effect-compiler/TEffectSource.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int BeginsPerFrame = 1000;
constexpr int EffectCount = 4;

// Eight states every effect sets alike, one that differs, two constants.
std::string EffectSource(int variant)
{
    return R"(
parameter float4x4 World = 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1
parameter float4 Colour = 1, 1, 1, 1
technique defaultshader
{
    pass p0
    {
        state ZEnable = 1
        state ZWriteEnable = 1
        state CullMode = 3
        state AlphaBlendEnable = 1
        state SrcBlend = 5
        state DestBlend = 6
        state AlphaTestEnable = 1
        state AlphaRef = )" + std::to_string(variant) + R"(
        sampler 0 MinFilter = 2
        sampler 0 MagFilter = 2
        vertex <<<
        in vec4 POSITION0;
        void main() { gl_Position = World * POSITION0; }
        >>>
        pixel <<<
        out vec4 COLOR0;
        void main() { COLOR0 = Colour; }
        >>>
    }
}
)";
}

struct TScene
{
    TScene()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        D3D9Log::SetHook([](int, const char*) {});
        __WindowSystemStart();
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.lpszClassName = u"QuellaryEffectBenchmark";
        RegisterClassExW(&windowClass);
        window = CreateWindowExW(0, u"QuellaryEffectBenchmark", u"effects", 0, 0, 0, 64, 64, nullptr, nullptr,
                                 nullptr, nullptr);
        direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = 64;
        parameters.BackBufferHeight = 64;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = window;
        parameters.Windowed = TRUE;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
        if (!direct3D ||
            direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, 0x52, &parameters, &device) != D3D_OK)
            return;
        for (int variant = 0; variant < EffectCount; ++variant)
        {
            D3DXEffectFormat::TEffect effect;
            TEffectSourceError error;
            CompileEffectSource(EffectSource(variant), effect, error);
            const std::vector<uint8_t> bytes = D3DXEffectFormat::Write(effect);
            ID3DXEffect* made = nullptr;
            D3DXCreateEffectEx(device, bytes.data(), static_cast<UINT>(bytes.size()), nullptr, nullptr, nullptr,
                               D3DXFX_NOT_CLONEABLE, nullptr, &made, nullptr);
            if (made)
                effects.push_back(made);
        }
    }
    ~TScene()
    {
        for (ID3DXEffect* effect : effects)
            effect->Release();
        if (device)
            device->Release();
        if (direct3D)
            direct3D->Release();
        if (window)
            DestroyWindow(window);
        __WindowSystemStop();
    }

    // One frame; the filter commits after each start as the shaders do.
    void Frame(TDxEffectStateFilter* filter)
    {
        for (int i = 0; i < BeginsPerFrame; ++i)
        {
            // Runs of the same effect, as a sorted queue draws them.
            ID3DXEffect* effect = effects[(i / 50) % effects.size()];
            effect->Begin(nullptr, D3DXFX_DONOTSAVESTATE);
            effect->BeginPass(0);
            if (filter)
                filter->Commit();
            effect->EndPass();
            effect->End();
        }
    }

    HWND window = nullptr;
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    std::vector<ID3DXEffect*> effects;
};

TScene& Scene()
{
    static TScene scene;
    return scene;
}

void BM_EffectBeginsThroughTheFilter(benchmark::State& state)
{
    TScene& scene = Scene();
    if (scene.effects.size() != EffectCount)
    {
        state.SkipWithError("no device or effects");
        return;
    }
    TManagerStatistics counters{};
    TDxEffectStateFilter filter(scene.device, &counters);
    for (ID3DXEffect* effect : scene.effects)
        effect->SetStateManager(&filter);
    for (auto _ : state)
        scene.Frame(&filter);
    for (ID3DXEffect* effect : scene.effects)
        effect->SetStateManager(nullptr);
    state.counters["pixel constants forwarded a frame"] =
        benchmark::Counter(counters.pixelShaderConstantSets, benchmark::Counter::kAvgIterations);
}

void BM_EffectBeginsStraightToTheDevice(benchmark::State& state)
{
    TScene& scene = Scene();
    if (scene.effects.size() != EffectCount)
    {
        state.SkipWithError("no device or effects");
        return;
    }
    for (auto _ : state)
        scene.Frame(nullptr);
}

BENCHMARK(BM_EffectBeginsStraightToTheDevice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectBeginsThroughTheFilter)->Unit(benchmark::kMicrosecond);

} // namespace
