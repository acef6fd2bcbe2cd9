// The deferred renderer's shipped shaders on the real back end: a box over a
// plane, seen from in front and above, drawn by the renderer's own G-buffer,
// light and combine steps with one light; the opaque picture is read back
// from the post chain's "Temp3".
#include "DxHalfTargetPixels.h"
#include "DxLitSceneFixture.h"

#include "engine/render/TDeferredRendering.h"
#include "engine/render/TImposterData.h"
#include "engine/render/TImposterManager.h"
#include "engine/render/TViewport.h"
#include "engine/render/TViewportManager.h"

#include <array>
#include <utility>
#include <vector>

namespace {

constexpr const char* DeferredShaders[] = {"Shader_deferredrendering_gbuffer",
                                           "Shader_imposter_deferredrendering",
                                           "Shader_deferredrendering_light_directional",
                                           "Shader_deferredrendering_light_point",
                                           "Shader_deferredrendering_light_spot",
                                           "Shader_deferredrendering_combine"};

// D24S8 in the engine's format numbering.
constexpr int DepthStencilFormat = 0x204;
// The frame's clear colour (0xAARRGGBB).
constexpr uint32_t Background = 0xFF336699u;

class TDxDeferredShadingTest : public DxLitSceneTest
{
protected:
    std::vector<const char*> SceneShaders() const override
    {
        return std::vector<const char*>(std::begin(DeferredShaders), std::end(DeferredShaders));
    }

    void SetUp() override
    {
        DxLitSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        depthStencil = targets->CreateRenderTarget(TName("Depth", 1), Width, Height, DepthStencilFormat, 0, 1, 0);
        ASSERT_NE(depthStencil, nullptr);
        deviceManager->depthStencil = depthStencil;
        previousViewports = g_ViewportManager;
        g_ViewportManager = &viewports;
        viewport.flags = TViewport::FlagDrawScenes;
        viewports.pCurrentViewport = &viewport;
        deferred = static_cast<TDeferredRendering*>(g_DeferredRenderer);
        ASSERT_NE(deferred, nullptr);
        deferred->enabled = 1;
        // The defines the steps set, named in this test's name table.
        TDeferredRendering::InternNames();
        deferred->CreateResources();
        ASSERT_TRUE(deferred->HasTargets());
        render.pCurrentRenderer = deferred;
        shadow.enabled = 0;
        // In front of the box and above it, looking at its middle.
        LookFrom(TVector(0.0f, 5.0f, -8.0f), TVector(0.0f, 1.0f, 0.0f));
    }

    void TearDown() override
    {
        if (deferred)
        {
            deferred->ReleaseResources();
            for (TClusterReference* reference :
                 {&deferred->gbufferShader, &deferred->imposterShader, &deferred->directionalShader,
                  &deferred->pointShader, &deferred->spotShader, &deferred->combineShader})
                reference->Release();
        }
        for (TRenderTarget*& entry : render.aPipeline)
            entry = nullptr;
        render.pCurrentRenderer = nullptr;
        if (depthStencil)
            depthStencil->ReleaseReference();
        if (deviceManager)
            deviceManager->depthStencil = nullptr;
        g_ViewportManager = previousViewports;
        DxLitSceneTest::TearDown();
    }

    // Both cameras at the eye, looking at the target (rows: right, up,
    // forward, place).
    void LookFrom(const TVector& eye, const TVector& target)
    {
        TVector forward(target.x - eye.x, target.y - eye.y, target.z - eye.z, 0.0f);
        forward.Normalize();
        TVector right(forward.z, 0.0f, -forward.x, 0.0f);
        right.Normalize();
        const TVector up(forward.y * right.z - forward.z * right.y, forward.z * right.x - forward.x * right.z,
                         forward.x * right.y - forward.y * right.x, 0.0f);
        TMatrix place(1.0f);
        place.SetRow(0, right);
        place.SetRow(1, up);
        place.SetRow(2, forward);
        place.SetRow(3, TVector(eye.x, eye.y, eye.z, 1.0f));
        for (int i = 0; i < 2; ++i)
        {
            cameraNodes[i].SetLocalTransform(place, TName());
            cameraNodes[i].UpdateTransform(TName());
            cameras.cameras[i].UpdateMatrices();
        }
    }

    // A light with the diffuse colour (r = g = b = level), its other
    // colours and vectors zero.
    TLight& AddLitLight(int32_t kind, const TMatrix& place, float level)
    {
        TLight& added = AddLight(kind, place);
        added.colors[0] = TVector(level, level, level, 1.0f);
        for (TVector* vector : {&added.colors[1], &added.colors[2], &added.colors[3], &added.lighting[0],
                                &added.lighting[1], &added.lighting[2]})
            *vector = TVector(0.0f, 0.0f, 0.0f, 0.0f);
        return added;
    }

    // A light travelling from behind and above the box towards the camera,
    // 45 degrees down.
    static TMatrix FromBehind()
    {
        const float s = std::sqrt(0.5f);
        TMatrix place(1.0f);
        place.SetRow(1, TVector(0.0f, s, -s, 0.0f));
        place.SetRow(2, TVector(0.0f, -s, -s, 0.0f));
        place.SetRow(3, TVector(0.0f, 10.0f, 10.0f, 1.0f));
        return place;
    }

    // A light travelling from in front of the box and above it away from
    // the camera, 45 degrees down.
    static TMatrix FromFront()
    {
        const float s = std::sqrt(0.5f);
        TMatrix place(1.0f);
        place.SetRow(1, TVector(0.0f, s, s, 0.0f));
        place.SetRow(2, TVector(0.0f, -s, s, 0.0f));
        place.SetRow(3, TVector(0.0f, 10.0f, -10.0f, 1.0f));
        return place;
    }

    // One frame of the renderer's opaque steps, and with transparent its
    // transparent ones; the picture the last combine left in the post chain
    // ("Temp3", or "Temp1" after the transparent steps).
    THalfPixels Frame(bool transparent = false)
    {
        const uint32_t background = Background;
        deferred->BeginFrame();
        deferred->ClearFrame(TDeviceManager::ClearColor | TDeviceManager::ClearDepth | TDeviceManager::ClearStencil,
                             &background);
        deferred->Render(&viewport, 0);
        deferred->Render(nullptr, 1);
        if (transparent)
        {
            deferred->Render(nullptr, 20);
            deferred->Render(nullptr, 21);
        }
        const int last = transparent ? TDeferredRendering::Temp1 : TDeferredRendering::Temp3;
        EXPECT_EQ(render.pActiveTarget, deferred->aTarget[last]);
        if (render.sceneOpen)
            deviceManager->EndScene();
        render.ResetChainState();
        return ReadHalfTarget(device, static_cast<TDxRenderTarget*>(deferred->aTarget[last]));
    }

    // The pixel the drawing camera puts a world point on.
    std::pair<int, int> ScreenPixel(const TVector& world) const
    {
        // The row vector (x, y, z, 1) times the matrix.
        const float* m = cameras.cameras[1].viewProjection.m;
        float clip[4];
        for (int c = 0; c < 4; ++c)
            clip[c] = world.x * m[c] + world.y * m[4 + c] + world.z * m[8 + c] + m[12 + c];
        const float x = clip[0] / clip[3], y = clip[1] / clip[3];
        return {static_cast<int>((x + 1.0f) * 0.5f * Width), static_cast<int>((1.0f - y) * 0.5f * Height)};
    }

    // The red, green and blue of the pixel over a world point.
    std::array<float, 3> At(const THalfPixels& pixels, const TVector& world)
    {
        const auto [x, y] = ScreenPixel(world);
        EXPECT_TRUE(x >= 0 && x < Width && y >= 0 && y < Height) << world.x << " " << world.y << " " << world.z;
        if (pixels.size() != static_cast<size_t>(Width * Height) || x < 0 || x >= Width || y < 0 || y >= Height)
            return {-1.0f, -1.0f, -1.0f};
        const std::array<float, 4>& pixel = pixels[static_cast<size_t>(y * Width + x)];
        return {pixel[0], pixel[1], pixel[2]};
    }

    static float Grey(const std::array<float, 3>& color) { return (color[0] + color[1] + color[2]) / 3.0f; }

    TViewportManager viewports;
    TViewport viewport;
    TDeferredRendering* deferred = nullptr;
    TRenderTarget* depthStencil = nullptr;

private:
    TViewportManager* previousViewports = nullptr;
};

TEST_F(TDxDeferredShadingTest, EveryVariantOfTheShippedShadersIsBuiltOnTheDevice)
{
    for (const char* name : DeferredShaders)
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
