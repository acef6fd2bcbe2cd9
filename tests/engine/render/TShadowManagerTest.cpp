// The shadow manager: variables, targets, mask channels and the point and
// spot shadow maps, on the recording back end.
#include "ShadowFixture.h"
#include "engine/render/imposters/TImposterManager.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

// The list is compared whole, so the order of creation and each argument count. The last two
// targets carry the 512 by 512 map size, so a test that changes that size cannot use it.
const Calls TargetsMade = {
    "RenderTarget.CreateRenderTarget(Shadow Mask 0,1280,800,258,0,1,0)",
    "RenderTarget.CreateRenderTarget(Shadow Mask 1,1280,800,258,0,1,0)",
    "RenderTarget.CreateRenderTarget(Shadow RT,512,512,1281,0,1,0)",
    "RenderTarget.CreateRenderTarget(Shadow BB,512,512,517,0,1,0)",
};

const Calls TargetsReleased = {
    "Shadow Mask 0.ReleaseReference",
    "Shadow Mask 1.ReleaseReference",
    "Shadow RT.ReleaseReference",
    "Shadow BB.ReleaseReference",
};

using ShadowManagerTest = ShadowTest;

// The full product of a row vector and a matrix.
TVector Project(const TMatrix& m, const TVector& p)
{
    // Component c sums x, y, z and w times elements c, 4 + c, 8 + c and 12 + c, which puts a
    // translation in elements 12 to 14. The result keeps its w, so after a perspective matrix the
    // caller must divide by it.
    float out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = p.x * m.m[c] + p.y * m.m[4 + c] + p.z * m.m[8 + c] + p.w * m.m[12 + c];
    return TVector(out[0], out[1], out[2], out[3]);
}

TEST_F(ShadowManagerTest, EnablingWithoutTheDeferredRendererReadsBackZeroAndMakesNothing)
{
    shadow.enabled = 0;
    deferred.enabled = 0;
    Variable("shadow.enable")->SetValue(TVariableValue::Int(1));
    EXPECT_EQ(Variable("shadow.enable")->GetValue().ToInt(), 0);
    EXPECT_EQ(shadow.enabled, 0);
    EXPECT_TRUE(journal.Matching("RenderTarget.").empty());

    // The same without the renderer's "Position" entry.
    deferred.enabled = 1;
    // Emptying this entry takes the positions away while the renderer stays enabled, so this
    // refusal has a different cause from the first.
    render->aPipeline[TShadowManager::EntryPosition] = nullptr;
    Variable("shadow.enable")->SetValue(TVariableValue::Int(1));
    EXPECT_EQ(Variable("shadow.enable")->GetValue().ToInt(), 0);

    // BeginFrame puts the entry back, and the same assignment now takes effect. The journal is not
    // cleared in between, so the exact match below also shows that the two refused attempts made
    // no targets.
    deferred.BeginFrame();
    Variable("shadow.enable")->SetValue(TVariableValue::Int(1));
    EXPECT_EQ(shadow.enabled, 1);
    EXPECT_EQ(journal.Matching("RenderTarget."), TargetsMade);
}

TEST_F(ShadowManagerTest, MapSizeCases)
{
    struct TCase
    {
        float width, height;
        float expectedWidth, expectedHeight;
    };
    // A width of zero or less gives 512 by 512 whatever the height, and a height of zero or less
    // takes the width: 2048 by 0 becomes 2048 by 2048, and 256 by -3 becomes 256 by 256. Two
    // positive numbers stand as they are.
    const TCase cases[] = {
        {2048.0f, 0.0f, 2048.0f, 2048.0f}, {0.0f, 300.0f, 512.0f, 512.0f},   {-5.0f, 300.0f, 512.0f, 512.0f},
        {256.0f, -3.0f, 256.0f, 256.0f},   {256.0f, 128.0f, 256.0f, 128.0f},
    };
    for (const TCase& c : cases)
    {
        shadow.mapWidth = 512.0f;
        shadow.mapHeight = 512.0f;
        Variable("shadow.map.size")->SetValue(TVariableValue::Float4(c.width, c.height, 0.0f, 1.0f));
        EXPECT_EQ(shadow.mapWidth, c.expectedWidth) << c.width << " " << c.height;
        EXPECT_EQ(shadow.mapHeight, c.expectedHeight) << c.width << " " << c.height;
    }
}

TEST_F(ShadowManagerTest, ANewMapSizeRemakesExistingTargets)
{
    shadow._CreateTargets();
    journal.Clear();
    shadow.SetMapSize(2048.0f, 0.0f);
    EXPECT_EQ(journal.Matching("RenderTarget.").size(), 4u);
    EXPECT_NE(journal.IndexOf("RenderTarget.CreateRenderTarget(Shadow RT,2048,2048,1281,0,1,0)"), -1);
    EXPECT_EQ(journal.Matching("Shadow RT.ReleaseReference").size(), 1u);
}

TEST_F(ShadowManagerTest, DistanceFactorZeroTurnsShadowsOffUntilEnabledAgain)
{
    shadow._CreateTargets();
    // A factor of 0 also switches enabled off but, unlike setting shadow.enable to 0, leaves the
    // targets in place. Going back to 1 restores the factor alone; shadows return once
    // shadow.enable is set.
    Variable("shadow.distance.factor")->SetValue(TVariableValue::Float(0.0f));
    EXPECT_EQ(shadow.enabled, 0);
    EXPECT_EQ(shadow.distanceFactor, 0.0f);
    EXPECT_EQ(shadow.created, 1) << "the targets are kept";

    Variable("shadow.distance.factor")->SetValue(TVariableValue::Float(1.0f));
    EXPECT_EQ(shadow.enabled, 0);
    EXPECT_EQ(shadow.distanceFactor, 1.0f);

    Variable("shadow.enable")->SetValue(TVariableValue::Int(1));
    EXPECT_EQ(shadow.enabled, 1);
}

TEST_F(ShadowManagerTest, TargetsComeAndGoWithTheDeviceTheClusterAndTheSwitch)
{
    EXPECT_EQ(Frame(), (Calls{TargetsMade[0], TargetsMade[1], TargetsMade[2], TargetsMade[3],
                              "Shadow Mask 0.Activate(null)", "Device.Clear(1,0,1,0)",
                              "Shadow Mask 1.Activate(null)", "Device.Clear(1,0,1,0)"}));
    // Negative indices name the two map targets, indices from 0 the masks, and an index past the
    // last mask gives null.
    EXPECT_EQ(shadow.GetTarget(-1)->name, TName("Shadow RT"));
    EXPECT_EQ(shadow.GetTarget(-2)->name, TName("Shadow BB"));
    EXPECT_EQ(shadow.GetTarget(0)->name, TName("Shadow Mask 0"));
    EXPECT_EQ(shadow.GetTarget(1)->name, TName("Shadow Mask 1"));
    EXPECT_EQ(shadow.GetTarget(2), nullptr);
    EXPECT_EQ(TDeferredCanvas::Describe(projection), "Projection[3=Shadow RT]");

    // Four separate ways to lose the targets. Keep the last one last: the check after the loop
    // reads the switch it leaves at 0.
    const std::function<void()> releases[] = {
        [this] { shadow.OnDeviceLost(); },
        [this] { shadow.OnClusterUnload(); },
        [this] { Variable("shadow.enable")->SetValue(TVariableValue::Int(0)); },
        [this] {
            SetDisable(TVariableValue::Int(1));
        },
    };
    for (const auto& release : releases)
    {
        // A release may leave either switch at 0, so each round turns both on and rebuilds the
        // resources before it makes the targets.
        shadow.enabled = 1;
        deferred.enabled = 1;
        deferred.CreateResources();
        deferred.BeginFrame();
        shadow._CreateTargets();
        journal.Clear();
        release();
        EXPECT_EQ(journal.Matching("Shadow"), TargetsReleased);
        for (int index : {-2, -1, 0, 1})
            EXPECT_EQ(shadow.GetTarget(index), nullptr);
        // The projection shader must let go of the map as well, or its slot 3 would still name a
        // released target.
        EXPECT_EQ(TDeferredCanvas::Describe(projection), "Projection[]");
    }
    EXPECT_EQ(shadow.enabled, 0) << "shadows need the deferred renderer";

    SetDisable(TVariableValue::Int(0));
    shadow.enabled = 1;
    journal.Clear();
    shadow.OnDeviceChanged();
    EXPECT_EQ(journal.Matching("RenderTarget."), TargetsMade);
}

TEST_F(ShadowManagerTest, TheFirstFourShadowedLightsOwnTheMaskChannels)
{
    for (int i = 0; i < 6; ++i)
        AddLight(TLight::KindSpot, At(static_cast<float>(i), 0.0f, -10.0f));
    AddLight(TLight::KindSpot, At(9.0f, 0.0f, -10.0f)).intensity = 0.4f;
    PublishLights();
    // Filling the channels with 5 lets the checks tell a channel that was set to 0 from one that
    // was left alone.
    for (TLight& light : lights)
        light.shadowChannel[0] = light.shadowChannel[1] = TVector(5.0f, 5.0f, 5.0f, 5.0f);
    Frame();
    EXPECT_EQ(shadow.shadowCount, 4);
    for (int i = 0; i < 6; ++i)
    {
        // Light i holds a 1 in component i, so light 2 gets (0, 0, 1, 0). Lights 4 and 5 own no
        // channel and must be written as zeros, not left at 5.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ((&lights[i].shadowChannel[0].x)[c], i == c ? 1.0f : 0.0f) << i << " " << c;
        EXPECT_EQ(lights[i].shadowChannel[1].x + lights[i].shadowChannel[1].w, 0.0f);
    }
    EXPECT_EQ(lights[6].shadowChannel[0].x, 5.0f) << "a dim light takes no part";
    EXPECT_EQ(journal.Matching("Canvas.DrawFullScreenQuad").size(), 4u);
}

TEST_F(ShadowManagerTest, LightsOfOtherKindsTakeASlotAndDrawNothing)
{
    // Kinds 0 and 4 come first and each uses up a channel, so the spot light is third: the count
    // is 3 and its 1 stands in z. The single quad is its projection.
    AddLight(0, At(0.0f, 0.0f, -10.0f));
    AddLight(4, At(0.0f, 0.0f, -10.0f));
    AddLight(TLight::KindSpot, At(0.0f, 0.0f, -10.0f));
    PublishLights();
    Frame();
    EXPECT_EQ(shadow.shadowCount, 3);
    EXPECT_EQ(lights[2].shadowChannel[0].z, 1.0f);
    EXPECT_EQ(journal.Matching("Canvas.DrawFullScreenQuad").size(), 1u);
}

TEST_F(ShadowManagerTest, ASpotShadowDrawsTheMapThenProjectsIntoBothMasks)
{
    // The light stands at z = -10 and looks along +z. The first caster is 10 in front of it, the
    // second 20 behind it, so the second must not appear among the calls.
    AddCaster(0.0f, 0.0f, 0.0f);
    AddCaster(0.0f, 0.0f, -30.0f, "Behind");
    AddLight(TLight::KindSpot, At(0.0f, 0.0f, -10.0f));
    PublishLights();
    const Calls frame = Frame();
    // Drops the calls that open the first frame: four creations, then an activation and a clear
    // for each mask.
    const Calls after(frame.begin() + 8, frame.end());
    // The map is drawn and its scene closed before the masks are bound, because the projection
    // reads the map from slot 3. Both masks are bound together, so one quad serves the two.
    EXPECT_EQ(after, (Calls{
                         "Shadow RT.Activate(Shadow BB)",
                         "Device.Clear(3,0,1,0)",
                         "Device.BeginScene",
                         "Caster.Render",
                         "Mesh.FlushInstancing",
                         "Device.EndScene",
                         "Shadow Mask 0.ActivateMultiple(Shadow Mask 1,null,null,null)",
                         "Device.BeginScene",
                         "Canvas.DrawFullScreenQuad(Projection[0=Position 1=Temp3 3=Shadow RT])",
                         "Device.EndScene",
                     }));
    // Imposters queued by the casters go into the map with their shadow
    // shader.
    ASSERT_NE(g_ImposterManager, nullptr);
    EXPECT_EQ(g_ImposterManager->GetPendingShader(), imposterShadow);
    // Puts back null so that the global imposter manager does not carry this test's shader into a
    // later one.
    g_ImposterManager->SetPendingShader(nullptr, 0);
}

TEST_F(ShadowManagerTest, APointShadowDrawsFourWhiteStripsOverTheMap)
{
    AddLight(TLight::KindPoint, At(0.0f, 0.0f, -10.0f));
    PublishLights();
    Frame();
    // The strips run along the top, bottom, left and right edges, each 0.05 of the map deep, and
    // overlap in the corners. The test adds no caster, so they are drawn over an empty map too.
    EXPECT_EQ(journal.Matching("Canvas.DrawImage"),
              (Calls{"Canvas.DrawImage(0,0,1,0.05,null)", "Canvas.DrawImage(0,0.95,1,1,null)",
                     "Canvas.DrawImage(0,0,0.05,1,null)", "Canvas.DrawImage(0.95,0,1,1,null)"}));
}

TEST_F(ShadowManagerTest, TheSpotParameterBlock)
{
    TLight& light = AddLight(TLight::KindSpot, At(1.0f, 2.0f, 3.0f));
    light.cone[0] = 0.02f;
    light.cone[1] = -0.01f;
    light.depthBiasStep = 0.25f;
    light.filterWidth = 0.5f;
    light.shadowRange = 100.0f;
    PublishLights();
    // With the camera unturned at the origin, positions relative to it equal world positions, and
    // the checks below can use world numbers directly.
    cameraNodes[0].SetLocalTransform(Translation(0.0f, 0.0f, 0.0f), TName());
    cameraManager.SetActiveCamera(&cameraManager.cameras[0]);
    Frame();

    const TVector* v = g_ShadowParameters.vectors;
    auto expectVector = [](const TVector& a, TVector b) {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
        EXPECT_NEAR(a.w, b.w, 1e-4f);
    };
    expectVector(v[0], TVector(1.0f, 2.0f, 3.0f, 1.0f));
    expectVector(v[1], TVector(0.0f, 0.0f, 1.0f, 1.0f));
    expectVector(v[2], TVector(1.0f, 0.0f, 0.0f, 0.0f));
    // 10000 is the shadow range of 100 squared.
    expectVector(v[3], TVector(0.0f, 10000.0f, 10000.0f, 10000.0f));
    // The first number is the light's depthBiasStep, and 1 / 512 is the width of one map texel.
    expectVector(v[4], TVector(0.25f, 0.0f, 1.0f / 512.0f, 0.0f));
    expectVector(v[5], TVector(1.0f, 0.0f, 0.0f, 1.0f));
    expectVector(v[6], TVector(0.0f, 1.0f, 0.0f, 1.0f));
    expectVector(v[7], TVector(0.5f, 0.25f, 0.0f, 1.0f));

    // The cone: f = 6565.613 x (0.02 + 0.01) + 3 degrees, from 0.2 to 100.
    const TMatrix p = shadow.SpotProjection(light);
    const float cot = 1.0f / std::tan((6565.613f * 0.03f + 3.0f) * 0.5f * 3.14159265f / 180.0f);
    EXPECT_NEAR(p.m[0], cot, 1e-4f);
    EXPECT_NEAR(p.m[5], cot, 1e-4f);
    // With element 14 this takes depth 0.2 to 0, and depth 100 to 100, which the divide by w turns
    // into 1. Elements 11 and 15 are what make w equal to the depth.
    EXPECT_NEAR(p.m[10], 100.0f / 99.8f, 1e-5f);
    EXPECT_NEAR(p.m[14], -0.2f * 100.0f / 99.8f, 1e-5f);
    EXPECT_EQ(p.m[11], 1.0f);
    EXPECT_EQ(p.m[15], 0.0f);

    // The projection-pass matrix maps a world point to the map's texel
    // centre through the camera, which stands at the origin.
    const TMatrix lightViewProjection = TMatrix::Multiply(TMatrix::InvertRigid(light.pNode->worldMatrix), p);
    // The point lies 10 straight in front of the light at (1, 2, 3), so its x and y in light space
    // are 0 and both map coordinates come to 0.5 + 0.5 / 512, about 0.50098.
    const TVector world(1.0f, 2.0f, 13.0f, 1.0f);
    const TVector expected = Project(lightViewProjection, world);
    const TVector got = Project(g_ShadowParameters.matrix, world);
    EXPECT_NEAR(got.x / got.w, 0.5f * expected.x / expected.w + 0.5f + 0.5f / 512.0f, 1e-4f);
    EXPECT_NEAR(got.y / got.w, -0.5f * expected.y / expected.w + 0.5f + 0.5f / 512.0f, 1e-4f);
}

TEST_F(ShadowManagerTest, TheTextureBiasFollowsTheMapsShape)
{
    shadow.mapWidth = 1024.0f;
    shadow.mapHeight = 512.0f;
    const TMatrix bias = shadow.TextureBias();
    const TVector corner = Project(bias, TVector(-1.0f, 1.0f, 0.3f, 1.0f));
    EXPECT_NEAR(corner.x, 0.5f / 1024.0f, 1e-6f);
    // The factor 2 is 1024 / 512, width over height. It stands in the y term and in its offset, so
    // the two cancel at this corner and half a texel remains, about 0.00098.
    EXPECT_NEAR(corner.y, -0.5f * 2.0f + 0.5f * 2.0f + 0.5f / 512.0f, 1e-6f);
    EXPECT_NEAR(corner.z, 0.3f, 1e-6f);
}

TEST_F(ShadowManagerTest, TheSpotCasterCacheIsGatheredOnlyWhenSomethingChanged)
{
    AddCaster(0.0f, 0.0f, 0.0f);
    TLight& light = AddLight(TLight::KindSpot, At(0.0f, 0.0f, -10.0f));
    PublishLights();
    // Returns how many gathers the change and the one frame after it caused. The calls below build
    // on each other: each starts from the light position, clock and cache that the one before
    // left.
    auto gathersAfter = [this](const std::function<void()>& change) {
        const int before = shadow.cacheGathers;
        change();
        Frame();
        return shadow.cacheGathers - before;
    };
    EXPECT_EQ(gathersAfter([] {}), 1) << "the first frame gathers";
    EXPECT_EQ(gathersAfter([] {}), 0);
    // Measured from z = -10, where the cache was gathered, the light is now 19 away, then 0.5,
    // then 20.5. The last of these gathers again.
    EXPECT_EQ(gathersAfter([&] { light.pNode->SetLocalTransform(At(0.0f, 0.0f, -29.0f), TName()); }), 0);
    EXPECT_EQ(gathersAfter([&] { light.pNode->SetLocalTransform(At(0.0f, 0.0f, -10.5f), TName()); }), 0);
    EXPECT_EQ(gathersAfter([&] { light.pNode->SetLocalTransform(At(0.0f, 0.0f, 10.5f), TName()); }), 1);
    // 4.9 on the clock is not enough, but the further 0.2 makes 5.1 and brings a gather although
    // nothing has moved.
    EXPECT_EQ(gathersAfter([] { AdvanceClock(4.9); }), 0);
    EXPECT_EQ(gathersAfter([] { AdvanceClock(0.2); }), 1);
    EXPECT_EQ(gathersAfter([this] { shadow.OnClusterLoad(); }), 1);
    EXPECT_EQ(gathersAfter([] {}), 0);
}

TEST_F(ShadowManagerTest, TheSpotCasterCacheStopsAt512)
{
    // The casters form a grid 20 wide and 30 deep in front of the light. Of the 600 the cache
    // takes 512 and leaves out 88.
    for (int i = 0; i < 600; ++i)
        AddCaster(static_cast<float>(i % 20), 0.0f, static_cast<float>(i / 20));
    AddLight(TLight::KindSpot, At(0.0f, 0.0f, -10.0f));
    PublishLights();
    Frame();
    EXPECT_EQ(shadow.cache.Count(), 512);
}

TEST_F(ShadowManagerTest, CastersBeyondTheShadowRangeAreNotCached)
{
    AddCaster(0.0f, 0.0f, 0.0f);
    AddCaster(0.0f, 0.0f, 400.0f, "Far");
    // From z = -10 the first caster is 10 away and the other 410, past the range of 300.
    AddLight(TLight::KindSpot, At(0.0f, 0.0f, -10.0f)).shadowRange = 300.0f;
    PublishLights();
    Frame();
    EXPECT_EQ(shadow.cache.Count(), 1);
    EXPECT_EQ(objects[0].get(), shadow.cache[0]);
}

TEST_F(ShadowManagerTest, TheDeferredRendererDrawsTheShadowsBeforeTheLightsAndBindsMaskZero)
{
    shadow.enabled = 1;
    AddCaster(0.0f, 0.0f, 0.0f);
    // Six spot lights whose range reaches past the camera: each light pass
    // covers the whole screen.
    for (int i = 0; i < 6; ++i)
    {
        TLight& spot = AddLight(TLight::KindSpot, At(0.0f, 0.0f, -10.0f));
        spot.lighting[0] = TVector(100.0f, 0.0f, 0.0f, 0.0f);
        // The 7 is a marker: it reaches the light settings when the light is drawn with its
        // shadow, and a 0 stands there when it is not.
        spot.lighting[2] = TVector(7.0f, 0.0f, 0.0f, 1.0f);
    }
    PublishLights();
    render->pCurrentRenderer = &deferred;
    std::vector<float> shadowSwitch;
    // The light settings are global and each light writes them anew, so the value is read at the
    // moment the quad is recorded. Calling rfind with position 0 tests whether the call starts
    // with this text.
    journal.onCall = [&](const std::string& call) {
        if (call.rfind("Canvas.DrawFullScreenQuad(Spot", 0) == 0)
            shadowSwitch.push_back(g_LightSettings[LightSettings::LightingVector3].x);
    };
    journal.Clear();
    deferred.Render(nullptr, 1);
    // Without transparent objects "Temp3" would copy "Position": the
    // projection reads "Position" in its place, and "Temp3" is first bound
    // by the combine after the lights.
    const int casters = journal.IndexOf("Caster.Render");
    const int firstLight = journal.IndexOf("Canvas.DrawFullScreenQuad(Spot[0=Position 2=Normal 6=Shadow Mask 0])");
    // IndexOf gives -1 for a call that was not made, and -1 would pass the comparison below, so
    // that case is ruled out first.
    EXPECT_NE(casters, -1);
    EXPECT_LT(casters, firstLight);
    EXPECT_GT(journal.IndexOf("Temp3.Activate(DepthStencil)"), firstLight);
    EXPECT_EQ(journal.IndexOf("Canvas.DrawFullScreenQuad([0=Position])"), -1);
    EXPECT_EQ(TDeferredCanvas::Describe(projection), "Projection[0=Position 1=Position 3=Shadow RT]");
    // The fifth and sixth shadow-casting lights are unshadowed.
    EXPECT_EQ(shadowSwitch, (std::vector<float>{7.0f, 7.0f, 7.0f, 7.0f, 0.0f, 0.0f}));

    // A transparent object: its positions go over a copy of "Position" in
    // "Temp3" before the casters are drawn, and the projection reads them.
    AddScene(true);
    deferred.CreateResources();
    TTestRenderObject glass(journal, "Glass");
    nodes.emplace_back();
    nodes.back().AddObject(&glass);
    glass.SetRenderQueue(&alpha);
    journal.Clear();
    deferred.Render(nullptr, 1);
    const int positions = journal.IndexOf("Temp3.Activate(DepthStencil)");
    EXPECT_NE(positions, -1);
    EXPECT_LT(positions, journal.IndexOf("Canvas.DrawFullScreenQuad([0=Position])"));
    EXPECT_LT(journal.IndexOf("Canvas.DrawFullScreenQuad([0=Position])"), journal.IndexOf("Caster.Render"));
    EXPECT_EQ(TDeferredCanvas::Describe(projection), "Projection[0=Position 1=Temp3 3=Shadow RT]");
    glass.SetRenderQueue(nullptr);

    // With shadows off, every light is unshadowed and slot 6 is empty.
    shadow.enabled = 0;
    shadowSwitch.clear();
    journal.Clear();
    deferred.Render(nullptr, 1);
    EXPECT_EQ(shadowSwitch, std::vector<float>(6, 0.0f));
    EXPECT_EQ(journal.Matching("Canvas.DrawFullScreenQuad(Spot[0=Position 2=Normal])").size(), 6u);
    EXPECT_EQ(journal.IndexOf("Caster.Render"), -1);
}

// Masks no projection drew into this frame hold 0 everywhere: the light
// passes leave them out, as they leave out the masks with shadows off.
TEST_F(ShadowManagerTest, TheLightPassesReadTheMasksOnlyInFramesWithAProjection)
{
    shadow.enabled = 1;
    TLight& sun = AddLight(TLight::KindDirectional, At(0.0f, 50.0f, 0.0f));
    sun.shadowRange = 100.0f;
    TLight& spot = AddLight(TLight::KindSpot, At(0.0f, 0.0f, -10.0f));
    spot.lighting[0] = TVector(100.0f, 0.0f, 0.0f, 0.0f);
    spot.castsShadow = 0;
    PublishLights();
    render->pCurrentRenderer = &deferred;
    struct TCase
    {
        bool caster;
        // The frame clears the masks: new ones, or ones a projection drew.
        bool cleared;
        const char* directional;
        const char* spot;
    };
    // The sun, the first light, replaces what the light target holds.
    const char* const open[] = {"Canvas.DrawFullScreenQuad(Directional[0=Position 2=Normal]{DLightReplace=1|})",
                                "Canvas.DrawFullScreenQuad(Spot[0=Position 2=Normal])"};
    const char* const shadowed[] = {"Canvas.DrawFullScreenQuad(Directional[0=Position 2=Normal 6=Shadow Mask "
                                    "0]{DLightReplace=1|})",
                                    "Canvas.DrawFullScreenQuad(Spot[0=Position 2=Normal 6=Shadow Mask 0])"};
    const TCase cases[] = {
        // The sun's splits hold no caster, the spot light casts no shadow:
        // nothing is projected, and the masks stay as they were cleared.
        // Then the spot light's shadow is.
        {false, true, open[0], open[1]},
        {false, false, open[0], open[1]},
        {true, false, shadowed[0], shadowed[1]},
        {true, true, shadowed[0], shadowed[1]},
    };
    // The cases share one set of masks, so their order matters. Frame 1 clears the new masks and
    // projects nothing. Frame 2 finds them still clear and skips the work, and so does frame 3,
    // which then projects into them. Frame 4 therefore has to clear what frame 3 drew. Each case
    // with a caster adds one more to the scene.
    for (const TCase& c : cases)
    {
        if (c.caster)
        {
            spot.castsShadow = 1;
            AddCaster(0.0f, 0.0f, 0.0f);
        }
        journal.Clear();
        deferred.Render(nullptr, 1);
        EXPECT_EQ(journal.IndexOf("Canvas.DrawFullScreenQuad(Projection[0=Position 1=Position 3=Shadow RT])") != -1,
                  c.caster);
        // GetTarget would return the mask in each of these frames; GetProjectedMask holds it back
        // until a projection has drawn into it.
        EXPECT_EQ(shadow.GetProjectedMask(0), c.caster ? shadow.GetTarget(0) : nullptr);
        EXPECT_NE(journal.IndexOf(c.directional), -1) << c.caster;
        EXPECT_NE(journal.IndexOf(c.spot), -1) << c.caster;
        // Mask 1 is activated by itself for its clear, while a projection binds it through mask 0,
        // so this call tells the two apart.
        EXPECT_EQ(journal.IndexOf("Shadow Mask 1.Activate(null)") != -1, c.cleared) << c.caster;
    }
}

TEST_F(ShadowManagerTest, AMissingShaderIsFatal)
{
    TCluster empty;
    // The statement runs in a child process, so pointing g_Cluster at the empty cluster does not
    // reach the other tests. OnClusterLoad drops the shaders already found, which forces
    // RenderShadows to look them up in the empty cluster.
    EXPECT_DEATH(
        {
            g_Cluster = &empty;
            shadow.OnClusterLoad();
            shadow.RenderShadows();
        },
        "unable to find cluster object with user id 0x[0-9a-f]+ \\('Shader_shadow_projection'\\)");
}

TEST_F(ShadowManagerTest, AClusterLoadForgetsTheShadersAndFindsThemAgain)
{
    shadow._CreateTargets();
    EXPECT_EQ(shadow.ProjectionShader(), projection);
    // Set to 0 first, so that the 1 below can come from nothing but the load.
    shadow.regather = 0;
    shadow.OnClusterLoad();
    EXPECT_EQ(shadow.regather, 1);
    EXPECT_EQ(shadow.BufferShader(), buffer);
    EXPECT_EQ(shadow.ImposterShader(), imposterShadow);
    EXPECT_EQ(shadow.ProjectionShader(), projection);
}

} // namespace
