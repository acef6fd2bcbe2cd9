#pragma once
// Shaders on a real device: a 64 x 48 window of the headless driver, the
// device, the effect state filter and a shader manager that uses them, over
// the platform fixture's log and names, with a plug-in registry of its own.
// Shaders are built from effect sources compiled in the test.

#include "DxQuadPainter.h"
#include "HeadlessDevice9.h"
#include "core/system/PlatformFixture.h"
#include "core/system/TPluginRegistry.h"
#include "directx/render/materials/TDxEffectStateFilter.h"
#include "directx/render/materials/TDxShaderManager.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3D9Log.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
#include "tools/effect-compiler/TEffectSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// An effect that draws positions as given (clip space, no depth test) in the
// colour of the pixel expression, after the declarations.
inline std::string QuadSource(const std::string& declarations, const std::string& colour)
{
    return declarations + R"(
technique defaultshader
{
    pass p0
    {
        state ZEnable = 0
        vertex <<<
        in vec4 POSITION0;
        void main() { gl_Position = POSITION0; }
        >>>
        pixel <<<
        out vec4 COLOR0;
        void main() { COLOR0 = )" +
           colour + R"(; }
        >>>
    }
}
)";
}

class DxShaderTest : public PlatformTest
{
protected:
    static constexpr int Width = 64;
    static constexpr int Height = 48;

    void SetUp() override
    {
        PlatformTest::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        D3D9Log::SetHook([](int, const char*) {});
        ASSERT_TRUE(__WindowSystemStart());
        window = OpenHeadlessWindow(u"QuellaryShaderTest", u"shaders", Width, Height);
        direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(direct3D, nullptr);
        D3DPRESENT_PARAMETERS parameters = WindowedParameters(window, Width, Height);
        ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, 0x52, &parameters, &device),
                  D3D_OK);
        // An initialised manager system: shaders may be created.
        previousSystem = g_ManagerManager;
        system = TrackedNew<TManagerManager>();
        g_ManagerManager = system;
        system->CreateSystem(TName("Normal"));
        system->Initialize();
        previousRegistry = g_PluginRegistry;
        g_PluginRegistry = TrackedNew<TPluginRegistry>();
        filter = std::make_unique<TDxEffectStateFilter>(device, &counters);
        manager = std::make_unique<TDxShaderManager>();
        manager->SetDevice(device, filter.get());
        manager->BeginManager();
    }

    void TearDown() override
    {
        // The manager leaves the device listeners while listeners may still
        // change.
        if (manager)
            manager->EndManager();
        manager.reset();
        filter.reset();
        TrackedDelete(g_PluginRegistry);
        g_PluginRegistry = previousRegistry;
        g_ManagerManager = previousSystem;
        TrackedDelete(system);
        for (IUnknown* object : objects)
            object->Release();
        if (device)
        {
            EXPECT_EQ(device->Release(), 0u) << "the device has references left";
        }
        if (direct3D)
            direct3D->Release();
        if (window)
            DestroyWindow(window);
        UnregisterClassW(u"QuellaryShaderTest", nullptr);
        __WindowSystemStop();
        D3D9Log::SetHook(nullptr);
        PlatformTest::TearDown();
    }

    static std::vector<uint8_t> Compiled(const std::string& source)
    {
        D3DXEffectFormat::TEffect effect;
        TEffectSourceError error;
        EXPECT_TRUE(CompileEffectSource(source, effect, error)) << error.line << ": " << error.text;
        return D3DXEffectFormat::Write(effect);
    }

    // A variant record; effect bytes are appended to the shader's data.
    TDxShaderProgramData Variant(TName vertex, TName define, uint32_t mask, const std::vector<uint8_t>& effect)
    {
        TDxShaderProgramData variant{};
        variant.vertex = vertex;
        variant.define = define;
        variant.textureMask = mask;
        variant.effect = static_cast<uint32_t>(data.size());
        variant.size = static_cast<uint32_t>(effect.size());
        data.insert(data.end(), effect.begin(), effect.end());
        return variant;
    }

    // A shader named name with the variants, loaded.
    TDxShader* Load(const char* name, std::vector<TDxShaderProgramData>& variants)
    {
        auto* shader = static_cast<TDxShader*>(manager->CreateShader(TName(name, 1)));
        shader->SetVariants(variants.data(), static_cast<int>(variants.size()));
        shader->SetResourceBytes(data.data(), static_cast<uint32_t>(data.size()));
        shader->OnResourceLoad();
        return shader;
    }

    // The log lines that hold a text.
    std::vector<std::string> LogLines(const std::string& part) const { return LogLinesHolding(part); }

    template <class T>
    T* Keep(T* object)
    {
        objects.push_back(object);
        return object;
    }

    // The centre pixel of target 0 (X8R8G8B8, colour bits only).
    uint32_t CentrePixel()
    {
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = TDxQuadPainter::ReadBack(device, width, height);
        return pixels[(height / 2) * width + width / 2];
    }

    HWND window = nullptr;
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    TManagerStatistics counters{};
    std::unique_ptr<TDxEffectStateFilter> filter;
    std::unique_ptr<TDxShaderManager> manager;
    TPluginRegistry* previousRegistry = nullptr;
    TManagerManager* system = nullptr;
    TManagerManager* previousSystem = nullptr;
    std::vector<uint8_t> data;
    std::vector<IUnknown*> objects;
};
