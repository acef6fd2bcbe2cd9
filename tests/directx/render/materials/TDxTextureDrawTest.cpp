// Textures loaded from repository bytes, drawn one texel a pixel into a
// render target and read back through the target's lock.
#include "directx/render/TextureFormatCodes.h"
#include "directx/render/DxTextureFixture.h"
#include "directx/render/renderers/TDxRenderTargetManager.h"
#include "platform/d3d9/D3D9ShaderBlob.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int Size = 8;

// Six floats, 24 bytes: the texture coordinates start at byte 16, as the vertex declaration in
// Prepare says.
struct TTexturedVertex
{
    float x, y, z, w, u, v;
};

// Every texel different, alpha opaque so the target's pixels compare.
uint32_t Texel(int x, int y)
{
    // No channel leaves its byte for x and y up to 7: red and green reach 224, blue falls to 255 -
    // 56 - 49 = 150. Texel(1, 2) is 0xFF2040E9.
    return 0xFF000000u | (static_cast<uint32_t>(x * 32) << 16) | (static_cast<uint32_t>(y * 32) << 8) |
           static_cast<uint32_t>(0xFF - x * 8 - y * 7);
}

std::vector<uint8_t> TexelBytes()
{
    std::vector<uint8_t> bytes(Size * Size * 4);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
        {
            const uint32_t texel = Texel(x, y);
            // Copied as a whole 32-bit value, the same way Draw reads the target's pixels back.
            std::memcpy(&bytes[(y * Size + x) * 4], &texel, 4);
        }
    return bytes;
}

// Four solid 4 x 4 blocks: colour 0 of each, every index 0.
constexpr uint16_t BlockColours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
// What the block colours decode to, as 8 bits a channel: red, green, blue and white, in the order
// the blocks are stored.
constexpr uint32_t BlockPixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

std::vector<uint8_t> BlockBytes()
{
    std::vector<uint8_t> bytes;
    for (uint16_t colour : BlockColours)
    {
        // A DXT1 block is two 16-bit colours, low byte first, then four bytes of 2-bit indices.
        // The second colour is 0 and so below the first, which selects the opaque mode; zero
        // indices pick the first colour everywhere.
        const uint8_t block[8] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8), 0, 0, 0, 0, 0, 0};
        bytes.insert(bytes.end(), block, block + 8);
    }
    return bytes;
}

// Compares each of the four channels with a tolerance of 4, since decoding a block may round. The
// casts to int keep a negative difference from wrapping.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 4)
            return false;
    return true;
}

} // namespace

class TextureDrawTest : public DxTextureTest, public ::testing::WithParamInterface<bool>
{
protected:
    // Takes things down in reverse: the device lets go of what is bound, the kept objects are
    // released, the target manager ends and the global gets its earlier value back. The base
    // fixture comes last because the steps before it still use the device.
    void TearDown() override
    {
        if (g_Dx.device)
        {
            g_Dx.device->SetStreamSource(0, nullptr, 0, 0);
            g_Dx.device->SetVertexShader(nullptr);
            g_Dx.device->SetPixelShader(nullptr);
            g_Dx.device->SetVertexDeclaration(nullptr);
        }
        for (IUnknown* object : kept)
            object->Release();
        targets->EndManager();
        g_RenderTargetManager = previousTargets;
        targets.reset();
        DxTextureTest::TearDown();
    }

    // Has to run before Draw: it starts the device on the route the parameter picks, makes the
    // target manager and leaves the shaders, declaration and sampler states bound for the draws
    // that follow.
    void Prepare()
    {
        StartDevice(GetParam());
        // Remembered so that TearDown can restore it; until then the global points at this test's
        // own manager.
        previousTargets = g_RenderTargetManager;
        targets = std::make_unique<TDxRenderTargetManager>();
        g_RenderTargetManager = targets.get();
        IDirect3DDevice9* device = g_Dx.device;
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                              {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                              D3DDECL_END()};
        IDirect3DVertexDeclaration9* declaration = nullptr;
        ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        kept.push_back(declaration);
        device->SetVertexDeclaration(declaration);
        // Maps pixel positions to clip space for the 8-pixel target: x 0 becomes -1 and x 8
        // becomes 1, with y flipped. The vertex's own w is not used.
        const std::vector<DWORD> vertex = D3D9ShaderBlob::Build(D3D9ShaderBlob::Vertex, R"(
in vec4 POSITION0;
in vec2 TEXCOORD0;
out vec2 uv;
void main()
{
    gl_Position = vec4(POSITION0.x * 0.25 - 1.0, 1.0 - POSITION0.y * 0.25, POSITION0.z, 1.0);
    uv = TEXCOORD0;
}
)");
        const std::vector<DWORD> pixel = D3D9ShaderBlob::Build(D3D9ShaderBlob::Pixel, R"(
uniform sampler2D s0;
in vec2 uv;
out vec4 COLOR0;
void main()
{
    COLOR0 = texture(s0, uv);
}
)");
        IDirect3DVertexShader9* vertexShader = nullptr;
        IDirect3DPixelShader9* pixelShader = nullptr;
        ASSERT_EQ(device->CreateVertexShader(vertex.data(), &vertexShader), D3D_OK);
        ASSERT_EQ(device->CreatePixelShader(pixel.data(), &pixelShader), D3D_OK);
        kept.push_back(vertexShader);
        kept.push_back(pixelShader);
        device->SetVertexShader(vertexShader);
        device->SetPixelShader(pixelShader);
        // Point filtering returns a single texel unblended, which the exact comparison needs;
        // without a mip filter only level 0 is sampled.
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    }

    // The texture drawn over a target of its size; the target's pixels.
    std::vector<uint32_t> Draw(TDxTexture* texture)
    {
        IDirect3DDevice9* device = g_Dx.device;
        auto* target = static_cast<TDxRenderTarget*>(
            targets->CreateRenderTarget(TName("drawn"), Size, Size, A8R8G8B8, 0, 1, 0));
        EXPECT_EQ(target->Activate(nullptr), 0);
        // A colour that no expected pixel has, so any pixel the quad misses fails the comparison.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
        // Direct3D 9 puts pixel centres on whole coordinates, so the quad runs from -0.5 to 7.5.
        // Pixel 0 then samples u = 0.5 / 8, the centre of texel 0; without the half-pixel shift,
        // samples would fall on texel borders.
        const float e = Size - 0.5f;
        const TTexturedVertex quad[] = {{-0.5f, -0.5f, 0.5f, 1, 0, 0}, {e, -0.5f, 0.5f, 1, 1, 0},
                                        {-0.5f, e, 0.5f, 1, 0, 1},     {e, e, 0.5f, 1, 1, 1}};
        IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(sizeof(quad), 0, 0, D3DPOOL_DEFAULT, &buffer, nullptr), D3D_OK);
        if (!buffer)
            return {};
        // Stays alive until TearDown, because the device still has it as its stream source after
        // this method returns.
        kept.push_back(buffer);
        void* data = nullptr;
        buffer->Lock(0, 0, &data, 0);
        std::memcpy(data, quad, sizeof(quad));
        buffer->Unlock();
        device->SetStreamSource(0, buffer, 0, sizeof(TTexturedVertex));
        device->SetTexture(0, texture->pTexture);
        device->BeginScene();
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        device->EndScene();
        // Unbinds the texture so the device no longer refers to it when the test releases it.
        device->SetTexture(0, nullptr);
        int size = 0;
        const auto* bits = static_cast<const uint32_t*>(target->Lock(&size, 0));
        std::vector<uint32_t> pixels;
        // The pixels are copied out before Unlock ends the pointer's validity. Rows are taken as 8
        // pixels each with no padding. A failed lock leaves the result empty, which the callers'
        // size check catches.
        if (bits)
            pixels.assign(bits, bits + Size * Size);
        target->Unlock();
        target->ReleaseReference();
        return pixels;
    }

    std::unique_ptr<TDxRenderTargetManager> targets;
    std::vector<IUnknown*> kept;

private:
    TRenderTargetManager* previousTargets = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Routes, TextureDrawTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Ex") : std::string("Plain"); });

TEST_P(TextureDrawTest, LoadedLevelsAreDrawnTexelForPixel)
{
    Prepare();
    AddTexture("texels", Size, Size, 1, 1, TTexture::Type2D, A8R8G8B8, {TexelBytes()});
    AddTexture("blocks", Size, Size, 1, 1, TTexture::Type2D, DXT1, {BlockBytes()});
    Load();
    ASSERT_TRUE(LoadTexture(All()[0]));
    ASSERT_TRUE(LoadTexture(All()[1]));

    const std::vector<uint32_t> texels = Draw(All()[0]);
    ASSERT_EQ(texels.size(), static_cast<size_t>(Size * Size));
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            EXPECT_EQ(texels[y * Size + x], Texel(x, y)) << x << ", " << y;

    const std::vector<uint32_t> blocks = Draw(All()[1]);
    ASSERT_EQ(blocks.size(), static_cast<size_t>(Size * Size));
    // The blocks lie two to a row, so pixel (5, 2) belongs to block 0 * 2 + 1 = 1, the green one.
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            EXPECT_TRUE(Near(blocks[y * Size + x], BlockPixels[(y / 4) * 2 + x / 4]))
                << x << ", " << y << ": " << std::hex << blocks[y * Size + x];
}
