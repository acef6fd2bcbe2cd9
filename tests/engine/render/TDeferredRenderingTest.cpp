/*
 * Drives the deferred renderer through recording doubles: device, target and shader calls land as
 * text in a shared journal, and each test compares that text, the log lines or the renderer's
 * fields with fixed expectations. CheckSupport decides whether the renderer may run, the disable
 * variable then switches it and its targets on or off, CreateResources fills the targets,
 * BeginFrame publishes them to the render manager and ClearFrame activates and clears them. The
 * journal accumulates, so it is cleared right before the step whose calls are compared. A second
 * fixture runs the shader parameter plug-ins against a parameter that keeps what it is given.
 */
#include "engine/render/renderers/TDeferredRendering.h"

#include "DeferredFixture.h"
#include "TRecordingDeviceListener.h"
#include "core/system/TPluginRegistry.h"
#include "engine/render/renderers/DeferredPlugins.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// The tests compare whole vectors, so the order and number of creations count as well as the
// arguments.
const Calls CreatedTargets = {
    "RenderTarget.CreateRenderTarget(Color,1280,800,1027,0,1,0)",
    "RenderTarget.CreateRenderTarget(Position,1280,800,1027,0,1,0)",
    "RenderTarget.CreateRenderTarget(Normal,1280,800,1027,0,1,0)",
    "RenderTarget.CreateRenderTarget(Temp1,1280,800,1027,0,1,0)",
    "RenderTarget.CreateRenderTarget(Temp2,1280,800,1027,0,1,0)",
    "RenderTarget.CreateRenderTarget(Temp3,1280,800,1027,0,1,0)",
};
// Targets are released in the order they were created. The disable test compares this with the
// unfiltered journal, so no other recorded call may come with the release.
const Calls ReleasedTargets = {"Color.ReleaseReference", "Position.ReleaseReference", "Normal.ReleaseReference",
                               "Temp1.ReleaseReference", "Temp2.ReleaseReference",   "Temp3.ReleaseReference"};

using TDeferredRenderingTest = DeferredTest;

// Looks at the program's own global instance rather than the fixture's `deferred`, because the
// name, flags and index have to be right before any test code has touched them.
TEST_F(TDeferredRenderingTest, TheProgramsDeferredRendererIsIndexOneOnThePostChain)
{
    // ASSERT stops the test here and after the cast, since the lines below dereference the
    // pointer.
    ASSERT_NE(programDeferred, nullptr);
    auto* program = dynamic_cast<TDeferredRendering*>(programDeferred);
    ASSERT_NE(program, nullptr);
    EXPECT_STREQ(program->name.asChar(), "TDeferredRendering");
    EXPECT_EQ(program->rendererFlags, 3);
    EXPECT_EQ(program->index, 1);
    // An instance that has not created resources holds null in both target arrays.
    for (int i = 0; i < TDeferredRendering::TargetCount; ++i)
    {
        EXPECT_EQ(program->aTarget[i], nullptr);
        EXPECT_EQ(program->aSpare[i], nullptr);
    }
    EXPECT_EQ(program->pAlphaQueue, nullptr);
    EXPECT_EQ(deferred.enabled, 1);
    EXPECT_EQ(deferred.supported, 1);

    // The render manager's BeginManager puts the program's renderers in place.
    g_DeferredRenderer = programDeferred;
    // A separate manager is used so that its renderer table is filled by BeginManager alone and
    // not by what the fixture put into `render`.
    TRenderManager fresh;
    fresh.BeginManager();
    EXPECT_EQ(fresh.aRenderer[TRenderer::IndexDeferred], programDeferred);
    // `fresh` is destroyed at the end of this test while the device lives on, so its address has
    // to leave the device's listener table first.
    device->RemoveMethod(&fresh);

    TVariable* disable = Variable("deferredrendering.disable");
    ASSERT_NE(disable, nullptr);
    EXPECT_STREQ(disable->help.asChar(), "Disable deferred rendering (use forward rendering).");
    // The modified bit depends on whether the variable was written earlier, so it is masked out
    // and the remaining flags must be exactly 4.
    EXPECT_EQ(disable->flags & ~TVariable::FlagModified, 4);
    EXPECT_EQ(disable->GetValue().type, TVariableValue::TypeInt);
}

// One device description with the log text expected for it; a null line marks the device that
// passes.
struct TSupportCase
{
    int32_t renderTargets;
    int32_t pixelShader;
    int32_t floatTargets;
    const char* line;
};

// Each failing row misses one requirement and meets the other two, so the logged reason shows
// which check fired: 3 targets are one too few, while 8 in the last row shows that 4 is a minimum
// and not an exact count.
TEST_F(TDeferredRenderingTest, CheckSupportNeedsFourTargetsPixelShaderThreeAndFloatTargets)
{
    const TSupportCase cases[] = {
        {3, 3000, 1, "disabled (device does not support 4 MRT)"},
        {4, 2000, 1, "disabled (device does not support pixel shader 3)"},
        {4, 3000, 0, "disabled (device floating point RT capabilities are inadequate)"},
        {8, 3000, 1, nullptr},
    };
    for (const TSupportCase& test : cases)
    {
        const std::string prefix = "TDeferredRendering::CheckSupport(): ";
        // The log keeps the lines of earlier cases. Their number is taken before the call so that
        // they can be cut off afterwards.
        const size_t before = LogLines(prefix).size();
        // The case before may have left this at 0, which would hide whether CheckSupport switched
        // it off or let it stand.
        deferred.enabled = 1;
        const TRendererCapabilities capabilities{test.renderTargets, test.pixelShader, test.floatTargets};
        deferred.CheckSupport(&capabilities);
        std::vector<std::string> lines = LogLines(prefix);
        // In the second case one line is already there, so `before` is 1 and only the line of the
        // present call remains.
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
        if (!test.line)
        {
            EXPECT_EQ(deferred.supported, 1);
            EXPECT_EQ(deferred.enabled, 1);
            EXPECT_TRUE(lines.empty());
            continue;
        }
        EXPECT_EQ(deferred.supported, 0) << test.line;
        // Never chosen for a frame.
        EXPECT_EQ(deferred.enabled, 0) << test.line;
        // With `enabled` at 0 the render manager's choice falls back to the forward renderer.
        EXPECT_EQ(render->SelectRenderer(), &forward);
        // The size is asserted because the next line indexes the first element.
        ASSERT_EQ(lines.size(), 1u) << test.line;
        EXPECT_NE(lines[0].find(std::string("TDeferredRendering::CheckSupport(): ") + test.line), std::string::npos);
    }
}

TEST_F(TDeferredRenderingTest, AnUnsupportedRendererSetsANonzeroDisableBackToZero)
{
    // A nonzero value has to be in place for CheckSupport to reset it. The output is cleared
    // afterwards so that only the text of CheckSupport is compared.
    SetDisable(TVariableValue::Int(1));
    output.lines.clear();
    const TRendererCapabilities weak{3, 3000, 1};
    deferred.CheckSupport(&weak);
    const TVariableValue& value = Variable("deferredrendering.disable")->GetValue();
    EXPECT_EQ(value.type, TVariableValue::TypeInt);
    EXPECT_EQ(value.scalar.integer, 0);
    // This is the same line that setting the variable to 0 by hand prints on an unsupported
    // device, and it must appear once.
    EXPECT_EQ(output.lines, (std::vector<std::string>{"Deferred renderer not supported."}));
    // Nothing is enabled behind the device's back.
    EXPECT_EQ(deferred.enabled, 0);

    // With the variable at 0 it stays as it is, silently.
    output.lines.clear();
    deferred.CheckSupport(&weak);
    EXPECT_TRUE(output.lines.empty());
}

TEST_F(TDeferredRenderingTest, CreateResourcesMakesTheSixTargetsOnceSetsTheSlotsAndTellsTheListeners)
{
    AddShaders();
    AddScene(true);
    TRecordingDeviceListener listener(journal, "Listener");
    // The listener joins before the journal is cleared, so only calls made by CreateResources are
    // left to compare.
    device->AddMethod(&listener);
    journal.Clear();
    deferred.CreateResources();

    EXPECT_EQ(LogLines("TDeferredRendering::_CreateRenderTargets(): ").size(), 1u);
    EXPECT_FALSE(LogLines("TDeferredRendering::_CreateRenderTargets(): 1280x800").empty());
    EXPECT_EQ(journal.Matching("RenderTarget."), CreatedTargets);
    EXPECT_EQ(journal.Matching("Listener."), Calls{"Listener.OnRenderTargetsCreated"});
    ASSERT_TRUE(deferred.HasTargets());
    // Describe gives the shader's label and its filled slots. The three light shaders read
    // Position in slot 0, the combine shader reads Color and Temp2, and the shader that fills the
    // targets gets none of them as input.
    for (TRecordingShader* light : {directional, point, spot})
        EXPECT_EQ(TDeferredCanvas::Describe(light), light->label + "[0=Position]");
    EXPECT_EQ(TDeferredCanvas::Describe(combine), "Combine[0=Color 1=Temp2]");
    EXPECT_EQ(TDeferredCanvas::Describe(gbuffer), "GBuffer[]");
    // AddScene(true) supplied the scene that carries this queue.
    EXPECT_EQ(deferred.pAlphaQueue, &alpha);

    // The targets stay; the listeners hear it again.
    journal.Clear();
    deferred.CreateResources();
    EXPECT_TRUE(journal.Matching("RenderTarget.").empty());
    EXPECT_EQ(journal.Matching("Listener."), Calls{"Listener.OnRenderTargetsCreated"});
    // The log is not cleared between the two calls, so 2 means that the second call logs its size
    // again although it creates nothing.
    EXPECT_EQ(LogLines("TDeferredRendering::_CreateRenderTargets(): 1280x800").size(), 2u);
    // The listener is a local object and must be out of the device's table before it goes away.
    device->RemoveMethod(&listener);
}

// The two conditions are tried one after the other: first no native device with the renderer
// enabled, then the device back in place with the renderer disabled. Either one alone must stop
// the creation before the size is logged or a shader slot is set.
TEST_F(TDeferredRenderingTest, NothingIsCreatedWithoutANativeDeviceOrWhileDisabled)
{
    AddShaders();
    device->direct3DDevice = nullptr;
    deferred.CreateResources();
    device->direct3DDevice = &nativeDevice;
    deferred.enabled = 0;
    deferred.CreateResources();
    EXPECT_TRUE(journal.Matching("RenderTarget.").empty());
    EXPECT_TRUE(LogLines("_CreateRenderTargets").empty());
    EXPECT_FALSE(deferred.HasTargets());
    EXPECT_EQ(TDeferredCanvas::Describe(combine), "Combine[]");
}

// The renderer keeps a bare pointer to a queue that belongs to the scene, so it must drop the
// pointer when the scene goes, or the next frame would use a dead object. RefreshResources and
// CreateResources are each checked for this.
TEST_F(TDeferredRenderingTest, AClusterWithoutScenesLeavesNoAlphaBlendQueue)
{
    Prepare(true);
    EXPECT_EQ(deferred.pAlphaQueue, &alpha);
    // The next cluster has no scenes: the old queue's array is gone.
    scenes->SetArray(TRenderScene::TypeId, nullptr, 0);
    deferred.RefreshResources();
    EXPECT_EQ(deferred.pAlphaQueue, nullptr);
    // A scene without the queue leaves none either.
    AddScene(false);
    deferred.CreateResources();
    EXPECT_EQ(deferred.pAlphaQueue, nullptr);
}

TEST_F(TDeferredRenderingTest, TheDisableVariableSwitchesBetweenTheRenderers)
{
    Prepare();
    AddViewport("Main", TViewport::FlagDrawScenes);
    render->BeginFrame();
    EXPECT_EQ(render->pCurrentRenderer, &deferred);
    render->EndFrame();

    journal.Clear();
    SetDisable(TVariableValue::Int(1));
    // The targets are released as soon as the variable is written, not at the next frame.
    EXPECT_EQ(journal.calls, ReleasedTargets);
    EXPECT_EQ(deferred.enabled, 0);
    EXPECT_FALSE(deferred.HasTargets());
    journal.Clear();
    render->BeginFrame();
    EXPECT_EQ(render->pCurrentRenderer, &forward);
    EXPECT_EQ(journal.Matching("Forward.BeginFrame"), Calls{"Forward.BeginFrame"});
    render->EndFrame();

    // A second nonzero value finds nothing to release.
    journal.Clear();
    SetDisable(TVariableValue::Int(2));
    // The renderer was already disabled and its targets are gone, so changing 1 to 2 must not
    // release them twice.
    EXPECT_TRUE(journal.calls.empty());

    journal.Clear();
    SetDisable(TVariableValue::Int(0));
    EXPECT_EQ(deferred.enabled, 1);
    // Creation is filtered out of the journal here, since switching on may record other calls as
    // well.
    EXPECT_EQ(journal.Matching("RenderTarget."), CreatedTargets);
    render->BeginFrame();
    EXPECT_EQ(render->pCurrentRenderer, &deferred);
    render->EndFrame();

    // Texts and floats count by their value; other types disable.
    SetDisable(TVariableValue::Name(TName("0")));
    EXPECT_EQ(deferred.enabled, 1);
    // 0.5 would become 0 if it were cut to an integer and would leave the renderer enabled, so
    // this pins the comparison to the float value.
    SetDisable(TVariableValue::Float(0.5f));
    EXPECT_EQ(deferred.enabled, 0);
    // Enables the renderer again, so that the next write has something to switch off.
    SetDisable(TVariableValue::Int(0));
    EXPECT_EQ(deferred.enabled, 1);
    // All four components are 0, yet the renderer is disabled: for this type the value is not
    // looked at.
    SetDisable(TVariableValue::Float4(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(deferred.enabled, 0);

    // 0 on a device without support reports it and enables nothing.
    deferred.supported = 0;
    output.lines.clear();
    SetDisable(TVariableValue::Int(0));
    EXPECT_EQ(deferred.enabled, 0);
    EXPECT_EQ(output.lines, (std::vector<std::string>{"Deferred renderer not supported."}));
}

TEST_F(TDeferredRenderingTest, BeginFramePublishesTheTargetsAndClearFrameClearsThemInOrder)
{
    Prepare();
    deferred.BeginFrame();
    // The pipeline table is shifted by one: aTarget[0] is published at aPipeline[1], and entry 0
    // stays null.
    for (int i = 0; i < TDeferredRendering::TargetCount; ++i)
        EXPECT_EQ(render->aPipeline[i + 1], deferred.aTarget[i]) << i;
    EXPECT_EQ(render->aPipeline[0], nullptr);

    const uint32_t background = 0xFF336699u;
    deferred.ClearFrame(7, &background);
    // The order matters: the depth buffer is fetched to be bound together with Color, and the
    // clear acts on whatever target is active, so it must follow the activation. The whole journal
    // is compared, so BeginFrame itself must record nothing.
    EXPECT_EQ(journal.calls, (Calls{
                                 "Device.GetDepthStencil",
                                 "Color.Activate(DepthStencil)",
                                 "Device.Clear(7," + Color(background) + ",1,0)",
                                 "Device.BeginScene",
                             }));

    // Without flag 1 the colour is 0.
    journal.Clear();
    deferred.ClearFrame(6, &background);
    // 7 contains bit 1 and passes the background on, while 6 is 4 + 2 and lacks it, so 0 is passed
    // although a background was given.
    EXPECT_EQ(journal.Matching("Device.Clear").front(), "Device.Clear(6,0,1,0)");

    // Released, the pipeline forgets them and clearing does nothing.
    deferred.ReleaseResources();
    for (int i = 1; i <= TDeferredRendering::TargetCount; ++i)
        EXPECT_EQ(render->aPipeline[i], nullptr) << i;
    journal.Clear();
    deferred.ClearFrame(7, &background);
    EXPECT_TRUE(journal.calls.empty());
}

// Keeps what a plug-in writes.
class TKeepingParameter : public TShaderParameter
{
public:
    // The four floats are copied, because the plug-in may pass an array that is gone when it
    // returns.
    void SetVector(const float* vector) override
    {
        calls.push_back("SetVector");
        for (int i = 0; i < 4; ++i)
            floats[i] = vector[i];
    }
    // Only the address is kept, so that a test can tell whether the plug-in passed the camera's
    // own matrix or a copy.
    void SetMatrix(const TMatrix* matrix) override
    {
        calls.push_back("SetMatrix");
        this->matrix = matrix;
    }
    // The recorded text keeps the full count, while the copy stops at the four places there are.
    void SetIntArray(int count, const int32_t* values) override
    {
        calls.push_back("SetIntArray(" + std::to_string(count) + ")");
        for (int i = 0; i < count && i < 4; ++i)
            ints[i] = values[i];
    }
    std::vector<std::string> calls;
    float floats[4] = {};
    // -1 tells a place that was never written from one that received 0.
    int32_t ints[4] = {-1, -1, -1, -1};
    const TMatrix* matrix = nullptr;
};

// Gives each plug-in test a registry of its own in place of the global one and puts the old one
// back afterwards.
class TDeferredPluginsTest : public DeferredTest
{
protected:
    void SetUp() override
    {
        DeferredTest::SetUp();
        previousRegistry = g_PluginRegistry;
        g_PluginRegistry = TrackedNew<TPluginRegistry>();
    }
    // Undoes SetUp in reverse: the own registry is deleted and the global restored before the base
    // fixture takes down what lies beneath.
    void TearDown() override
    {
        TrackedDelete(g_PluginRegistry);
        g_PluginRegistry = previousRegistry;
        DeferredTest::TearDown();
    }
    // Looks a plug-in up by kind and name and lets it write into a fresh parameter, which is
    // returned by value. The other four arguments are null, so only plug-ins that do without them
    // can be run this way.
    TKeepingParameter Write(const char* pluginName)
    {
        TKeepingParameter parameter;
        TPlugin* found = g_PluginRegistry->Find(TName("TShaderParameterPlugin"), TName(pluginName));
        // The ASSERT macros need a function returning void, so a missing plug-in is reported here
        // and then skipped, which leaves `calls` empty.
        EXPECT_NE(found, nullptr) << pluginName;
        if (found)
            static_cast<TShaderParameterPlugin*>(found)->SetParameter(nullptr, nullptr, &parameter, nullptr, nullptr);
        return parameter;
    }
    TPluginRegistry* previousRegistry = nullptr;
};

TEST_F(TDeferredPluginsTest, ThePluginsWriteTheirValues)
{
    TFrameViewport& viewport = AddViewport("Main", TViewport::FlagDrawScenes);
    // The four bytes differ, so a swapped channel would show. They are expected scaled to 0..1,
    // for example 128 / 255 = 0.502.
    const uint8_t bytes[4] = {255, 128, 0, 64};
    for (int i = 0; i < 4; ++i)
        viewport.backgroundColor[i] = bytes[i];
    TNode eye;
    TCamera camera;
    ActivateCamera(camera, eye);

    // Without a current viewport neither viewport plug-in writes.
    EXPECT_TRUE(Write("TBackgroundColor").calls.empty());
    EXPECT_TRUE(Write("TDeferredMatrix").calls.empty());

    viewports->pCurrentViewport = &viewport;
    const TKeepingParameter background = Write("TBackgroundColor");
    EXPECT_EQ(background.calls, Calls{"SetVector"});
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(background.floats[i], bytes[i] / 255.0f) << i;
    const TKeepingParameter matrix = Write("TDeferredMatrix");
    EXPECT_EQ(matrix.calls, Calls{"SetMatrix"});
    // The plug-in has to hand over the active camera's view matrix by address.
    EXPECT_EQ(matrix.matrix, &camera.view);
    // The two plug-ins below therefore run without a viewport, unlike the two above.
    viewports->pCurrentViewport = nullptr;

    const TKeepingParameter occlusion = Write("TAmbientOcclusionSettings");
    EXPECT_EQ(occlusion.calls, Calls{"SetVector"});
    EXPECT_FLOAT_EQ(occlusion.floats[0], 0.0f);
    EXPECT_FLOAT_EQ(occlusion.floats[2], 0.0f);
    EXPECT_FLOAT_EQ(occlusion.floats[3], 0.1f);

    const TKeepingParameter light = Write("TDeferredLight");
    EXPECT_EQ(light.calls, Calls{"SetIntArray(4)"});
    for (int32_t value : light.ints)
        EXPECT_EQ(value, 0);
    // An index outside the table writes nothing.
    DeferredPlugins::g_LightIndex = DeferredPlugins::LightTableSize;
    // The index now equals the table size and is thus one past the last entry, the smallest value
    // that must be refused.
    EXPECT_TRUE(Write("TDeferredLight").calls.empty());
    // The index is a global and would otherwise carry over into other tests.
    DeferredPlugins::g_LightIndex = 0;
}

} // namespace
