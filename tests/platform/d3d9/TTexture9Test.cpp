#include "DrawFixture.h"

namespace {

struct TTexturedVertex
{
    float x, y, z, w, u, v;
};

class TextureTest : public DrawTest
{
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        if (HasFatalFailure())
            return;
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                              {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                              D3DDECL_END()};
        IDirect3DVertexDeclaration9* textured = nullptr;
        ASSERT_EQ(device->CreateVertexDeclaration(elements, &textured), D3D_OK);
        device->SetVertexDeclaration(Keep(textured));
        device->SetVertexShader(VertexProgram(R"(
in vec4 POSITION0;
in vec2 TEXCOORD0;
uniform vec4 vc[1];
out vec2 uv;
void main()
{
    gl_Position = vec4(POSITION0.x * vc[0].x - 1.0, 1.0 - POSITION0.y * vc[0].y, POSITION0.z, 1.0);
    uv = TEXCOORD0;
}
)"));
        device->SetPixelShader(PixelProgram(R"(
uniform sampler2D s0;
in vec2 uv;
out vec4 COLOR0;
void main()
{
    COLOR0 = texture(s0, uv);
}
)"));
    }

    // Draws the texture at its size into the top left of target 0, one texel
    // a pixel: the quad's edges lie half a pixel before the first centre.
    void DrawAtSize(IDirect3DTexture9* texture, float size)
    {
        const float e = size - 0.5f;
        const TTexturedVertex quad[] = {{-0.5f, -0.5f, 0.5f, 1, 0, 0}, {e, -0.5f, 0.5f, 1, 1, 0},
                                        {-0.5f, e, 0.5f, 1, 0, 1},     {e, e, 0.5f, 1, 1, 1}};
        IDirect3DVertexBuffer9* buffer = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(sizeof(quad), 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
        Keep(buffer);
        void* data = nullptr;
        buffer->Lock(0, 0, &data, 0);
        std::memcpy(data, quad, sizeof(quad));
        buffer->Unlock();
        device->SetStreamSource(0, buffer, 0, sizeof(TTexturedVertex));
        device->SetTexture(0, texture);
        device->BeginScene();
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        device->EndScene();
    }

    IDirect3DTexture9* MakeTexture(UINT size, D3DFORMAT format, DWORD usage = 0, D3DPOOL pool = D3DPOOL_MANAGED,
                                   UINT levels = 1)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(size, size, levels, usage, format, pool, &texture, nullptr), D3D_OK);
        return texture ? Keep(texture) : nullptr;
    }
};

// 16 x 16 texels, every one different, alpha varying.
uint32_t Texel(int x, int y)
{
    return (static_cast<uint32_t>(0x80 + x * 8) << 24) | (static_cast<uint32_t>(x * 16) << 16) |
           (static_cast<uint32_t>(y * 16) << 8) | static_cast<uint32_t>(0xFF - x * 8 - y * 7);
}

TEST_F(TextureTest, AnA8R8G8B8TextureWrittenThroughLockRectIsDrawnTexelForPixel)
{
    IDirect3DTexture9* texture = MakeTexture(16, D3DFMT_A8R8G8B8);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    ASSERT_EQ(locked.Pitch, 64);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = Texel(x, y);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    // An A8R8G8B8 target keeps the alpha too.
    IDirect3DTexture9* target = MakeTexture(16, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    Keep(surface);
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    const float scale[4] = {2.0f / 16, 2.0f / 16, 0, 0};
    device->SetVertexShaderConstantF(0, scale, 1);
    DrawAtSize(texture, 16);
    const std::vector<uint32_t> pixels = ReadBack(surface);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(pixels[y * 16 + x], Texel(x, y)) << x << ", " << y;
}

// A 4 x 4 block of each compressed kind: the left half the first colour, the
// right half the second, so that no interpolated colour is involved.
void WriteBlocks(BYTE* row, UINT blocks, bool withAlpha)
{
    for (UINT b = 0; b < blocks; ++b)
    {
        BYTE* block = row + b * (withAlpha ? 16 : 8);
        if (withAlpha)
        {
            // Alpha endpoints 255 and 0; the top two rows take 255, the rest 0.
            const BYTE alpha[8] = {0xFF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x92, 0x24};
            std::memcpy(block, alpha, 8);
            block += 8;
        }
        // Red 0xF800 and blue 0x001F, colour0 > colour1: four-colour mode.
        const BYTE colour[8] = {0x00, 0xF8, 0x1F, 0x00, 0x50, 0x50, 0x50, 0x50};
        std::memcpy(block, colour, 8);
    }
}

TEST_F(TextureTest, DxtTexturesAreDrawnTexelForPixel)
{
    for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT5})
    {
        const bool withAlpha = format == D3DFMT_DXT5;
        IDirect3DTexture9* texture = MakeTexture(8, format);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        ASSERT_EQ(locked.Pitch, withAlpha ? 32 : 16) << "one row of blocks";
        for (int row = 0; row < 2; ++row)
            WriteBlocks(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch, 2, withAlpha);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

        IDirect3DTexture9* target = MakeTexture(8, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
        Keep(surface);
        device->SetRenderTarget(0, surface);
        const float scale[4] = {2.0f / 8, 2.0f / 8, 0, 0};
        device->SetVertexShaderConstantF(0, scale, 1);
        DrawAtSize(texture, 8);
        const std::vector<uint32_t> pixels = ReadBack(surface);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // Index bits 01 00 per row pair: columns 0-1 colour 0, 2-3 colour 1.
                const uint32_t colour = (x % 4) < 2 ? 0xFF0000u : 0x0000FFu;
                const uint32_t alpha = !withAlpha || (y % 4) < 2 ? 0xFFu : 0x00u;
                ASSERT_EQ(pixels[y * 8 + x], (alpha << 24) | colour) << format << " at " << x << ", " << y;
            }
    }
}

} // namespace
