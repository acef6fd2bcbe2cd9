#pragma once
// Drawing on top of the device fixture: positions given in pixels of the
// back buffer (Direct3D's screen space, pixel centres on whole numbers) and a
// pixel program that writes constant register 0.

#include "D3D9Fixture.h"

struct TVertex
{
    float x, y, z, w;
};

class DrawTest : public D3D9Test
{
protected:
    void SetUp() override
    {
        D3D9Test::SetUp();
        if (HasFatalFailure())
            return;
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
        ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        Keep(declaration);
        // Pixels to clip space: vc[0] holds 2 / width and 2 / height.
        vertexProgram = VertexProgram(R"(
in vec4 POSITION0;
uniform vec4 vc[1];
void main()
{
    gl_Position = vec4(POSITION0.x * vc[0].x - 1.0, 1.0 - POSITION0.y * vc[0].y, POSITION0.z, 1.0);
}
)");
        pixelProgram = PixelProgram(R"(
uniform vec4 pc[1];
out vec4 COLOR0;
void main()
{
    COLOR0 = pc[0];
}
)");
        ASSERT_NE(vertexProgram, nullptr);
        ASSERT_NE(pixelProgram, nullptr);
        const float scale[4] = {2.0f / Width, 2.0f / Height, 0.0f, 0.0f};
        device->SetVertexShaderConstantF(0, scale, 1);
        device->SetVertexDeclaration(declaration);
        device->SetVertexShader(vertexProgram);
        device->SetPixelShader(pixelProgram);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    }

    void TearDown() override
    {
        // Bindings hold no public references; unbinding is not required.
        D3D9Test::TearDown();
    }

    void SetColour(float r, float g, float b, float a = 1.0f)
    {
        const float colour[4] = {r, g, b, a};
        device->SetPixelShaderConstantF(0, colour, 1);
    }

    // A vertex buffer with the vertices, set as stream 0.
    IDirect3DVertexBuffer9* Stream(const std::vector<TVertex>& vertices)
    {
        IDirect3DVertexBuffer9* buffer = nullptr;
        const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(TVertex));
        EXPECT_EQ(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
        void* data = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, vertices.data(), bytes);
        EXPECT_EQ(buffer->Unlock(), D3D_OK);
        EXPECT_EQ(device->SetStreamSource(0, buffer, 0, sizeof(TVertex)), D3D_OK);
        return Keep(buffer);
    }

    HRESULT Draw(D3DPRIMITIVETYPE type, const std::vector<TVertex>& vertices, UINT primitives)
    {
        Stream(vertices);
        device->BeginScene();
        const HRESULT hr = device->DrawPrimitive(type, 0, primitives);
        device->EndScene();
        return hr;
    }

    // A rectangle from (left, top) to (right, bottom) as two triangles.
    static std::vector<TVertex> Quad(float left, float top, float right, float bottom, float z = 0.5f)
    {
        return {{left, top, z, 1}, {right, top, z, 1}, {left, bottom, z, 1},
                {right, top, z, 1}, {right, bottom, z, 1}, {left, bottom, z, 1}};
    }

    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* vertexProgram = nullptr;
    IDirect3DPixelShader9* pixelProgram = nullptr;
};
