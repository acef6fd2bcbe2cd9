/*
 * Checks by drawing that textures reach the GL with the right texels in the right places. A test
 * fills a texture through a lock, a copy or a colour fill, draws it as a quad with DrawAtSize, and
 * compares pixels from ReadBack with the values it wrote. The fixture sets up a vertex layout and
 * a pair of programs that put one texel on one pixel; tests for other kinds of texture replace the
 * programs and bind the texture themselves. Sampler bindings, programs and the render target are
 * device state that carries over from one draw to the next within a test.
 */
#include "DrawFixture.h"

namespace {

// Its layout must match the declaration in SetUp: four floats of position at offset 0 and two of
// texture coordinates at offset 16. Its size of 24 bytes serves as the stream's stride. The
// programs here ignore w and write 1.0 instead.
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
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the code below would go on with a device that may not be ready.
        if (HasFatalFailure())
            return;
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                              {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                              D3DDECL_END()};
        IDirect3DVertexDeclaration9* textured = nullptr;
        ASSERT_EQ(device->CreateVertexDeclaration(elements, &textured), D3D_OK);
        device->SetVertexDeclaration(Keep(textured));
        // Turns pixel positions into clip space, with y pointing down; vc[0] holds 2 / width and 2
        // / height. For a 16-pixel target, -0.5 becomes -1.0625 and 15.5 becomes 0.9375. The quad
        // thus sits half a pixel up and left, as Direct3D 9 expects with its pixel centres on
        // whole coordinates.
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
        // The number in the sampler's name is the index given to SetTexture: s0 here, s5 in the
        // volume test.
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
        // A size of 16 spans -0.5 to 15.5. Coordinates run from 0 to 1 over that, so pixel n
        // samples at (n + 0.5) / 16, the centre of texel n.
        const float e = size - 0.5f;
        // Top left, top right, bottom left, bottom right: the order in which a strip makes two
        // triangles of four vertices.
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
        // Null leaves the bindings as they are, for callers that have bound a cube, a volume or a
        // vertex texture themselves.
        if (texture)
            device->SetTexture(0, texture);
        device->BeginScene();
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        device->EndScene();
    }

    IDirect3DTexture9* MakeTexture(UINT size, D3DFORMAT format, DWORD usage = 0, D3DPOOL pool = D3DPOOL_MANAGED,
                                   UINT levels = 1)
    {
        IDirect3DTexture9* texture = nullptr;
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
        // On failure the caller gets null.
        EXPECT_EQ(device->CreateTexture(size, size, levels, usage, format, pool, &texture, nullptr), D3D_OK);
        return texture ? Keep(texture) : nullptr;
    }
};

// 16 x 16 texels, every one different, alpha varying.
uint32_t Texel(int x, int y)
{
    // Red gives the column and green the row, so a misplaced texel shows up even where alpha is
    // not compared. Blue falls from 255 to 255 - 120 - 105 = 30 and never goes below zero.
    // Texel(3, 3), for example, is 0x983030D2.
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
    // 16 pixels cover the clip-space width of 2. The scale must follow the size of the target, so
    // tests that draw into their own target set it again.
    const float scale[4] = {2.0f / 16, 2.0f / 16, 0, 0};
    device->SetVertexShaderConstantF(0, scale, 1);
    DrawAtSize(texture, 16);
    const std::vector<uint32_t> pixels = ReadBack(surface);
    // All 32 bits are compared, so the draw must write the texture's alpha unblended and
    // unchanged.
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
        // A block takes 8 bytes of colour, preceded in the alpha kind by 8 bytes of alpha.
        BYTE* block = row + b * (withAlpha ? 16 : 8);
        if (withAlpha)
        {
            // Alpha endpoints 255 and 0; the top two rows take 255, the rest 0.
            const BYTE alpha[8] = {0xFF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x92, 0x24};
            // After the two endpoints come 3-bit indices, lowest bits first. Three zero bytes give
            // endpoint 0 to the eight texels of the top two rows; 0x49, 0x92, 0x24 read as
            // 0x249249, which is index 1 for each of the other eight.
            std::memcpy(block, alpha, 8);
            block += 8;
        }
        // Red 0xF800 and blue 0x001F, colour0 > colour1: four-colour mode.
        const BYTE colour[8] = {0x00, 0xF8, 0x1F, 0x00, 0x50, 0x50, 0x50, 0x50};
        // Both colours are stored low byte first. Each index byte is one row of 2-bit indices,
        // lowest bits leftmost: 0x50 is 01 01 00 00, so columns 0 and 1 take colour 0 and columns
        // 2 and 3 take colour 1.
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
        // An 8 x 8 level is two rows of two blocks, and Pitch steps a row of blocks, that is four
        // rows of texels.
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
                // The condition is the whole of !withAlpha || (y % 4) < 2. DXT1 is opaque
                // throughout; in DXT5, row 6 gives 6 % 4 = 2 and so alpha 0.
                const uint32_t alpha = !withAlpha || (y % 4) < 2 ? 0xFFu : 0x00u;
                // Texels with alpha 0 must keep their colour: column 0, row 2 of DXT5 reads
                // 0x00FF0000.
                ASSERT_EQ(pixels[y * 8 + x], (alpha << 24) | colour) << format << " at " << x << ", " << y;
            }
    }
}

// Passes the same texels along a chain: staging texture to default-pool texture, staging surface
// to target, target to back buffer. Each stage reads what an earlier one wrote, so their order
// matters.
TEST_F(TextureTest, SystemMemoryCopiesReachTheGLAndStretchRectScales)
{
    // UpdateTexture: a system-memory texture to a default-pool one.
    IDirect3DTexture9* staging = MakeTexture(16, D3DFMT_A8R8G8B8, 0, D3DPOOL_SYSTEMMEM);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(staging->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = Texel(x, y);
    staging->UnlockRect(0);
    IDirect3DTexture9* texture = MakeTexture(16, D3DFMT_A8R8G8B8, 0, D3DPOOL_DEFAULT);
    ASSERT_EQ(device->UpdateTexture(staging, texture), D3D_OK);
    // Only the binding is refused. DrawAtSize then binds the default-pool copy.
    EXPECT_EQ(device->SetTexture(0, staging), D3DERR_INVALIDCALL) << "system memory is not sampled";
    DrawAtSize(texture, 16);
    std::vector<uint32_t> pixels = ReadBack();
    // ReadBack without an argument gives rows of Width pixels. Alpha is left out of the
    // comparison.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(Rgb(pixels[y * Width + x]), Rgb(Texel(x, y))) << x << ", " << y;

    // UpdateSurface: a 4 x 4 corner of a system-memory surface into a target.
    IDirect3DSurface9* source = nullptr;
    ASSERT_EQ(staging->GetSurfaceLevel(0, &source), D3D_OK);
    Keep(source);
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr),
              D3D_OK);
    Keep(target);
    ASSERT_EQ(device->ColorFill(target, nullptr, 0xFF00FF00), D3D_OK);
    const RECT corner = {0, 0, 4, 4};
    // The 4 x 4 corner lands on columns 4 to 7 and rows 2 to 5. The checks below take its first
    // and last texels, then a pixel just above and one just below, which must still be green.
    const POINT at = {4, 2};
    ASSERT_EQ(device->UpdateSurface(source, &corner, target, &at), D3D_OK);
    pixels = ReadBack(target);
    EXPECT_EQ(pixels[2 * 8 + 4], Texel(0, 0));
    EXPECT_EQ(pixels[5 * 8 + 7], Texel(3, 3));
    EXPECT_EQ(pixels[1 * 8 + 4], 0xFF00FF00u);
    EXPECT_EQ(pixels[6 * 8 + 7], 0xFF00FF00u);

    // StretchRect: the target doubled into the back buffer's top left.
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    Keep(backBuffer);
    const RECT doubled = {0, 0, 16, 16};
    // Each pixel becomes a 2 x 2 square: column 4, row 2 covers columns 8 to 9 and rows 4 to 5,
    // and column 7, row 5 ends at column 15, row 11. Point filtering keeps the values exact enough
    // to compare.
    ASSERT_EQ(device->StretchRect(target, nullptr, backBuffer, &doubled, D3DTEXF_POINT), D3D_OK);
    pixels = ReadBack();
    EXPECT_EQ(Rgb(pixels[4 * Width + 8]), Rgb(Texel(0, 0)));
    EXPECT_EQ(Rgb(pixels[5 * Width + 9]), Rgb(Texel(0, 0)));
    EXPECT_EQ(Rgb(pixels[11 * Width + 15]), Rgb(Texel(3, 3)));
    EXPECT_EQ(Rgb(pixels[0]), 0x00FF00u);
    // The source here is the system-memory surface, which StretchRect does not accept.
    EXPECT_EQ(device->StretchRect(source, nullptr, backBuffer, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
}

// A system-memory level never written holds zeros, whether it is locked or
// copied first.
TEST_F(TextureTest, UnwrittenSystemMemoryLevelsAreZero)
{
    // Two levels, one for each way of first use: level 1 is locked, while level 0 stays untouched
    // until UpdateTexture copies it.
    IDirect3DTexture9* staging = MakeTexture(16, D3DFMT_A8R8G8B8, 0, D3DPOOL_SYSTEMMEM, 2);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(staging->LockRect(1, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(reinterpret_cast<const uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x], 0u)
                << x << ", " << y;
    staging->UnlockRect(1);

    IDirect3DTexture9* texture = MakeTexture(16, D3DFMT_A8R8G8B8, 0, D3DPOOL_DEFAULT);
    ASSERT_EQ(device->UpdateTexture(staging, texture), D3D_OK);
    // White first, so that the black pixels must come from the drawn texture and not from an
    // already black buffer.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    DrawAtSize(texture, 16);
    const std::vector<uint32_t> pixels = ReadBack();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(Rgb(pixels[y * Width + x]), 0u) << x << ", " << y;
    // The quad covers columns 0 to 15, so index 16 is the first pixel to its right.
    EXPECT_EQ(Rgb(pixels[16]), 0xFFFFFFu) << "outside the quad";
}

TEST_F(TextureTest, RenderTargetTexturesMakeTheirMipmaps)
{
    IDirect3DTexture9* texture = MakeTexture(8, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP,
                                             D3DPOOL_DEFAULT, 0);
    // Although 0 levels were asked for, a texture that generates its own mipmaps reports just the
    // top one. The draw below shows that the smaller ones exist.
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    Keep(surface);
    const RECT left = {0, 0, 4, 8}, right = {4, 0, 8, 8};
    device->ColorFill(surface, &left, 0xFFFF0000);
    device->ColorFill(surface, &right, 0xFF0000FF);
    // Drawn into one pixel, the texture reads its last level: the mean.
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    // 8 texels fall on one pixel, and log2(8) = 3 selects the 1 x 1 level. Half red and half blue
    // average to about 127.5 in both channels, hence the tolerance of 2, while green stays exactly
    // 0.
    DrawAtSize(texture, 1);
    const uint32_t pixel = ReadBack()[0];
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 0x80, 2);
    EXPECT_EQ((pixel >> 8) & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0x80, 2);
}

TEST_F(TextureTest, CubeVolumeAndVertexTexturesAreSampledWhereDirect3DSamplesThem)
{
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    Keep(cube);
    const uint32_t faceColours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    for (UINT face = 0; face < 6; ++face)
    {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0), D3D_OK);
        // Written as one run of 16 texels, which relies on a row of four being 16 bytes with no
        // padding.
        for (int i = 0; i < 16; ++i)
            static_cast<uint32_t*>(locked.pBits)[i] = faceColours[face];
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
    }
    // The direction comes from a constant, so the whole quad shows a single point of the cube and
    // its texture coordinates play no part.
    device->SetPixelShader(PixelProgram(R"(
uniform samplerCube s0;
uniform vec4 pc[1];
out vec4 COLOR0;
void main()
{
    COLOR0 = texture(s0, pc[0].xyz);
}
)"));
    // In the order of D3DCUBEMAP_FACES, +X, -X, +Y, -Y, +Z, -Z, so that one index picks both the
    // direction and the colour written to that face.
    const float directions[6][4] = {{1, 0, 0, 0},  {-1, 0, 0, 0}, {0, 1, 0, 0},
                                    {0, -1, 0, 0}, {0, 0, 1, 0},  {0, 0, -1, 0}};
    for (UINT face = 0; face < 6; ++face)
    {
        device->SetPixelShaderConstantF(0, directions[face], 1);
        device->SetTexture(0, cube);
        DrawAtSize(nullptr, 4);
        EXPECT_EQ(Rgb(ReadBack()[Width + 1]), Rgb(faceColours[face])) << "face " << face;
    }

    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(device->CreateVolumeTexture(2, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
    Keep(volume);
    D3DLOCKED_BOX box{};
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
    EXPECT_EQ(box.RowPitch, 8);
    EXPECT_EQ(box.SlicePitch, 16);
    // Texel (x, y, z) is at index x + 2 * y + 4 * z, and its red is 0x20 times that. Texel (1, 0,
    // 1) is index 5, so red is 0xA0.
    for (int i = 0; i < 8; ++i)
        static_cast<uint32_t*>(box.pBits)[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x20) << 16;
    volume->UnlockBox(0);
    // With two texels a side, 0.25 and 0.75 are the centres of the first and the second.
    device->SetPixelShader(PixelProgram(R"(
uniform sampler3D s5;
out vec4 COLOR0;
void main()
{
    COLOR0 = texture(s5, vec3(0.75, 0.25, 0.75));
}
)"));
    device->SetTexture(0, nullptr);
    device->SetTexture(5, volume);
    DrawAtSize(nullptr, 4);
    EXPECT_EQ(Rgb(ReadBack()[0]), 0xA00000u) << "texel (1, 0, 1)";
    device->SetTexture(5, nullptr);

    // Sampler 257 is the vertex program's first.
    IDirect3DTexture9* lookup = MakeTexture(1, D3DFMT_A8R8G8B8);
    D3DLOCKED_RECT locked{};
    lookup->LockRect(0, &locked, nullptr, 0);
    *static_cast<uint32_t*>(locked.pBits) = 0xFF123456;
    lookup->UnlockRect(0);
    // textureLod names the level outright, because a vertex program has no screen derivatives to
    // choose one from. All four vertices read the same single texel, so interpolation leaves the
    // colour constant across the quad.
    device->SetVertexShader(VertexProgram(R"(
in vec4 POSITION0;
uniform vec4 vc[1];
uniform sampler2D vs0;
out vec4 colour;
void main()
{
    gl_Position = vec4(POSITION0.x * vc[0].x - 1.0, 1.0 - POSITION0.y * vc[0].y, POSITION0.z, 1.0);
    colour = textureLod(vs0, vec2(0.5), 0.0);
}
)"));
    device->SetPixelShader(PixelProgram(R"(
in vec4 colour;
out vec4 COLOR0;
void main()
{
    COLOR0 = colour;
}
)"));
    ASSERT_EQ(device->SetTexture(D3DVERTEXTEXTURESAMPLER0, lookup), D3D_OK);
    DrawAtSize(nullptr, 4);
    EXPECT_EQ(Rgb(ReadBack()[0]), 0x123456u);
    device->SetTexture(D3DVERTEXTEXTURESAMPLER0, nullptr);
    // Pixel samplers are 0 to 15 and the vertex ones start at 257; an index in the gap is refused.
    EXPECT_EQ(device->SetTexture(16, lookup), D3DERR_INVALIDCALL);
}

} // namespace
