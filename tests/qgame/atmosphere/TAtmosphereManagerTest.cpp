/*
 * Checks what the atmosphere manager computes and draws, by giving it a sky record and reading
 * back the results. A test fills the fixture's sky and changes, hands them over with Attach, then
 * calls UpdateAt with a time of day from 0 to 1 and, where movement matters, a step in seconds.
 * The update leaves its values in the light, the light's node and the shared
 * g_AtmosphereParameters, while RenderManager issues draws that the journal keeps as text. Counts,
 * textures and the first blend are settled at the load, so those fields are filled before Attach.
 */
#include "qgame/atmosphere/TAtmosphereManager.h"

#include "AtmosphereFixture.h"
#include "RecordingBackEnd.h"
#include "engine/system/resources/TResourceManager.h"

#include <cmath>

namespace {

using TAtmosphereManagerTest = AtmosphereTest;

// The cluster names this manager for five type numbers, and 99, which is not among them, is
// refused by both array calls with the result 1. The last three checks pin the starting state:
// enabled, the frame clear not yet changed, and no density override, which is written as -1.
TEST_F(TAtmosphereManagerTest, TheManagerOwnsItsFiveTypes)
{
    for (uint32_t type : {97u, 98u, 126u, 127u, 128u})
        EXPECT_EQ(g_Cluster->GetType(type).manager, manager) << type;
    EXPECT_EQ(manager->tier, 0);
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    EXPECT_EQ(manager->GetArray(99, &base, &count, &description), 1);
    EXPECT_EQ(manager->SetArray(99, nullptr, 0), 1);
    EXPECT_EQ(manager->enabled, 1);
    EXPECT_EQ(manager->resetClearFlags, 1);
    EXPECT_FLOAT_EQ(manager->overrideCloudDensity, -1.0f);
}

// The sun, its light, the night factor, and what is drawn over one day.
TEST_F(TAtmosphereManagerTest, TheDayMovesTheSunLightAndStars)
{
    // The star uses template 1, whose three vertices tell its draw apart from that of the
    // six-vertex sun, although both go through the same shader.
    TSkyElement star;
    star.templateIndex = 1;
    sky.aStars.count = 1;
    sky.aStars.items[0] = &star;
    Attach();
    struct Row
    {
        float t;
        float night;
        bool sunDrawn;
    };
    // Night is 0 by day and 1 in the dark. At dusk the samples fit a ramp 0.06 wide that starts at
    // 0.75: 0.77 gives 0.02 / 0.06 = 1/3 and 0.81 gives 1. At dawn 0.23 gives 0.5 and 0.25 already
    // gives 0. In these rows the sun is drawn exactly where night is 0, both ends of the day
    // included.
    const Row table[] = {{0.0f, 1.0f, false},  {0.23f, 0.5f, false}, {0.25f, 0.0f, true},     {0.5f, 0.0f, true},
                         {0.75f, 0.0f, true}, {0.77f, 1.0f / 3, false}, {0.81f, 1.0f, false}, {1.0f, 1.0f, false}};
    for (const Row& row : table)
    {
        UpdateAt(row.t);
        // A day is one full turn of yaw, and the pitch follows a sine a quarter turn behind it. At
        // t = 0.25 the yaw is 90 degrees and sin(90 - 90) = 0 makes the light level, so the
        // expected direction is (1, 0, 0).
        const float yaw = row.t * 360.0f * 0.017453292f;
        const float pitch = 45.0f * std::sin(yaw - 1.5707964f) * 0.017453292f;
        const TVector down = lightNode.worldMatrix.GetRow(2);
        EXPECT_NEAR(down.x, std::cos(pitch) * std::sin(yaw), 1e-4f) << row.t;
        EXPECT_NEAR(down.y, -std::sin(pitch), 1e-4f) << row.t;
        EXPECT_NEAR(down.z, std::cos(pitch) * std::cos(yaw), 1e-4f) << row.t;
        EXPECT_NEAR(g_AtmosphereParameters.lightDirection.w, row.night, 1e-4f) << row.t;

        // The journal is emptied for each row, so that a draw from an earlier time of day cannot
        // satisfy this one.
        journal.Clear();
        manager->RenderManager();
        // The sun is the only six-vertex sprite drawn with the sun shader.
        const bool sunDrawn = journal.IndexOf("SkyMesh.Draw(6,0,1,Sun)") >= 0;
        EXPECT_EQ(sunDrawn, row.sunDrawn) << row.t;
        // Stars need only some night: the 1/3 at 0.77 is enough to draw them.
        EXPECT_EQ(journal.IndexOf("SkyMesh.Draw(3,0,1,Sun)") >= 0, row.night > 0.0f) << row.t;
    }
    // The pitch runs from -45 at midnight to 45 at noon.
    UpdateAt(0.0f);
    // Element 9 is the y of row 2, the light's direction, so it is positive at midnight, when the
    // light points upwards, and negative at noon.
    EXPECT_NEAR(lightNode.worldMatrix.m[9], std::sin(45.0f * 0.017453292f), 1e-4f);
    UpdateAt(0.5f);
    EXPECT_NEAR(lightNode.worldMatrix.m[9], -std::sin(45.0f * 0.017453292f), 1e-4f);
}

// The last key holds 3, 300 and 30 for its three colours, so a mixed-up channel shows as a wrong
// magnitude and not just as a small error.
TEST_F(TAtmosphereManagerTest, ColourKeysBlendAroundTheTimeOfDay)
{
    SetThreeKeys();
    Attach();
    UpdateAt(0.25f);
    // Keys 0 and 1 half-way.
    EXPECT_FLOAT_EQ(light.colors[0].x, 1.5f);
    // The light's third colour takes the same key colour as its first.
    EXPECT_FLOAT_EQ(light.colors[2].y, 1.5f);
    EXPECT_FLOAT_EQ(light.colors[1].z, 150.0f);
    EXPECT_FLOAT_EQ(g_AtmosphereParameters.lightColor.x, 1.5f);
    EXPECT_FLOAT_EQ(g_AtmosphereParameters.lightColor.w, 1.0f);

    UpdateAt(1.0f);
    // The last key alone.
    EXPECT_FLOAT_EQ(light.colors[0].x, 3.0f);
    EXPECT_FLOAT_EQ(light.colors[1].x, 300.0f);
    // The parameters repeat what the light received: params[1] is the direction with w = 0, and
    // params[2], [3] and [4] are the light's colours 0, 1 and 3.
    const TVector down = lightNode.worldMatrix.GetRow(2);
    EXPECT_FLOAT_EQ(g_AtmosphereParameters.params[1].y, down.y);
    EXPECT_FLOAT_EQ(g_AtmosphereParameters.params[1].w, 0.0f);
    EXPECT_FLOAT_EQ(g_AtmosphereParameters.params[2].x, 3.0f);
    EXPECT_FLOAT_EQ(g_AtmosphereParameters.params[3].x, 300.0f);
    // Clear sky: the fourth colour is the ambient key.
    EXPECT_FLOAT_EQ(g_AtmosphereParameters.params[4].x, 30.0f);
    EXPECT_FLOAT_EQ(light.colors[3].x, 30.0f);
}

TEST_F(TAtmosphereManagerTest, CloudsMoveTheFourthColourToTheSunColour)
{
    SetThreeKeys();
    Attach();
    // The samples fit k = (density - 0.5) / 0.1, held between 0 and 1. Density 0.55 gives k = 0.5
    // and Q = 0.5 * 3 + 0.5 * 30 = 16.5; 0.61 would give 1.1, is held at 1 and leaves Q = 3. The
    // same k is passed on in the w of atmosphereColor.
    struct Row
    {
        float density;
        float q;
        float alpha;
    };
    // At t = 1: L = 3, M = 30; Q = k L + (1 - k) M.
    for (const Row& row : {Row{0.5f, 30.0f, 0.0f}, Row{0.55f, 16.5f, 0.5f}, Row{0.61f, 3.0f, 1.0f}})
    {
        manager->cloudDensity = row.density;
        UpdateAt(1.0f);
        EXPECT_NEAR(light.colors[3].x, row.q, 1e-3f) << row.density;
        EXPECT_NEAR(g_AtmosphereParameters.params[4].y, row.q, 1e-3f) << row.density;
        EXPECT_NEAR(g_AtmosphereParameters.atmosphereColor.w, row.alpha, 1e-5f) << row.density;
    }
    // Overcast: the sky takes 0.6 of the light colour.
    EXPECT_FLOAT_EQ(g_AtmosphereParameters.atmosphereColor.x, 1.8f);
}

TEST_F(TAtmosphereManagerTest, AmbientCloudsWrapAndRainCloudsChangeOnlyAsTheyReenter)
{
    TSkyElement ambient;
    // Element 12 is the x of the position. At 2999 the cloud is one unit short of the wrap
    // distance of 3000, which the one-second step below carries it past.
    ambient.placement.m[12] = 2999.0f;
    sky.aAmbientCloud.count = 1;
    sky.aAmbientCloud.items[0] = &ambient;
    TSkyElement rain;
    rain.placement.m[12] = 2999.0f;
    sky.aRainCloud.count = 1;
    sky.aRainCloud.items[0] = &rain;
    Attach();

    manager->cloudDensity = 0.4f;
    UpdateAt(0.5f, 1.0f);
    // Past its wrap distance an ambient cloud jumps to minus it.
    EXPECT_FLOAT_EQ(ambient.placement.m[12], -3000.0f);
    EXPECT_FLOAT_EQ(rain.placement.m[12], -3000.0f);
    EXPECT_EQ(rain.visible, 0);
    // The height of a rain cloud follows from how far out it is: at 3000 it is (1 - 1.2) * 300 =
    // -60.
    EXPECT_NEAR(rain.placement.m[13], (1.0f - 3000.0f / 2500.0f) * 300.0f, 1e-3f);

    // The density rises, the cloud stays hidden until it wraps again.
    manager->cloudDensity = 0.9f;
    UpdateAt(0.5f, 1.0f);
    EXPECT_EQ(rain.visible, 0);
    // Putting the cloud back at the edge forces another wrap, where its visibility is decided
    // anew. Density 0.5 is enough to show it, where 0.4 was not.
    rain.placement.m[12] = 2999.0f;
    manager->cloudDensity = 0.5f;
    UpdateAt(0.5f, 1.0f);
    EXPECT_EQ(rain.visible, 1);
    // Even density 0 does not hide a cloud that is under way; the decision made at its last wrap
    // still holds.
    manager->cloudDensity = 0.0f;
    UpdateAt(0.5f, 1.0f);
    EXPECT_EQ(rain.visible, 1);
}

TEST_F(TAtmosphereManagerTest, TheOverrideDensityWinsUntilItIsMinusOne)
{
    Attach();
    Run("set atmosphere.clouds 0.2\nset atmosphere.overrideclouds 0.7");
    UpdateAt(0.5f);
    EXPECT_FLOAT_EQ(manager->cloudDensity, 0.7f);
    // This value lasts only until the next update, which puts the override over it again. Copying
    // the override once, when the variable is set, would fail here.
    manager->cloudDensity = 0.1f; // the effects manager writes
    UpdateAt(0.5f);
    EXPECT_FLOAT_EQ(manager->cloudDensity, 0.7f);
    // With the override back at -1 the update leaves cloudDensity alone, so the 0.3 set after it
    // survives.
    Run("set atmosphere.overrideclouds -1\nset atmosphere.clouds 0.3");
    UpdateAt(0.5f);
    EXPECT_FLOAT_EQ(manager->cloudDensity, 0.3f);
}

TEST_F(TAtmosphereManagerTest, TheTransitionVariableStartsTheFirstChange)
{
    // No change has been handed over yet, so the command must answer with an error instead of
    // reaching for a first change.
    EXPECT_EQ(Run("set atmosphere.transition 1"),
              std::vector<std::string>{"^Ierror: no atmosphere transition exists"});

    TAtmosphere night;
    TLight dayLight;
    TLight nightLight;
    TMesh dayMesh;
    TMesh nightMesh;
    changes.resize(1);
    TAtmosphereChange& change = changes[0];
    change.pDay = &sky;
    change.pNight = &night;
    change.aDayLight = {1, {&dayLight}};
    change.aNightLight = {1, {&nightLight}};
    change.aDayMeshBlend = {1, {&dayMesh}};
    change.aNightMeshBlend = {1, {&nightMesh}};
    change.duration = 2.0f;
    Attach();
    // The load applies the current blend: day.
    EXPECT_FLOAT_EQ(sky.opacity, 1.0f);
    EXPECT_FLOAT_EQ(night.opacity, 0.0f);

    // The requested value is held between -1 and 1: 1.5 becomes 1 here and -3 becomes -1 below.
    // Progress 0 marks a change that has just started, and -1, seen at the end, one that is at
    // rest.
    EXPECT_TRUE(Run("set atmosphere.transition 1.5").empty());
    EXPECT_FLOAT_EQ(changes[0].blendChange, 1.0f);
    EXPECT_FLOAT_EQ(changes[0].progress, 0.0f);
    // One second of a two-second change gives a progress of 1 / 2 = 0.5. The night side takes that
    // share and the day side the rest, for the opacity of the skies and the intensity of the
    // lights alike.
    UpdateAt(0.5f, 1.0f);
    EXPECT_FLOAT_EQ(changes[0].progress, 0.5f);
    EXPECT_FLOAT_EQ(sky.opacity, 0.5f);
    EXPECT_FLOAT_EQ(night.opacity, 0.5f);
    EXPECT_FLOAT_EQ(dayLight.intensity, 0.5f);
    EXPECT_FLOAT_EQ(nightLight.intensity, 0.5f);
    // The share of a mesh sits in the y of its first settings vector; the x of the day mesh stays
    // 0.
    EXPECT_FLOAT_EQ(dayMesh.settings.vectors[0].x, 0.0f);
    EXPECT_FLOAT_EQ(dayMesh.settings.vectors[0].y, 0.5f);
    EXPECT_FLOAT_EQ(nightMesh.settings.vectors[0].y, 0.5f);
    UpdateAt(0.5f, 1.0f);
    EXPECT_FLOAT_EQ(changes[0].blend, 1.0f);
    EXPECT_FLOAT_EQ(changes[0].progress, -1.0f);

    Run("set atmosphere.transition -3");
    EXPECT_FLOAT_EQ(changes[0].blendChange, -1.0f);
}

// A change without a positive duration would divide by 0, and by 0 again
// (NaN) with a paused timer.
TEST_F(TAtmosphereManagerTest, AChangeOfDurationZeroReachesItsTargetAtTheNextUpdate)
{
    changes.resize(1);
    changes[0].pDay = &sky; // no night sky
    Attach();
    manager->StartTransition(1.0f);
    // The step of 0 is the paused timer: the change must still finish, which leaves the day sky at
    // 1 - 1 = 0. The null night sky has to be passed over.
    UpdateAt(0.5f, 0.0f);
    EXPECT_FLOAT_EQ(changes[0].blend, 1.0f);
    EXPECT_FLOAT_EQ(changes[0].progress, -1.0f);
    EXPECT_FLOAT_EQ(sky.opacity, 0.0f);
}

TEST_F(TAtmosphereManagerTest, EnableSwitchesTheFrameClearAndTheDrawing)
{
    Attach();
    // Bit 0 is the colour clear, so 7 turns into 6 once the sky takes over filling the picture.
    render->clearFlags = 7;
    manager->RenderManager();
    // The first frame stops the colour clear.
    EXPECT_EQ(render->clearFlags, 6);
    EXPECT_EQ(manager->resetClearFlags, 0);

    Run("set atmosphere.enable 0");
    // The variable acts at once: the flag is back before another frame is rendered. Without it
    // nothing would wipe the old colours while the sky is off.
    EXPECT_EQ(render->clearFlags, 7);
    journal.Clear();
    manager->RenderManager();
    EXPECT_TRUE(journal.calls.empty());

    Run("set atmosphere.enable 1");
    EXPECT_EQ(render->clearFlags, 6);
    journal.Clear();
    manager->RenderManager();
    EXPECT_GE(journal.IndexOf("Dome.DrawWithShader(0,0,0,ptr,null)"), 0);
}

// The deferred renderer, installed as the program's, with the pipeline
// targets the sky reaches: "Color" (1), "Temp1" (4) and "Temp2" (5).
class TSkyDeferredFrame
{
public:
    // The initialiser list saves g_DeferredRenderer before the body replaces it, so the destructor
    // can put the earlier renderer back.
    TSkyDeferredFrame(TRenderJournal& journal, TRenderManager& render)
        : temp1(journal, "Temp1"), temp2(journal, "Temp2"), color(journal, "Color"),
          deferred(journal, "Deferred", TRenderer::IndexDeferred, 0), previous(g_DeferredRenderer)
    {
        render.aPipeline[1] = &color;
        render.aPipeline[4] = &temp1;
        render.aPipeline[5] = &temp2;
        g_DeferredRenderer = &deferred;
    }
    ~TSkyDeferredFrame() { g_DeferredRenderer = previous; }

    TFrameTarget temp1;
    TFrameTarget temp2;
    TFrameTarget color;
    TFrameRenderer deferred;

private:
    TRenderer* previous;
};

TEST_F(TAtmosphereManagerTest, TheDeferredRendererDrawsTheSkyIntoColour)
{
    TSkyDeferredFrame frame(journal, *render);
    render->pCurrentRenderer = &frame.deferred;
    Attach();
    manager->RenderManager();
    // Only "Color" is cleared, to black: the frame's clear left depth and
    // stencil, and the chain targets are drawn before they are read.
    const int colour = journal.IndexOf("Color.Activate(DepthStencil)");
    const int clearColour = journal.IndexOf("Device.Clear(1,0,1,0)");
    const int dome = journal.IndexOf("Dome.DrawWithShader(0,0,0,ptr,null)");
    // The first index must be at least 0 and each later one greater than the one before, so this
    // chain proves the order and also that all three calls were recorded.
    EXPECT_GE(colour, 0);
    EXPECT_LT(colour, clearColour);
    EXPECT_LT(clearColour, dome);
    EXPECT_EQ(journal.Matching("Device.Clear").size(), 1u);
    EXPECT_TRUE(journal.Matching("Temp1.").empty());
    EXPECT_TRUE(journal.Matching("Temp2.").empty());
    EXPECT_EQ(render->sceneOpen, 0);

    // The forward renderer draws into the current target.
    render->pCurrentRenderer = nullptr;
    journal.Clear();
    manager->RenderManager();
    EXPECT_TRUE(journal.Matching("Device.Clear").empty());
    EXPECT_TRUE(journal.Matching("Color.").empty());
    EXPECT_GE(journal.IndexOf("Dome.DrawWithShader(0,0,0,ptr,null)"), 0);
}

// With the behind-scene step in the render list, step 0 leaves the dynamic
// sky to that step, which draws it after the opaque scene: with the forward
// renderer into the current target, with the deferred one into "Color" over
// the G-buffer's depth, uncleared. A plain sky (the level's own shaders) keeps
// to step 0.
TEST_F(TAtmosphereManagerTest, ABehindSceneStepDrawsTheDynamicSkyAfterTheScene)
{
    TSkyDeferredFrame frame(journal, *render);
    TRenderer* deferred = &frame.deferred;
    Attach();
    system->__ActivateSystem(TName("Normal"));
    // The manager is entered at both steps. It is the second entry that lets step 0 leave the
    // dynamic sky undrawn; with step 0 alone the sky is drawn there, as the tests above show.
    system->AddRenderManager(manager, 0);
    system->AddRenderManager(manager, TAtmosphereManager::StepBehindScene);
    struct Row
    {
        int32_t mode;
        TRenderer* renderer;
        int step;
        bool drawn;
    };
    constexpr int32_t Plain = 1;
    const Row table[] = {{TAtmosphere::ModeDynamic, nullptr, 0, false},
                         {TAtmosphere::ModeDynamic, nullptr, TAtmosphereManager::StepBehindScene, true},
                         {TAtmosphere::ModeDynamic, deferred, 0, false},
                         {TAtmosphere::ModeDynamic, deferred, TAtmosphereManager::StepBehindScene, true},
                         {Plain, nullptr, 0, true},
                         {Plain, nullptr, TAtmosphereManager::StepBehindScene, false}};
    for (const Row& row : table)
    {
        sky.mode = row.mode;
        render->pCurrentRenderer = row.renderer;
        // The test calls RenderManager itself instead of running the render list, so it has to set
        // the step by hand.
        manager->currentStep = row.step;
        journal.Clear();
        manager->RenderManager();
        const int drawn = journal.IndexOf("Dome.DrawWithShader(0,0,0,ptr,null)");
        EXPECT_EQ(drawn >= 0, row.drawn) << row.mode << " " << row.step;
        if (row.renderer && row.step == TAtmosphereManager::StepBehindScene)
        {
            const int colour = journal.IndexOf("Color.Activate(DepthStencil)");
            EXPECT_GE(colour, 0);
            EXPECT_LT(colour, drawn);
            // "Color" already holds the opaque scene at this step, and a clear would wipe it.
            EXPECT_TRUE(journal.Matching("Device.Clear").empty());
            EXPECT_EQ(render->sceneOpen, 0);
        }
    }
    // The renderer belongs to the local frame, which is gone before the fixture is torn down, so
    // the pointer must not outlive it.
    render->pCurrentRenderer = nullptr;
}

// The level's load, not the first frame, requests the pictures a sky draws
// with: the dynamic sky's three, the plain dome's one.
TEST_F(TAtmosphereManagerTest, TheLoadRequestsTheTexturesTheSkyDrawsWith)
{
    TResourceManager* previous = g_ResourceManager;
    g_ResourceManager = TrackedNew<TResourceManager>();
    TRecordingTexture background("Background"), glow("Glow"), elements("Elements"), plain("Plain");
    sky.pMainBackgroundTexture = &background;
    sky.pSunGlowTexture = &glow;
    sky.pSkyElementsTexture = &elements;
    sky.pTexture = &plain;
    Attach();
    // These checks use EXPECT because a failed ASSERT would leave the test early and skip the
    // restoring of the global manager at its end.
    for (const TRecordingTexture* texture : {&background, &glow, &elements})
        EXPECT_EQ(texture->state, TResource::StateLoaded) << texture->name.asChar();
    EXPECT_EQ(plain.state, TResource::StateUnloaded);

    sky.mode = 1; // a plain textured dome
    manager->OnClusterLoad();
    EXPECT_EQ(plain.state, TResource::StateLoaded);
    // The textures are released while the resource manager of this test still exists; only then is
    // it deleted and the earlier one put back.
    for (TRecordingTexture* texture : {&background, &glow, &elements, &plain})
        texture->Release();
    TrackedDelete(g_ResourceManager);
    g_ResourceManager = previous;
}

// Records may come without the objects the steps read.
TEST_F(TAtmosphereManagerTest, MissingObjectsSkipTheirSteps)
{
    // This node carries no light, so the update has a place for the direction but no light to
    // fill.
    TNode bareLightNode;
    sky.pLight = &bareLightNode;
    sky.pSun = nullptr;
    Attach();
    UpdateAt(0.5f, 1.0f);
    EXPECT_FLOAT_EQ(g_AtmosphereParameters.lightDirection.w, 0.0f);
    manager->RenderManager();

    sky.pSun = &sun;
    UpdateAt(0.5f, 1.0f);
    sky.pNode = nullptr;
    journal.Clear();
    manager->RenderManager();
    EXPECT_TRUE(journal.Matching("Dome.").empty());
    // The node is back but the mesh and shader are gone: only the dome drops out, and the sun is
    // still drawn once.
    sky.pNode = &skyNode;
    sky.pMeshData = nullptr;
    sky.pShader = nullptr;
    journal.Clear();
    manager->RenderManager();
    EXPECT_TRUE(journal.Matching("Dome.").empty());
    EXPECT_EQ(DrawsWith("Sun"), 1);
}

TEST_F(TAtmosphereManagerTest, CountsBeyondTheRecordsRoomAreCutAtTheLoad)
{
    // Each count is one more than its array holds, the smallest value that must be cut. Left as it
    // is, a loop up to the count would read past the last item.
    sky.colorKeyCount = 49;
    sky.aSkyElement.count = 513;
    sky.aStars.count = 129;
    changes.resize(1);
    changes[0].aDayLight.count = 9;
    Attach();
    EXPECT_EQ(sky.colorKeyCount, 48);
    EXPECT_EQ(sky.aSkyElement.count, 512);
    EXPECT_EQ(sky.aStars.count, 128);
    EXPECT_EQ(changes[0].aDayLight.count, 8);
    EXPECT_EQ(LogLines("star count 129 cut to 128").size(), 1u);
    EXPECT_EQ(LogLines("colour key count 49 cut to 48").size(), 1u);
    EXPECT_EQ(LogLines("day light count 9 cut to 8").size(), 1u);
}

// A plain sky, or none at all, takes its light values from the first light.
TEST_F(TAtmosphereManagerTest, WithoutADynamicSkyTheFirstLightFillsTheParameters)
{
    // Attach is not called here. The light's colours 0, 1 and 3 go to params[2], [3] and [4];
    // their y values 2, 6 and 10 differ, so a swap would show.
    std::vector<TLight> lights(1);
    lights[0].pNode = &lightNode;
    lights[0].colors[0] = TVector(1.0f, 2.0f, 3.0f, 4.0f);
    lights[0].colors[1] = TVector(5.0f, 6.0f, 7.0f, 8.0f);
    lights[0].colors[3] = TVector(9.0f, 10.0f, 11.0f, 12.0f);
    lightNode.worldMatrix.SetRow(2, TVector(0.0f, -1.0f, 0.0f, 0.0f));
    lightManager->SetArray(TLight::TypeId, lights.data(), 1);
    UpdateAt(0.5f);
    EXPECT_FLOAT_EQ(g_AtmosphereParameters.params[1].y, -1.0f);
    EXPECT_FLOAT_EQ(g_AtmosphereParameters.params[2].y, 2.0f);
    EXPECT_FLOAT_EQ(g_AtmosphereParameters.params[3].y, 6.0f);
    EXPECT_FLOAT_EQ(g_AtmosphereParameters.params[4].y, 10.0f);
    // The array is taken back before the local vector goes out of scope, so that the light manager
    // is not left with it.
    lightManager->SetArray(TLight::TypeId, nullptr, 0);
}

} // namespace
