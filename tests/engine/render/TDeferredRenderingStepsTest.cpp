#include "engine/render/renderers/TDeferredRendering.h"

#include "DeferredFixture.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/scene/TLightSet.h"
#include "engine/system/nodes/TNode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// After ClearFrame's scene.
const Calls StepZero = {
    "Device.EndScene",
    "Device.GetDepthStencil",
    "Color.ActivateMultiple(Position,Normal,null,DepthStencil)",
    "Device.Clear(6,0,1,0)",
    "Device.BeginScene",
    "Crate.Render",
    "Mesh.FlushInstancing",
    "Capture(G-Buffer create (opaque),GBuffer)",
};

const Calls ABuffer = {
    "GBuffer.SetDefine(DAlphaBlendAlphaPass,1)",
    "Imposter.SetDefine(DAlphaBlendAlphaPass,1)",
    "Glass.Render",
    "Mesh.FlushInstancing",
    "Capture(A-Buffer create,GBuffer)",
    "GBuffer.RemoveDefine(DAlphaBlendAlphaPass)",
    "Imposter.RemoveDefine(DAlphaBlendAlphaPass)",
};

// Step 1: the A-buffer and its combine, with transparent objects only.
const Calls StepOneBefore = {
    "Device.EndScene",
    "Device.GetDepthStencil",
    "Temp2.Activate(DepthStencil)",
    "Device.Clear(1,0,1,0)",
    "Device.BeginScene",
};
const Calls AlphaCombine = {
    "Device.EndScene",
    "Color.Activate(null)",
    "Device.BeginScene",
    "Combine.SetDefine(DAlphaBlendAlphaCombine,1)",
    "Canvas.DrawFullScreenQuad(Combine[0=Temp2 1=Temp2]{DAlphaBlendAlphaCombine=1|})",
    "Capture(Alpha blend combine,Combine)",
    "Combine.RemoveDefine(DAlphaBlendAlphaCombine)",
};
const Calls StepOneAfter = {
    // The light pass into "Temp2".
    "Device.EndScene",
    "Device.GetDepthStencil",
    "Temp2.Activate(DepthStencil)",
    "Device.BeginScene",
    "Device.Clear(1,0,1,0)",
    // The chain: A "Temp3", B "Temp2"; one combine covers it, told where
    // the G-buffer drew by "Position".
    "Device.EndScene",
    "Device.GetDepthStencil",
    "Temp3.Activate(DepthStencil)",
    "Device.BeginScene",
    "Canvas.DrawFullScreenQuad(Combine[0=Color 1=Temp2 7=Position])",
    "Capture(Opaque combine,Combine)",
};

// The second alpha combine writes no colour: it is not drawn. The
// transparent surfaces mark the stencil the transparency combine covers.
const Calls StepTwenty = {
    "Device.EndScene",
    "Device.GetDepthStencil",
    "Color.ActivateMultiple(Position,Normal,null,DepthStencil)",
    "Device.Clear(4,0,1,0)",
    "Device.BeginScene",
};
const Calls TransparentGBuffer = {
    "GBuffer.SetDefine(DTransparent,1)",
    "Imposter.SetDefine(DTransparent,1)",
    "Glass.Render",
    "Mesh.FlushInstancing",
    "Capture(G-Buffer create (transparent),GBuffer)",
    "GBuffer.RemoveDefine(DTransparent)",
    "Imposter.RemoveDefine(DTransparent)",
};

const Calls StepTwentyOne = {
    "Device.EndScene",
    "Device.GetDepthStencil",
    "Temp2.Activate(DepthStencil)",
    "Device.BeginScene",
    // No light replaces "Temp2": the light pass clears it.
    "Device.Clear(1,0,1,0)",
    // The chain: A "Temp1", B "Temp2"; the copy of the opaque picture
    // covers it.
    "Device.EndScene",
    "Device.GetDepthStencil",
    "Temp1.Activate(DepthStencil)",
    "Device.BeginScene",
    "Combine.SetDefine(DTransparent,1)",
    "Canvas.GetTextureShader(Temp3,0)",
    "Canvas.DrawFullScreenQuad([0=Temp3])",
    "Canvas.DrawFullScreenQuad(Combine[0=Color 1=Temp2 6=Temp3]{DTransparent=1|})",
    "Capture(Transparency combine,Combine)",
    "Combine.RemoveDefine(DTransparent)",
};

int IndexOf(const Calls& calls, const std::string& call)
{
    for (size_t i = 0; i < calls.size(); ++i)
    {
        if (calls[i] == call)
            return static_cast<int>(i);
    }
    return -1;
}

Calls Join(std::initializer_list<Calls> parts)
{
    Calls joined;
    for (const Calls& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

class TDeferredStepsTest : public DeferredTest
{
protected:
    void SetUp() override
    {
        DeferredTest::SetUp();
        Intern({"Crate", "Glass", "Projection"});
        lights.reserve(16);
        activeSet.flags = TLightSet::FlagActive;
        viewport = &AddViewport("Main", TViewport::FlagDrawScenes);
    }
    void TearDown() override
    {
        for (auto& object : objects)
            object->SetRenderQueue(nullptr);
        DeferredTest::TearDown();
    }

    // The renderer ready for a frame: shaders, a scene with a crate and,
    // when asked, a glass in "Alpha blend", and the targets published.
    void Ready(bool withAlpha)
    {
        Prepare(withAlpha);
        AddObject(solid, "Crate");
        AddObject(alpha, "Glass");
        deferred.BeginFrame();
        render->pCurrentRenderer = &deferred;
        render->sceneOpen = 1;
        JournalCaptures();
    }
    void AddObject(TRenderQueue& queue, const char* label)
    {
        nodes.emplace_back();
        objects.push_back(std::make_unique<TTestRenderObject>(journal, label));
        nodes.back().AddObject(objects.back().get());
        objects.back()->SetRenderQueue(&queue);
    }
    TLight& AddLight(int32_t kind, float x, TLightSet* lightSet = nullptr)
    {
        nodes.emplace_back();
        TMatrix place(1.0f);
        place.SetRotationY(90.0f);
        place.SetRow(3, TVector(x, 2.0f, 3.0f, 1.0f));
        nodes.back().SetLocalTransform(place, TName());
        lights.emplace_back();
        TLight& light = lights.back();
        light.kind = kind;
        light.pNode = &nodes.back();
        light.pLightSet = lightSet ? lightSet : &activeSet;
        // A range, so that point and spot lights draw; without a camera their
        // passes cover the whole screen.
        light.lighting[0] = TVector(10.0f, 0.0f, 0.0f, 0.0f);
        light.lighting[2] = TVector(7.0f, 8.0f, 9.0f, 1.0f);
        return light;
    }
    Calls Step(int step)
    {
        journal.Clear();
        deferred.Render(step == 0 ? viewport : nullptr, step);
        return Story();
    }

    TFrameViewport* viewport = nullptr;
    TLightSet activeSet;
    std::deque<TNode> nodes;
    std::vector<TLight> lights;
    std::vector<std::unique_ptr<TTestRenderObject>> objects;
};

TEST_F(TDeferredStepsTest, EachStepBindsClearsDrawsAndCapturesInOrder)
{
    Ready(true);
    EXPECT_EQ(Step(0), StepZero);
    EXPECT_EQ(render->chainIndex, -1);
    EXPECT_EQ(Step(1), Join({StepOneBefore, ABuffer, AlphaCombine, StepOneAfter}));
    EXPECT_EQ(render->chainIndex, 6);
    EXPECT_EQ(render->pActiveTarget, deferred.aTarget[TDeferredRendering::Temp3]);
    // The combine shader's light slot is cleared again.
    EXPECT_EQ(TDeferredCanvas::Describe(combine), "Combine[0=Color]");
    EXPECT_EQ(Step(20), Join({StepTwenty, TransparentGBuffer}));
    EXPECT_EQ(Step(21), StepTwentyOne);
    EXPECT_EQ(render->chainIndex, 4);
    EXPECT_EQ(render->pActiveTarget, deferred.aTarget[TDeferredRendering::Temp1]);
    EXPECT_EQ(TDeferredCanvas::Describe(combine), "Combine[0=Color]");
    // Other steps draw nothing.
    EXPECT_TRUE(Step(10).empty());
    EXPECT_TRUE(Step(2).empty());
}

// The frame's first G-buffer step clears "Position" before it draws; asked
// for a background, it instead fills "Color" and "Position" where it drew
// nothing with one quad behind the scene. A frame without a G-buffer step
// clears both before its lighting.
TEST_F(TDeferredStepsTest, TheFirstGBufferStepClearsOrFillsTheBackground)
{
    Ready(false);
    const uint32_t background = 0xFF336699u;
    const Calls clearPosition = {
        "Device.EndScene",
        "Position.Activate(null)",
        "Device.Clear(1," + Color(0x00FFFFFFu) + ",1,0)",
        "Device.BeginScene",
    };
    const Calls fill = {
        "GBuffer.SetDefine(DBackground,1)",
        "Canvas.DrawFullScreenQuad(GBuffer[]{DBackground=1|})",
        "Capture(G-Buffer background,GBuffer)",
        "GBuffer.RemoveDefine(DBackground)",
    };

    deferred.ClearFrame(6, &background);
    EXPECT_EQ(Step(0), Join({clearPosition, StepZero}));
    // A second viewport's G-buffer keeps what the first left.
    EXPECT_EQ(Step(0), StepZero);
    EXPECT_FALSE(deferred.FillBackground(0));

    deferred.ClearFrame(6, &background);
    EXPECT_TRUE(deferred.FillBackground(0x80FF0000u));
    quads.colors.clear();
    EXPECT_EQ(Step(0), Join({StepZero, fill}));
    ASSERT_EQ(quads.colors.size(), 1u);
    EXPECT_EQ(quads.colors[0].r, 1.0f);
    EXPECT_EQ(quads.colors[0].g, 0.0f);
    EXPECT_EQ(quads.colors[0].b, 0.0f);
    EXPECT_EQ(quads.colors[0].a, 128.0f / 255.0f);
    EXPECT_EQ(Step(0), StepZero);
    EXPECT_EQ(Step(1), StepOneAfter);

    deferred.ClearFrame(6, &background);
    EXPECT_TRUE(deferred.FillBackground(0));
    const Calls lighting = Step(1);
    const Calls clearBoth = {
        "Device.EndScene",
        "Position.Activate(null)",
        "Device.Clear(1," + Color(0x00FFFFFFu) + ",1,0)",
        "Device.BeginScene",
        "Device.EndScene",
        "Device.GetDepthStencil",
        "Color.Activate(DepthStencil)",
        "Device.Clear(1,0,1,0)",
    };
    ASSERT_GE(lighting.size(), clearBoth.size());
    EXPECT_EQ(Calls(lighting.begin(), lighting.begin() + static_cast<long>(clearBoth.size())), clearBoth);
}

// Without transparent objects the A-buffer, its combine and the transparent
// steps would leave the picture as it is: they are skipped, and the chain
// goes on from the opaque combine in "Temp3".
TEST_F(TDeferredStepsTest, WithoutAnAlphaBlendQueueTheTransparentPassesAreSkipped)
{
    Ready(false);
    EXPECT_EQ(Step(0), StepZero);
    EXPECT_EQ(Step(1), StepOneAfter);
    EXPECT_TRUE(Step(20).empty());
    EXPECT_TRUE(Step(21).empty());
    EXPECT_EQ(render->chainIndex, 6);
    EXPECT_EQ(render->pActiveTarget, deferred.aTarget[TDeferredRendering::Temp3]);
}

TEST_F(TDeferredStepsTest, AnEmptyAlphaBlendQueueSkipsTheTransparentPasses)
{
    Ready(true);
    objects.back()->SetRenderQueue(nullptr);
    Step(0);
    EXPECT_EQ(Step(1), StepOneAfter);
    EXPECT_TRUE(Step(20).empty());
    EXPECT_TRUE(Step(21).empty());
}

TEST_F(TDeferredStepsTest, WithoutTargetsNoStepDraws)
{
    Ready(true);
    deferred.ReleaseResources();
    for (int step : {0, 1, 20, 21})
        EXPECT_TRUE(Step(step).empty()) << step;
    // Nor without a native device, where none are made.
    device->direct3DDevice = nullptr;
    deferred.CreateResources();
    for (int step : {0, 1, 20, 21})
        EXPECT_TRUE(Step(step).empty()) << step;
}

// Only a full-screen first light may stand in for the light target's clear:
// after an unlit directional light or before a point light, the pass clears
// and every light adds.
TEST_F(TDeferredStepsTest, AFirstLightOtherThanADirectionalOneLeavesTheClear)
{
    TLightSet inactiveSet;
    AddLight(TLight::KindDirectional, 1.0f, &inactiveSet);
    AddLight(TLight::KindPoint, 2.0f);
    AddLight(TLight::KindDirectional, 3.0f);
    Ready(false);
    lightManager->SetArray(TLight::TypeId, lights.data(), static_cast<int32_t>(lights.size()));

    const Calls pass = Step(1);
    const int clear = IndexOf(pass, "Device.Clear(1,0,1,0)");
    EXPECT_NE(clear, -1);
    EXPECT_LT(clear, IndexOf(pass, "Canvas.DrawFullScreenQuad(Point[0=Position 2=Normal])"));
    EXPECT_NE(IndexOf(pass, "Canvas.DrawFullScreenQuad(Directional[0=Position 2=Normal])"), -1);
    EXPECT_EQ(IndexOf(pass, "Directional.SetDefine(DLightReplace,1)"), -1);
}

// A lone lit directional light without a projected shadow lights the albedo
// in the opaque combine itself: "Temp2" is neither cleared, drawn nor read.
// Any other lit light, even one of no kind, keeps the light pass and the
// combine shader.
TEST_F(TDeferredStepsTest, ALoneDirectionalLightDrawsTheOpaqueCombineItself)
{
    const Calls folded = {
        "Device.EndScene",
        "Device.GetDepthStencil",
        "Temp3.Activate(DepthStencil)",
        "Device.BeginScene",
        "Canvas.DrawFullScreenQuad(Directional[0=Position 1=Color 2=Normal])",
        "Capture(Lighting (directional light),Directional)",
        "Capture(Opaque combine,Directional)",
    };
    struct TCase
    {
        int32_t second;
        bool secondLit;
        bool folded;
    };
    const TCase cases[] = {
        {TLight::KindNone, false, true},
        {TLight::KindDirectional, false, true},
        {TLight::KindNone, true, false},
        {TLight::KindPoint, true, false},
        {TLight::KindDirectional, true, false},
    };
    TLightSet inactiveSet;
    Ready(false);
    for (const TCase& c : cases)
    {
        lights.clear();
        AddLight(TLight::KindDirectional, 1.0f);
        AddLight(c.second, 2.0f, c.secondLit ? &activeSet : &inactiveSet);
        lightManager->SetArray(TLight::TypeId, lights.data(), static_cast<int32_t>(lights.size()));

        const Calls pass = Step(1);
        EXPECT_EQ(pass == folded, c.folded) << c.second << " " << ::testing::PrintToString(pass);
        EXPECT_EQ(IndexOf(pass, "Temp2.Activate(DepthStencil)") == -1, c.folded) << c.second;
        EXPECT_EQ(render->chainIndex, 6);
        // The albedo slot is cleared again, so the next light pass adds light.
        EXPECT_EQ(directional->aTexture[TDeferredRendering::SlotAlbedo], nullptr);
    }
}

// A lone lit directional light without a projection lights the albedo in
// the G-buffer when nothing changes it after: the G-buffer draws into
// "Temp3", which stands for "Color" in the pipeline, and step 1 draws no
// light and no combine but goes on from "Temp3". A projection, a second lit
// light or a transparent object keep the combine.
TEST_F(TDeferredStepsTest, ALoneSunIsLitInTheGBufferWhenNothingChangesTheAlbedoAfterIt)
{
    const Calls litGBuffer = {
        "Device.EndScene",
        "Device.GetDepthStencil",
        "Temp3.ActivateMultiple(Position,Normal,null,DepthStencil)",
        "Device.Clear(6,0,1,0)",
        "Device.BeginScene",
        "GBuffer.SetDefine(DLitSun,1)",
        "Imposter.SetDefine(DLitSun,1)",
        "Crate.Render",
        "Mesh.FlushInstancing",
        "Capture(G-Buffer create (opaque),GBuffer)",
        "GBuffer.RemoveDefine(DLitSun)",
        "Imposter.RemoveDefine(DLitSun)",
    };
    const Calls chainAtTemp3 = {
        "Device.EndScene",
        "Device.GetDepthStencil",
        "Temp3.Activate(DepthStencil)",
        "Device.BeginScene",
    };
    struct TCase
    {
        const char* what;
        bool projection;
        bool secondLit;
        bool transparent;
        bool lit;
    };
    const TCase cases[] = {
        {"lone sun", false, false, false, true},
        {"projection", true, false, false, false},
        {"second light", false, true, false, false},
        {"transparent object", false, false, true, false},
    };
    TLightSet inactiveSet;
    TRecordingTexture projection("Projection");
    Ready(true);
    TTestRenderObject& glass = *objects.back();
    for (const TCase& c : cases)
    {
        lights.clear();
        AddLight(TLight::KindDirectional, 1.0f).pProjection = c.projection ? &projection : nullptr;
        AddLight(TLight::KindPoint, 2.0f, c.secondLit ? &activeSet : &inactiveSet);
        lightManager->SetArray(TLight::TypeId, lights.data(), static_cast<int32_t>(lights.size()));
        glass.SetRenderQueue(c.transparent ? &alpha : nullptr);
        deferred.BeginFrame();
        TRenderTarget* const* targets = deferred.aTarget;
        EXPECT_EQ(render->aPipeline[1], targets[c.lit ? TDeferredRendering::Temp3 : TDeferredRendering::Color])
            << c.what;

        const Calls gbuffer = Step(0);
        const Calls lighting = Step(1);
        if (c.lit)
        {
            EXPECT_EQ(gbuffer, litGBuffer) << c.what;
            EXPECT_EQ(lighting, chainAtTemp3) << c.what;
            EXPECT_EQ(render->chainIndex, 6) << c.what;
            EXPECT_EQ(render->pActiveTarget, targets[TDeferredRendering::Temp3]) << c.what;
            continue;
        }
        EXPECT_EQ(IndexOf(gbuffer, "GBuffer.SetDefine(DLitSun,1)"), -1) << c.what;
        EXPECT_NE(IndexOf(lighting, "Temp3.Activate(DepthStencil)"), -1) << c.what;
        EXPECT_EQ(render->chainIndex, 6) << c.what;
    }
}

TEST_F(TDeferredStepsTest, TheLightPassDrawsDirectionalPointAndSpotLights)
{
    TLightSet inactiveSet;
    TRecordingTexture projection("Projection");
    AddLight(TLight::KindDirectional, 1.0f).pProjection = &projection;
    AddLight(TLight::KindPoint, 2.0f);
    AddLight(TLight::KindDirectional, 3.0f, &inactiveSet);
    AddLight(TLight::KindSpot, 4.0f).pProjection = &projection;
    AddLight(TLight::KindNone, 5.0f);
    TLight& hidden = AddLight(TLight::KindSpot, 6.0f);
    hidden.pNode->flags &= ~TNode::FlagEnabled;
    TLight& last = AddLight(TLight::KindDirectional, 7.0f);
    last.castsShadow = 1;
    // With a transparent object, so that step 21 draws its light pass.
    Ready(true);
    lightManager->SetArray(TLight::TypeId, lights.data(), static_cast<int32_t>(lights.size()));

    Step(1);
    quads.passVectors.clear();
    const Calls pass = Step(21);
    const Calls lightCalls(pass.begin() + 3, pass.begin() + 13);
    // The first lit light, full-screen, replaces what "Temp2" holds: no
    // clear. The lights after it add.
    EXPECT_EQ(lightCalls, (Calls{
                              "Device.BeginScene",
                              "Directional.SetDefine(DLightReplace,1)",
                              "Canvas.DrawFullScreenQuad(Directional[0=Position 2=Normal 13=Projection]{DLightReplace=1|})",
                              "Capture(Lighting (directional light),Directional)",
                              "Directional.RemoveDefine(DLightReplace)",
                              "Canvas.DrawFullScreenQuad(Point[0=Position 2=Normal])",
                              "Canvas.DrawFullScreenQuad(Spot[0=Position 2=Normal 13=Projection])",
                              "Capture(Lighting (spot light),Spot)",
                              "Canvas.DrawFullScreenQuad(Directional[0=Position 2=Normal])",
                              "Capture(Lighting (directional light),Directional)",
                          }));
    // Light numbers count every lit light (the kind-6 one too), the second
    // figure the directional lights before it.
    ASSERT_GE(quads.passVectors.size(), 4u);
    const float expected[4][2] = {{0, 0}, {1, 1}, {2, 1}, {4, 1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(quads.passVectors[i].x, expected[i][0]) << i;
        EXPECT_EQ(quads.passVectors[i].y, expected[i][1]) << i;
    }
    EXPECT_EQ(projection.state, TResource::StateLoaded);

    // The last light's block: unshadowed, with its rigid inverse.
    const TMatrix inverse = TMatrix::InvertRigid(last.pNode->worldMatrix);
    EXPECT_EQ(g_LightSettings[LightSettings::LightingVector3].x, 0.0f);
    EXPECT_EQ(g_LightSettings[LightSettings::LightingVector3].y, 8.0f);
    EXPECT_FLOAT_EQ(g_LightSettings[0].x, 7.0f);
    for (int row = 0; row < 4; ++row)
    {
        const TVector want = inverse.GetRow(row);
        const TVector& got = g_LightSettings[LightSettings::InverseWorld + row];
        EXPECT_NEAR(got.x, want.x, 1e-5f) << row;
        EXPECT_NEAR(got.y, want.y, 1e-5f) << row;
        EXPECT_NEAR(got.z, want.z, 1e-5f) << row;
        EXPECT_NEAR(got.w, want.w, 1e-5f) << row;
    }
    // The shadow masks are cleared while there are no shadows.
    for (TRecordingShader* light : {directional, point, spot})
        EXPECT_EQ(light->aTexture[TDeferredRendering::SlotShadowMask], nullptr);
}

TEST_F(TDeferredStepsTest, AWholeFrameKeepsOneSceneOpenAtATime)
{
    Ready(true);
    render->captureOn = 0;
    journal.onCall = nullptr;
    render->sceneOpen = 0;
    int open = 0;
    bool nested = false;
    journal.onCall = [&](const std::string& call) {
        if (call == "Device.BeginScene")
            nested = nested || ++open > 1;
        else if (call == "Device.EndScene")
            nested = nested || --open < 0;
    };
    viewport->flags |= TViewport::FlagDrawnByManager;
    render->currentStep = 0;
    render->RenderManager();
    for (int step : {0, 1, 20, 21, 2})
        viewports->__RenderStep(step);
    render->currentStep = 1;
    render->RenderManager();
    EXPECT_FALSE(nested);
    EXPECT_EQ(open, 0);
    // The last chain target reaches the back buffer.
    EXPECT_EQ(journal.Matching("Canvas.GetTextureShader").back(), "Canvas.GetTextureShader(Temp1,0)");
}

} // namespace

// A point or spot light's shader discards every position at or beyond its
// range: its pass covers only the pixels that range can reach. The camera at
// the origin looks down +z (90 degrees each way, a 1280 x 800 screen, the
// canvas's aperture 1024 x 768).
TEST_F(TDeferredStepsTest, PointAndSpotLightsDrawOnlyWhereTheirRangeReaches)
{
    TNode cameraNode;
    TCamera camera;
    ActivateCamera(camera, cameraNode);
    camera.UpdateMatrices();
    const auto place = [](TLight& light, float x, float z) {
        light.pNode->SetLocalTransform(Translation(x, 0.0f, z), TName());
        light.lighting[0].x = 2.0f;
    };
    // Twenty units ahead; around the camera, its range reaching behind it;
    // far to the side, off the screen.
    place(AddLight(TLight::KindSpot, 0.0f), 0.0f, 20.0f);
    place(AddLight(TLight::KindPoint, 0.0f), 0.0f, 0.5f);
    place(AddLight(TLight::KindSpot, 0.0f), 500.0f, 20.0f);
    // Ahead, without a range: it lights nothing.
    place(AddLight(TLight::KindPoint, 0.0f), 0.0f, 20.0f);
    lights.back().lighting[0].x = 0.0f;
    // Ahead, with a NaN range, which the shader's cut-off cannot compare: it
    // may reach every pixel.
    place(AddLight(TLight::KindPoint, 0.0f), 0.0f, 20.0f);
    lights.back().lighting[0].x = std::numeric_limits<float>::quiet_NaN();
    Ready(false);
    lightManager->SetArray(TLight::TypeId, lights.data(), static_cast<int32_t>(lights.size()));

    Step(1);
    Calls lightCalls;
    for (const std::string& call : Story())
    {
        if (call.rfind("Canvas.Draw", 0) == 0 && call.find("Combine") == std::string::npos)
            lightCalls.push_back(call);
        else if (call.rfind("Capture(Lighting", 0) == 0)
            lightCalls.push_back(call);
    }
    ASSERT_EQ(lightCalls.size(), 5u) << ::testing::PrintToString(lightCalls);
    // About the screen's centre, a box 4 units wide seen from 18 units at
    // the nearest: less than a ninth of the screen each way and a pixel more.
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    ASSERT_EQ(std::sscanf(lightCalls[0].c_str(), "Canvas.DrawImage(%f,%f,%f,%f,Position)", &left, &top, &right, &bottom),
              4)
        << lightCalls[0];
    EXPECT_LT(left, 512.0f);
    EXPECT_GT(right, 512.0f);
    EXPECT_LT(top, 384.0f);
    EXPECT_GT(bottom, 384.0f);
    EXPECT_LT(right - left, 1024.0f / 9.0f + 4.0f);
    EXPECT_LT(bottom - top, 768.0f / 9.0f + 4.0f);
    EXPECT_EQ(lightCalls[1], "Capture(Lighting (spot light),Spot)");
    EXPECT_EQ(lightCalls[2], "Canvas.DrawFullScreenQuad(Point[0=Position 2=Normal])");
    // Off the screen: not drawn, still captured.
    EXPECT_EQ(lightCalls[3], "Capture(Lighting (spot light),Spot)");
    EXPECT_EQ(lightCalls[4], "Canvas.DrawFullScreenQuad(Point[0=Position 2=Normal])");
    cameras->SetActiveCamera(nullptr);
}
