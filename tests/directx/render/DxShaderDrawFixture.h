/*
 * SetUp binds a clip-space quad through the base fixture's state filter and installs the hook that
 * turns an engine texture into a device texture. Draw then only clears, lets the shader's Begin
 * and End bracket one draw call, and reads the result back. Device objects go to the base's Keep
 * list, which releases them in its TearDown, while the texture wrappers belong to this fixture.
 */
#pragma once
// Drawing through shaders: a full-target quad whose colour comes from the
// effect, drawn between a shader's Begin and End, and textures of one colour
// that the shaders bind.

#include "DxShaderFixture.h"

#include "directx/render/materials/DxNativeTexture.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/meshes/TVertexFormat.h"

#include <memory>
#include <string>
#include <vector>

// A texture of one colour, answered as its own device texture.
class TTestTexture : public TTexture
{
public:
    IDirect3DTexture9* native = nullptr;
};

// The cast is unchecked, so every texture that reaches this hook must be a TTestTexture.
inline IDirect3DBaseTexture9* NativeOf(TTexture* texture) { return static_cast<TTestTexture*>(texture)->native; }

class TDxShaderDrawTest : public DxShaderTest
{
protected:
    void SetUp() override
    {
        DxShaderTest::SetUp();
        // A failed ASSERT in the base only returns from the base's SetUp, so without this check
        // the code below could use a null device.
        if (HasFatalFailure())
            return;
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                              D3DDECL_END()};
        IDirect3DVertexDeclaration9* declaration = nullptr;
        device->CreateVertexDeclaration(elements, &declaration);
        Keep(declaration);
        // The corners span -1 to 1 with w 1, so the quad covers the centre pixel at any target
        // size.
        const float quad[6][4] = {{-1, 1, 0.5f, 1}, {1, 1, 0.5f, 1}, {-1, -1, 0.5f, 1},
                                  {1, 1, 0.5f, 1},  {1, -1, 0.5f, 1}, {-1, -1, 0.5f, 1}};
        IDirect3DVertexBuffer9* buffer = nullptr;
        device->CreateVertexBuffer(sizeof(quad), 0, 0, D3DPOOL_MANAGED, &buffer, nullptr);
        Keep(buffer);
        void* bytes = nullptr;
        buffer->Lock(0, 0, &bytes, 0);
        std::memcpy(bytes, quad, sizeof(quad));
        buffer->Unlock();
        filter->SetVertexDeclaration(declaration);
        // The stride of 16 is one vertex of four floats. Draw does not bind the quad again, so it
        // relies on this binding still being in place.
        filter->SetStreamSource(0, buffer, 0, 16);
        format.key = TName("xyzw", 1);
        DxSetNativeTextureFunction(NativeOf);
    }
    void TearDown() override
    {
        DxSetNativeTextureFunction(nullptr);
        DxShaderTest::TearDown();
    }

    // Begins the shader, draws the quad, ends it; the centre pixel.
    uint32_t Draw(TShader* shader, TMaterial* material = nullptr)
    {
        // Black is the background, so a result of 0 can mean either a black quad or nothing drawn.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        shader->Begin(nullptr, &format, material);
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
        shader->End();
        device->EndScene();
        return CentrePixel();
    }

    // The single texel takes the colour's four bytes as they are, since D3DCOLOR and A8R8G8B8
    // share a layout.
    TTestTexture* Texture(D3DCOLOR colour)
    {
        auto texture = std::make_unique<TTestTexture>();
        device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture->native, nullptr);
        Keep(texture->native);
        D3DLOCKED_RECT locked{};
        texture->native->LockRect(0, &locked, nullptr, 0);
        std::memcpy(locked.pBits, &colour, 4);
        texture->native->UnlockRect(0);
        textures.push_back(std::move(texture));
        return textures.back().get();
    }

    TVertexFormat format;
    // Held by pointer, so addresses handed out by Texture stay valid as the vector grows.
    std::vector<std::unique_ptr<TTestTexture>> textures;
};
