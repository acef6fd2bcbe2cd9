// The deferred renderer's shipped shaders on the real back end: a box over a
// plane, seen from in front and above, drawn by the renderer's own G-buffer,
// light and combine steps with one light; the opaque picture is read back
// from the post chain's "Temp3".
#include "DxDeferredSceneFixture.h"

namespace {

using TDxDeferredShadingTest = DxDeferredSceneTest;

TEST_F(TDxDeferredShadingTest, EveryVariantOfTheShippedShadersIsBuiltOnTheDevice)
{
    for (const char* name : DeferredSceneShaders)
    {
        auto* shader = static_cast<TDxShader*>(manager->FindShader(TName(name, 1)));
        ASSERT_NE(shader, nullptr) << name;
        ASSERT_GT(shader->GetEffectCount(), 0) << name;
        for (int e = 0; e < shader->GetEffectCount(); ++e)
            EXPECT_NE(shader->GetEffect(e), nullptr) << name << " variant " << e;
    }
}

TEST_F(TDxDeferredShadingTest, ADirectionalLightBrightensWhatFacesItAndTheBackgroundKeepsItsColour)
{
    AddLitLight(TLight::KindDirectional, FromBehind(), 1.0f);
    const THalfPixels pixels = Frame();
    // Facing the light at 45 degrees: cos 45 of the white light.
    const float facing = std::sqrt(0.5f);
    for (const TVector& lit : {TVector(0.0f, BoxHeight, 0.0f), TVector(3.0f, 0.0f, -2.0f), TVector(-3.0f, 0.0f, 2.0f)})
        EXPECT_NEAR(Grey(At(pixels, lit)), facing, 0.05f) << lit.x << " " << lit.y << " " << lit.z;
    // The box's front faces away from it.
    EXPECT_LT(Grey(At(pixels, TVector(0.0f, 1.0f, -BoxHalf))), 0.02f);
    // Beyond the plane, in the sky: the clear colour.
    const std::array<float, 3> sky = At(pixels, TVector(0.0f, 12.0f, 30.0f));
    EXPECT_NEAR(sky[0], 0x33 / 255.0f, 0.01f);
    EXPECT_NEAR(sky[1], 0x66 / 255.0f, 0.01f);
    EXPECT_NEAR(sky[2], 0x99 / 255.0f, 0.01f);
    // With nothing transparent the transparent steps leave the picture as
    // it was.
    EXPECT_TRUE(Frame(true) == pixels);
}

// A background asked of the G-buffer step is drawn behind the scene where it
// left the far plane: the picture is the one a whole clear gives, and the
// positions there have w 0, whatever an earlier frame left in the targets.
TEST_F(TDxDeferredShadingTest, ABackgroundFilledBehindTheGBufferGivesTheClearedPicture)
{
    AddLitLight(TLight::KindDirectional, FromBehind(), 1.0f);
    const THalfPixels cleared = Frame();

    const uint32_t stale = 0xFFFF0000u;
    for (int target : {TDeferredRendering::Color, TDeferredRendering::Position, TDeferredRendering::Temp3})
    {
        render.SetTarget(deferred->aTarget[target], nullptr, nullptr, nullptr, &stale,
                         TRenderManager::TargetClearColor);
        deviceManager->EndScene();
        render.ResetChainState();
    }
    EXPECT_TRUE(Frame(false, true) == cleared);

    const THalfPixels positions =
        ReadHalfTarget(device, static_cast<TDxRenderTarget*>(deferred->aTarget[TDeferredRendering::Position]));
    const auto [x, y] = ScreenPixel(TVector(0.0f, 12.0f, 30.0f));
    ASSERT_EQ(positions.size(), static_cast<size_t>(Width * Height));
    EXPECT_EQ(positions[static_cast<size_t>(y * Width + x)], (std::array<float, 4>{1.0f, 1.0f, 1.0f, 0.0f}));
    const auto [bx, by] = ScreenPixel(TVector(0.0f, BoxHeight, 0.0f));
    EXPECT_EQ(positions[static_cast<size_t>(by * Width + bx)][3], 1.0f);
}

// The imposter manager of one imposter data record, the program's while the
// test runs.
struct TImposterScope
{
    TImposterScope()
    {
        previous = g_ImposterManager;
        g_ImposterManager = imposters;
        // Half width 1, height 2, the manager's position scale, no cut-off.
        data.shaderVectors[0] = TVector(1.0f, 2.0f, imposters->positionScale, 0.0f);
        imposters->SetArray(TImposterData::TypeId, &data, 1);
        imposters->OnClusterLoad();
    }
    ~TImposterScope()
    {
        imposters->SetArray(TImposterData::TypeId, nullptr, 0);
        g_ImposterManager = previous;
        TrackedDelete(imposters);
    }
    TImposterManager* imposters = TrackedNew<TImposterManager>();
    TImposterManager* previous = nullptr;
    TImposterData data;
};

// A green imposter standing on the open plane, facing the camera, lit from
// the front: green where it stands, the white plane beside it.
TEST_F(TDxDeferredShadingTest, AnImposterGoesIntoTheGBufferAndIsLit)
{
    TImposterScope scope;
    AddLitLight(TLight::KindDirectional, FromFront(), 1.0f);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    TMatrix world(1.0f);
    world.SetRow(3, TVector(3.0f, 0.0f, -2.0f, 1.0f));
    // Queued as a pass queues it; the G-buffer step draws what is held.
    scope.imposters->SetPendingShader(deferred->imposterShader.GetAs<TShader>(), 0);
    scope.imposters->_QueueImposter(&scope.data, green, world, 1.0f);
    ASSERT_EQ(scope.imposters->GetQueuedCount(), 1);
    const THalfPixels pixels = Frame();
    const float facing = std::sqrt(0.5f);
    const std::array<float, 3> standing = At(pixels, TVector(3.0f, 1.0f, -2.0f));
    EXPECT_LT(standing[0], 0.02f);
    EXPECT_NEAR(standing[1], facing, 0.05f);
    EXPECT_LT(standing[2], 0.02f);
    EXPECT_NEAR(Grey(At(pixels, TVector(-3.0f, 0.0f, -2.0f))), facing, 0.05f);
}

TEST_F(TDxDeferredShadingTest, ASpotLightLightsInsideItsConeOnly)
{
    // 4 above the plane beside the box, shining straight down, range 8.
    TLight& spot = AddLitLight(TLight::KindSpot, DownFrom(2.0f, 4.0f, 1.5f), 4.0f);
    spot.lighting[0] = TVector(8.0f, 0.0f, 0.0f, 0.0f);
    // Right below it, and 37 degrees off its axis.
    const TVector below(2.0f, 0.0f, 1.5f), aside(2.0f, 0.0f, -1.5f);
    for (const auto& [outerDegrees, asideLit] : {std::pair{20.0f, false}, {45.0f, true}})
    {
        const float outer = outerDegrees * 3.14159265f / 180.0f;
        spot.lighting[1] = TVector(std::cos(outer), std::cos(outer * 0.75f), 0.0f, 0.0f);
        const THalfPixels pixels = Frame();
        EXPECT_GT(Grey(At(pixels, below)), 0.75f) << outerDegrees;
        if (asideLit)
            EXPECT_GT(Grey(At(pixels, aside)), 0.05f) << outerDegrees;
        else
            EXPECT_LT(Grey(At(pixels, aside)), 0.02f) << outerDegrees;
    }
}

TEST_F(TDxDeferredShadingTest, APointLightFallsOffToNothingAtItsRange)
{
    // Beside the box, 1 above the plane, range 5.
    TMatrix place(1.0f);
    place.SetRow(3, TVector(2.0f, 1.0f, 1.5f, 1.0f));
    TLight& lamp = AddLitLight(TLight::KindPoint, place, 2.0f);
    lamp.lighting[0] = TVector(5.0f, 0.0f, 0.0f, 0.0f);
    const THalfPixels pixels = Frame();
    // Brightest right below it, facing it at distance 1; dimmer further
    // off; nothing past the range, and nothing on the box's front, which
    // faces away within it.
    const float below = Grey(At(pixels, TVector(2.0f, 0.0f, 1.5f)));
    const float further = Grey(At(pixels, TVector(2.0f, 0.0f, 3.5f)));
    EXPECT_GT(below, 0.75f);
    EXPECT_LE(below, 2.0f * (1.0f - 1.0f / 5.0f) * (1.0f - 1.0f / 5.0f) + 0.01f);
    EXPECT_GT(further, 0.05f);
    EXPECT_LT(further, below * 0.75f);
    EXPECT_LT(Grey(At(pixels, TVector(-3.0f, 0.0f, -3.0f))), 0.02f);
    EXPECT_LT(Grey(At(pixels, TVector(0.0f, 1.0f, -BoxHalf))), 0.02f);
    // Without a range it lights nothing.
    lamp.lighting[0] = TVector(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_LT(Grey(At(Frame(), TVector(2.0f, 0.0f, 1.5f))), 0.02f);
}

// A point light's pass covers only the pixels its range can reach; the
// light it leaves is the one a pass over the whole screen leaves.
TEST_F(TDxDeferredShadingTest, APointLightsPassOverItsReachLightsAsOneOverTheWholeScreen)
{
    TMatrix place(1.0f);
    place.SetRow(3, TVector(2.0f, 1.0f, 1.5f, 1.0f));
    TLight& lamp = AddLitLight(TLight::KindPoint, place, 2.0f);
    lamp.lighting[0] = TVector(3.0f, 0.0f, 0.0f, 0.0f);
    Frame();
    auto* light = static_cast<TDxRenderTarget*>(deferred->aTarget[TDeferredRendering::Temp2]);
    const THalfPixels reached = ReadHalfTarget(device, light);

    // The same pass again over the whole screen, the lamp's block as it is.
    light->Activate(nullptr);
    const uint32_t black = 0;
    deviceManager->Clear(TDeviceManager::ClearColor, &black, 1.0f, 0);
    deviceManager->BeginScene();
    g_CanvasManager->DrawFullScreenQuad(deferred->pointShader.GetAs<TShader>(), TColor(1.0f, 1.0f, 1.0f, 1.0f));
    deviceManager->EndScene();
    const THalfPixels whole = ReadHalfTarget(device, light);
    ASSERT_EQ(reached.size(), whole.size());
    int differing = 0, lit = 0;
    for (size_t i = 0; i < whole.size(); ++i)
    {
        differing += reached[i] != whole[i];
        lit += whole[i][0] > 0.0f;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 0);
    EXPECT_LT(lit, static_cast<int>(whole.size() / 4));
}

// The plane in the box's shadow is dark while the light's lighting vector 3
// says its shadow applies; with a zero first component it is lit as the
// open plane.
TEST_F(TDxDeferredShadingTest, TheShadowMaskDimsTheLightOnlyWhenItsShadowApplies)
{
    shadow.enabled = 1;
    TLight& sun = AddLitLight(TLight::KindDirectional, FromBehind(), 1.0f);
    sun.splitCount = 1;
    sun.shadowDistance = 20.0f;
    sun.fadeFraction = 0.9f;
    const TVector shaded(0.0f, 0.0f, -2.0f), open(3.0f, 0.0f, -2.0f);
    for (const auto& [applies, dimmed] : {std::pair{1.0f, true}, {0.0f, false}})
    {
        sun.lighting[2] = TVector(applies, 0.0f, 0.0f, 0.0f);
        const THalfPixels pixels = Frame();
        EXPECT_EQ(shadow.shadowCount, 1);
        EXPECT_NEAR(Grey(At(pixels, open)), std::sqrt(0.5f), 0.05f) << applies;
        if (dimmed)
            EXPECT_LT(Grey(At(pixels, shaded)), 0.02f);
        else
            EXPECT_NEAR(Grey(At(pixels, shaded)), Grey(At(pixels, open)), 0.02f);
    }
}

} // namespace
