/*
 * Exercises textures, surfaces, buffers and the gamma ramp of a Direct3D 9 device that runs on GL,
 * calling the public interfaces and checking the results, sizes and bytes they give back. The
 * tests work on the fixture's device and direct3D. What reaches GL is measured as the difference
 * between two readings of D3D9Control::UploadedBytes, so the place where the first reading is
 * taken matters. Refusals are checked through the recent log as well as the result code. Reference
 * counts are read from what Release returns, so the tests about lifetimes release their objects by
 * hand in a fixed order.
 */
#include "D3D9Fixture.h"

namespace {

using ResourceTest = D3D9Test;

TEST_F(ResourceTest, PitchesAndLevelSizesFollowTheFormatTable)
{
    struct
    {
        D3DFORMAT format;
        // Rows are packed without padding: 13 texels of 4 bytes give 52, and 13 of one byte give
        // 13, not 16. Compressed formats count a row of 4 x 4 blocks: 13 texels need 4 blocks, so
        // 4 * 8 = 32 bytes for DXT1 and 4 * 16 = 64 for DXT3 and DXT5.
        INT pitch; // of a 13 x 7 level 0
    } cases[] = {
        {D3DFMT_A8R8G8B8, 52}, {D3DFMT_X8R8G8B8, 52},     {D3DFMT_R5G6B5, 26}, {D3DFMT_A1R5G5B5, 26},
        {D3DFMT_A4R4G4B4, 26}, {D3DFMT_L8, 13},           {D3DFMT_A8L8, 26},   {D3DFMT_A8, 13},
        {D3DFMT_R32F, 52},     {D3DFMT_A16B16G16R16F, 104}, {D3DFMT_A32B32G32R32F, 208},
        {D3DFMT_DXT1, 32},     {D3DFMT_DXT3, 64},         {D3DFMT_DXT5, 64},
    };
    // Each side halves, rounding down and stopping at 1, until both are 1. That makes four levels,
    // the full chain that a level count of 0 asks for below.
    const UINT sizes[][2] = {{13, 7}, {6, 3}, {3, 1}, {1, 1}};
    for (const auto& c : cases)
    {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(13, 7, 0, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK)
            << c.format;
        EXPECT_EQ(texture->GetLevelCount(), 4u);
        for (UINT level = 0; level < 4; ++level)
        {
            D3DSURFACE_DESC desc{};
            ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
            EXPECT_EQ(desc.Width, sizes[level][0]);
            EXPECT_EQ(desc.Height, sizes[level][1]);
            EXPECT_EQ(desc.Format, c.format);
        }
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(locked.Pitch, c.pitch) << c.format;
        texture->UnlockRect(0);
        // A count of 0 shows that the descriptions and the lock left no reference behind.
        EXPECT_EQ(texture->Release(), 0u);
    }
}

// Follows one partial write through the upload count and back through a read-only lock, then tries
// the locks that must fail. A texture's write is counted as soon as UnlockRect returns, whereas a
// buffer's waits for its next use.
TEST_F(ResourceTest, LocksReadWhatWasWrittenAndUploadOnlyTheWrittenRegion)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    Keep(texture);
    uint64_t uploaded = D3D9Control::UploadedBytes(device);

    D3DLOCKED_RECT locked{};
    // Right and bottom are exclusive: columns 2 to 5 and rows 3 to 4.
    const RECT region = {2, 3, 6, 5}; // 4 x 2 texels
    ASSERT_EQ(texture->LockRect(0, &locked, &region, 0), D3D_OK);
    // With a region, pBits points at the region's first texel, but Pitch still spans a whole row
    // of the level, so rows must be stepped by Pitch and not by the region's width.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
                0xA0000000u + y * 4 + x;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "a level locks once";
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // 4 x 2 texels of 4 bytes make 32; the whole level would be 1024.
    EXPECT_EQ(D3D9Control::UploadedBytes(device) - uploaded, 32u);
    uploaded = D3D9Control::UploadedBytes(device);

    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* texels = static_cast<const uint32_t*>(locked.pBits);
    // This lock covers the level, so indices count from its corner, 16 texels a row. The region's
    // first texel is column 2, row 3; its last is column 5, row 4, which was written as 1 * 4 + 3
    // = 7.
    EXPECT_EQ(texels[3 * 16 + 2], 0xA0000000u);
    EXPECT_EQ(texels[4 * 16 + 5], 0xA0000007u);
    EXPECT_EQ(texels[0], 0u);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(D3D9Control::UploadedBytes(device), uploaded) << "a read-only lock uploads nothing";
    // The level is already unlocked, so there is nothing to end.
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);

    // The right edge of 17 passes the width of 16. Such a region is refused, not clipped.
    const RECT outside = {10, 10, 17, 12};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);

    // Default-pool textures lock when dynamic; targets do not lock.
    struct
    {
        DWORD usage;
        HRESULT result;
    } cases[] = {{0, D3DERR_INVALIDCALL}, {D3DUSAGE_DYNAMIC, D3D_OK}, {D3DUSAGE_RENDERTARGET, D3DERR_INVALIDCALL}};
    for (const auto& c : cases)
    {
        IDirect3DTexture9* inDefault = nullptr;
        ASSERT_EQ(device->CreateTexture(4, 4, 1, c.usage, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &inDefault, nullptr),
                  D3D_OK);
        // The same flags go to all three textures, so the usage alone decides the result.
        EXPECT_EQ(inDefault->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), c.result) << c.usage;
        if (c.result == D3D_OK)
            inDefault->UnlockRect(0);
        EXPECT_EQ(inDefault->Release(), 0u);
    }
}

// Buffers keep their bytes across locks and upload late: Unlock leaves the count alone, and
// PreLoad, standing in for a draw, sends the range that was locked.
TEST_F(ResourceTest, BufferLocksKeepTheirBytesAndTheirNextUseUploadsTheLockedRange)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(256, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &buffer,
                                         nullptr),
              D3D_OK);
    Keep(buffer);
    BYTE* data = nullptr;
    // An offset and size of 0 lock the whole buffer.
    ASSERT_EQ(buffer->Lock(0, 0, reinterpret_cast<void**>(&data), D3DLOCK_DISCARD), D3D_OK);
    for (int i = 0; i < 256; ++i)
        data[i] = static_cast<BYTE>(i);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    buffer->PreLoad(); // makes the GL buffer
    // Read after PreLoad, so that the first 256 bytes do not count towards the differences below.
    const uint64_t uploaded = D3D9Control::UploadedBytes(device);

    // The pointer is to byte 64, so data[0] is the buffer's byte 64, which the first loop set to
    // 64.
    ASSERT_EQ(buffer->Lock(64, 16, reinterpret_cast<void**>(&data), D3DLOCK_NOOVERWRITE), D3D_OK);
    EXPECT_EQ(data[0], 64) << "appending keeps what is there";
    data[0] = 0xEE;
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(D3D9Control::UploadedBytes(device), uploaded) << "the next use uploads";
    buffer->PreLoad();
    // One byte changed, yet 16 are sent: the locked range counts, not the bytes that differ.
    EXPECT_EQ(D3D9Control::UploadedBytes(device) - uploaded, 16u);

    // Now the pointer is to the buffer's start, so the changed byte is at index 64 and its
    // neighbour keeps its old value. Reading works although the buffer was created write-only.
    ASSERT_EQ(buffer->Lock(0, 0, reinterpret_cast<void**>(&data), D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(data[64], 0xEE);
    EXPECT_EQ(data[65], 65);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(D3D9Control::UploadedBytes(device) - uploaded, 16u);

    // 250 + 16 = 266 runs past the 256 bytes. The refused lock leaves nothing locked, so the
    // Unlock after it fails too.
    EXPECT_EQ(buffer->Lock(250, 16, reinterpret_cast<void**>(&data), 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
}

TEST_F(ResourceTest, FormatsGLCannotHoldAndWrongUsesAreRefused)
{
    struct
    {
        D3DFORMAT format;
        DWORD usage;
        D3DPOOL pool;
        HRESULT result;
        // The one message the refusal logs. Formats appear in decimal: the four-character code
        // UYVY is 0x59565955, or 1498831189.
        const char* log;
    } cases[] = {
        {D3DFMT_P8, 0, D3DPOOL_MANAGED, D3DERR_NOTAVAILABLE, "CreateTexture(): format 41 is not available"},
        {D3DFMT_UYVY, 0, D3DPOOL_MANAGED, D3DERR_NOTAVAILABLE, "CreateTexture(): format 1498831189 is not available"},
        {D3DFMT_D24S8, 0, D3DPOOL_DEFAULT, D3DERR_NOTAVAILABLE,
         "CreateTexture(): depth formats serve as depth-stencil buffers only"},
        {D3DFMT_DXT1, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, D3DERR_NOTAVAILABLE,
         "CreateTexture(): the format cannot be a render target"},
        {D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_MANAGED, D3DERR_INVALIDCALL,
         "CreateTexture(): targets live in the default pool"},
        {D3DFMT_A8R8G8B8, D3DUSAGE_DYNAMIC, D3DPOOL_MANAGED, D3DERR_INVALIDCALL,
         "CreateTexture(): dynamic textures are neither targets nor managed"},
    };
    for (const auto& c : cases)
    {
        // Emptied for each case, because the comparison below is with the entire recent log.
        D3D9Log::ClearRecent();
        // Starts as a non-null value that is never dereferenced, so finding null afterwards proves
        // that the failing call cleared it.
        IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
        EXPECT_EQ(device->CreateTexture(16, 16, 1, c.usage, c.format, c.pool, &texture, nullptr), c.result);
        EXPECT_EQ(texture, nullptr);
        EXPECT_EQ(D3D9Log::Recent(), std::vector<std::string>{c.log});
    }
    // The four probes the device manager makes at start.
    EXPECT_EQ(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                                          D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
              D3D_OK);
    EXPECT_EQ(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                                          D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F),
              D3D_OK);
    EXPECT_EQ(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                          D3DFMT_R32F),
              D3D_OK);
    EXPECT_EQ(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                          D3DFMT_D24X8),
              D3D_OK);
    // The query must agree with CreateTexture above: P8 is not available at all, and a compressed
    // format is not available as a target.
    EXPECT_EQ(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_P8),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                          D3DFMT_DXT5),
              D3DERR_NOTAVAILABLE);
}

// Walks the counts through creation, a level, a container and a sampler binding. The order of the
// releases is part of the test, since each expected number depends on the calls before it.
TEST_F(ResourceTest, ResourcesHoldTheDeviceAndLevelsCountOnTheirTexture)
{
    // Release returns the count that is left, so an AddRef and Release pair reads it without
    // changing it.
    device->AddRef();
    const ULONG alone = device->Release();
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    device->AddRef();
    EXPECT_EQ(device->Release(), alone + 1) << "the texture holds the device";

    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(1, &level), D3D_OK);
    texture->AddRef();
    // One reference is the test's own and one comes from the level.
    EXPECT_EQ(texture->Release(), 2u) << "the level counts on its texture";
    IDirect3DTexture9* container = nullptr;
    ASSERT_EQ(level->GetContainer(IID_IDirect3DTexture9, reinterpret_cast<void**>(&container)), D3D_OK);
    EXPECT_EQ(container, texture);
    // GetContainer adds a reference, making 3, and this gives it back.
    EXPECT_EQ(container->Release(), 2u);
    // The level has no count of its own to report: the 1 is the texture's remaining reference.
    EXPECT_EQ(level->Release(), 1u);

    // Bound to a sampler, the texture outlives its last public reference
    // but no longer holds the device.
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    EXPECT_EQ(texture->Release(), 0u);
    device->AddRef();
    EXPECT_EQ(device->Release(), alone);
    IDirect3DBaseTexture9* bound = nullptr;
    // GetTexture hands out a public reference again on a texture whose count had fallen to 0.
    // Releasing it returns the count to 0, and the binding still keeps the texture alive.
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound->GetLevelCount(), 2u);
    EXPECT_EQ(bound->Release(), 0u);
    EXPECT_EQ(device->SetTexture(0, nullptr), D3D_OK);
}

TEST_F(ResourceTest, ReleasingTheDeviceUnderLiveResourcesLeavesTheirReferences)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(8, 8, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &surface, nullptr),
              D3D_OK);
    // The fixture's reference is gone; the buffer and the surface hold one each.
    EXPECT_EQ(device->Release(), 2u) << "one reference for each live resource";
    IDirect3DDevice9* owner = nullptr;
    // GetDevice adds a reference, so the count goes to 3 and back to 2.
    ASSERT_EQ(buffer->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device);
    EXPECT_EQ(owner->Release(), 2u);
    EXPECT_EQ(buffer->Release(), 0u);
    // The pointer is still good here because the surface holds the device.
    device->AddRef();
    EXPECT_EQ(device->Release(), 1u);
    // The last resource takes the device with it.
    EXPECT_EQ(surface->Release(), 0u);
    // The device went with the surface, so the fixture's pointer must not be used again.
    device = nullptr;
}

TEST_F(ResourceTest, EvictedManagedTexturesAreUploadedAgainOnUse)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    Keep(texture);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    static_cast<uint32_t*>(locked.pBits)[9] = 0x12345678;
    texture->UnlockRect(0);
    // Read after the unlock, so that the first upload of the level stays out of the difference.
    const uint64_t before = D3D9Control::UploadedBytes(device);
    ASSERT_EQ(device->EvictManagedResources(), D3D_OK);
    texture->PreLoad();
    // 8 x 8 texels of 4 bytes.
    EXPECT_EQ(D3D9Control::UploadedBytes(device) - before, 256u) << "the whole level again";
    texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    // Eviction drops the GL copy only; the bytes that a lock reads survive it.
    EXPECT_EQ(static_cast<uint32_t*>(locked.pBits)[9], 0x12345678u);
    texture->UnlockRect(0);
}

TEST_F(ResourceTest, GammaRampsAreKeptPerDevice)
{
    D3DGAMMARAMP ramp{};
    device->GetGammaRamp(0, &ramp);
    // A new device has the identity ramp, entry i being i * 257, which spreads 0 to 255 over 0 to
    // 65535.
    EXPECT_EQ(ramp.red[128], 128 * 257);
    // The inverted ramp differs from the default at both ends: entry 0 is 65535 and entry 255 is
    // 65535 - 255 * 257 = 0.
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(65535 - i * 257);
    device->SetGammaRamp(0, D3DSGR_CALIBRATE, &ramp);
    D3DGAMMARAMP back{};
    device->GetGammaRamp(0, &back);
    EXPECT_EQ(back.blue[0], 65535);
    EXPECT_EQ(back.green[255], 0);
}

// Takes a target's pixels to system memory, changes one there and sends them back, to check that
// both directions agree on layout and on the 16-bit format.
TEST_F(ResourceTest, TargetsGoToSystemMemoryAndBackForTheCPU)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &texture, nullptr),
              D3D_OK);
    Keep(texture);
    IDirect3DSurface9* target = nullptr;
    texture->GetSurfaceLevel(0, &target);
    Keep(target);
    ASSERT_EQ(device->ColorFill(target, nullptr, D3DCOLOR_XRGB(0xFF, 0, 0)), D3D_OK);

    IDirect3DSurface9* memory = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 4, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &memory, nullptr), D3D_OK);
    Keep(memory);
    ASSERT_EQ(device->GetRenderTargetData(target, memory), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(memory->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, 16);
    // The pitch of 16 bytes is 8 texels of 2 bytes, so row 1 starts at index 8.
    auto* texels = static_cast<WORD*>(locked.pBits);
    EXPECT_EQ(texels[0], 0xF800);
    texels[8 + 3] = 0x07E0; // row 1, column 3: green
    memory->UnlockRect();
    ASSERT_EQ(device->UpdateSurface(memory, nullptr, target, nullptr), D3D_OK);

    // A second surface, so that the green texel must come from the target and cannot be left over
    // from the edit in memory.
    IDirect3DSurface9* check = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 4, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &check, nullptr), D3D_OK);
    Keep(check);
    ASSERT_EQ(device->GetRenderTargetData(target, check), D3D_OK);
    check->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(static_cast<WORD*>(locked.pBits)[8 + 3], 0x07E0);
    // The neighbour is still red, so the copy moved nothing sideways.
    EXPECT_EQ(static_cast<WORD*>(locked.pBits)[8 + 4], 0xF800);
    check->UnlockRect();
    EXPECT_EQ(target->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL) << "targets lock only when made lockable";
}

} // namespace
