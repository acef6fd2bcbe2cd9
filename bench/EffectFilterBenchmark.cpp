// A frame of 1,000 effect starts whose passes mostly set the states the
// previous one set, through the effect state filter and, in the same run,
// straight to the device: the ratio is what the filter saves. Drawn on the
// headless driver.
#include "BenchDevice.h"
#include "directx/render/materials/TDxEffectStateFilter.h"
#include "engine/system/managers/TManager.h"
#include "platform/d3d9/D3DX9Effect.h"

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

struct TScene : TBenchDevice
{
    TScene()
    {
        if (!OpenDevice(u"QuellaryEffectBenchmark", u"effects", 64, 64, true))
            return;
        for (int variant = 0; variant < EffectCount; ++variant)
        {
            const std::vector<uint8_t> bytes = CompileBenchEffect(EffectSource(variant));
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
        CloseDevice();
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
