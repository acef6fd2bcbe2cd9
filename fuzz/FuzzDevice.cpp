/*
 * Puts the window system on an offscreen driver, then builds a window, the Direct3D 9 object and a
 * device in that order, each step needing the one before. A failure at a checked step ends the
 * attempt with null.
 */
#include "FuzzDevice.h"

#include "platform/d3d9/D3D9Log.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <cstdlib>

IDirect3DDevice9* FuzzOpenDevice(const char16_t* className, int size)
{
    // Set before the window system starts, since SDL picks its video driver at initialisation; the
    // 1 overwrites any value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    D3D9Log::SetHook([](int, const char*) {});
    if (!__WindowSystemStart())
        return nullptr;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);
    // The style is 0, without WS_VISIBLE, so the window stays hidden.
    HWND window = CreateWindowExW(0, className, className, 0, 0, 0, size, size, nullptr, nullptr, nullptr, nullptr);
    IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!window || !direct3D)
        return nullptr;
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = static_cast<UINT>(size);
    parameters.BackBufferHeight = static_cast<UINT>(size);
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    IDirect3DDevice9* device = nullptr;
    if (direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, 0x52, &parameters, &device) != D3D_OK)
        return nullptr;
    return device;
}
