#pragma once
// A device on a 64 x 48 window of the headless driver, with helpers that
// draw through programs of our blob format and read target 0 back through
// GetRenderTargetData. Every test must leave no reference behind: the
// device's last Release and the Direct3D object's must report 0.

#include "HeadlessDevice9.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3D9Control.h"
#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/D3D9ShaderBlob.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class D3D9Test : public ::testing::Test
{
protected:
    static constexpr int Width = 64;
    static constexpr int Height = 48;

    void SetUp() override
    {
        // Tests never open windows on a desktop.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The lines stay in D3D9Log::Recent for the tests to read.
        D3D9Log::SetHook([](int, const char*) {});
        D3D9Log::ClearRecent();
        ASSERT_TRUE(__WindowSystemStart());
        window = OpenHeadlessWindow(u"QuellaryDeviceTest", u"device", Width, Height);
        ASSERT_NE(window, nullptr);
        // The client area is what the device takes for a 0 x 0 back buffer.
        RECT client{};
        GetClientRect(window, &client);
        clientWidth = client.right;
        clientHeight = client.bottom;
        direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(direct3D, nullptr);
        D3DPRESENT_PARAMETERS parameters = Windowed();
        ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, 0x52, &parameters, &device),
                  D3D_OK);
    }

    void TearDown() override
    {
        for (IUnknown* object : objects)
            object->Release();
        if (device)
        {
            EXPECT_EQ(device->Release(), 0u) << "the device has references left";
        }
        if (direct3D)
        {
            EXPECT_EQ(direct3D->Release(), 0u);
        }
        if (window)
            DestroyWindow(window);
        UnregisterClassW(u"QuellaryDeviceTest", nullptr);
        __WindowSystemStop();
        D3D9Log::SetHook(nullptr);
    }

    D3DPRESENT_PARAMETERS Windowed() const
    {
        D3DPRESENT_PARAMETERS parameters = WindowedParameters(window, Width, Height);
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        return parameters;
    }

    // Released when the test ends.
    template <class T>
    T* Keep(T* object)
    {
        objects.push_back(object);
        return object;
    }

    // Target 0's pixels, A8R8G8B8 rows top first, through a system-memory
    // surface of the target's format.
    std::vector<uint32_t> ReadBack(IDirect3DSurface9* target = nullptr)
    {
        IDirect3DSurface9* source = target;
        if (!source)
        {
            EXPECT_EQ(device->GetRenderTarget(0, &source), D3D_OK);
        }
        D3DSURFACE_DESC desc{};
        source->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr),
                  D3D_OK);
        EXPECT_EQ(device->GetRenderTargetData(source, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<uint32_t> pixels(desc.Width * desc.Height);
        for (UINT row = 0; row < desc.Height; ++row)
            std::memcpy(&pixels[row * desc.Width], static_cast<BYTE*>(locked.pBits) + row * locked.Pitch,
                        desc.Width * 4);
        copy->UnlockRect();
        copy->Release();
        if (!target)
            source->Release();
        return pixels;
    }

    static uint32_t Rgb(uint32_t pixel) { return pixel & 0xFFFFFF; }

    // A program of our blob format, kept until the test ends.
    IDirect3DVertexShader9* VertexProgram(const std::string& glsl)
    {
        const std::vector<DWORD> blob = D3D9ShaderBlob::Build(D3D9ShaderBlob::Vertex, glsl);
        IDirect3DVertexShader9* shader = nullptr;
        EXPECT_EQ(device->CreateVertexShader(blob.data(), &shader), D3D_OK);
        return shader ? Keep(shader) : nullptr;
    }
    IDirect3DPixelShader9* PixelProgram(const std::string& glsl)
    {
        const std::vector<DWORD> blob = D3D9ShaderBlob::Build(D3D9ShaderBlob::Pixel, glsl);
        IDirect3DPixelShader9* shader = nullptr;
        EXPECT_EQ(device->CreatePixelShader(blob.data(), &shader), D3D_OK);
        return shader ? Keep(shader) : nullptr;
    }

    HWND window = nullptr;
    LONG clientWidth = 0;
    LONG clientHeight = 0;
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    std::vector<IUnknown*> objects;
};
