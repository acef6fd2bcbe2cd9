#pragma once
// The window and the Direct3D 9 device of the stand-in that the drawing
// benchmarks draw with, on the headless video driver, with the stand-in's log
// silenced; and the effect compiler's output for an effect source. A scene
// derives from TBenchDevice, opens it first and closes it last.
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/D3DXEffectFormat.h"
#include "platform/window/WindowSystem.h"
#include "tests/support/HeadlessDevice9.h"
#include "tools/effect-compiler/TEffectSource.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

struct TBenchDevice
{
    // A window of the class and title, and a windowed device over it with a
    // back buffer of the size (and a 24-bit depth and 8-bit stencil buffer
    // when asked); whether the device was made.
    bool OpenDevice(LPCWSTR className, LPCWSTR title, int width, int height, bool depthStencil = false)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        D3D9Log::SetHook([](int, const char*) {});
        __WindowSystemStart();
        window = OpenHeadlessWindow(className, title, width, height);
        direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS parameters = WindowedParameters(window, width, height, depthStencil);
        return direct3D &&
               direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, 0x52, &parameters, &device) == D3D_OK;
    }

    void CloseDevice()
    {
        if (device)
            device->Release();
        if (direct3D)
            direct3D->Release();
        if (window)
            DestroyWindow(window);
        __WindowSystemStop();
    }

    HWND window = nullptr;
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
};

// The compiled effect of a source; empty when it does not compile.
inline std::vector<uint8_t> CompileBenchEffect(const std::string& source)
{
    D3DXEffectFormat::TEffect effect;
    TEffectSourceError error;
    if (!CompileEffectSource(source, effect, error))
        return {};
    return D3DXEffectFormat::Write(effect);
}
