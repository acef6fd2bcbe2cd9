/*
 * Checks the effect settings record and the transition that blends one record into another over
 * time. Start takes the current state as the beginning and a preset as the target, Update moves
 * the time on and rewrites the blended fields, and reaching the duration copies the target whole
 * and returns to idle. Several checks compare raw bytes, since the transition is saved byte for
 * byte. The last part builds a small cluster to show how texture handles in a record turn into
 * pointers.
 */
#include "qgame/effects/TEffectTransition.h"

#include "FixedClusterArray.h"
#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterHandle.h"
#include "core/system/PlatformFixture.h"
#include "core/system/TName.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/materials/TTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// Copies the record's memory, so that == compares every byte, padding included, and a difference
// in a field no check names still fails.
std::vector<uint8_t> BytesOf(const void* record, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(record);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// A preset whose blended fields all hold value, with its name, flags and
// haze texture.
TEffectSettings Preset(float value, uint32_t flags, float ownDuration = 0.0f)
{
    TEffectSettings settings;
    // Name and texture word follow from the value: Preset(4.0f, 2) has name 400 and texture 4.
    // Fields not set here keep their defaults.
    settings.name = static_cast<uint32_t>(value * 100.0f);
    settings.flags = flags;
    settings.duration = ownDuration;
    settings.hazeTexture[0] = static_cast<uint32_t>(value);
    for (TVector& v : settings.haze)
        v = TVector(value, value, value, value);
    for (TVector& v : settings.ambientOcclusion)
        v = TVector(value, value, value, value);
    for (float& w : settings.weather)
        w = value;
    settings.weatherWords[0] = 7;
    settings.atmosphere = TVector(value, value, value, value);
    return settings;
}

TEST(TEffectSettingsTest, TheDefaultWeatherBlockHasItsBytes)
{
    const TEffectSettings settings;
    const std::vector<uint8_t> expected = {0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x00, 0xCD, 0xCC, 0x4C, 0x3D,
                                           0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0x00, 0x00, 0xF0, 0x41, 0x00, 0x00, 0xA0, 0x42, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> all = BytesOf(&settings, sizeof(settings));
    EXPECT_EQ(std::vector<uint8_t>(all.begin() + 180, all.begin() + 220), expected);
    // Everything else is zero.
    for (size_t i = 0; i < all.size(); ++i)
        if (i < 180 || i >= 220)
        {
            EXPECT_EQ(all[i], 0) << i;
        }
}

TEST(TEffectSettingsTest, InterpolateBlendsItsFieldGroupsAndKeepsTheRest)
{
    const TEffectSettings start = Preset(0.0f, 1);
    const TEffectSettings target = Preset(4.0f, 2);
    // The output starts at 9, with name 900, flags 4 and texture 9, so a field that Interpolate
    // leaves alone still shows those numbers.
    TEffectSettings out = Preset(9.0f, 4);
    // The target comes before the start. A quarter of the way from 0 to 4 is 1; with the two
    // swapped the result would be 3.
    TEffectSettings::Interpolate(target, start, out, 0.25f);
    for (int i : {0, 3})
        EXPECT_FLOAT_EQ(out.haze[i].w, 1.0f) << i;
    // Haze vectors 1 and 2 read w = 1.
    for (int i : {1, 2})
    {
        EXPECT_FLOAT_EQ(out.haze[i].x, 1.0f) << i;
        EXPECT_FLOAT_EQ(out.haze[i].w, 1.0f) << i;
    }
    EXPECT_FLOAT_EQ(out.ambientOcclusion[3].w, 1.0f);
    EXPECT_FLOAT_EQ(out.weather[7], 1.0f);
    EXPECT_FLOAT_EQ(out.atmosphere.x, 1.0f);
    // Kept fields stay untouched.
    EXPECT_EQ(out.name, 900u);
    EXPECT_EQ(out.flags, 4u);
    EXPECT_EQ(out.hazeTexture[0], 9u);
    EXPECT_EQ(out.weatherWords[0], 7u);
}

TEST(TEffectTransitionTest, ACopyIsTheSame720Bytes)
{
    static_assert(std::is_trivially_copyable_v<TEffectTransition>, "saved byte for byte");
    TEffectTransition running;
    running.Start(Preset(2.0f, 1), 4.0f);
    running.Update(1.0f);
    TEffectTransition copy;
    // The copy first holds another preset, so equal bytes at the end can only come from the
    // assignment.
    copy.Start(Preset(5.0f, 8), 0.0f);
    copy = running;
    EXPECT_EQ(BytesOf(&copy, sizeof(copy)), BytesOf(&running, sizeof(running)));
}

TEST(TEffectTransitionTest, ANegativeDurationTakesThePresetsOwn)
{
    TEffectTransition transition;
    // Own duration 0: at once.
    transition.Start(Preset(3.0f, 2, 0.0f), -1.0f);
    EXPECT_FALSE(transition.IsRunning());
    EXPECT_EQ(transition.current.flags, 2u);
    EXPECT_FLOAT_EQ(transition.duration, 0.0f);

    // The preset's own duration of 2 replaces the -1, so this one runs, while the 0 above took
    // effect within Start.
    transition.Start(Preset(1.0f, 4, 2.0f), -1.0f);
    EXPECT_TRUE(transition.IsRunning());
    EXPECT_FLOAT_EQ(transition.duration, 2.0f);
}

TEST(TEffectTransitionTest, KeptFieldsChangeOnlyAtTheEndWhereTheTargetIsCopied)
{
    TEffectTransition transition;
    transition.Start(Preset(0.0f, 1), 0.0f);
    transition.Start(Preset(4.0f, 2), 2.0f);
    // Half of the duration: haze is 0 + 0.5 * 4 = 2, while flags, name and texture are still the
    // first preset's.
    transition.Update(1.0f);
    EXPECT_FLOAT_EQ(transition.current.haze[0].x, 2.0f);
    EXPECT_EQ(transition.current.flags, 1u);
    EXPECT_EQ(transition.current.name, 0u);
    EXPECT_EQ(transition.current.hazeTexture[0], 0u);

    // Time equal to the duration ends it: the target whole, no blend.
    transition.Update(1.0f);
    EXPECT_FALSE(transition.IsRunning());
    EXPECT_FLOAT_EQ(transition.time, 0.0f);
    EXPECT_FLOAT_EQ(transition.duration, 0.0f);
    const TEffectSettings target = Preset(4.0f, 2);
    // A blend carried to its end would still hold the first preset's name and flags; equal bytes
    // need the whole copy.
    EXPECT_EQ(BytesOf(&transition.current, sizeof(TEffectSettings)), BytesOf(&target, sizeof(TEffectSettings)));
}

TEST(TEffectTransitionTest, AStartDuringATransitionBeginsFromTheBlendedState)
{
    TEffectTransition transition;
    transition.Start(Preset(0.0f, 1), 0.0f);
    transition.Start(Preset(4.0f, 2), 4.0f);
    transition.Update(1.0f);
    // A quarter of the first transition has passed, so the blended value 1 becomes the new start.
    // Half of the new duration gives 1 + 0.5 * 7 = 4.5; starting from the old target, 4, would
    // give 6.
    transition.Start(Preset(8.0f, 4), 1.0f);
    EXPECT_FLOAT_EQ(transition.start.haze[3].x, 1.0f);
    EXPECT_FLOAT_EQ(transition.start.weather[0], 1.0f);
    transition.Update(0.5f);
    EXPECT_FLOAT_EQ(transition.current.haze[3].x, 4.5f);
}

TEST(TEffectTransitionTest, OnLoadKeepsARunningTransitionUnlessReset)
{
    TEffectTransition transition;
    transition.Start(Preset(4.0f, 2), 2.0f);
    transition.Update(0.5f);
    // Cache words a file brought are never used.
    transition.current.hazeTexture[1] = 0x1234;
    transition.target.overlayTexture[1] = 0x5678;
    // With 0, the two second words set above are cleared but time and duration stay. The time goes
    // on from 0.5 to 1, half of 2, so haze is 2 on its way from the default 0 to 4.
    transition.OnLoad(0);
    EXPECT_EQ(transition.current.hazeTexture[1], 0u);
    EXPECT_EQ(transition.target.overlayTexture[1], 0u);
    EXPECT_TRUE(transition.IsRunning());
    transition.Update(0.5f);
    EXPECT_FLOAT_EQ(transition.time, 1.0f);
    EXPECT_FLOAT_EQ(transition.current.haze[0].x, 2.0f);

    transition.OnLoad(1);
    EXPECT_FALSE(transition.IsRunning());
    EXPECT_FLOAT_EQ(transition.time, 0.0f);
    EXPECT_FLOAT_EQ(transition.duration, 0.0f);
}

// Texture slots resolve through the cluster at every use; a handle of
// another class is no texture.
class TEffectSettingsTextureTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        g_Cluster->AddManager(&textures, &TextureDescription());
        g_Cluster->AddManager(&meshes, &MeshDescription());
        g_Cluster->__BuildTypeTable();
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the cluster goes before the
        // arrays it was given.
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        PlatformTest::TearDown();
    }
    // A function static exists by the time the member array below is constructed with it, and
    // AddManager gets the same object.
    static TClassDescription& TextureDescription()
    {
        static TClassDescription description("TEffectTestTexture", TTexture::TypeId, sizeof(TTexture), nullptr, 0, {});
        return description;
    }
    static TClassDescription& MeshDescription()
    {
        static TClassDescription description("TEffectTestMesh", TMesh::TypeId, sizeof(TMesh), nullptr, 0, {});
        return description;
    }

    TFixedClusterArray<TTexture, 2> textures{TextureDescription()};
    TFixedClusterArray<TMesh, 1> meshes{MeshDescription()};

private:
    TCluster* previousCluster = nullptr;
};

TEST_F(TEffectSettingsTextureTest, ATextureSlotResolvesOnlyToATexture)
{
    TEffectSettings settings;
    settings.hazeTexture[0] = TClusterHandle::Make(TTexture::TypeId, 1).Value();
    settings.overlayTexture[0] = TClusterHandle::Make(TMesh::TypeId, 0).Value();
    // Index 5 lies past the two texture records, and the overlay handle above names a real mesh:
    // one fails on the index, the other on the class, and both getters return null.
    settings.depthOfFieldTexture[0] = TClusterHandle::Make(TTexture::TypeId, 5).Value();
    EXPECT_EQ(settings.GetHazeTexture(), &textures.records[1]);
    EXPECT_EQ(settings.hazeTexture[1], 0u);
    EXPECT_EQ(settings.GetOverlayTexture(), nullptr);
    EXPECT_EQ(settings.GetDepthOfFieldTexture(), nullptr);
    // GetCached does no texture check: it returns the same mesh that the overlay getter turned
    // down.
    uint32_t pair[2] = {TClusterHandle::Make(TMesh::TypeId, 0).Value(), 0};
    EXPECT_EQ(TEffectSettings::GetCached(pair), &meshes.records[0]);
}

} // namespace
