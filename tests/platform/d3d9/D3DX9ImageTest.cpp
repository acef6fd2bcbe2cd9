// Saving surfaces as image files, the front buffer read back into a surface
// and the test controls of queries and gamma.
#include "D3D9Fixture.h"

#include "TemporaryFolder.h"
#include "platform/d3d9/D3DX9Image.h"

#include <filesystem>

namespace {

using D3DX9ImageTest = D3D9Test;

TEST_F(D3DX9ImageTest, SurfacesAreWrittenAsJpegOnly)
{
    TemporaryFolder folder;
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
    Keep(target);
    IDirect3DSurface9* small = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &small, nullptr), D3D_OK);
    Keep(small);
    // Ends at column 65 of a target 64 wide, so it is too large by a single pixel.
    const RECT outside{0, 0, Width + 1, Height};
    // A row gives one call with its result and the log line it must leave, or null where the log
    // must stay empty. The refused rows each have one thing wrong, so the line names that very
    // cause.
    struct
    {
        const char* file;
        D3DXIMAGE_FILEFORMAT format;
        IDirect3DSurface9* surface;
        const RECT* rect;
        HRESULT result;
        const char* line;
    } const cases[] = {
        {"a.jpg", D3DXIFF_JPG, target, nullptr, D3D_OK, nullptr},
        {"b.png", D3DXIFF_PNG, target, nullptr, D3DERR_INVALIDCALL,
         "D3DXSaveSurfaceToFileA(): image file format 3 is not written"},
        {"c.jpg", D3DXIFF_JPG, small, nullptr, D3DERR_INVALIDCALL,
         "D3DXSaveSurfaceToFileA(): surface format 23 is not written as JPEG"},
        {"d.jpg", D3DXIFF_JPG, target, &outside, D3DERR_INVALIDCALL,
         "D3DXSaveSurfaceToFileA(): the rectangle lies outside the surface"},
        {"no/such/e.jpg", D3DXIFF_JPG, target, nullptr, D3DERR_INVALIDCALL,
         "WriteJpeg(): unable to open 'no/such/e.jpg' for writing"},
    };
    for (const auto& c : cases)
    {
        // Cleared for each case, so that Recent holds only what this one call has logged.
        D3D9Log::ClearRecent();
        EXPECT_EQ(D3DXSaveSurfaceToFileA(c.file, c.format, c.surface, nullptr, c.rect), c.result) << c.file;
        // A refused save must not leave a file behind either.
        EXPECT_EQ(std::filesystem::exists(c.file), c.result == D3D_OK) << c.file;
        const std::vector<std::string> expected =
            c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{};
        EXPECT_EQ(D3D9Log::Recent(), expected) << c.file;
    }
}

TEST_F(D3DX9ImageTest, TheFrontBufferHoldsThePresentedPicture)
{
    // This colour is presented and the back buffer is then cleared to black, so finding the colour
    // in the copy proves that it came from the front buffer.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(Width, Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    Keep(copy);
    ASSERT_EQ(device->GetFrontBufferData(0, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[0], 0xFF336699u);
    copy->UnlockRect();

    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
    Keep(target);
    // The copy goes to system memory only; a render target in the default pool is refused as its
    // destination.
    EXPECT_EQ(device->GetFrontBufferData(0, target), D3DERR_INVALIDCALL);
}

TEST_F(D3DX9ImageTest, ControlsKeepQueriesPendingAndOfferGamma)
{
    IDirect3DQuery9* event = nullptr;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, &event), D3D_OK);
    Keep(event);
    event->Issue(D3DISSUE_END);
    D3D9Control::KeepQueriesPending(true);
    EXPECT_EQ(event->GetData(nullptr, 0, D3DGETDATA_FLUSH), S_FALSE);
    // Must be switched off before the loop below, which would otherwise see S_FALSE for ever.
    D3D9Control::KeepQueriesPending(false);
    HRESULT result;
    // S_FALSE means that the result is not ready yet. An error ends the loop as well and then
    // fails the check after it.
    while ((result = event->GetData(nullptr, 0, D3DGETDATA_FLUSH)) == S_FALSE)
    {
    }
    EXPECT_EQ(result, D3D_OK);

    // The headless driver shows no display whose ramp could change.
    D3DCAPS9 caps{};
    device->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA, 0u);
    D3D9Control::OfferFullScreenGamma(true);
    device->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA, D3DCAPS2_FULLSCREENGAMMA);
    // The control takes no device and so is not undone with this one; it is put back for the tests
    // that follow.
    D3D9Control::OfferFullScreenGamma(false);
}

} // namespace
