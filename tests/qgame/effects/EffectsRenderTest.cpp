/*
 * Runs the screen effects one numbered step at a time and compares the calls they journal with
 * exact lists. A test calls AllOn first, changes one switch, texture or camera, then runs Step or
 * Drawn. Step returns the whole journal of a step with its target changes, while Drawn keeps the
 * draws and captures. Steps within one test share the render chain, so the Temp1 or Temp2 a pass
 * reads depends on which passes drew before it. The previous frame's matrix is shared too: the
 * blur tests read it to see which pass stored the camera's matrix.
 */
#include "EffectsRenderFixture.h"

#include "engine/render/meshes/TMesh.h"
#include "engine/render/scene/TCamera.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/effects/EffectsParameters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Every switch on, a preset with haze, depth of field with its textures and
// an overlay, and the ambient-occlusion target made.
class EffectsPassesTest : public EffectsRenderTest
{
protected:
    // A shader named here is left out of the level, so that the pass needing it can be shown to
    // stop.
    void AllOn(const char* missingShader = nullptr)
    {
        Ready(true, missingShader);
        for (const char* name : {"effect_haze", "effect_dof", "effect_overlay", "effect_edgeaa", "effect_motionblur",
                                 "effect_motionblurss", "effect_filmgrain", "ambient_occlusion"})
            SetSwitch(name, 1);
        TEffectSettings& current = effects->transition.current;
        current.flags = TEffectSettings::FlagHaze | TEffectSettings::FlagDepthOfField | TEffectSettings::FlagOverlay |
                        TEffectSettings::FlagDepthOfFieldTextures;
        current.hazeTexture[0] = TextureHandle(0);
        current.depthOfFieldTexture[0] = TextureHandle(1);
        current.overlayTexture[0] = TextureHandle(2);
        // The water keeps only the fraction of this time: 2.25 arrives as 0.25 in
        // g_WaterAnimation.x.
        animations.animation.time = 2.25f;
        effects->RebuildAmbientOcclusionTarget();
        // One motion-blur object over a shown mesh.
        blurMesh.pNode = &blurNode;
        blurRecord.pMesh = &blurMesh;
        effects->SetArray(TMotionBlurObject::TypeId, &blurRecord, 1);
        // Drops what the preparation itself journaled, such as the making of the occlusion target,
        // so that a test matches its own calls only.
        journal.Clear();
    }
    // Setting the variable is enough to remake the target at its new size; no rebuild call has to
    // follow. Without such a variable this does nothing.
    void SetFactor(float factor)
    {
        if (TVariable* variable = EffectVariable("ambient_occlusion_rtsizefactor"))
            variable->SetValue(TVariableValue::Float(factor));
    }
    // Puts the switches back to fixed values, because tests turn them off and a pass may do so
    // itself, as the haze does with an unresolved texture. The target is released while the
    // effects still exist, before the base class tears down.
    void TearDown() override
    {
        for (const char* name : {"effect_haze", "effect_dof", "effect_overlay", "effect_edgeaa", "effect_motionblur",
                                 "effect_motionblurss"})
            SetSwitch(name, 1);
        SetSwitch("effect_filmgrain", 0);
        SetSwitch("ambient_occlusion", 0);
        effects->ReleaseAmbientOcclusionTarget();
        EffectsRenderTest::TearDown();
    }

    // The main camera's matrix 3, last frame's 1.
    void MoveCamera()
    {
        // The two matrices must differ for the camera to count as moving. Afterwards m[0] of the
        // previous matrix tells whether a pass stored the camera's: 3 if it did, 1 if not. The
        // camera is a member of the fixture, so a test that calls this takes it out of the manager
        // again at its end.
        camera.viewProjection = TMatrix(3.0f);
        cameras->SetMainCamera(&camera);
        g_FinalMatrixPrevious = TMatrix(1.0f);
    }

    TCamera camera;
    TNode blurNode;
    TMesh blurMesh;
    TMotionBlurObject blurRecord;
};

// Follows the chain through a whole frame. Occlusion and haze read no chain picture and leave it
// on Temp1. Each later full pass reads one target and draws into the other: depth of field reads
// Temp1, water Temp2, overlay Temp1, edge smoothing Temp2, object blur Temp1, screen blur Temp2
// and film grain Temp1. A pass that swapped once too often or too seldom would change every slot 0
// after it.
TEST_F(EffectsPassesTest, EveryPassDrawsItsSlotsAndCapturesInTheListOrder)
{
    AllOn();
    EXPECT_EQ(Drawn(9), (Calls{"Canvas.DrawFullScreenQuad(AO[0=Temp3 1=Position 2=Normal])", "Capture(SSAO,AO)",
                               "Canvas.DrawFullScreenQuad(AOBlur[0=AORT 1=Position])", "Capture(SSAO blur,AOBlur)"}));
    EXPECT_EQ(Drawn(1), (Calls{"Canvas.DrawFullScreenQuad(Haze[1=Position 7=HazeA])", "Capture(Haze,Haze)"}));
    // With no transition running, the one depth-of-field texture fills both slots 7 and 8.
    EXPECT_EQ(Drawn(2),
              (Calls{"Canvas.DrawFullScreenQuad(DOF[0=Temp1 1=Position 7=HazeB 8=HazeB])", "Capture(DOF,DOF)"}));
    // The water starts from a copy of the picture.
    EXPECT_EQ(Drawn(3), (Calls{"Canvas.DrawFullScreenQuad([0=Temp2])", "Pond.Render", "Mesh.FlushInstancing",
                               "Capture(Water,WaterDR)", "Pond.Render", "Mesh.FlushInstancing",
                               "Capture(Water,WaterDR)"}));
    // Pond.Render does not journal its shader's slots, so they are read from the shader after the
    // step.
    EXPECT_EQ(TDeferredCanvas::Describe(waterDeferred), "WaterDR[1=Temp2 7=Position 8=Normal 9=Frame3]");
    EXPECT_EQ(Drawn(4), (Calls{"Canvas.DrawFullScreenQuad(Overlay[0=Temp1 1=Mask])", "Capture(Overlay,Overlay)"}));
    EXPECT_EQ(Drawn(5),
              (Calls{"Canvas.DrawFullScreenQuad(EdgeAA[0=Temp2 1=Position 2=Normal])", "Capture(Edge AA,EdgeAA)"}));
    EXPECT_EQ(Drawn(6), (Calls{"Canvas.DrawFullScreenQuad([0=Temp1])", "Mesh.FlushInstancing",
                               "Capture(Motion blur (object),BlurObject)",
                               "Canvas.DrawFullScreenQuad(BlurScreen[0=Temp2 1=Position 2=Normal])",
                               "Capture(Motion blur (SS),BlurScreen)"}));
    EXPECT_EQ(TDeferredCanvas::Describe(blurObject), "BlurObject[6=Temp1 7=Position]");
    EXPECT_EQ(Drawn(8), (Calls{"Canvas.DrawFullScreenQuad(FilmGrain[0=Temp1])", "Capture(Filmgrain,FilmGrain)"}));
    EXPECT_EQ(Drawn(7), Calls{});
}

TEST_F(EffectsPassesTest, WaterDrawsTwiceTheSecondTimeIntoThePositionsUnderItsSwitch)
{
    AllOn();
    const Calls water = Step(3);
    // The picture is copied from Temp1 to Temp2 before the pond is drawn over it. The second
    // drawing goes to the position target, with a define that has to be removed again or the next
    // water would be drawn with it. Activating Temp2 once more at the end returns later passes to
    // the picture. Every target change lies between EndScene and BeginScene.
    const Calls expected = {"Device.EndScene",
                            "Device.GetDepthStencil",
                            "Temp2.Activate(DepthStencil)",
                            "Device.BeginScene",
                            "Canvas.GetTextureShader(Temp1,0)",
                            "Canvas.DrawFullScreenQuad([0=Temp1])",
                            "Pond.Render",
                            "Mesh.FlushInstancing",
                            "Capture(Water,WaterDR)",
                            "Device.EndScene",
                            "Device.GetDepthStencil",
                            "Position.Activate(DepthStencil)",
                            "Device.BeginScene",
                            "WaterDR.SetDefine(DRenderPosition,1)",
                            "Pond.Render",
                            "Mesh.FlushInstancing",
                            "WaterDR.RemoveDefine(DRenderPosition)",
                            "Capture(Water,WaterDR)",
                            "Device.EndScene",
                            "Device.GetDepthStencil",
                            "Temp2.Activate(DepthStencil)",
                            "Device.BeginScene"};
    EXPECT_EQ(water, expected);
    EXPECT_FLOAT_EQ(g_WaterAnimation.x, 0.25f);
    EXPECT_EQ(g_WaterAnimation.y, 0.0f);
    EXPECT_EQ(g_WaterAnimation.z, 0.0f);
    EXPECT_EQ(g_WaterAnimation.w, 0.0f);
}

TEST_F(EffectsPassesTest, TheForwardRendererDrawsOnlyTheWaterWithItsOwnShader)
{
    AllOn();
    render->pCurrentRenderer = &forward;
    // Step is used here and not Drawn, so that even a bare target change would fail the test.
    for (int step : {1, 2, 4, 5, 6, 8, 9})
        EXPECT_EQ(Step(step), Calls{}) << step;
    EXPECT_EQ(Drawn(3), (Calls{"Pond.Render", "Mesh.FlushInstancing"}));
    EXPECT_EQ(waterForward->GetVariantKey().Value(), 0u);
    // The slots are still empty, which shows that the deferred water shader was not prepared
    // either.
    EXPECT_EQ(TDeferredCanvas::Describe(waterDeferred), "WaterDR[]");
}

TEST_F(EffectsPassesTest, ScreenSpaceBlurRunsWithoutTheObjectPassAndAloneKeepsTheFinalMatrix)
{
    AllOn();
    MoveCamera();
    SetSwitch("effect_motionblurss", 0);
    EXPECT_EQ(Drawn(6), (Calls{"Canvas.DrawFullScreenQuad([0=Temp1])", "Mesh.FlushInstancing",
                               "Capture(Motion blur (object),BlurObject)"}));
    // The object pass alone leaves last frame's matrix as it was; storing it belongs to the screen
    // blur.
    EXPECT_EQ(g_FinalMatrixPrevious.m[0], 1.0f);

    // Alone: without the edge smoothing, which it would otherwise join.
    SetSwitch("effect_motionblurss", 1);
    SetSwitch("effect_motionblur", 0);
    SetSwitch("effect_edgeaa", 0);
    // Slot 0 is Temp2 because the object pass above has already swapped the chain once.
    EXPECT_EQ(Drawn(6), (Calls{"Canvas.DrawFullScreenQuad(BlurScreen[0=Temp2 1=Position 2=Normal])",
                               "Capture(Motion blur (SS),BlurScreen)"}));
    EXPECT_EQ(g_FinalMatrixPrevious.m[0], 3.0f);
    cameras->SetMainCamera(nullptr);
}

// Without an object blur between them the edge smoothing blurs the picture
// too, in one pass, and it keeps the camera's matrix for the next frame's
// blur. The screen pass
// then draws nothing. An object blur keeps the two apart.
TEST_F(EffectsPassesTest, TheScreenBlurJoinsTheEdgeSmoothingWhenNoObjectBlurDrawsBetween)
{
    AllOn();
    MoveCamera();
    SetSwitch("effect_motionblur", 0);
    // DMotion=1 selects the variant that smooths and blurs together.
    EXPECT_EQ(Drawn(5), (Calls{"Canvas.DrawFullScreenQuad(EdgeAA[0=Temp1 1=Position 2=Normal]{DMotion=1|})",
                               "Capture(Edge AA,EdgeAA)"}));
    EXPECT_EQ(g_FinalMatrixPrevious.m[0], 3.0f);
    EXPECT_EQ(Drawn(6), Calls{});

    // Sets the previous matrix back to 1, since the joined pass above stored 3 and the camera
    // would otherwise count as still.
    MoveCamera();
    SetSwitch("effect_motionblur", 1);
    // Temp2 shows that the joined pass swapped the chain once and the empty screen pass did not.
    EXPECT_EQ(Drawn(5),
              (Calls{"Canvas.DrawFullScreenQuad(EdgeAA[0=Temp2 1=Position 2=Normal])", "Capture(Edge AA,EdgeAA)"}));
    EXPECT_EQ(g_FinalMatrixPrevious.m[0], 1.0f);
    cameras->SetMainCamera(nullptr);
}

// Passes that would leave the picture as it is are not drawn, and the chain
// stays on its target: the object pass without a shown object, the screen
// pass while the camera stands where it stood last frame.
TEST_F(EffectsPassesTest, MotionBlurDrawsNothingWithoutShownObjectsForAStillCamera)
{
    AllOn();
    MoveCamera();
    SetSwitch("effect_edgeaa", 0);
    // A disabled node hides the mesh. The screen blur then reads Temp1 directly, without the
    // object pass's copy, and stores matrix 3, so the camera stands still for the step below.
    blurNode.flags &= ~TNode::FlagEnabled;
    EXPECT_EQ(Drawn(6), (Calls{"Canvas.DrawFullScreenQuad(BlurScreen[0=Temp1 1=Position 2=Normal])",
                               "Capture(Motion blur (SS),BlurScreen)"}));

    // A record without a mesh is the other way to have no shown object.
    blurRecord.pMesh = nullptr;
    const TRenderTarget* picture = render->pActiveTarget;
    EXPECT_EQ(Step(6), Calls{});
    EXPECT_EQ(render->pActiveTarget, picture);
    EXPECT_EQ(g_FinalMatrixPrevious.m[0], 3.0f);
    cameras->SetMainCamera(nullptr);
}

TEST_F(EffectsPassesTest, AnUnresolvedHazeTextureSwitchesTheHazeOff)
{
    AllOn();
    // No texture answers to handle 7.
    effects->transition.current.hazeTexture[0] = TextureHandle(7);
    EXPECT_EQ(Step(1), Calls{});
    EXPECT_EQ(Switch("effect_haze"), 0);
}

TEST_F(EffectsPassesTest, HazeBlendsFromTheStartTextureOnlyWhenItDiffers)
{
    AllOn();
    // Handle 1 differs from the current handle 0, so slot 8 receives the start texture beside the
    // current one in slot 7. With equal handles there is nothing to blend, and slot 8 must come
    // out empty although the draw before had filled it.
    effects->transition.start.hazeTexture[0] = TextureHandle(1);
    effects->transition.active = 1;
    EXPECT_EQ(Drawn(1), (Calls{"Canvas.DrawFullScreenQuad(Haze[1=Position 7=HazeA 8=HazeB])", "Capture(Haze,Haze)"}));
    effects->transition.start.hazeTexture[0] = TextureHandle(0);
    EXPECT_EQ(Drawn(1), (Calls{"Canvas.DrawFullScreenQuad(Haze[1=Position 7=HazeA])", "Capture(Haze,Haze)"}));
    effects->transition.active = 0;
}

TEST_F(EffectsPassesTest, AnUnresolvedDepthOfFieldTextureKeepsSlotsSevenAndEightAndStillDraws)
{
    AllOn();
    // The mask is a marker: finding it still in slot 7 after the draw shows that the slot was left
    // alone and not cleared.
    dof->SetTexture(7, &textures.records[2]);
    effects->transition.current.depthOfFieldTexture[0] = TextureHandle(9);
    EXPECT_EQ(Drawn(2), (Calls{"Canvas.DrawFullScreenQuad(DOF[0=Temp1 1=Position 7=Mask])", "Capture(DOF,DOF)"}));
}

// Cases the passes settle themselves: nothing drawn and no swap.
TEST_F(EffectsPassesTest, AnOverlayThatDoesNotResolveOrOcclusionWithoutTargetIsSkipped)
{
    AllOn();
    effects->transition.current.overlayTexture[0] = TextureHandle(8);
    EXPECT_EQ(Step(4), Calls{});
    effects->ReleaseAmbientOcclusionTarget();
    EXPECT_EQ(Step(9), Calls{});
    EXPECT_EQ(render->chainIndex, 4);
}

// Without a water queue, or with an empty one, the chain keeps its target.
TEST_F(EffectsPassesTest, WaterWithoutWaterObjectsDrawsNothingAndKeepsTheChain)
{
    AllOn();
    // A count of 1 cuts the water queue off. With 2 it is back, but the pond has been taken out of
    // it.
    scene.renderQueueCount = 1;
    EXPECT_EQ(Step(3), Calls{});
    EXPECT_EQ(render->pActiveTarget, render->aPipeline[4]);
    scene.renderQueueCount = 2;
    pond->SetRenderQueue(nullptr);
    EXPECT_EQ(Step(3), Calls{});
    EXPECT_EQ(render->pActiveTarget, render->aPipeline[4]);
}

// A level lacking a pass's shader stops at the pass's first use; the
// occlusion's two are looked up when its target is made.
TEST_F(EffectsPassesTest, APassWhoseShaderTheLevelLacksIsFatal)
{
    const struct
    {
        int step;
        const char* shader;
        std::vector<const char*> offSwitches;
    } cases[] = {
        {1, "ShaderHaze", {}},
        {2, "ShaderDOF", {}},
        {3, "ShaderWaterDR", {}},
        {4, "ShaderOverlay", {}},
        {5, "ShaderEdgeAntialiasing", {}},
        {6, "ShaderMotionBlurObject", {}},
        // The screen blur's own shader draws without the edge smoothing.
        {6, "ShaderMotionBlur", {"effect_motionblur", "effect_edgeaa"}},
        {8, "ShaderFilmGrain", {}},
        {9, "Shader_ambientocclusion", {}},
        {9, "Shader_ambientocclusion_blur", {}},
    };
    // The whole statement runs in the death test's child process, so each case prepares its own
    // level and the parent keeps its state. For the two occlusion shaders AllOn already ends the
    // process, before Step is reached. The pattern leaves the object's id open and pins the
    // shader's name.
    for (const auto& c : cases)
        EXPECT_DEATH(
            {
                AllOn(c.shader);
                for (const char* offSwitch : c.offSwitches)
                    SetSwitch(offSwitch, 0);
                Step(c.step);
            },
            std::string("unable to find cluster object with user id 0x[0-9a-f]+ \\('") + c.shader + "'\\)")
            << c.shader;
}

TEST_F(EffectsPassesTest, APassThatIsOffNeedsNoShader)
{
    AllOn("ShaderFilmGrain");
    SetSwitch("effect_filmgrain", 0);
    EXPECT_EQ(Step(8), Calls{});
}

TEST_F(EffectsPassesTest, TheOcclusionTargetFollowsTheDeviceAndTheSizeFactor)
{
    AllOn();
    device->width = 1280;
    device->height = 720;
    SetFactor(0.5f);
    // Half of 1280 by 720 is 640 by 360.
    EXPECT_EQ(journal.Matching("RenderTarget.CreateRenderTarget"),
              Calls{"RenderTarget.CreateRenderTarget(AORT,640,360,258,0,1,0)"});
    EXPECT_EQ(g_EffectTarget, effects->ambientOcclusionTarget);
    // The factor is held between 0.1 and 1: 0.05 gives 128 by 72 and not 64 by 36, and 3 gives the
    // device's full size.
    SetFactor(0.05f);
    SetFactor(3.0f);
    EXPECT_EQ(journal.Matching("RenderTarget.CreateRenderTarget"),
              (Calls{"RenderTarget.CreateRenderTarget(AORT,640,360,258,0,1,0)",
                     "RenderTarget.CreateRenderTarget(AORT,128,72,258,0,1,0)",
                     "RenderTarget.CreateRenderTarget(AORT,1280,720,258,0,1,0)"}));
    // Each remake releases its predecessor: the target from AllOn, then the 640 and the 128 wide
    // ones.
    EXPECT_EQ(journal.Matching("AORT.ReleaseReference").size(), 3u);

    effects->OnDeviceLost();
    EXPECT_EQ(effects->ambientOcclusionTarget, nullptr);
    EXPECT_EQ(g_EffectTarget, nullptr);
    effects->OnDeviceChanged();
    EXPECT_NE(g_EffectTarget, nullptr);

    // With the deferred renderer off, loading a level makes no target and also clears the global
    // one that was set just before.
    deferred.enabled = 0;
    journal.Clear();
    effects->OnClusterLoad();
    EXPECT_EQ(journal.Matching("RenderTarget.CreateRenderTarget"), Calls{});
    EXPECT_EQ(g_EffectTarget, nullptr);
    deferred.enabled = 1;
    // TearDown resets the switches but not this factor, so it is not left at 3.
    SetFactor(0.5f);
}

} // namespace
