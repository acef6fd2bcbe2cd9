// The effect passes on the real back end with the shipped effect shaders:
// the deferred scene (a box over a plane, lit from behind, nothing
// transparent) is drawn through the renderer's opaque and transparent steps
// (the latter draw nothing for it), then one step of the effects
// manager runs with the pipeline capture on. The capture names the pass and
// the target it drew into; that target is read back and compared with the
// picture the pass started from.
#include "DxDeferredSceneFixture.h"
#include "FixedClusterArray.h"

#include "core/cluster/TClusterHandle.h"
#include "engine/system/variables/TVariable.h"
#include "platform/d3d9/D3D9Log.h"
#include "qgame/effects/EffectShaders.h"
#include "qgame/effects/EffectsParameters.h"
#include "qgame/effects/TEffectsManager.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* EffectPassShaders[] = {"ShaderHaze",
                                             "ShaderDOF",
                                             "ShaderWaterDR",
                                             "ShaderWaterFR",
                                             "ShaderOverlay",
                                             "ShaderEdgeAntialiasing",
                                             "ShaderMotionBlurObject",
                                             "ShaderMotionBlur",
                                             "ShaderFilmGrain",
                                             "Shader_ambientocclusion",
                                             "Shader_ambientocclusion_blur"};

// Points of the scene: the plane near the camera and far from it, the sky
// beyond, the plane just before the box's foot and in the open beside it.
const TVector EffectsNearPlane(0.0f, 0.0f, -5.0f, 1.0f);
const TVector EffectsFarPlane(2.0f, 0.0f, 3.0f, 1.0f);
const TVector EffectsSky(0.0f, 12.0f, 30.0f, 1.0f);
const TVector EffectsBeforeTheBox(0.0f, 0.0f, -1.15f, 1.0f);
const TVector EffectsOpenPlane(-3.0f, 0.0f, -4.0f, 1.0f);

// What one pass did: the names its captures give (pass, then target), the
// target the chain goes on with, the picture before the pass and the one it
// left there.
struct TEffectPass
{
    std::vector<std::string> captures;
    std::string target;
    THalfPixels before;
    THalfPixels after;
};

TClassDescription& EffectFrameTextureDescription()
{
    static TClassDescription description("TEffectsFrameTexture", TTexture::TypeId,
                                         static_cast<int32_t>(sizeof(TShippedTestTexture)), nullptr, 0, {});
    return description;
}

class EffectsFrameTest : public DxDeferredSceneTest
{
protected:
    std::vector<const char*> SceneShaders() const override
    {
        std::vector<const char*> shaders = DxDeferredSceneTest::SceneShaders();
        shaders.insert(shaders.end(), std::begin(EffectPassShaders), std::end(EffectPassShaders));
        return shaders;
    }

    void SetUp() override
    {
        DxDeferredSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        ReleaseEffectShaders();
        previousEffects = g_EffectsManager;
        effects = TrackedNew<TEffectsManager>();
        g_EffectsManager = effects;
        // The haze's and the overlay's textures, found by cluster handle.
        textures.records[0].native = Texture(0xFF808080u)->native;
        textures.records[1].native = Texture(0x80FF0000u)->native;
        for (TShippedTestTexture& texture : textures.records)
        {
            texture.width = texture.height = 1;
            texture.state = TResource::StateLoaded;
        }
        g_Cluster->AddManager(&textures, &EffectFrameTextureDescription());
        g_Cluster->__BuildTypeTable();
        AddLitLight(TLight::KindDirectional, FromBehind(), 1.0f);
        cameras.SetMainCamera(&cameras.cameras[1]);
        render.SetCapture(1);
    }

    void TearDown() override
    {
        if (effects)
        {
            render.SetCapture(0);
            for (const char* name : {"effect_haze", "effect_dof", "effect_overlay", "effect_edgeaa",
                                     "effect_motionblur", "effect_motionblurss"})
                SetSwitch(name, 1);
            SetSwitch("effect_filmgrain", 0);
            SetSwitch("ambient_occlusion", 0);
            effects->ReleaseAmbientOcclusionTarget();
            ReleaseEffectShaders();
            cameras.SetMainCamera(nullptr);
            g_EffectsManager = previousEffects;
            TrackedDelete(effects);
        }
        DxDeferredSceneTest::TearDown();
    }

    static uint32_t TextureHandle(int index) { return TClusterHandle::Make(TTexture::TypeId, index).Value(); }

    // A switch by its identifier ('_' as typed '.' is the same variable).
    static void SetSwitch(const char* identifier, int value)
    {
        for (TVariable* variable = TVariable::First(); variable; variable = variable->next)
            if (std::strcmp(variable->identifier, identifier) == 0)
                variable->SetValue(TVariableValue::Int(value));
    }

    // Fills an area of the target (the whole target without one).
    void Fill(TRenderTarget* target, const RECT* area, D3DCOLOR colour)
    {
        ASSERT_EQ(device->ColorFill(static_cast<TDxRenderTarget*>(target)->GetSurface(), area, colour), D3D_OK);
    }

    THalfPixels Read(TRenderTarget* target)
    {
        deviceManager->EndScene();
        // The frame's last pass draws into the back buffer, 8 bits a channel.
        auto* dx = static_cast<TDxRenderTarget*>(target);
        THalfPixels pixels =
            target == deviceManager->GetBackBuffer() ? ReadByteTarget(device, dx) : ReadHalfTarget(device, dx);
        deviceManager->BeginScene();
        return pixels;
    }

    // The frame to the end of its transparent steps, then the effects step.
    // The picture before is the watched target's, or the current one's;
    // touch changes the targets between the two.
    TEffectPass Pass(int step, TRenderTarget* watched = nullptr, const std::function<void()>& touch = {})
    {
        TEffectPass pass;
        const uint32_t background = DeferredSceneBackground;
        deferred->BeginFrame();
        deferred->ClearFrame(TDeviceManager::ClearColor | TDeviceManager::ClearDepth | TDeviceManager::ClearStencil,
                             &background);
        for (int deferredStep : {0, 1, 20, 21})
            deferred->Render(deferredStep == 0 ? &viewport : nullptr, deferredStep);
        if (touch)
            touch();
        pass.before = Read(watched ? watched : render.pActiveTarget);
        render.ResetCapture();
        D3D9Log::ClearRecent();
        effects->currentStep = step;
        effects->RenderManager();
        for (const std::string& line : D3D9Log::Recent())
            ADD_FAILURE() << "step " << step << ": " << line;
        for (int i = 0; i < render.GetCaptureCount(); ++i)
        {
            const uint32_t* record = render.GetCaptureRecord(i);
            pass.captures.push_back(TName(record[TRenderManager::CapturePass]).asChar());
            pass.captures.push_back(TName(record[TRenderManager::CaptureColorTarget]).asChar());
        }
        pass.target = render.pActiveTarget ? render.pActiveTarget->name.asChar() : "";
        pass.after = Read(render.pActiveTarget);
        if (render.sceneOpen)
            deviceManager->EndScene();
        render.ResetChainState();
        return pass;
    }

    // The largest change of a channel between the pictures, over every pixel.
    static float LargestChange(const THalfPixels& before, const THalfPixels& after)
    {
        float largest = 0.0f;
        for (size_t i = 0; i < before.size() && i < after.size(); ++i)
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::fabs(after[i][c] - before[i][c]));
        return largest;
    }

    // The largest change of a channel at the world point.
    float ChangeAt(const TEffectPass& pass, const TVector& world)
    {
        const std::array<float, 3> before = At(pass.before, world), after = At(pass.after, world);
        float largest = 0.0f;
        for (int c = 0; c < 3; ++c)
            largest = std::max(largest, std::fabs(after[c] - before[c]));
        return largest;
    }

    TEffectsManager* effects = nullptr;
    TFixedClusterArray<TShippedTestTexture, 2> textures{EffectFrameTextureDescription()};

private:
    TEffectsManager* previousEffects = nullptr;
};

using PassCaptures = std::vector<std::string>;

// Alone the haze blends over the picture in a pass of its own; with the edge
// smoothing on and no pass between them, that pass shades it, and the haze
// draws none.
TEST_F(EffectsFrameTest, HazeMovesFarPixelsTowardsItsColourMoreThanNearOnesAndLeavesTheSky)
{
    TEffectSettings& current = effects->transition.current;
    current.flags = TEffectSettings::FlagHaze;
    current.hazeTexture[0] = TextureHandle(0);
    current.haze[0] = TVector(0.1f, 0.0f, 0.0f, 1.0f);
    current.haze[3] = TVector(1.0f, 0.0f, 0.0f, 1.0f);
    // A still camera: the screen blur after them draws nothing.
    g_FinalMatrixPrevious = cameras.cameras[1].viewProjection;
    struct TCase
    {
        int edgeSmoothing;
        int step;
        PassCaptures captures;
    };
    // The scene has no transparent object: the chain goes on from the opaque
    // combine's target, and the haze blends over it there; the smoothing, the
    // frame's last pass, draws into the back buffer.
    const TCase cases[] = {{0, 1, {"Haze", "Temp3"}}, {1, 5, {"Edge AA", ".backbuffer"}}};
    for (const TCase& test : cases)
    {
        SetSwitch("effect_edgeaa", test.edgeSmoothing);
        if (test.edgeSmoothing)
        {
            EXPECT_EQ(Pass(1).captures, PassCaptures{});
        }
        const TEffectPass pass = Pass(test.step);
        EXPECT_EQ(pass.captures, test.captures);
        // The share of the way to the haze's red each point went.
        const auto towardsRed = [&](const TVector& world) {
            const std::array<float, 3> before = At(pass.before, world), after = At(pass.after, world);
            return (after[0] - before[0]) / (1.0f - before[0]);
        };
        const float nearShare = towardsRed(EffectsNearPlane);
        const float farShare = towardsRed(EffectsFarPlane);
        EXPECT_GT(nearShare, 0.0f) << test.step;
        EXPECT_GT(farShare, nearShare + 0.2f) << test.step;
        EXPECT_LT(std::fabs(towardsRed(EffectsSky)), 0.01f) << test.step;
    }
}

TEST_F(EffectsFrameTest, DepthOfFieldKeepsTheNearSceneSharp)
{
    effects->transition.current.flags = TEffectSettings::FlagDepthOfField;
    const TEffectPass pass = Pass(2);
    EXPECT_EQ(pass.captures, (PassCaptures{"DOF", "Temp2"}));
    for (const TVector& world : {EffectsNearPlane, EffectsFarPlane, TVector(0.0f, BoxHeight, 0.0f, 1.0f)})
        EXPECT_LT(ChangeAt(pass, world), 0.01f) << world.z;
}

// The scene has no water: nothing is drawn, and the chain goes on with the
// picture where it is.
TEST_F(EffectsFrameTest, WaterWithoutAWaterQueueKeepsThePicture)
{
    const TEffectPass pass = Pass(3);
    EXPECT_EQ(pass.captures, PassCaptures{});
    EXPECT_EQ(pass.target, "Temp3");
    EXPECT_EQ(LargestChange(pass.before, pass.after), 0.0f);
}

TEST_F(EffectsFrameTest, TheOverlayLaysItsTextureOverThePictureByItsAlpha)
{
    TEffectSettings& current = effects->transition.current;
    current.flags = TEffectSettings::FlagOverlay;
    current.overlayTexture[0] = TextureHandle(1);
    const TEffectPass pass = Pass(4);
    EXPECT_EQ(pass.captures, (PassCaptures{"Overlay", "Temp2"}));
    // Half of red (alpha 0x80) over every pixel.
    const float alpha = 128.0f / 255.0f;
    for (const TVector& world : {EffectsNearPlane, EffectsSky})
    {
        const std::array<float, 3> before = At(pass.before, world), after = At(pass.after, world);
        EXPECT_NEAR(after[0], before[0] + (1.0f - before[0]) * alpha, 0.01f);
        EXPECT_NEAR(after[1], before[1] * (1.0f - alpha), 0.01f);
        EXPECT_NEAR(after[2], before[2] * (1.0f - alpha), 0.01f);
    }
}

// With a later pass to draw (the film grain) the smoothing goes into the
// chain's next target; as the frame's last pass it draws straight into the
// back buffer, and the picture is the same.
TEST_F(EffectsFrameTest, EdgeSmoothingSoftensTheBoxsOutlineAndCopiesFlatAreas)
{
    // A still camera: the screen blur after it draws nothing.
    g_FinalMatrixPrevious = cameras.cameras[1].viewProjection;
    for (const auto& [grain, target] : {std::pair<int, std::string>{1, "Temp2"}, {0, ".backbuffer"}})
    {
        SetSwitch("effect_filmgrain", grain);
        const TEffectPass pass = Pass(5);
        EXPECT_EQ(pass.captures, (PassCaptures{"Edge AA", target}));
        EXPECT_GT(LargestChange(pass.before, pass.after), 0.05f) << target;
        for (const TVector& world : {EffectsNearPlane, EffectsFarPlane, EffectsOpenPlane, EffectsSky})
            EXPECT_LT(ChangeAt(pass, world), 0.01f) << target << " " << world.x << " " << world.z;
    }
}

// Where nothing was drawn the normal buffer keeps what earlier frames left
// there (the frame does not clear it): unlike normals in the sky make no edge
// that would blend its unlike pixels.
TEST_F(EffectsFrameTest, EdgeSmoothingFindsNoEdgeInNormalsLeftWhereNothingWasDrawn)
{
    g_FinalMatrixPrevious = cameras.cameras[1].viewProjection;
    SetSwitch("effect_filmgrain", 1);
    // Columns of two colours.
    auto stripe = [&](TRenderTarget* target, D3DCOLOR even, D3DCOLOR odd) {
        auto* dx = static_cast<TDxRenderTarget*>(target);
        for (int x = 0; x < dx->width; ++x)
        {
            const RECT column = {x, 0, x + 1, dx->height};
            Fill(target, &column, x % 2 ? odd : even);
        }
    };
    stripe(deferred->aTarget[TDeferredRendering::Normal], 0xFF0000FFu, 0xFFFF0000u);
    const TEffectPass pass =
        Pass(5, nullptr, [&] { stripe(render.pActiveTarget, 0xFF000000u, 0xFFFFFFFFu); });
    EXPECT_EQ(pass.captures, (PassCaptures{"Edge AA", "Temp2"}));
    EXPECT_LT(ChangeAt(pass, EffectsSky), 0.01f);
    EXPECT_GT(LargestChange(pass.before, pass.after), 0.05f);
}

// A pixel on the picture's edge has no neighbour beyond it: the smoothing
// does not take the opposite edge for one. Here the bottom row and the right
// column are a nearer white surface, the rest a farther black one: the top
// row and the left column meet them only by wrapping round.
TEST_F(EffectsFrameTest, EdgeSmoothingTakesNoNeighboursFromTheOppositeEdge)
{
    g_FinalMatrixPrevious = cameras.cameras[1].viewProjection;
    SetSwitch("effect_filmgrain", 1);
    const RECT bottom = {0, Height - 1, Width, Height}, right = {Width - 1, 0, Width, Height};
    // One unit normal everywhere: no edge from the normals.
    Fill(deferred->aTarget[TDeferredRendering::Normal], nullptr, 0xFF0000FFu);
    const TEffectPass pass = Pass(5, nullptr, [&] {
        // Positions (x, y, z, w) from the colour's red, green, blue and alpha:
        // z 0.25 far, z 1 near (a quarter of the inverse depth).
        TRenderTarget* positions = deferred->aTarget[TDeferredRendering::Position];
        Fill(positions, nullptr, 0xFF000040u);
        Fill(render.pActiveTarget, nullptr, 0xFF000000u);
        for (const RECT* near : {&bottom, &right})
        {
            Fill(positions, near, 0xFF0000FFu);
            Fill(render.pActiveTarget, near, 0xFFFFFFFFu);
        }
    });
    ASSERT_EQ(pass.after.size(), static_cast<size_t>(Width * Height));
    // The near surface's own edge does smooth the pixels beside it.
    EXPECT_GT(LargestChange(pass.before, pass.after), 0.05f);
    float opposite = 0.0f;
    for (int i = 0; i < Width - 2; ++i)
        opposite = std::max(opposite, pass.after[static_cast<size_t>(i)][0]);
    for (int i = 0; i < Height - 2; ++i)
        opposite = std::max(opposite, pass.after[static_cast<size_t>(i * Width)][0]);
    EXPECT_LT(opposite, 0.01f);
}

TEST_F(EffectsFrameTest, MotionBlurLeavesAStillCameraSharpAndBlursWhenTheCameraMoved)
{
    // The screen blur's own pass: without the edge smoothing, which it
    // would otherwise join.
    SetSwitch("effect_edgeaa", 0);
    // Without motion-blur objects and with a still camera nothing is drawn:
    // the chain goes on from the opaque combine's "Temp3" as it was.
    const TMatrix still = cameras.cameras[1].viewProjection;
    g_FinalMatrixPrevious = still;
    const TEffectPass stillPass = Pass(6);
    EXPECT_EQ(stillPass.captures, PassCaptures{});
    EXPECT_EQ(stillPass.target, "Temp3");
    EXPECT_EQ(LargestChange(stillPass.before, stillPass.after), 0.0f);

    // The blur with the camera's own matrix as last frame's: what the pass
    // left out was a copy of the picture.
    g_FinalMatrixPrevious = TMatrix(still);
    g_FinalMatrixPrevious.m[15] += 1e-6f;
    const TEffectPass copyPass = Pass(6);
    // The frame's last pass (no film grain) draws into the back buffer.
    EXPECT_EQ(copyPass.captures, (PassCaptures{"Motion blur (SS)", ".backbuffer"}));
    EXPECT_LT(LargestChange(copyPass.before, copyPass.after), 0.01f);

    // Last frame's camera stood a metre to the left.
    LookFrom(TVector(-1.0f, 5.0f, -8.0f), TVector(-1.0f, 1.0f, 0.0f));
    const TMatrix moved = cameras.cameras[1].viewProjection;
    LookFrom(TVector(0.0f, 5.0f, -8.0f), TVector(0.0f, 1.0f, 0.0f));
    g_FinalMatrixPrevious = moved;
    const TEffectPass movedPass = Pass(6);
    EXPECT_GT(LargestChange(movedPass.before, movedPass.after), 0.05f);
    // The pass keeps this frame's matrix for the next.
    EXPECT_EQ(std::memcmp(&g_FinalMatrixPrevious, &still, sizeof(TMatrix)), 0);
}

// Once the blur has kept the camera, a move since then too small to carry
// any pixel a visible share of a pixel leaves the blur out; a larger one
// brings it back.
TEST_F(EffectsFrameTest, MotionBlurLeavesOutACameraMoveTooSmallToChangeAPixel)
{
    SetSwitch("effect_edgeaa", 0);
    LookFrom(TVector(-1.0f, 5.0f, -8.0f), TVector(-1.0f, 1.0f, 0.0f));
    g_FinalMatrixPrevious = cameras.cameras[1].viewProjection;
    const auto lookFrom = [this](float x) { LookFrom(TVector(x, 5.0f, -8.0f), TVector(x, 1.0f, 0.0f)); };
    lookFrom(0.0f);
    EXPECT_EQ(Pass(6).captures, (PassCaptures{"Motion blur (SS)", ".backbuffer"}));

    lookFrom(1e-7f);
    const TEffectPass tiny = Pass(6);
    EXPECT_EQ(tiny.captures, PassCaptures{});
    EXPECT_EQ(tiny.target, "Temp3");

    lookFrom(0.05f);
    EXPECT_EQ(Pass(6).captures, (PassCaptures{"Motion blur (SS)", ".backbuffer"}));
}

// With the edge smoothing on and no object blur, the smoothing pass blurs
// its picture along the camera's move itself, as the frame's last pass: a
// move that carries no pixel leaves the smoothed picture as it is, a larger
// one blurs the picture as the screen pass alone would, plus the smoothing's
// change to each pixel.
TEST_F(EffectsFrameTest, EdgeSmoothingBlursAlongTheCameraMoveInPlaceOfTheScreenPass)
{
    SetSwitch("effect_haze", 0);
    LookFrom(TVector(-1.0f, 5.0f, -8.0f), TVector(-1.0f, 1.0f, 0.0f));
    const TMatrix moved = cameras.cameras[1].viewProjection;
    LookFrom(TVector(0.0f, 5.0f, -8.0f), TVector(0.0f, 1.0f, 0.0f));
    const TMatrix still = cameras.cameras[1].viewProjection;

    g_FinalMatrixPrevious = still;
    const TEffectPass smoothed = Pass(5);
    EXPECT_EQ(smoothed.captures, (PassCaptures{"Edge AA", ".backbuffer"}));

    g_FinalMatrixPrevious = TMatrix(still);
    g_FinalMatrixPrevious.m[15] += 1e-6f;
    const TEffectPass unmoved = Pass(5);
    EXPECT_EQ(unmoved.captures, (PassCaptures{"Edge AA", ".backbuffer"}));
    EXPECT_LT(LargestChange(smoothed.after, unmoved.after), 0.01f);

    g_FinalMatrixPrevious = moved;
    const TEffectPass blurred = Pass(5);
    EXPECT_EQ(blurred.captures, (PassCaptures{"Edge AA", ".backbuffer"}));
    EXPECT_GT(LargestChange(smoothed.after, blurred.after), 0.05f);
    // It keeps this frame's matrix for the next, and the screen pass after
    // it draws nothing.
    EXPECT_EQ(std::memcmp(&g_FinalMatrixPrevious, &still, sizeof(TMatrix)), 0);
    EXPECT_EQ(Pass(6).captures, PassCaptures{});

    SetSwitch("effect_edgeaa", 0);
    g_FinalMatrixPrevious = moved;
    const TEffectPass screen = Pass(6);
    EXPECT_EQ(screen.captures, (PassCaptures{"Motion blur (SS)", ".backbuffer"}));
    EXPECT_LE(LargestChange(screen.after, blurred.after),
              LargestChange(smoothed.before, smoothed.after) + 1.0f / 255.0f);
}

TEST_F(EffectsFrameTest, FilmGrainAddsASmallNoiseToEveryPartOfThePicture)
{
    SetSwitch("effect_filmgrain", 1);
    const TEffectPass pass = Pass(8);
    EXPECT_EQ(pass.captures, (PassCaptures{"Filmgrain", ".backbuffer"}));
    ASSERT_EQ(pass.before.size(), pass.after.size());
    int changed = 0;
    double sum = 0.0;
    for (size_t i = 0; i < pass.before.size(); ++i)
    {
        const float change = pass.after[i][1] - pass.before[i][1];
        changed += std::fabs(change) > 0.002f;
        sum += change;
    }
    EXPECT_GT(changed, static_cast<int>(pass.before.size() / 2));
    EXPECT_LT(std::fabs(sum / static_cast<double>(pass.before.size())), 0.01);
    // Noise of at most 0.04 either way.
    EXPECT_LT(LargestChange(pass.before, pass.after), 0.045f);
}

TEST_F(EffectsFrameTest, OcclusionDarkensThePlaneAtTheBoxsFootOnly)
{
    SetSwitch("ambient_occlusion", 1);
    effects->transition.current.ambientOcclusion[0] = TVector(1.0f, 0.5f, 0.0f, 0.0f);
    effects->RebuildAmbientOcclusionTarget();
    ASSERT_NE(effects->ambientOcclusionTarget, nullptr);
    const TEffectPass pass = Pass(9, deferred->aTarget[TDeferredRendering::Temp3]);
    EXPECT_EQ(pass.captures, (PassCaptures{"SSAO", "AORT", "SSAO blur", "Temp3"}));
    const std::array<float, 3> before = At(pass.before, EffectsBeforeTheBox), after = At(pass.after, EffectsBeforeTheBox);
    EXPECT_LT(after[1], before[1] * 0.95f);
    EXPECT_LT(ChangeAt(pass, EffectsOpenPlane), 0.01f);
}

} // namespace
