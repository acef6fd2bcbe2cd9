/*
 * Checks how the render manager runs a frame: step 0 picks and clears with a renderer, swaps move
 * between two chain targets, and step 1 brings the picture to the back buffer and resets the
 * state. The tests call the manager directly and then compare the shared journal, in which device,
 * targets, canvas and renderers all write, so the order of calls is checked along with their
 * arguments. Manager fields such as chainIndex and pPreviousTarget carry over from one call to the
 * next, which is why many tests clear the journal midway but keep the state.
 */
#include "engine/render/renderers/TRenderManager.h"

#include "FrameFixture.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/variables/TVariable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Puts two journaling renderers in place of the global ones. With deferred current, swaps use the
// chain; with forward current, they bind the back buffer.
class TRenderManagerTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Intern({"Forward", "Deferred", "TargetA", "TargetB"});
        // Saved before they are replaced, because the replacements are members of this fixture and
        // die with it.
        previousForward = g_ForwardRenderer;
        previousDeferred = g_DeferredRenderer;
        g_ForwardRenderer = &forward;
        g_DeferredRenderer = &deferred;
        render->__RegisterRenderer(&forward);
        render->__RegisterRenderer(&deferred);
    }
    void TearDown() override
    {
        // The globals are restored before the base teardown, so nothing run there can reach the
        // fixture's renderers through them.
        g_ForwardRenderer = previousForward;
        g_DeferredRenderer = previousDeferred;
        FrameTest::TearDown();
    }

    // The deferred renderer current, its chain over pipeline entries 4 and 5.
    void UseChain()
    {
        // Sets the fields directly instead of running step 0, so no clear or parameter update is
        // journaled. chainIndex keeps its starting value of -1, which makes the first swap go to
        // A.
        render->pCurrentRenderer = &deferred;
        render->aPipeline[4] = &targetA;
        render->aPipeline[5] = &targetB;
        render->chainA = 4;
        render->chainB = 5;
    }

    // Runs one step of the frame: 0 opens it and 1 closes it.
    void Step(int step)
    {
        render->currentStep = step;
        render->RenderManager();
    }

    // Returns null for an unknown name, so callers assert on the result before using it.
    TVariable* Variable(const char* name)
    {
        const int index = commands->FindVariable(TName(name));
        return index >= 0 ? commands->GetVariable(index) : nullptr;
    }

    TFrameRenderer forward{journal, "Forward", TRenderer::IndexForward, 0};
    TFrameRenderer deferred{journal, "Deferred", TRenderer::IndexDeferred, 3};
    TFrameTarget targetA{journal, "TargetA"};
    TFrameTarget targetB{journal, "TargetB"};

private:
    TRenderer* previousForward = nullptr;
    TRenderer* previousDeferred = nullptr;
};

TEST_F(TRenderManagerTest, TheProgramRegistersRenderWithItsCommandAndVariable)
{
    // Looks in the system that was current before the fixture's own, since that is where the
    // program's registration is found.
    TManager* registered = previousSystem->FindManager(TName("Render"));
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->implementationName, TName("Render"));
    // A newly built manager shows the starting values that step 1 has to bring back.
    TRenderManager fresh;
    EXPECT_EQ(fresh.clearFlags, 7);
    EXPECT_EQ(fresh.chainIndex, -1);
    EXPECT_EQ(fresh.pCurrentRenderer, nullptr);

    const int command = commands->FindCommand(TName("shader.rebuild"));
    ASSERT_GE(command, 0);
    EXPECT_STREQ(commands->GetCommand(command)->shortHelp, "rebuild shader");
    EXPECT_STREQ(commands->GetCommand(command)->longHelp, "Recompile shaders.");
    Run("shader.rebuild");
    EXPECT_EQ(journal.Matching("Shader."), Calls{"Shader.ReloadShaders"});

    TVariable* color = Variable("rendermanager.backgroundcolor");
    ASSERT_NE(color, nullptr);
    EXPECT_STREQ(color->helpText, "Background color.");
    EXPECT_EQ(color->value.type, TVariableValue::TypeInt);
    EXPECT_EQ(color->value.ToInt(), 0);
    // The modified flag is masked out, so only the other flags have to be zero.
    EXPECT_EQ(color->flags & ~TVariable::FlagModified, 0);
}

TEST_F(TRenderManagerTest, BeginRegistersTheListenersAndTheRenderersForwardFirst)
{
    TRenderManager fresh;
    // The renderers come from the two globals, which SetUp has pointed at the journaling ones;
    // forward goes to slot 0 and deferred to slot 1.
    fresh.BeginManager();
    EXPECT_EQ(fresh.aRenderer[0], &forward);
    EXPECT_EQ(fresh.aRenderer[1], &deferred);
    ASSERT_EQ(device->GetMethodCount(), 1);
    EXPECT_EQ(device->GetMethod(0), static_cast<TDeviceMethods*>(&fresh));
    // The device's list holds a pointer to a manager that lives only as long as this test, so it
    // is taken out by hand.
    device->RemoveMethod(&fresh);

    journal.Clear();
    fresh.OnDeviceLost();
    fresh.OnDeviceChanged();
    fresh.OnClusterLoad();
    fresh.EndManager();
    // One pair for each call above, in order: a lost device releases, a changed one refreshes, a
    // cluster load creates and the manager's end releases again. Within each pair forward comes
    // first.
    EXPECT_EQ(journal.calls, (Calls{"Forward.ReleaseResources", "Deferred.ReleaseResources",
                                    "Forward.RefreshResources", "Deferred.RefreshResources",
                                    "Forward.CreateResources", "Deferred.CreateResources",
                                    "Forward.ReleaseResources", "Deferred.ReleaseResources"}));
}

TEST_F(TRenderManagerTest, RegisteringATakenIndexReplacesAfterAnErrorLine)
{
    TFrameRenderer other(journal, "Other", TRenderer::IndexForward, 0);
    render->__RegisterRenderer(&other);
    EXPECT_EQ(render->aRenderer[0], &other);
    const std::vector<std::string> lines = LogLines("__RegisterRenderer");
    // Asserted, because the checks below index the first line.
    ASSERT_EQ(lines.size(), 1u);
    // Only the start and the end of the logged line are compared; what lies between them is left
    // open.
    EXPECT_EQ(lines[0].rfind("Add( 90 , ", 0), 0u) << lines[0];
    const std::string text =
        "\"TRenderManager::__RegisterRenderer(): error: 'Forward':0 renderer replaced by 'Other'\" );";
    EXPECT_EQ(lines[0].substr(lines[0].size() - text.size()), text);
}

// One way to choose a renderer: the inputs, and the name expected in the journal.
struct TChoiceCase
{
    const char* name;
    int deferredEnabled;
    bool viewportRenderer;
    const char* chosen;
};

// The viewport's own renderer wins even while deferred is enabled; without one, deferred is taken
// if enabled and forward otherwise. The order is fixed too: begin, clear, then the shader
// parameters.
TEST_F(TRenderManagerTest, StepZeroChoosesTheRendererClearsAndUpdatesTheParameters)
{
    TFrameRenderer own(journal, "Own", TRenderer::IndexForward, 0);
    const TChoiceCase cases[] = {
        {"deferred enabled", 1, false, "Deferred"},
        {"deferred disabled", 0, false, "Forward"},
        {"the viewport's own", 1, true, "Own"},
    };
    TFrameViewport& viewport = AddViewport("Main", TViewport::FlagDrawnByManager);
    for (const TChoiceCase& test : cases)
    {
        deferred.enabled = test.deferredEnabled;
        viewport.pRenderer = test.viewportRenderer ? &own : nullptr;
        // Cleared so that each case has to choose afresh and cannot pass on the choice of the case
        // before.
        render->pCurrentRenderer = nullptr;
        journal.Clear();
        Step(0);
        const std::string chosen = test.chosen;
        // The 7 is the manager's starting clearFlags, and FF000000 is the background colour 0 with
        // its alpha set to full.
        EXPECT_EQ(journal.calls, (Calls{chosen + ".BeginFrame", chosen + ".ClearFrame(7,FF000000)",
                                        "Shader.UpdateGlobalParameters"}))
            << test.name;
        EXPECT_EQ(render->pCurrentRenderer->name, TName(test.chosen)) << test.name;
    }
}

TEST_F(TRenderManagerTest, TheBackgroundColourClearsOpaque)
{
    AddViewport("Main", TViewport::FlagDrawnByManager);
    deferred.enabled = 0;
    TVariable* color = Variable("rendermanager.backgroundcolor");
    ASSERT_NE(color, nullptr);
    // The variable holds no alpha, 00112233, and the clear gets FF112233.
    color->SetInt(0x00112233);
    Step(0);
    // Put back before the check, since the variable's registration test expects the value 0.
    color->SetInt(0);
    color->ClearModified();
    EXPECT_EQ(journal.Matching("Forward.ClearFrame"), Calls{"Forward.ClearFrame(7,FF112233)"});
}

TEST_F(TRenderManagerTest, WithoutASetOrClearFlagsNoRendererIsChosen)
{
    // No viewport has been added yet, so there is nothing to choose a renderer for; the shader
    // parameters are updated all the same.
    Step(0);
    EXPECT_EQ(journal.calls, Calls{"Shader.UpdateGlobalParameters"});

    AddViewport("Main", TViewport::FlagDrawnByManager);
    // With a viewport but no clear flags the outcome is the same, and pCurrentRenderer stays null.
    render->clearFlags = 0;
    journal.Clear();
    Step(0);
    EXPECT_EQ(journal.calls, Calls{"Shader.UpdateGlobalParameters"});
    EXPECT_EQ(render->pCurrentRenderer, nullptr);

    // Steps other than 0 and 1 do nothing.
    Step(2);
    EXPECT_EQ(journal.calls, Calls{"Shader.UpdateGlobalParameters"});
}

// From a chainIndex of -1 the swaps go to 4, then 5; the staying one keeps 5 and only binds B
// again, now with the depth stencil, and the last returns to 4.
TEST_F(TRenderManagerTest, SwapsAlternateBetweenAAndBAndStayWithFlagTwo)
{
    UseChain();
    EXPECT_EQ(render->SwapPipelineTarget(0), 0);
    EXPECT_EQ(render->chainIndex, 4);
    EXPECT_EQ(render->SwapPipelineTarget(0), 0);
    EXPECT_EQ(render->chainIndex, 5);
    // The target just left becomes the previous one, which is what the next pass reads.
    EXPECT_EQ(render->pPreviousTarget, &targetA);
    EXPECT_EQ(render->SwapPipelineTarget(TRenderManager::TargetStay | TRenderManager::TargetDepth), 0);
    EXPECT_EQ(render->chainIndex, 5);
    EXPECT_EQ(render->SwapPipelineTarget(0), 0);
    EXPECT_EQ(render->chainIndex, 4);
    EXPECT_EQ(journal.Matching("Target"), (Calls{"TargetA.Activate(null)", "TargetB.Activate(null)",
                                                 "TargetB.Activate(DepthStencil)", "TargetA.Activate(null)"}));
    EXPECT_EQ(render->chainFlag, 1);
    // Holds the flags of the latest swap only, so the depth request of the one before is gone.
    EXPECT_EQ(render->activationFlags, 0);
    EXPECT_EQ(render->sceneOpen, 1);
    // Every activation ends the open scene first.
    EXPECT_EQ(journal.Matching("Device.EndScene").size(), 3u);
    EXPECT_EQ(journal.Matching("Device.BeginScene").size(), 4u);
}

// The swap moves on to B and then draws A over it, so the pass begins with the last picture
// instead of whatever B held. The quad needs an open scene, hence BeginScene ahead of the canvas
// calls.
TEST_F(TRenderManagerTest, FlagFourStartsFromThePreviousPicture)
{
    UseChain();
    render->SwapPipelineTarget(0);
    journal.Clear();
    render->SwapPipelineTarget(TRenderManager::TargetCopyPrevious);
    EXPECT_EQ(journal.calls, (Calls{"Device.EndScene", "TargetB.Activate(null)", "Device.BeginScene",
                                    "Canvas.GetTextureShader(TargetA,0)", "Canvas.DrawFullScreenQuad(ptr,1)"}));
    // The copy does not change which target is read: that is still A, the one just left.
    EXPECT_EQ(render->GetPipelineTexture(), &targetA.texture);
}

TEST_F(TRenderManagerTest, WithoutThePostChainASwapBindsTheBackBuffer)
{
    // The chain entry is filled in on purpose: it is the current renderer that decides, so A must
    // stay untouched.
    render->pCurrentRenderer = &forward;
    render->aPipeline[4] = &targetA;
    render->chainA = 4;
    EXPECT_EQ(render->SwapPipelineTarget(TRenderManager::TargetDepth), 0);
    EXPECT_EQ(render->SwapPipelineTarget(0), 0);
    // The depth flag is passed on as the argument, 1 for the first swap and 0 for the second.
    EXPECT_EQ(journal.Matching("Device.ActivateBackBuffer"),
              (Calls{"Device.ActivateBackBuffer(1)", "Device.ActivateBackBuffer(0)"}));
    EXPECT_TRUE(journal.Matching("TargetA").empty());
    EXPECT_EQ(render->pActiveTarget, &backBuffer);
    EXPECT_EQ(render->chainIndex, 0);
}

TEST_F(TRenderManagerTest, ANullPipelineEntryIsNeverActivated)
{
    UseChain();
    // An empty entry falls back to the back buffer, so a chain whose targets were not created
    // still has somewhere to draw.
    render->aPipeline[4] = nullptr;
    render->SwapPipelineTarget(0);
    EXPECT_EQ(journal.Matching("Device.ActivateBackBuffer"), Calls{"Device.ActivateBackBuffer(0)"});
    EXPECT_EQ(render->pActiveTarget, &backBuffer);
}

// After RestoreTarget the chain index is 0, which is no chain target: a swap
// that stays goes to A.
TEST_F(TRenderManagerTest, AStayingSwapAfterRestoreGoesToA)
{
    // Restoring leaves the chain but remembers A as the previous target. Staying only makes sense
    // on 4 or 5, so from index 0 the swap picks A, though A is also the previous target here.
    UseChain();
    render->SwapPipelineTarget(0);
    render->RestoreTarget(1);
    EXPECT_EQ(render->chainIndex, 0);
    EXPECT_EQ(render->pPreviousTarget, &targetA);
    journal.Clear();
    render->SwapPipelineTarget(TRenderManager::TargetStay);
    EXPECT_EQ(render->chainIndex, 4);
    EXPECT_EQ(journal.Matching("Target"), Calls{"TargetA.Activate(null)"});
}

// Flags for one SetTarget call and the device clears they should cause, an empty list meaning
// none.
struct TClearCase
{
    int flags;
    std::vector<std::string> clears;
};

// The expected clears follow from shifting the flags right by four bits: 0x70 gives 7. Without
// TargetDepth only the lowest bit survives, so 0x70 clears with 1, and 0x60, which gives 6, clears
// nothing.
TEST_F(TRenderManagerTest, SetTargetClearsDepthAndStencilOnlyWithADepthStencil)
{
    const uint32_t color = 0xFF445566u;
    const std::string colorText = Color(color);
    const TClearCase cases[] = {
        {0x70 | TRenderManager::TargetDepth, {"Device.Clear(7," + colorText + ",1,0)"}},
        {0x70, {"Device.Clear(1," + colorText + ",1,0)"}},
        {0x60, {}},
        {0x60 | TRenderManager::TargetDepth, {"Device.Clear(6," + colorText + ",1,0)"}},
        {0, {}},
    };
    for (const TClearCase& test : cases)
    {
        journal.Clear();
        render->SetTarget(&targetA, nullptr, nullptr, nullptr, &color, test.flags);
        EXPECT_EQ(journal.Matching("Device.Clear"), test.clears) << test.flags;
        EXPECT_EQ(render->pActiveTarget, &targetA);
        EXPECT_EQ(render->sceneOpen, 1);
    }
    journal.Clear();
    // With several targets the first one binds them all in a single call. TargetChain shows up in
    // chainFlag but is kept out of activationFlags.
    render->SetTarget(&targetA, &targetB, nullptr, nullptr, nullptr,
                      TRenderManager::TargetDepth | TRenderManager::TargetChain);
    EXPECT_EQ(journal.calls, (Calls{"Device.EndScene", "Device.GetDepthStencil",
                                    "TargetA.ActivateMultiple(TargetB,null,null,DepthStencil)", "Device.BeginScene"}));
    EXPECT_EQ(render->activationFlags, TRenderManager::TargetDepth);
    EXPECT_EQ(render->chainFlag, 1);
}

TEST_F(TRenderManagerTest, FrameEndWithAChainRendererCopiesThePreviousTarget)
{
    UseChain();
    render->SwapPipelineTarget(0);
    journal.Clear();
    Step(1);
    // The picture in A is drawn to the back buffer in a scene of its own, which is closed before
    // the renderer's EndFrame.
    EXPECT_EQ(journal.calls,
              (Calls{"Device.EndScene", "Device.GetBackBuffer", "Device.ActivateBackBuffer(1)", "Device.BeginScene",
                     "Canvas.GetTextureShader(TargetA,0)", "Canvas.DrawFullScreenQuad(ptr,1)", "Device.EndScene",
                     "Deferred.EndFrame"}));
    // Everything returns to its starting value; a chainIndex or previous target left over would
    // send the next frame's first swap or copy to the wrong place.
    EXPECT_EQ(render->pCurrentRenderer, nullptr);
    EXPECT_EQ(render->chainIndex, -1);
    EXPECT_EQ(render->pActiveTarget, nullptr);
    EXPECT_EQ(render->pPreviousTarget, nullptr);
    EXPECT_EQ(render->sceneOpen, 0);
    EXPECT_EQ(render->chainFlag, 0);
    EXPECT_EQ(render->activationFlags, 0);

    // Without a previous target the copy draws no texture.
    render->pCurrentRenderer = &deferred;
    journal.Clear();
    Step(1);
    EXPECT_EQ(journal.Matching("Canvas"),
              (Calls{"Canvas.GetTextureShader(null,0)", "Canvas.DrawFullScreenQuad(ptr,1)"}));
    EXPECT_EQ(journal.calls.back(), "Deferred.EndFrame");
}

// The frame's last pass ends the chain on the back buffer, reading the
// picture it started from; later drawing that stays on the chain stays there,
// and the frame's end has nothing to copy.
TEST_F(TRenderManagerTest, AChainFinishedOnTheBackBufferKeepsItAndTheFrameEndCopiesNothing)
{
    // One swap puts the picture in A, so there is an active chain target to finish from.
    UseChain();
    render->SwapPipelineTarget(0);
    journal.Clear();
    EXPECT_EQ(render->FinishPipeline(TRenderManager::TargetCopyPrevious), 0);
    EXPECT_EQ(journal.calls, (Calls{"Device.EndScene", "Device.GetBackBuffer", "Device.ActivateBackBuffer(0)",
                                    "Device.BeginScene", "Canvas.GetTextureShader(TargetA,0)",
                                    "Canvas.DrawFullScreenQuad(ptr,1)"}));
    EXPECT_EQ(render->pActiveTarget, &backBuffer);
    // The back buffer is now bound, yet the texture to read is still A's, since the back buffer
    // takes no place in the chain.
    EXPECT_EQ(render->GetPipelineTexture(), &targetA.texture);

    journal.Clear();
    // Once the chain is finished both kinds of swap bind the back buffer again, and neither
    // changes the previous target.
    EXPECT_EQ(render->SwapPipelineTarget(TRenderManager::TargetStay | TRenderManager::TargetDepth), 0);
    EXPECT_EQ(render->SwapPipelineTarget(0), 0);
    EXPECT_EQ(journal.Matching("Device.ActivateBackBuffer"),
              (Calls{"Device.ActivateBackBuffer(1)", "Device.ActivateBackBuffer(0)"}));
    EXPECT_TRUE(journal.Matching("Target").empty());
    EXPECT_EQ(render->GetPipelineTexture(), &targetA.texture);

    journal.Clear();
    Step(1);
    // A second copy here would draw A over everything added since the chain was finished.
    EXPECT_EQ(journal.calls, (Calls{"Device.EndScene", "Deferred.EndFrame"}));
    // Reset with the frame; if it stayed set, later swaps would keep binding the back buffer.
    EXPECT_EQ(render->chainFinished, 0);
    // The next frame's chain starts again at A.
    render->pCurrentRenderer = &deferred;
    render->SwapPipelineTarget(0);
    EXPECT_EQ(render->pActiveTarget, &targetA);
}

// Without an active chain target there is no picture to finish: a plain swap.
TEST_F(TRenderManagerTest, FinishingWithoutAChainTargetIsAPlainSwap)
{
    // No swap has run, so chainIndex is still -1 and finishing just takes the first step of the
    // chain, to A, without marking it finished.
    UseChain();
    render->FinishPipeline(0);
    EXPECT_EQ(render->pActiveTarget, &targetA);
    EXPECT_EQ(render->chainFinished, 0);
}

TEST_F(TRenderManagerTest, FrameEndWithoutARendererOnlyClosesTheScene)
{
    // Opens a scene although no renderer is current, so the frame's end has something to close.
    render->RestoreTarget(1);
    journal.Clear();
    Step(1);
    EXPECT_EQ(journal.calls, Calls{"Device.EndScene"});
    EXPECT_EQ(render->sceneOpen, 0);
    EXPECT_EQ(render->chainIndex, -1);
    EXPECT_EQ(render->pPreviousTarget, nullptr);
    journal.Clear();
    Step(1);
    // The scene is already closed, so a second frame end makes no device call at all.
    EXPECT_TRUE(journal.calls.empty());
}

TEST_F(TRenderManagerTest, TheEffectTargetIsBoundWithDepthAndClearedBlue)
{
    // Without an effect target the call returns 0 and binds nothing.
    EXPECT_EQ(render->SetEffectTarget(), 0);
    EXPECT_TRUE(journal.calls.empty());
    TFrameTarget effect(journal, "AORT");
    g_EffectTarget = &effect;
    // While an effect target is set, binding the back buffer goes to it instead. Depth is bound,
    // but the clear covers colour only, with flag 1, and no EndScene comes first because no scene
    // was open.
    render->SetBackBufferTarget();
    EXPECT_EQ(journal.calls, (Calls{"Device.GetDepthStencil", "AORT.Activate(DepthStencil)",
                                    "Device.Clear(1," + Color(0xFF0000FFu) + ",1,0)", "Device.BeginScene"}));
    EXPECT_EQ(render->pActiveTarget, &effect);
}

// SetTarget alone makes B the active target; it becomes the previous one, and so readable, when
// RestoreTarget leaves it. Before that there is no texture and the answer is null.
TEST_F(TRenderManagerTest, ThePipelineTextureIsThePreviousTargets)
{
    EXPECT_EQ(render->GetPipelineTexture(), nullptr);
    render->SetTarget(&targetB, nullptr, nullptr, nullptr, nullptr, 0);
    render->RestoreTarget(0);
    EXPECT_EQ(render->GetPipelineTexture(), &targetB.texture);
}

} // namespace
