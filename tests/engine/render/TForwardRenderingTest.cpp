/*
 * Drives the forward renderer's steps against recording devices, shaders and objects, and checks
 * which objects are drawn for which light and what the global light block holds at that moment.
 * The fixture builds one scene with two queues; a test adds lights and objects, then calls Draw,
 * which hands the arrays to the managers and runs step 0. A journal hook turns an object's draw
 * into a record with the light's x and number. Other tests call the light test directly or read
 * the block through its shader parameter plug-in.
 */
#include "engine/render/renderers/TForwardRendering.h"

#include "FrameFixture.h"
#include "core/system/TPluginRegistry.h"
#include "engine/render/scene/LightSettings.h"
#include "core/math/TMatrix.h"
#include "engine/system/nodes/TNode.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/scene/TLightSet.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"

#include "engine/render/shadows/TShadowManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// A node at a place, turned about y by the given degrees (0 looks down +z).
TMatrix Placed(float x, float y, float z, float yaw = 0.0f)
{
    // The position sits in row 3, which is elements 12 to 14 of the matrix.
    TMatrix m(1.0f);
    m.SetRotationY(yaw);
    m.SetRow(3, TVector(x, y, z, 1.0f));
    return m;
}

// One object draw: the object's label, the x of block vector 0, which is the light's position, and
// the light's number. A test that places its lights at different x values can tell them apart by
// lightX.
struct TDraw
{
    std::string object;
    float lightX;
    float number;
    // Exact float comparison is enough here, since the values are small whole numbers that a float
    // holds exactly.
    bool operator==(const TDraw& other) const = default;
};

// Lets a failed comparison print a readable record, for example Crate@3#1.
std::ostream& operator<<(std::ostream& stream, const TDraw& draw)
{
    return stream << draw.object << "@" << draw.lightX << "#" << draw.number;
}

class TForwardRenderingTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Intern({"Main", "TForwardRendering"});
        // AddLight returns references into this vector, and growing past the capacity would
        // invalidate them. Up to 16 lights can be added before that happens.
        lights.reserve(16);
        activeSet.flags = TLightSet::FlagActive;
        directional = &AddShader("Shader_forwardrendering_light_directional", "Directional");
        spot = &AddShader("Shader_forwardrendering_light_spot", "Spot");
        solid.name = TName("Solid");
        solid.flags = TRenderQueue::FlagSceneDraw;
        alpha.name = TName("Alpha blend");
        scene.renderQueueCount = 2;
        scene.aRenderQueue[0] = &solid;
        scene.aRenderQueue[1] = &alpha;
        // Each object draw notes which light the block describes.
        journal.onCall = [this](const std::string& call) {
            // Accepts calls that end in .Render: in Crate.Render the dot is at 5, and 5 + 7 is the
            // length, 12. A longer name such as Crate.RenderInstanced fails the length test. The
            // block is read during the call because the next light overwrites it.
            const size_t dot = call.find(".Render");
            if (dot != std::string::npos && dot + 7 == call.size())
                draws.push_back(TDraw{call.substr(0, dot), g_LightSettings[0].x,
                                      g_LightSettings[LightSettings::ForwardLightNumber].x});
        };
    }
    void TearDown() override
    {
        // The hook captures this and goes first, so nothing recorded during teardown reaches
        // draws. Then the objects leave their queues and the managers drop the arrays that lie in
        // this fixture's members.
        journal.onCall = nullptr;
        for (auto& object : objects)
            object->SetRenderQueue(nullptr);
        scenes->SetArray(TRenderScene::TypeId, nullptr, 0);
        lightManager->SetArray(TLight::TypeId, nullptr, 0);
        FrameTest::TearDown();
    }

    TLight& AddLight(int32_t kind, const TMatrix& place, TLightSet* lightSet = nullptr)
    {
        // The node lives in a deque, so the light's pointer to it survives later additions.
        // Without a lightSet argument the light joins the active set; the reach of 100 and the
        // cone of 10 are defaults a test may override.
        nodes.emplace_back();
        nodes.back().SetLocalTransform(place, TName());
        lights.emplace_back();
        TLight& light = lights.back();
        light.kind = kind;
        light.pNode = &nodes.back();
        light.pLightSet = lightSet ? lightSet : &activeSet;
        light.shadowDistance = 100.0f;
        light.cone[0] = light.cone[1] = 10.0f;
        return light;
    }
    TTestRenderObject& AddObject(TRenderQueue& queue, const char* label, float x, float y, float z)
    {
        nodes.emplace_back();
        nodes.back().SetLocalTransform(Placed(x, y, z), TName());
        objects.push_back(std::make_unique<TTestRenderObject>(journal, label));
        // An object needs both links: the node gives its place, and the queue is how a scene pass
        // finds it.
        nodes.back().AddObject(objects.back().get());
        objects.back()->SetRenderQueue(&queue);
        return *objects.back();
    }
    // Hands the arrays over anew on each call, since lights may have been added since the last one
    // and the vector's size has changed. Both logs are cleared just before rendering, so they hold
    // the calls of step 0 alone.
    void Draw(int32_t viewportFlags = TViewport::FlagDrawScenes)
    {
        lightManager->SetArray(TLight::TypeId, lights.data(), static_cast<int32_t>(lights.size()));
        scenes->SetArray(TRenderScene::TypeId, &scene, 1);
        viewport.flags = viewportFlags;
        draws.clear();
        journal.Clear();
        forward.Render(&viewport, 0);
    }

    TForwardRendering forward;
    TFrameViewport viewport{journal, "Main"};
    TRecordingShader* directional = nullptr;
    TRecordingShader* spot = nullptr;
    TLightSet activeSet;
    TRenderQueue solid;
    TRenderQueue alpha;
    TRenderScene scene;
    std::deque<TNode> nodes;
    std::vector<TLight> lights;
    std::vector<std::unique_ptr<TTestRenderObject>> objects;
    std::vector<TDraw> draws;
};

TEST_F(TForwardRenderingTest, TheProgramsForwardRendererIsIndexZeroWithoutThePostChain)
{
    ASSERT_NE(g_ForwardRenderer, nullptr);
    EXPECT_STREQ(g_ForwardRenderer->name.asChar(), "TForwardRendering");
    EXPECT_EQ(g_ForwardRenderer->enabled, 1);
    EXPECT_EQ(g_ForwardRenderer->supported, 1);
    EXPECT_EQ(g_ForwardRenderer->rendererFlags, 0);
    EXPECT_EQ(g_ForwardRenderer->index, 0);

    // Support starts at 2000: 1999 lies just below the limit and 2000 on it.
    for (const auto& [version, supported] : {std::pair{1400, 0}, {1999, 0}, {2000, 1}, {3000, 1}})
    {
        const TRendererCapabilities capabilities{4, version, 1};
        forward.CheckSupport(&capabilities);
        EXPECT_EQ(forward.supported, supported) << version;
    }
}

TEST_F(TForwardRenderingTest, ClearingAndStepTwentyOneBindTheBackBufferWithDepth)
{
    const uint32_t color = 0xFF102030u;
    forward.ClearFrame(7, &color);
    EXPECT_EQ(journal.calls, (Calls{"Device.GetBackBuffer", "Device.ActivateBackBuffer(1)", "Device.BeginScene",
                                    "Device.Clear(7," + Color(color) + ",1,0)"}));
    journal.Clear();
    // Step 21 binds the back buffer and step 1 does not, so the pair leaves a single bind in the
    // journal.
    forward.Render(nullptr, 21);
    forward.Render(nullptr, 1);
    EXPECT_EQ(journal.Matching("Device.ActivateBackBuffer"), Calls{"Device.ActivateBackBuffer(1)"});
}

TEST_F(TForwardRenderingTest, StepZeroClearsDepthForFlagEightElseResetsTheChain)
{
    // No light or object is added in this test, so the recorded clear comes from step 0's own
    // preparation: mask 6 with the flag, and mask 4 without it.
    Draw(TViewport::FlagDrawScenes | TViewport::FlagClearDepth);
    EXPECT_EQ(journal.Matching("Device.Clear"), Calls{"Device.Clear(6,0,1,0)"});
    EXPECT_EQ(render->sceneOpen, 1);

    Draw();
    EXPECT_EQ(journal.Matching("Device.Clear"), Calls{"Device.Clear(4,0,1,0)"});
    // The lights draw inside the scene the bind began.
    EXPECT_EQ(render->sceneOpen, 1);
    EXPECT_EQ(render->chainIndex, -1);
    EXPECT_EQ(render->pActiveTarget, nullptr);
}

// Resetting the chain in step 0 keeps the scene the viewport's bind opened,
// so the lights draw inside it; step 21's bind ends it and begins the next
// one, and scenes never nest.
TEST_F(TForwardRenderingTest, TheChainResetEndsTheOpenSceneSoScenesNeverNest)
{
    Draw();
    forward.Render(nullptr, 21);
    forward.Render(nullptr, 1);
    // The counter may only alternate between 1 and 0. A begin before the matching end would make
    // it 2, and an end without a begin would make it -1.
    int depth = 0;
    for (const std::string& call : journal.calls)
    {
        if (call == "Device.BeginScene")
        {
            EXPECT_EQ(++depth, 1) << "a scene begun inside another";
        }
        else if (call == "Device.EndScene")
        {
            EXPECT_EQ(--depth, 0);
        }
    }
    // One begin belongs to step 0 and the other to the bind of step 21.
    EXPECT_EQ(journal.Matching("Device.BeginScene").size(), 2u);
}

TEST_F(TForwardRenderingTest, DirectionalLightsDrawTheScenesAndSpotLightsWhatTheyReach)
{
    AddObject(solid, "Crate", 3.0f, 0.0f, 20.0f);
    AddObject(alpha, "Glass", 3.0f, 0.0f, 25.0f);
    // The x values 1 to 5 identify the lights in the records below.
    AddLight(TLight::KindDirectional, Placed(1.0f, 0.0f, 0.0f));
    AddLight(TLight::KindPoint, Placed(2.0f, 0.0f, 0.0f));
    AddLight(TLight::KindSpot, Placed(3.0f, 0.0f, 0.0f));
    // Turned round: both objects lie behind it.
    AddLight(TLight::KindSpot, Placed(4.0f, 0.0f, 0.0f, 180.0f));
    AddLight(TLight::KindSpot, Placed(5.0f, 0.0f, 0.0f));
    Draw();
    // The point light draws nothing. The spot at x = 4 faces away and draws nothing either, yet it
    // uses up number 2, so the spot at x = 5 carries number 3.
    EXPECT_EQ(draws, (std::vector<TDraw>{{"Crate", 1, 0}, {"Glass", 1, 0}, {"Crate", 3, 1}, {"Glass", 3, 1},
                                          {"Crate", 5, 3}, {"Glass", 5, 3}}));

    // A viewport that lists its scenes draws only those for spot lights.
    TRenderScene other;
    // Crate's queue belongs to scene, which this viewport does not list, so Crate drops out of the
    // directional pass as well as the spot passes. Glass, in the alpha queue, is still drawn for
    // the same three lights.
    viewport.renderSceneCount = 1;
    viewport.aRenderScene[0] = &other;
    Draw();
    EXPECT_EQ(draws, (std::vector<TDraw>{{"Glass", 1, 0}, {"Glass", 3, 1}, {"Glass", 5, 3}}));
}

// One light and the number of draws it should cause with a single object straight ahead. hasSet
// and nodeEnabled take away the light's set or its node's enabled flag after the light has been
// built.
struct TLightCase
{
    const char* name;
    int32_t kind;
    int32_t forwardSkip;
    int setFlags;
    bool nodeEnabled;
    bool hasSet;
    size_t draws;
};

TEST_F(TForwardRenderingTest, OnlyEnabledLightsOfActiveSetsBelowTheSkipValueDraw)
{
    AddObject(solid, "Crate", 0.0f, 0.0f, 20.0f);
    const TLightCase cases[] = {
        {"directional", TLight::KindDirectional, 0, TLightSet::FlagActive, true, true, 1},
        {"point", TLight::KindPoint, 0, TLightSet::FlagActive, true, true, 0},
        {"spot", TLight::KindSpot, 0, TLightSet::FlagActive, true, true, 1},
        {"forward skip 1", TLight::KindDirectional, 1, TLightSet::FlagActive, true, true, 0},
        {"inactive set", TLight::KindDirectional, 0, 0, true, true, 0},
        {"no set", TLight::KindDirectional, 0, TLightSet::FlagActive, true, false, 0},
        {"disabled node", TLight::KindDirectional, 0, TLightSet::FlagActive, false, true, 0},
    };
    for (const TLightCase& test : cases)
    {
        // The manager still refers to the old elements, so it lets go of the array before the
        // vector is cleared.
        lightManager->SetArray(TLight::TypeId, nullptr, 0);
        lights.clear();
        TLightSet lightSet;
        lightSet.flags = test.setFlags;
        TLight& light = AddLight(test.kind, Placed(0.0f, 0.0f, 0.0f), &lightSet);
        light.forwardSkip = test.forwardSkip;
        if (!test.hasSet)
            light.pLightSet = nullptr;
        if (!test.nodeEnabled)
            light.pNode->flags &= ~TNode::FlagEnabled;
        Draw();
        EXPECT_EQ(draws.size(), test.draws) << test.name;
        // lightSet ends with this iteration, so the manager must not hold a light that points to
        // it any longer.
        lightManager->SetArray(TLight::TypeId, nullptr, 0);
    }
}

// A cube of the given half size at a place, tested against a spot with the given reach and cone
// while the camera stands at cameraZ.
struct TReachCase
{
    const char* name;
    TVector at;
    float halfSize;
    float reach;
    float cone;
    float cameraZ;
    int drawn;
};

TEST_F(TForwardRenderingTest, TheLightTest)
{
    // The spot sits at the origin and looks down +z; the camera looks down +z
    // from cameraZ.
    const TReachCase cases[] = {
        {"box holding the light, any cone", TVector(0, 0, -5), 10.0f, 50.0f, 0.0f, -10.0f, 1},
        {"huge box holding the light and its reach", TVector(0, 0, 0), 100.0f, 50.0f, 0.0f, -10.0f, 1},
        {"huge box, reach beyond it", TVector(0, 0, 0), 100.0f, 150.0f, 0.0f, -10.0f, 0},
        {"small box around the light", TVector(0, 0, -0.5f), 0.5f, 50.0f, 0.0f, -10.0f, 1},
        {"behind the light", TVector(0, 0, -20), 0.5f, 50.0f, 180.0f, -30.0f, 0},
        {"beyond the shadow distance", TVector(0, 0, 60), 0.5f, 50.0f, 10.0f, -10.0f, 0},
        {"outside the frustum", TVector(0, 0, 20), 0.5f, 50.0f, 10.0f, 30.0f, 0},
        {"inside the cone", TVector(3, 0, 20), 0.5f, 50.0f, 10.0f, -10.0f, 1},
        {"outside the cone", TVector(15, 0, 20), 0.5f, 50.0f, 10.0f, -10.0f, 0},
        {"large box, light outside, in the cone", TVector(0, 0, 40), 10.0f, 100.0f, 10.0f, -10.0f, 1},
    };
    TNode eye;
    TCamera camera;
    ActivateCamera(camera, eye);
    TLight& light = AddLight(TLight::KindSpot, Placed(0.0f, 0.0f, 0.0f));
    // The box behind the light comes with a cone of 180 and a camera at -30, which leaves its
    // place behind the light to decide. At z = 60 the near face, 59.5, lies past the reach of 50.
    // With the camera at 30, the box at 20 is behind the eye. Off the axis, atan(3 / 20) is about
    // 8.5 degrees and passes a cone of 10, while atan(15 / 20) is about 37 and fails.
    for (const TReachCase& test : cases)
    {
        // The eye moves first and the camera is activated after it, so the activation sees this
        // case's cameraZ.
        eye.SetLocalTransform(Placed(0.0f, 0.0f, test.cameraZ), TName());
        cameras->SetActiveCamera(&camera);
        nodes.emplace_back();
        nodes.back().SetLocalTransform(Placed(test.at.x, test.at.y, test.at.z), TName());
        TTestRenderObject object(journal, "Box");
        // AddPoint can only enlarge a box, so the object's own box is first replaced by an empty
        // one.
        object.box = TBox{};
        object.box.AddPoint(TVector(-test.halfSize, -test.halfSize, -test.halfSize));
        object.box.AddPoint(TVector(test.halfSize, test.halfSize, test.halfSize));
        object.box.Update();
        object.pNode = &nodes.back();
        light.shadowDistance = test.reach;
        light.cone[0] = light.cone[1] = test.cone;
        EXPECT_EQ(TForwardRendering::LightTest(&object, &light), test.drawn) << test.name;
    }
    // An object without a node has no place to test and counts as not reached.
    TTestRenderObject loose(journal, "Loose");
    EXPECT_EQ(TForwardRendering::LightTest(&loose, &light), 0);
}

TEST_F(TForwardRenderingTest, TheBlockDescribesTheLightBeingDrawn)
{
    // The flag belongs to the global shadow manager, so its value is kept and put back after the
    // loop.
    const int32_t shadowsWere = g_ShadowManager->enabled;
    // Vector 6 is the light's lighting vector 3 only while shadows are on.
    for (const auto& [kind, shadows] : {std::pair{TLight::KindDirectional, 0}, std::pair{TLight::KindSpot, 0},
                                        std::pair{TLight::KindSpot, 1}})
    {
        g_ShadowManager->enabled = shadows;
        lights.clear();
        // A light ahead of the one under test: the block must end up with the second light's
        // values, not these. No object is needed, since the block is filled for a light even when
        // nothing is drawn.
        AddLight(kind, Placed(9.0f, 9.0f, 9.0f));
        TLight& light = AddLight(kind, Placed(1.0f, 2.0f, 3.0f, 90.0f));
        light.shadowDistance = 40.0f;
        // Multiplier and intensity arrive in the block as one product, 2 * 3 = 6, in w of vector
        // 1.
        light.multiplier = 2.0f;
        light.intensity = 3.0f;
        for (int i = 0; i < 4; ++i)
            light.colors[i] = TVector(0.1f * (i + 1), 0.0f, 0.0f, 1.0f);
        for (int i = 0; i < 3; ++i)
            light.lighting[i] = TVector(1.0f + i, 0.0f, 0.0f, 0.5f);
        light.shadowChannel[0] = TVector(0, 1, 0, 0);
        light.shadowChannel[1] = TVector(0, 0, 1, 0);
        light.shading[0] = TVector(5, 0, 0, 0);
        light.shading[1] = TVector(6, 0, 0, 0);
        Draw();

        // Elements 8 to 10 are the node's z axis in the world, the way the light looks, and vector
        // 1 holds it negated. Vector 0 packs the position together with the shadow distance, 40,
        // in w.
        const TMatrix& world = light.pNode->worldMatrix;
        const std::vector<TVector> expected = {
            TVector(1, 2, 3, 40), TVector(-world.m[8], -world.m[9], -world.m[10], 6), light.colors[0],
            light.colors[1],      light.lighting[0], light.lighting[1],
            shadows ? light.lighting[2] : TVector(0, 0, 0, 1), light.shadowChannel[0],
            light.shadowChannel[1], light.colors[2], light.colors[3], light.shading[0], light.shading[1]};
        for (size_t v = 0; v < expected.size(); ++v)
        {
            // x, y, z and w lie next to each other, so a pointer to x can walk the four
            // components. The tolerance covers the rounding of the 90 degree turn.
            const float* got = &g_LightSettings[v].x;
            const float* want = &expected[v].x;
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(got[c], want[c], 1e-5f)
                    << "kind " << kind << " shadows " << shadows << " vector " << v << "." << c;
        }
        // The second light of its loop.
        EXPECT_EQ(g_LightSettings[LightSettings::ForwardLightNumber].x, 1.0f);
        lightManager->SetArray(TLight::TypeId, nullptr, 0);
    }
    g_ShadowManager->enabled = shadowsWere;
}

// Keeps the pointer it is given instead of the data, so a test can check that the plug-in passes
// the global block itself.
class TVectorParameter : public TShaderParameter
{
public:
    void SetVectorArray(int newCount, const float* vectors) override
    {
        count = newCount;
        first = vectors;
    }
    int count = 0;
    const float* first = nullptr;
};

// Keeps a copy of the vectors written.
class TCopyingParameter : public TShaderParameter
{
public:
    // The copy is made during the call, so the checks do not depend on how long the memory passed
    // in stays valid.
    void SetVectorArray(int count, const float* vectors) override
    {
        block.assign(reinterpret_cast<const TVector*>(vectors), reinterpret_cast<const TVector*>(vectors) + count);
    }
    std::vector<TVector> block;
};

// A registry of its own for a test, put back at the test's end however it
// ends, and the light settings' shader parameter plug-in it holds.
struct TLightSettingsPlugin
{
    // The initialiser saves the old registry before the body replaces the global. The plug-in
    // pointer comes from the new registry, so it is meant for use while this object lives.
    TLightSettingsPlugin() : previous(g_PluginRegistry)
    {
        g_PluginRegistry = TrackedNew<TPluginRegistry>();
        plugin = static_cast<TShaderParameterPlugin*>(
            g_PluginRegistry->Find(TName("TShaderParameterPlugin"), TName("TLightSettings")));
    }
    ~TLightSettingsPlugin()
    {
        TrackedDelete(g_PluginRegistry);
        g_PluginRegistry = previous;
    }
    TPluginRegistry* previous;
    TShaderParameterPlugin* plugin = nullptr;
};

TEST_F(TForwardRenderingTest, ThePluginWritesTheWholeBlock)
{
    TLightSettingsPlugin light;
    ASSERT_NE(light.plugin, nullptr);
    TVectorParameter parameter;
    // This test activates no camera, so the block goes out as it stands: 20 vectors, starting at
    // the global array and not at a copy.
    light.plugin->SetParameter(nullptr, nullptr, &parameter, nullptr, nullptr);
    EXPECT_EQ(parameter.count, 20);
    EXPECT_EQ(parameter.first, &g_LightSettings[0].x);
}

// With a camera active the block also carries the light's direction (vector
// 1, made of unit length) and position (vector 0) in that camera's view
// space, which the camera's world matrix takes back to the world's.
TEST_F(TForwardRenderingTest, ThePluginAddsTheLightInTheActiveCamerasViewSpace)
{
    TLightSettingsPlugin light;
    ASSERT_NE(light.plugin, nullptr);
    TNode eye;
    // The world matrix is written directly, with x and z of the position in elements 12 and 14, so
    // UpdateMatrices has to bring the camera up to date before it is used.
    eye.worldMatrix.SetRotationXYZ(20.0f, 90.0f, 0.0f);
    eye.worldMatrix.m[12] = 1.0f;
    eye.worldMatrix.m[14] = 5.0f;
    TCamera camera;
    ActivateCamera(camera, eye);
    camera.UpdateMatrices();
    // The cases overwrite these two vectors of the global block, so they are restored at the end.
    const TVector saved[2] = {g_LightSettings[0], g_LightSettings[1]};

    // unit is the direction scaled to length 1: (0, -2, 0) has length 2 and gives (0, -1, 0), and
    // (3, 0, 4) has length 5 and gives (0.6, 0, 0.8). The w values, such as 40 and 0.5, carry
    // other data and must not reach the view-space vectors.
    const struct
    {
        TVector position, direction, unit;
    } cases[] = {
        {TVector(1.0f, 2.0f, 3.0f, 40.0f), TVector(0.0f, -2.0f, 0.0f, 0.5f), TVector(0.0f, -1.0f, 0.0f, 0.0f)},
        {TVector(-4.0f, 0.0f, 5.0f, 0.0f), TVector(3.0f, 0.0f, 4.0f, 1.0f), TVector(0.6f, 0.0f, 0.8f, 0.0f)},
        // No direction: none in view space either, not a division by zero.
        {TVector(0.0f, 0.0f, 0.0f, 0.0f), TVector(0.0f, 0.0f, 0.0f, 1.0f), TVector(0.0f, 0.0f, 0.0f, 0.0f)},
    };
    for (const auto& c : cases)
    {
        g_LightSettings[0] = c.position;
        g_LightSettings[1] = c.direction;
        TCopyingParameter parameter;
        light.plugin->SetParameter(nullptr, nullptr, &parameter, nullptr, nullptr);
        ASSERT_EQ(parameter.block.size(), 20u);
        // The vectors below ViewDirection must come through exactly equal; the view-space pair is
        // added behind them.
        for (int v = 0; v < LightSettings::ViewDirection; ++v)
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ((&parameter.block[v].x)[i], (&g_LightSettings[v].x)[i]) << v << "." << i;

        const TVector direction = parameter.block[LightSettings::ViewDirection];
        const TVector position = parameter.block[LightSettings::ViewPosition];
        EXPECT_EQ(direction.w, 0.0f);
        EXPECT_EQ(position.w, 1.0f);
        // Taking the results back to the world spares the test a second view-space calculation. A
        // direction has w = 0 and is only rotated, while a position has w = 1 and is moved as
        // well.
        const TVector worldDirection = camera.world.RotateVector(direction);
        const TVector worldPosition = camera.world.TransformPoint(position);
        for (int i = 0; i < 3; ++i)
        {
            // The position gets the wider tolerance of the two, since its larger numbers and the
            // translation add rounding.
            EXPECT_NEAR((&worldDirection.x)[i], (&c.unit.x)[i], 1e-5f) << i;
            EXPECT_NEAR((&worldPosition.x)[i], (&c.position.x)[i], 1e-4f) << i;
        }
    }

    g_LightSettings[0] = saved[0];
    g_LightSettings[1] = saved[1];
    // The camera is a local, so it is deactivated before it goes out of scope.
    cameras->SetActiveCamera(nullptr);
}

} // namespace
