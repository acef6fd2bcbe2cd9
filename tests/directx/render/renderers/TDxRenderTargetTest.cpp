/*
 * Checks render targets made by the target manager: slots are shared and recycled, colour and
 * depth outputs are bound, pixels are locked for reading and writing, and surfaces return after a
 * device loss. The usual path is Create, then Clear to fill the target through the device, then
 * FirstPixel to read it back, so one pixel comparison covers binding, clearing and locking
 * together. The memory counters in g_Dx, the manager's active outputs and the effect state filter
 * outlive single calls, so each test's expectations depend on the order of its steps.
 */
#include "directx/render/TextureFormatCodes.h"
#include "directx/render/DxTargetsFixture.h"
#include "directx/render/materials/TDxEffectStateFilter.h"
#include "engine/render/scene/TRenderSceneManager.h"

#include <cstring>

namespace {


} // namespace

class DxRenderTargetTest : public DxTargetsTest
{
protected:
    // The size serves as both width and height. With the default shareable of 0 a request gets a
    // target of its own; tests that want sharing pass 1.
    TDxRenderTarget* Create(const char* name, int size, int format = A8R8G8B8, int32_t shareable = 0)
    {
        return static_cast<TDxRenderTarget*>(targets->CreateRenderTarget(TName(name), size, size, format, shareable,
                                                                          1, 0));
    }

    // Clears the target alone to a colour.
    void Clear(TDxRenderTarget* target, D3DCOLOR colour)
    {
        // Activating with no depth target also unbinds the outputs after the first, so the device
        // clear, which reaches every bound colour target, touches this one only. A failed ASSERT
        // leaves this helper but not the test that called it.
        ASSERT_EQ(target->Activate(nullptr), 0);
        ASSERT_EQ(g_Dx.device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
    }

    // The first pixel a read lock sees.
    uint32_t FirstPixel(TDxRenderTarget* target)
    {
        int size = 0;
        const void* bits = target->Lock(&size, 0);
        // A refused lock gives a value that no test uses as a colour, so the caller's comparison
        // fails instead of reading through null.
        if (!bits)
            return 0xDEADBEEF;
        uint32_t pixel = 0;
        // Four bytes are copied, which is one whole pixel only in a 32-bit format.
        std::memcpy(&pixel, bits, sizeof(pixel));
        // The lock has to be given back, since a second Lock on a locked target returns null.
        target->Unlock();
        return pixel;
    }
};

TEST_F(DxRenderTargetTest, ARequestSharesALiveShareableTargetThatIsBigEnough)
{
    TDxRenderTarget* shared = Create("glow", 64, A8R8G8B8, 1);
    ASSERT_NE(shared->GetSurface(), nullptr);
    EXPECT_EQ(g_Dx.memory.dynamicTexturesAndColorTargets, 64u * 64 * 4);
    // A request for 32 fits in the live 64 target of the same format, so the same object comes
    // back with one more reference and takes the newer name.
    EXPECT_EQ(Create("bloom", 32, A8R8G8B8, 1), shared);
    EXPECT_EQ(shared->referenceCount, 2);
    EXPECT_EQ(shared->name, TName("bloom"));
    // Too big, another format: targets of their own.
    EXPECT_NE(Create("wide", 128, A8R8G8B8, 1), shared);
    EXPECT_NE(Create("float", 32, A16B16G16R16F, 1), shared);
    // Three slots: the shared one, "wide" and "float".
    EXPECT_EQ(targets->GetRenderTargetCount(), 3);
}

TEST_F(DxRenderTargetTest, ADeletedTargetsSlotIsRecycled)
{
    TDxRenderTarget* first = Create("first", 64);
    // The only reference goes, which deletes the target: the count ends at -1, not 0, and that
    // marks the slot as free.
    first->ReleaseReference();
    EXPECT_EQ(first->referenceCount, -1);
    EXPECT_EQ(targets->GetFreeCount(), 1);
    EXPECT_EQ(first->GetSurface(), nullptr);
    EXPECT_EQ(g_Dx.memory.dynamicTexturesAndColorTargets, 0u);
    // Releasing a free slot again changes nothing. If it were queued twice, two later requests
    // could be given the same object.
    first->ReleaseReference();
    EXPECT_EQ(targets->GetFreeCount(), 1);
    // The new size need not match the old one; the slot's object is reused at the same address and
    // the table does not grow.
    EXPECT_EQ(Create("second", 16), first);
    EXPECT_EQ(targets->GetFreeCount(), 0);
    EXPECT_EQ(targets->GetRenderTargetCount(), 1);
    EXPECT_EQ(LogLines("TDxRenderTargetManager::"),
              (std::vector<std::string>{"TDxRenderTargetManager::CreateRenderTarget(): new 64x64 258 'first'",
                                        "TDxRenderTargetManager::DeleteRenderTarget(): delete 'first'",
                                        "TDxRenderTargetManager::CreateRenderTarget(): recycle 16x16 258 'second'"}));
}

TEST_F(DxRenderTargetTest, ActivateMultipleBindsEveryOutputAndTheDepthTarget)
{
    TDxRenderTarget* colour[3] = {Create("a", 32), Create("b", 32), Create("c", 32)};
    TDxRenderTarget* depth = Create("depth", 32, D24S8);
    ASSERT_NE(depth->GetSurface(), nullptr);
    // Depth memory is counted apart from colour memory; D24S8 takes four bytes a pixel, here 4,096
    // in all.
    EXPECT_EQ(g_Dx.memory.depthTargets, 32u * 32 * 4);
    const D3DCOLOR colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    // Each target gets its colour before they are bound together, because a clear afterwards would
    // paint all three alike.
    for (int i = 0; i < 3; ++i)
        Clear(colour[i], colours[i]);
    // The target called upon becomes output 0 and the arguments outputs 1 to 3, so the null leaves
    // output 3 empty.
    ASSERT_EQ(colour[0]->ActivateMultiple(colour[1], colour[2], nullptr, depth), 0);
    for (int i = 0; i < 3; ++i)
    {
        IDirect3DSurface9* bound = nullptr;
        ASSERT_EQ(g_Dx.device->GetRenderTarget(i, &bound), D3D_OK);
        EXPECT_EQ(bound, colour[i]->GetSurface());
        // GetRenderTarget adds a reference to the surface, which must be returned or the surface
        // outlives its target.
        bound->Release();
        EXPECT_EQ(targets->GetActiveRenderTarget(i), colour[i]);
        EXPECT_EQ(FirstPixel(colour[i]), colours[i]);
    }
    EXPECT_EQ(targets->GetActiveRenderTarget(3), nullptr);
    EXPECT_EQ(targets->GetActiveDepthStencil(), depth);
    // Deleting the bound depth target must also clear the manager's active entry, or it would
    // point at a freed slot.
    depth->ReleaseReference();
    EXPECT_EQ(targets->GetActiveDepthStencil(), nullptr);
    EXPECT_EQ(g_Dx.memory.depthTargets, 0u);
}

TEST_F(DxRenderTargetTest, BindingGoesThroughTheEffectStateFilterWhichDropsWhatIsBoundAlready)
{
    TDxRenderTarget* colour = Create("a", 32);
    TDxRenderTarget* other = Create("b", 32);
    TManagerStatistics counts{};
    // The filter keeps this pointer and counts into the local until it is redirected at the end of
    // the test.
    DxEffectStateFilter()->SetCounters(&counts);
    ASSERT_EQ(colour->ActivateMultiple(other, nullptr, nullptr, nullptr), 0);
    // Outputs 2 and 3 were unbound already.
    EXPECT_EQ(counts.renderTargetChanges, 2);
    ASSERT_EQ(colour->ActivateMultiple(other, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(counts.renderTargetChanges, 2);
    // Output 0 already holds this target and is dropped; only output 1 changes, from "b" to
    // nothing, taking the count from 2 to 3.
    ASSERT_EQ(colour->Activate(nullptr), 0);
    EXPECT_EQ(counts.renderTargetChanges, 3);
    IDirect3DSurface9* bound = nullptr;
    EXPECT_EQ(g_Dx.device->GetRenderTarget(1, &bound), D3DERR_NOTFOUND);
    EXPECT_EQ(bound, nullptr);
    DxEffectStateFilter()->SetCounters(g_RenderSceneManager ? &g_RenderSceneManager->counters : nullptr);
}

TEST_F(DxRenderTargetTest, ATargetWithoutASurfaceIsNotBound)
{
    TDxRenderTarget* good = Create("good", 32);
    ASSERT_EQ(good->Activate(nullptr), 0);
    TDxRenderTarget* broken = Create("broken", 32, 0x999);
    EXPECT_EQ(broken->GetSurface(), nullptr);
    EXPECT_EQ(broken->Activate(nullptr), 1);
    // One bad output rejects the whole call, even though output 0 is valid. The earlier binding
    // stays in place, as the checks on output 0 below show.
    EXPECT_EQ(good->ActivateMultiple(broken, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(LogLines("TDxRenderTarget::ActivateMultiple"),
              (std::vector<std::string>(2, "TDxRenderTarget::ActivateMultiple(): error: 'broken': render target has "
                                           "no surface")));
    EXPECT_EQ(targets->GetActiveRenderTarget(0), good);
    IDirect3DSurface9* bound = nullptr;
    ASSERT_EQ(g_Dx.device->GetRenderTarget(0, &bound), D3D_OK);
    EXPECT_EQ(bound, good->GetSurface());
    bound->Release();
}

TEST_F(DxRenderTargetTest, LockModesReadAndWriteTheTarget)
{
    TDxRenderTarget* target = Create("canvas", 8);
    Clear(target, 0xFFFF0000);
    EXPECT_EQ(FirstPixel(target), 0xFFFF0000u);
    int size = 0;
    auto* bits = static_cast<uint32_t*>(target->Lock(&size, 1));
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(size, 8 * 8 * 4);
    // Mode 1 leaves the target unread.
    EXPECT_NE(bits[0], 0xFFFF0000u);
    // The target is still locked by the write above, so even a read is refused.
    EXPECT_EQ(target->Lock(&size, 0), nullptr);
    for (int i = 0; i < 64; ++i)
        bits[i] = 0xFF00FF00;
    // Unlock is what carries the written pixels to the target; the next read lock sees them.
    target->Unlock();
    EXPECT_EQ(FirstPixel(target), 0xFF00FF00u);

    TDxRenderTarget* half = Create("half", 8, A16B16G16R16F);
    EXPECT_EQ(half->Lock(&size, 0), nullptr);
    EXPECT_EQ(LogLines("unsuported"),
              std::vector<std::string>{"TDxRenderTarget::Lock(): error: unsuported surface format 113"});
}

TEST_F(DxRenderTargetTest, DeviceLossReleasesTargetsAndTheNextRequestMakesThemAgain)
{
    TDxRenderTarget* target = Create("scene", 16);
    TDxRenderTarget* depth = Create("scene depth", 16, D24S8);
    int size = 0;
    // The lock is left open on purpose, so that the loss strikes a locked target.
    ASSERT_NE(target->Lock(&size, 2), nullptr);
    resources->OnDeviceLost();
    targets->OnDeviceLost();
    EXPECT_EQ(target->GetSurface(), nullptr);
    EXPECT_EQ(depth->GetSurface(), nullptr);
    EXPECT_EQ(g_Dx.memory.dynamicTexturesAndColorTargets, 0u);
    EXPECT_EQ(g_Dx.memory.depthTargets, 0u);
    // The lock went with the device.
    ASSERT_NE(target->Lock(&size, 0), nullptr);
    target->Unlock();
    EXPECT_NE(target->GetSurface(), nullptr);
    EXPECT_NE(target->GetTexture()->state, TResource::StateUnloaded);
    // Activate remakes the depth surface too, not just that of the target it is called on.
    EXPECT_EQ(target->Activate(depth), 0);
    EXPECT_NE(depth->GetSurface(), nullptr);
}

TEST_F(DxRenderTargetTest, TheTableHoldsSixtyFourTargets)
{
    // None of these is shareable, so every request takes a new slot until the table is full.
    for (int i = 0; i < TDxRenderTargetManager::MaxTargets; ++i)
        Create(("t" + std::to_string(i)).c_str(), 4);
    EXPECT_DEATH(Create("one too many", 4), "count too big");
}
