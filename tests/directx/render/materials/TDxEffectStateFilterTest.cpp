/*
 * Drives the state filter against a recording device that turns each forwarded call into a line of
 * text, so a test can compare exactly what got through and in what order. The filter drops a call
 * whose value it already holds, counts some kinds of change in the shared statistics, and at a
 * commit puts back to default whatever was not set since the previous commit. The last tests leave
 * the fixture and check the program-wide filter's lifetime by reference count, and the table of
 * default values.
 */
#include "directx/render/TRecordingDevice9.h"

#include "directx/render/materials/TDxEffectStateFilter.h"
#include "engine/system/managers/TManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class TDxEffectStateFilterTest : public ::testing::Test
{
protected:
    // Hands over the calls recorded so far and empties the log, so each expectation sees just the
    // calls made since the previous Take.
    Calls Take()
    {
        Calls taken = device.calls;
        device.calls.clear();
        return taken;
    }

    // The filter keeps pointers to the two members above it, so it has to stay declared last: it
    // is built after them and destroyed before them.
    TRecordingDevice9 device;
    TManagerStatistics counters{};
    TDxEffectStateFilter filter{&device, &counters};
};

TEST_F(TDxEffectStateFilterTest, UnchangedStatesAreNeitherForwardedNorCounted)
{
    // These addresses point at nothing. That works as long as the pointers are compared and passed
    // on but not dereferenced; the recorder writes 1 for a non-null pointer and 0 for null.
    auto* const shader = reinterpret_cast<IDirect3DPixelShader9*>(uintptr_t{0x1000});
    auto* const texture = reinterpret_cast<IDirect3DBaseTexture9*>(uintptr_t{0x2000});
    for (int round = 0; round < 2; ++round)
    {
        filter.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        filter.SetRenderState(D3DRS_ZENABLE, 1); // the default already
        filter.SetSamplerState(3, D3DSAMP_MINFILTER, 2);
        filter.SetTextureStageState(1, D3DTSS_COLOROP, 1);
        filter.SetPixelShader(shader);
        filter.SetTexture(2, texture);
        filter.SetStreamSource(0, nullptr, 0, 16);
    }
    // One line per state, though the loop ran twice. Render state 7 (depth test) is absent even
    // from the first round because 1 is its default, while the null stream source is sent once:
    // nothing was known about the stream before.
    const Calls expected = {"SetRenderState 22 1",     "SetSamplerState 3 6 2", "SetTextureStageState 1 1 1",
                            "SetPixelShader 1",        "SetTexture 2 1",        "SetStreamSource 0 0 0 16"};
    EXPECT_EQ(Take(), expected);
    EXPECT_EQ(counters.pixelShaderChanges, 1);
    EXPECT_EQ(counters.textureChanges, 1);
    EXPECT_EQ(counters.vertexShaderChanges, 0);

    // A reset forgets everything: the same calls reach the device again.
    filter.Reset();
    // The depth state is set again below but is not expected at the device. A reset therefore
    // returns render states to their known defaults, and forgets shaders and streams so that even
    // an equal value is sent.
    filter.SetPixelShader(shader);
    filter.SetStreamSource(0, nullptr, 0, 16);
    filter.SetRenderState(D3DRS_ZENABLE, 1);
    EXPECT_EQ(Take(), (Calls{"SetPixelShader 1", "SetStreamSource 0 0 0 16"}));
}

TEST_F(TDxEffectStateFilterTest, StatesTheNextEffectDoesNotSetReturnToTheirDefaultsAtItsCommit)
{
    auto* const texture = reinterpret_cast<IDirect3DBaseTexture9*>(uintptr_t{0x2000});
    // The first effect's start.
    filter.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    filter.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    filter.SetTextureStageState(5, D3DTSS_ALPHAOP, 1);
    filter.SetSamplerState(257, D3DSAMP_ADDRESSU, 3);
    filter.SetTexture(1, texture);
    filter.Commit();
    // Throws away the first effect's own calls, so the next comparison holds just what the second
    // commit restores.
    Take();
    // The second sets only the blend; the rest goes back at its commit.
    filter.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    filter.Commit();
    // Blend state 27 was set again with the same value: nothing is sent for it, yet it counts as
    // set and so escapes the restore. The other four go back, for example cull mode from 1 to 3
    // and the texture to null.
    const Calls restored = {"SetRenderState 22 3", "SetTextureStageState 5 4 2", "SetSamplerState 257 1 1",
                            "SetTexture 1 0"};
    EXPECT_EQ(Take(), restored);
    // The third sets nothing: the blend goes back too, and nothing else.
    filter.Commit();
    EXPECT_EQ(Take(), (Calls{"SetRenderState 27 0"}));
    // With everything back at its default, a further commit has nothing to send.
    filter.Commit();
    EXPECT_EQ(Take(), Calls{});
}

TEST_F(TDxEffectStateFilterTest, SamePixelConstantsTwiceReachTheDeviceOnceAndCountOnce)
{
    const float first[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const float second[8] = {1, 2, 3, 4, 5, 6, 7, 9};
    filter.SetPixelShaderConstantF(10, first, 2);
    filter.SetPixelShaderConstantF(10, first, 2);
    EXPECT_EQ(counters.pixelShaderConstantSets, 2);
    filter.SetPixelShaderConstantF(10, second, 2);
    // Register 11 already holds 5, 6, 7, 9 from the call before, which began at register 10. The
    // comparison is by register and not by call, so this one is dropped.
    filter.SetPixelShaderConstantF(11, second + 4, 1);
    filter.SetVertexShaderConstantF(10, first, 2);
    filter.SetVertexShaderConstantF(10, first, 2);
    const int ints[4] = {1, 0, 0, 0};
    // Integer constants are not compared with earlier values: both identical calls appear in the
    // expected list.
    filter.SetPixelShaderConstantI(0, ints, 1);
    filter.SetPixelShaderConstantI(0, ints, 1);
    const Calls expected = {"SetPixelShaderConstantF 10 2", "SetPixelShaderConstantF 10 2",
                            "SetVertexShaderConstantF 10 2", "SetPixelShaderConstantI 0 1",
                            "SetPixelShaderConstantI 0 1"};
    EXPECT_EQ(Take(), expected);
    EXPECT_EQ(counters.pixelShaderConstantSets, 6);
    // Two identical calls of two registers each raise this counter by one, so it counts forwarded
    // calls and not registers.
    EXPECT_EQ(counters.vertexShaderConstantSets, 1);
}

TEST_F(TDxEffectStateFilterTest, TexturesSetWhileIgnoredNeverReachTheDevice)
{
    auto* const texture = reinterpret_cast<IDirect3DBaseTexture9*>(uintptr_t{0x2000});
    filter.SetIgnoreTextures(true);
    filter.SetTexture(0, texture);
    filter.SetIgnoreTextures(false);
    EXPECT_EQ(Take(), Calls{});
    EXPECT_EQ(counters.textureChanges, 0);
    // The ignored call must not be remembered either. Had the filter stored the texture then, this
    // call would look like a repeat and the device would be left without it.
    filter.SetTexture(0, texture);
    EXPECT_EQ(Take(), (Calls{"SetTexture 0 1"}));
}

TEST_F(TDxEffectStateFilterTest, SamplersEightAndTwoHundredFiftySixKeepTheirOwnTextures)
{
    auto* const pixelTexture = reinterpret_cast<IDirect3DBaseTexture9*>(uintptr_t{0x2000});
    auto* const vertexTexture = reinterpret_cast<IDirect3DBaseTexture9*>(uintptr_t{0x3000});
    // If samplers 8 and 256 shared a record, each call would overwrite the other's texture and all
    // four would be forwarded. With separate records the second pair is dropped.
    filter.SetTexture(8, pixelTexture);
    filter.SetTexture(256, vertexTexture);
    filter.SetTexture(8, pixelTexture);
    filter.SetTexture(256, vertexTexture);
    // Here the danger is the reverse: with a shared record for 271 (256 + 15) and 15, the second
    // call would pass for a repeat and be lost.
    filter.SetTexture(271, vertexTexture);
    filter.SetTexture(15, vertexTexture);
    EXPECT_EQ(Take(), (Calls{"SetTexture 8 1", "SetTexture 256 1", "SetTexture 271 1", "SetTexture 15 1"}));
}

TEST_F(TDxEffectStateFilterTest, EveryStateRecordFitsTheNonDefaultList)
{
    // The value 0x12345 differs from the default of each state set here, so every one of the 256 +
    // 544 + 56 = 856 calls is forwarded and needs a place in the list.
    for (DWORD state = 0; state < 256; ++state)
        filter.SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), 0x12345);
    for (DWORD stage = 0; stage < 16; ++stage)
        for (DWORD type = 0; type < 34; ++type)
            filter.SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), 0x12345);
    for (DWORD sampler : {0u, 15u, 256u, 271u})
        for (DWORD type = 0; type < 14; ++type)
            filter.SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(type), 0x12345);
    // The first commit sends nothing, since all the states were just set; the second finds none of
    // them set again and restores them all.
    filter.Commit();
    filter.Commit();
    // Every record went back to its default exactly once.
    const Calls calls = Take();
    EXPECT_EQ(calls.size(), 2u * (256 + 16 * 34 + 4 * 14));
    // Index 856 is the first call after the 856 sets. Restoring runs in the order of setting, from
    // render state 0 to type 13 of sampler 271.
    EXPECT_EQ(calls[256 + 16 * 34 + 4 * 14], "SetRenderState 0 0");
    EXPECT_EQ(calls.back(), "SetSamplerState 271 13 0");
}

TEST(TDxEffectStateFilterProgramTest, OneFilterUntilItIsFreed)
{
    TDxEffectStateFilter* filter = DxEffectStateFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(DxEffectStateFilter(), filter);
    DxFreeEffectStateFilter();
    filter = DxEffectStateFilter();
    // Checks for non-null and not for a different address, because the allocator may place the new
    // filter where the freed one lay.
    EXPECT_NE(filter, nullptr);
    DxFreeEffectStateFilter();
}

// An effect released after the device manager's end (the resource manager
// ends later) still holds its reference: the filter lives until then.
TEST(TDxEffectStateFilterProgramTest, AnEffectsReferenceOutlivesTheProgramsOwn)
{
    TDxEffectStateFilter* filter = DxEffectStateFilter();
    EXPECT_EQ(filter->AddRef(), 2u);
    DxFreeEffectStateFilter();
    // The old filter is still alive at its address, so the one created by this call must differ.
    // It needs its own free below, before the last reference to the old one is released.
    EXPECT_NE(DxEffectStateFilter(), filter);
    DxFreeEffectStateFilter();
    EXPECT_EQ(filter->Release(), 0u);
}

TEST(TDxEffectStateFilterDescriptorTest, DefaultsAreDirect3DsWithTheExceptions)
{
    struct Case
    {
        D3DXEffectFormat::StateKind kind;
        uint32_t state;
        const char* name;
        uint32_t value;
    };
    // Render state 166 holds a float, so its default is given as bits: 0x46000000 is 8192.0.
    const Case cases[] = {
        {D3DXEffectFormat::RenderState, 7, "ZEnable", 1},
        {D3DXEffectFormat::RenderState, 166, "PointSize_Max", 0x46000000},
        {D3DXEffectFormat::RenderState, 182, "", 0},
        {D3DXEffectFormat::RenderState, 1, "", 0},
        {D3DXEffectFormat::StageState, 1, "ColorOp", 4},
        {D3DXEffectFormat::StageState, 4, "AlphaOp", 2},
        {D3DXEffectFormat::SamplerState, 10, "MaxAnisotropy", 1},
    };
    for (const Case& test : cases)
    {
        const TEffectStateInfo& descriptor = TDxEffectStateFilter::Descriptor(test.kind, test.state);
        EXPECT_STREQ(descriptor.name, test.name) << test.state;
        EXPECT_EQ(descriptor.defaultValue, test.value) << test.state;
    }
}

} // namespace
