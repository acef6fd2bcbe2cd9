#pragma once
// What tests and benchmarks that draw through the Direct3D 9 stand-in open
// first: a window (on the headless video driver they choose), and the present
// parameters of a windowed device on it.
#include "platform/d3d9/D3D9.h"
#include "platform/window/Window.h"

// Registers the class (DefWindowProcW) and opens a plain window of the size
// with it; null when it could not be opened.
inline HWND OpenHeadlessWindow(LPCWSTR className, LPCWSTR title, int width, int height)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);
    return CreateWindowExW(0, className, title, 0, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
}

// One X8R8G8B8 back buffer of the size, discarded when presented, and unless
// told otherwise a D24S8 depth buffer.
inline D3DPRESENT_PARAMETERS WindowedParameters(HWND window, UINT width, UINT height, bool depthStencil = true)
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    if (depthStencil)
    {
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    }
    return parameters;
}
