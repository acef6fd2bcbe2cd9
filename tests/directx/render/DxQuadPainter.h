/*
 * The constructor builds one position-only declaration, one shader pair and one six-vertex buffer,
 * which each Fill rewrites with its own corners. Corners stay in pixels up to the vertex shader,
 * which maps them to clip space, and the colour arrives as a pixel shader constant, so no shader
 * depends on the rectangle. Fill opens and closes its own scene, so call it outside BeginScene and
 * EndScene. It leaves its bindings and the disabled depth test on the device. ReadBack needs no
 * painter and reads whatever render target 0 is bound.
 */
#pragma once
// Draws flat-coloured rectangles into the device's back buffer, positions in
// pixels (Direct3D's screen space), and reads back pixels through
// GetRenderTargetData. Everything it makes is released with it.
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3D9ShaderBlob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

class TDxQuadPainter
{
public:
    TDxQuadPainter(IDirect3DDevice9* device, int width, int height) : device(device)
    {
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                              D3DDECL_END()};
        EXPECT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        const std::vector<DWORD> vertexBlob = D3D9ShaderBlob::Build(D3D9ShaderBlob::Vertex, R"(
in vec4 POSITION0;
uniform vec4 vc[1];
void main()
{
    gl_Position = vec4(POSITION0.x * vc[0].x - 1.0, 1.0 - POSITION0.y * vc[0].y, POSITION0.z, 1.0);
}
)");
        const std::vector<DWORD> pixelBlob = D3D9ShaderBlob::Build(D3D9ShaderBlob::Pixel, R"(
uniform vec4 pc[1];
out vec4 COLOR0;
void main()
{
    COLOR0 = pc[0];
}
)");
        EXPECT_EQ(device->CreateVertexShader(vertexBlob.data(), &vertexShader), D3D_OK);
        EXPECT_EQ(device->CreatePixelShader(pixelBlob.data(), &pixelShader), D3D_OK);
        // Six vertices of four floats make 96 bytes, one rectangle. The default pool means the
        // painter must be gone before the device can be reset.
        EXPECT_EQ(device->CreateVertexBuffer(6 * sizeof(float[4]), D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &buffer,
                                             nullptr),
                  D3D_OK);
        // Pixels to clip units: at width 64 the factor is 0.03125, so x 0 gives -1 and x 64 gives
        // 1. The shader subtracts y from 1 because pixel rows grow downwards while clip space
        // grows upwards.
        scale[0] = 2.0f / static_cast<float>(width);
        scale[1] = 2.0f / static_cast<float>(height);
    }
    ~TDxQuadPainter()
    {
        // Unbinding comes first, so the device keeps no hold on the objects released below.
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetVertexDeclaration(nullptr);
        device->SetStreamSource(0, nullptr, 0, 0);
        // A creation that failed in the constructor left its pointer null, since EXPECT_EQ does
        // not stop there.
        for (IUnknown* object : std::initializer_list<IUnknown*>{declaration, vertexShader, pixelShader, buffer})
            if (object)
                object->Release();
    }

    // Fills (left, top) to (right, bottom) with an A8R8G8B8 colour.
    void Fill(float left, float top, float right, float bottom, uint32_t color)
    {
        // Both triangles run clockwise on screen as long as left < right and top < bottom;
        // swapping one pair turns them round, and default culling drops them.
        const float vertices[6][4] = {{left, top, 0.5f, 1}, {right, top, 0.5f, 1},   {left, bottom, 0.5f, 1},
                                      {right, top, 0.5f, 1}, {right, bottom, 0.5f, 1}, {left, bottom, 0.5f, 1}};
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, vertices, sizeof(vertices));
        buffer->Unlock();
        // The alpha byte is ignored and 1 is written: 0x00FF8000 becomes red 1.0, green 0.502,
        // blue 0.
        const float colour[4] = {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                                 (color & 0xFF) / 255.0f, 1.0f};
        // Whatever the depth buffer holds, the rectangle is drawn.
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetVertexDeclaration(declaration);
        device->SetVertexShader(vertexShader);
        device->SetPixelShader(pixelShader);
        device->SetVertexShaderConstantF(0, scale, 1);
        device->SetPixelShaderConstantF(0, colour, 1);
        device->SetStreamSource(0, buffer, 0, sizeof(float[4]));
        device->BeginScene();
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
        device->EndScene();
    }

    // The back buffer's pixels, rows top first, alpha cleared.
    static std::vector<uint32_t> ReadBack(IDirect3DDevice9* device, int& width, int& height)
    {
        std::vector<uint32_t> pixels;
        IDirect3DSurface9* target = nullptr;
        // GetRenderTarget adds a reference, which the Release at the end gives back.
        device->GetRenderTarget(0, &target);
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        width = static_cast<int>(desc.Width);
        height = static_cast<int>(desc.Height);
        IDirect3DSurface9* copy = nullptr;
        // GetRenderTargetData needs a system memory surface of the target's own size and format.
        EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                      &copy, nullptr),
                  D3D_OK);
        EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        // Rows are stepped by Pitch in bytes, which may exceed width * 4. Pixels are read as 32
        // bits each, and pixel (x, y) lands at index y * width + x.
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back(static_cast<const uint32_t*>(
                                     static_cast<const void*>(static_cast<const uint8_t*>(locked.pBits) +
                                                              row * locked.Pitch))[column] &
                                 0xFFFFFFu);
        copy->UnlockRect();
        copy->Release();
        target->Release();
        return pixels;
    }

private:
    // Borrowed without a reference, so the device must outlive the painter.
    IDirect3DDevice9* device;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    float scale[4] = {};
};
