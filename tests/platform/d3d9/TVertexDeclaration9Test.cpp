/*
 * Checks how a device turns raw vertex bytes into shader input, and which vertex declarations it
 * accepts. The first test loops over a table: it writes a case's bytes into one shared buffer,
 * binds a declaration that reads them as that case's type, and draws a point whose colour is the
 * value the vertex shader received. The pixel is then copied to a system memory surface and
 * compared with the table. The second test goes through the error log and GetDeclaration instead
 * and draws nothing.
 */
#include "D3D9Fixture.h"

#include <array>

namespace {

using DeclarationTest = D3D9Test;

// One point per type, drawn into a float target with the input as its colour.
TEST_F(DeclarationTest, EveryDeclarationTypeReachesTheProgramAsDirect3DReadsIt)
{
    // Bytes stand in memory order, lowest first, and components the type lacks read as 0, 0, 1 for
    // y, z, w. D3DCOLOR is stored blue, green, red, alpha, so 20 40 FF 80 gives red 1 and blue
    // 32/255. UDEC3 packs x into the lowest ten bits: 01 08 30 00 is 0x00300801, hence 1, 2, 3.
    // DEC3N is signed: its y field 0x201 is 513 - 1024 = -511, which normalises to -1.
    struct
    {
        BYTE type;
        // Short initialisers leave the rest zero, so a full 16 bytes can be copied for every type.
        std::array<BYTE, 16> bytes;
        std::array<float, 4> expected;
        int components; // compared; UDEC3 and DEC3N fill the fourth from their top bits
    } cases[] = {
        {D3DDECLTYPE_FLOAT1, {0x00, 0x00, 0xC0, 0x3F}, {1.5f, 0, 0, 1}, 4},
        {D3DDECLTYPE_FLOAT2, {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0}, {1.5f, -2, 0, 1}, 4},
        {D3DDECLTYPE_FLOAT3,
         {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x40, 0x40},
         {1.5f, -2, 3, 1},
         4},
        {D3DDECLTYPE_FLOAT4,
         {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x40},
         {1.5f, -2, 3, 4},
         4},
        {D3DDECLTYPE_D3DCOLOR, {0x20, 0x40, 0xFF, 0x80}, {1, 64 / 255.0f, 32 / 255.0f, 128 / 255.0f}, 4},
        {D3DDECLTYPE_UBYTE4, {1, 2, 3, 4}, {1, 2, 3, 4}, 4},
        {D3DDECLTYPE_SHORT2, {0xFD, 0xFF, 0x07, 0x00}, {-3, 7, 0, 1}, 4},
        {D3DDECLTYPE_SHORT4, {0xFD, 0xFF, 0x07, 0x00, 0x64, 0x00, 0x9C, 0xFF}, {-3, 7, 100, -100}, 4},
        {D3DDECLTYPE_UBYTE4N, {255, 0, 51, 102}, {1, 0, 0.2f, 0.4f}, 4},
        {D3DDECLTYPE_SHORT2N, {0xFF, 0x7F, 0x01, 0x80}, {1, -1, 0, 1}, 4},
        {D3DDECLTYPE_SHORT4N, {0xFF, 0x7F, 0x01, 0x80, 0x00, 0x00, 0x00, 0x40}, {1, -1, 0, 16384 / 32767.0f}, 4},
        {D3DDECLTYPE_USHORT2N, {0xFF, 0xFF, 0x00, 0x00}, {1, 0, 0, 1}, 4},
        {D3DDECLTYPE_USHORT4N, {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x7F, 0xFF, 0xFF}, {1, 0, 32767 / 65535.0f, 1}, 4},
        // x 1, y 2, z 3 in 10-bit fields.
        {D3DDECLTYPE_UDEC3, {0x01, 0x08, 0x30, 0x00}, {1, 2, 3, 1}, 3},
        // x 511, y -511, z 0.
        {D3DDECLTYPE_DEC3N, {0xFF, 0x05, 0x08, 0x00}, {1, -1, 0, 1}, 3},
        {D3DDECLTYPE_FLOAT16_2, {0x00, 0x3C, 0x00, 0xC0}, {1, -2, 0, 1}, 4},
        {D3DDECLTYPE_FLOAT16_4, {0x00, 0x3C, 0x00, 0xC0, 0x00, 0x38, 0x00, 0x44}, {1, -2, 0.5f, 4}, 4},
    };

    IDirect3DSurface9* target = nullptr;
    // A float format keeps values such as -100 and 7 as they are; a normalised format would clamp
    // them to 0..1.
    ASSERT_EQ(device->CreateRenderTarget(4, 4, D3DFMT_A32B32G32R32F, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr),
              D3D_OK);
    Keep(target);
    device->SetRenderTarget(0, target);
    // Without a depth surface no depth test can reject the point.
    device->SetDepthStencilSurface(nullptr);
    // The position is a constant, so the declaration needs no position element. The input's name
    // matches the usage and index of the one element declared below, TEXCOORD 3.
    device->SetVertexShader(VertexProgram(R"(
in vec4 TEXCOORD3;
out vec4 value;
void main()
{
    gl_Position = vec4(0.0, 0.0, 0.5, 1.0);
    value = TEXCOORD3;
}
)"));
    device->SetPixelShader(PixelProgram(R"(
in vec4 value;
out vec4 COLOR0;
void main()
{
    COLOR0 = value;
}
)"));
    IDirect3DVertexBuffer9* buffer = nullptr;
    // 16 bytes hold one vertex of the widest type, FLOAT4.
    ASSERT_EQ(device->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    Keep(buffer);
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData needs a system memory surface of the target's size and format.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A32B32G32R32F, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    Keep(copy);

    for (const auto& c : cases)
    {
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, c.type, 0, D3DDECLUSAGE_TEXCOORD, 3}, D3DDECL_END()};
        IDirect3DVertexDeclaration9* declaration = nullptr;
        ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        device->SetVertexDeclaration(declaration);
        // The device keeps its own reference to the declaration while it is set, so the test can
        // drop its own here.
        declaration->Release();
        void* data = nullptr;
        buffer->Lock(0, 0, &data, 0);
        // Writes the zero tail too, so nothing of the previous case's vertex remains.
        std::memcpy(data, c.bytes.data(), 16);
        buffer->Unlock();
        device->SetStreamSource(0, buffer, 0, 16);
        // Wipes the previous case's pixel, so a point that fails to draw cannot pass with an old
        // value.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        ASSERT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, 0, 1), D3D_OK);
        device->EndScene();

        ASSERT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        // Two pitches down is row 2, and 8 floats in is pixel 2, at four floats a pixel. Clip
        // position (0, 0) is the middle of the 4 x 4 target.
        copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        // The point lands on pixel (2, 2); A32B32G32R32F holds R, G, B, A.
        const float* pixel = reinterpret_cast<const float*>(static_cast<BYTE*>(locked.pBits) + 2 * locked.Pitch) + 8;
        for (int i = 0; i < c.components; ++i)
            EXPECT_NEAR(pixel[i], c.expected[i], 1e-4) << "type " << int(c.type) << " component " << i;
        copy->UnlockRect();
    }
}

TEST_F(DeclarationTest, DeclarationsAreCheckedAndGivenBack)
{
    // The offsets differ, but the pair of usage and usage index is the same, and that pair must be
    // unique.
    const D3DVERTEXELEMENT9 repeated[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END()};
    const D3DVERTEXELEMENT9 badType[] = {{0, 0, 40, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    // Empties the log so that the comparison below sees just the two refusals, in call order.
    D3D9Log::ClearRecent();
    EXPECT_EQ(device->CreateVertexDeclaration(repeated, &declaration), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateVertexDeclaration(badType, &declaration), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3D9Log::Recent(),
              (std::vector<std::string>{"CreateVertexDeclaration(): usage 0 index 0 appears twice",
                                        "CreateVertexDeclaration(): element 0 has type 40, which is no D3DDECLTYPE"}));

    // Starting at the second entry leaves a single position at offset 12 and the end marker, which
    // is valid.
    ASSERT_EQ(device->CreateVertexDeclaration(repeated + 1, &declaration), D3D_OK);
    UINT count = 0;
    // A null array asks for the count alone. The count includes the end marker, so one element
    // gives 2.
    ASSERT_EQ(declaration->GetDeclaration(nullptr, &count), D3D_OK);
    EXPECT_EQ(count, 2u);
    D3DVERTEXELEMENT9 back[2];
    ASSERT_EQ(declaration->GetDeclaration(back, &count), D3D_OK);
    EXPECT_EQ(back[0].Offset, 12);
    // Stream 0xFF is what D3DDECL_END puts in the closing entry.
    EXPECT_EQ(back[1].Stream, 0xFF);
    // The declaration was never set on the device, so the test's reference is the last one.
    EXPECT_EQ(declaration->Release(), 0u);
}

} // namespace
