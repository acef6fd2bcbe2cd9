// The overlays of scene objects: the mesh list with its keys, the light
// list with its shapes, the prop pools and the shadow-map thumbnails.
#include "DebugFixture.h"
#include "engine/input/TInputManager.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/scene/TLightManager.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/meshes/TMeshData.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/props/TPropData.h"
#include "engine/render/props/TPropManager.h"
#include "engine/render/shadows/TShadowManager.h"

#include <memory>

namespace {

// More than the 40 rows drawn at once, so the list has to scroll, and few enough that a second
// page down from index 40 would overshoot the last index, 44.
constexpr int MeshCount = 45;

// Serves a fixed array in place of the manager's own meshes. The index is not checked here, so the
// overlay itself has to stay within 0 to 44.
class TListedMeshes : public TMeshManager
{
public:
    int GetMeshCount() override { return MeshCount; }
    TMesh* GetMesh(int index) override { return &meshes[index]; }
    TMesh meshes[MeshCount];
};

// Fills the mesh list with 45 named entries that share one mesh data, and registers five keys the
// tests press one frame at a time. The tests never ask the overlay for its selection: they read it
// back from the colour of the drawn rows.
class DebugMeshTest : public DebugManagerTest
{
protected:
    void SetUp() override
    {
        DebugManagerTest::SetUp();
        previousMeshes = g_MeshManager;
        g_MeshManager = list.get();
        data.name = TName("box");
        for (int i = 0; i < MeshCount; ++i)
        {
            // With this flag cleared the nodes read as enabled from the start; the first test
            // asserts that before it relies on the rows.
            meshNodes[i].flags &= ~TNode::FlagDeferred;
            meshNodes[i].name = TName(("mesh" + std::to_string(i)).c_str());
            list->meshes[i].pNode = &meshNodes[i];
            list->meshes[i].pMeshData = &data;
        }
        previousInput = g_InputManager;
        input = TrackedNew<TInputManager>();
        g_InputManager = input;
        // The manager gets the addresses of fixture members, which outlive it because TearDown
        // deletes it.
        for (TDebugKey* key : {&up, &down, &pageUp, &pageDown, &space})
            input->AddInput(key);
        Set(TDebugSwitch::InfoMesh, 1);
    }
    void TearDown() override
    {
        // The global is put back before the manager is deleted, so it never points at a freed
        // object.
        g_InputManager = previousInput;
        TrackedDelete(input);
        g_MeshManager = previousMeshes;
        DebugManagerTest::TearDown();
    }
    // One frame with the key pressed in it.
    void FrameWith(TDebugKey& key)
    {
        // The flag is set for exactly one frame. Left on, the next plain Frame() would count as
        // another press and move the selection again.
        key.flags = TInput::FlagPressed;
        Frame();
        key.flags = 0;
    }
    // Finds the selection as the first text drawn in blue, so it holds only while no other row
    // uses that colour. An empty string means that no row was blue.
    std::string Selected() const
    {
        for (const TDebugCall& call : canvas.Of("Text"))
            if (call.color == TDebugCanvas::Blue)
                return call.text;
        return "";
    }

    std::unique_ptr<TListedMeshes> list = std::make_unique<TListedMeshes>();
    TNode meshNodes[MeshCount];
    TMeshData data;
    TMeshManager* previousMeshes = nullptr;
    TInputManager* input = nullptr;
    TInputManager* previousInput = nullptr;
    TDebugKey up{"Up"};
    TDebugKey down{"Down"};
    TDebugKey pageUp{"PgUp"};
    TDebugKey pageDown{"PgDn"};
    TDebugKey space{"Space"};
};

TEST_F(DebugMeshTest, FortyRowsFromTheFirstShownWithTheSelectionInBlue)
{
    ASSERT_TRUE(meshNodes[0].IsEnabled());
    Frame();
    const std::vector<TDebugCall> rows = canvas.Of("Text");
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(rows[0].text, "0 mesh0 (box)");
    EXPECT_EQ(rows[0].color, TDebugCanvas::Blue);
    EXPECT_EQ(rows[0].x, 100.0f);
    EXPECT_EQ(rows[0].y, 50.0f);
    EXPECT_EQ(rows[39].text, "39 mesh39 (box)");
    // Rows stand 20 apart, so the fortieth is at 50 + 780 = 830; entries 40 to 44 are not drawn
    // yet.
    EXPECT_EQ(rows[39].y, 50.0f + 20.0f * 39);
    // The press takes effect before the rows are drawn, so the selection can be read after the
    // same frame.
    FrameWith(down);
    EXPECT_EQ(Selected(), "1 mesh1 (box)");
    FrameWith(up);
    // The second press finds the selection already at 0 and must leave it there instead of
    // wrapping round to 44.
    FrameWith(up);
    EXPECT_EQ(Selected(), "0 mesh0 (box)");
}

TEST_F(DebugMeshTest, PageDownNearTheEndStopsAtTheLastIndex)
{
    // A page is 40 entries: 0 + 40 = 40. To keep row 40 visible the window of 40 moves by one and
    // shows 1 to 40.
    FrameWith(pageDown);
    EXPECT_EQ(Selected(), "40 mesh40 (box)");
    // The list follows: the selection is its last row.
    EXPECT_EQ(canvas.Of("Text").front().text, "1 mesh1 (box)");
    // 40 + 40 = 80 lies past the end and is held at 44, with the window ending there too.
    FrameWith(pageDown);
    EXPECT_EQ(Selected(), "44 mesh44 (box)");
    EXPECT_EQ(canvas.Of("Text").back().text, "44 mesh44 (box)");
    // A full page back from the held index, 44 - 40 = 4, and not a return to the 40 it came from.
    FrameWith(pageUp);
    EXPECT_EQ(Selected(), "4 mesh4 (box)");
}

TEST_F(DebugMeshTest, SpaceHidesTheSelectedNodeAndTheSelectionMovesOn)
{
    FrameWith(down);
    FrameWith(space);
    // Space switches off the scene node itself, not merely its row in the list.
    EXPECT_FALSE(meshNodes[1].IsEnabled());
    // One more frame is drawn before the selection is read, so the test does not depend on whether
    // it moves on within the frame of the key press or in the next.
    Frame();
    EXPECT_EQ(Selected(), "2 mesh2 (box)");
    for (const TDebugCall& call : canvas.Of("Text"))
        EXPECT_NE(call.text, "1 mesh1 (box)");
    // Moving up steps over the hidden entry.
    FrameWith(up);
    Frame();
    EXPECT_EQ(Selected(), "0 mesh0 (box)");
}

// Lends a light manager up to eight lights, each with a node of its own at the origin. A test
// fills in the lights it needs, hands them over with Place and reads the drawn calls after a
// frame.
class DebugLightTest : public DebugManagerTest
{
protected:
    void SetUp() override
    {
        DebugManagerTest::SetUp();
        previousLights = g_LightManager;
        g_LightManager = lightManager.get();
        for (TNode& node : lightNodes)
        {
            node.flags &= ~TNode::FlagDeferred;
            node.worldMatrix = TMatrix(1.0f);
        }
        Set(TDebugSwitch::LightsDebug, 1);
    }
    void TearDown() override
    {
        // The lights are members of the fixture, so the manager is detached from them before it is
        // taken out of use.
        lightManager->SetArray(TLight::TypeId, nullptr, 0);
        g_LightManager = previousLights;
        DebugManagerTest::TearDown();
    }
    // Gives the first count lights their nodes and lists exactly those. The arrays hold eight
    // entries and count is not checked against that.
    void Place(int count)
    {
        for (int i = 0; i < count; ++i)
            lights[i].pNode = &lightNodes[i];
        lightManager->SetArray(TLight::TypeId, lights, count);
    }

    std::unique_ptr<TLightManager> lightManager = std::make_unique<TLightManager>();
    TLightManager* previousLights = nullptr;
    TLight lights[8];
    TNode lightNodes[8];
};

TEST_F(DebugLightTest, OneLinePerLightWithItsKindAndPackedColour)
{
    for (int i = 0; i < 7; ++i)
        lights[i].kind = i;
    // Replaces the 6 from the loop with a kind beyond the six named ones, to reach the "unknown"
    // text.
    lights[6].kind = 9;
    // In the packed word 0.5 becomes 7f: 0.5 * 255 = 127.5 is cut to 127, not rounded up to 80.
    // Blue stands above green there, hence 7f before 00.
    lights[0].colors[0] = TVector(1.0f, 0.0f, 0.5f, 1.0f);
    lights[0].castsShadow = 1;
    lightNodes[0].name = TName("sun");
    Place(7);
    Frame();
    const std::vector<TDebugCall> texts = canvas.Of("Text");
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0].font, "Arial 10");
    EXPECT_EQ(texts[0].x, 280.0f);
    EXPECT_EQ(texts[0].y, 200.0f);
    // Only the name, kind, colour and shadow flag are set by the test. The other numbers are the
    // start values of TLight, so changing one of those changes this line.
    const std::string expected = "sun(" + std::string(lightNodes[0].GetPath()) +
                                 ") ambient colff7f00ff rng1.0 pow1.00 int1.00 sh1 shb0.100 shrng300.0 shspl4";
    EXPECT_EQ(texts[0].text, expected);
    const char* kinds[] = {"ambient", "directional", "point", "spot", "area", "volume", "unknown"};
    for (int i = 0; i < 7; ++i)
    {
        // The search includes the bracket before the kind and the word after it, so a kind's name
        // inside a node name or path cannot match.
        EXPECT_NE(texts[i].text.find(std::string(") ") + kinds[i] + " col"), std::string::npos) << texts[i].text;
        EXPECT_EQ(texts[i].y, 200.0f + 20.0f * i);
        // None is flagged: all blue, no shapes.
        EXPECT_EQ(texts[i].color, TDebugCanvas::Blue);
    }
    EXPECT_TRUE(canvas.Of("FlatArrow").empty());
    EXPECT_TRUE(canvas.Of("Line3D").empty());
}

TEST_F(DebugLightTest, ShapesOnlyForEnabledFlaggedLights)
{
    lights[0].kind = TLight::KindDirectional;
    // The overlay takes this field as the mark for drawing a light's shapes. Lights 0 and 1 are
    // marked and enabled, light 2 is marked but switched off, and light 3 is enabled but not
    // marked.
    lights[0].reserved = 1;
    lights[1].kind = TLight::KindSpot;
    lights[1].reserved = 1;
    lights[1].cone[0] = 0.5f;
    lights[1].cone[1] = 0.8f;
    lights[1].shadowDistance = 10.0f;
    lights[2].kind = TLight::KindDirectional;
    lights[2].reserved = 1;
    lightNodes[2].Enable(TNode::Off, TNode::Own);
    lights[3].kind = TLight::KindSpot;
    Place(4);
    Frame();
    const std::vector<TDebugCall> texts = canvas.Of("Text");
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].color, TDebugCanvas::White);
    EXPECT_EQ(texts[1].color, TDebugCanvas::White);
    // Failing either condition is enough for blue: light 2 lacks the enabled node, light 3 the
    // mark.
    EXPECT_EQ(texts[2].color, TDebugCanvas::Blue);
    EXPECT_EQ(texts[3].color, TDebugCanvas::Blue);
    const uint32_t shape = TColor(0.0f, 0.149f, 0.6f, 1.0f).Pack();
    // The directional light's pairs of arrows and the spot light's two.
    const std::vector<TDebugCall> arrows = canvas.Of("FlatArrow");
    // Two belong to the spot light, which leaves ten, or five pairs, for the directional light.
    // The switched-off directional light would add ten more.
    ASSERT_EQ(arrows.size(), 12u);
    for (const TDebugCall& arrow : arrows)
        EXPECT_EQ(arrow.color, shape);
    EXPECT_EQ(arrows[0].text, "0.400000");
    EXPECT_EQ(arrows[11].text, "0.250000");
    // Two outlines of two 74-step cross-sections and four lines to the
    // apex: the spot light alone.
    EXPECT_EQ(canvas.Of("Line3D").size(), 2u * 2u * 74u + 4u);
}

TEST_F(DebugLightTest, APointLightInFrontOfTheCameraIsMarkedWithItsRange)
{
    TDebugDevice device;
    TDeviceManager* previous = g_DeviceManager;
    g_DeviceManager = &device;
    cameras.SetActiveCamera(&cameras.cameras[0]);
    lights[0].kind = TLight::KindPoint;
    lights[0].reserved = 1;
    lights[0].shadowDistance = 5.0f;
    // Elements 12 to 14 hold the translation, so this puts the light 10 ahead on the view axis and
    // the other one 10 behind.
    lightNodes[0].worldMatrix.m[14] = 10.0f;
    lights[1].kind = TLight::KindPoint;
    lights[1].reserved = 1;
    lightNodes[1].worldMatrix.m[14] = -10.0f;
    Place(2);
    Frame();
    // Put back before the first ASSERT, which could leave the test early with the global pointing
    // at a local device.
    g_DeviceManager = previous;
    const std::vector<TDebugCall> circles = canvas.Of("Circle");
    ASSERT_EQ(circles.size(), 2u);
    // A light on the view axis lands in the middle of the 1280 by 720 screen.
    EXPECT_FLOAT_EQ(circles[0].x, 640.0f);
    EXPECT_FLOAT_EQ(circles[0].y, 360.0f);
    // The first circle is the light's marker with a fixed size; the second one depends on range
    // and distance.
    EXPECT_EQ(circles[0].text, "4.000000");
    EXPECT_EQ(circles[0].color, TColor(0.0f, 0.149f, 0.6f, 1.0f).Pack());
    // The range across the view: 5 at 10 ahead is half the half-width.
    EXPECT_NEAR(std::stof(circles[1].text), 320.0f, 0.01f);
    EXPECT_EQ(circles[1].color, TColor(0.5f, 0.5f, 0.5f, 1.0f).Pack());
    // Four ticks and two diagonal strokes; nothing for the light behind.
    EXPECT_EQ(canvas.Of("Line").size(), 6u);
}

TEST_F(DebugManagerTest, PropPoolsInColumnsColouredByTheirCounts)
{
    std::unique_ptr<TPropManager> props = std::make_unique<TPropManager>();
    TPropManager* previous = g_PropManager;
    g_PropManager = props.get();
    // Leaves room for three rows: 143 - 50 = 93, and rows 9 apart from 75 fall on 75, 84 and 93.
    // The next, at 102, is too low.
    canvas.height = 75.0f + 50.0f + 9.0f * 2;
    TPropDataPool pools[5];
    const char* names[5] = {"rock", "stump", "log", "bush", "fern"};
    const int inView[5] = {3, 1, 0, 2, 1};
    for (int i = 0; i < 5; ++i)
    {
        pools[i].name = TName(names[i]);
        pools[i].instanceCount = 3;
        pools[i].inView = inView[i];
    }
    props->SetArray(TPropDataPool::TypeId, pools, 5);
    Set(TDebugSwitch::InfoProp, 1);
    Frame();
    // The pools are local, so the manager lets go of them before the checks, any of which may end
    // the test.
    props->SetArray(TPropDataPool::TypeId, nullptr, 0);
    g_PropManager = previous;
    const TDebugCall* rock = canvas.FindText("0 rock");
    const TDebugCall* stump = canvas.FindText("1 stump");
    const TDebugCall* log = canvas.FindText("2 log");
    const TDebugCall* bush = canvas.FindText("3 bush");
    const TDebugCall* fern = canvas.FindText("4 fern");
    ASSERT_TRUE(rock && stump && log && bush && fern);
    EXPECT_EQ(rock->font, "Arial 10");
    EXPECT_EQ(rock->color, TDebugCanvas::Blue);
    EXPECT_EQ(stump->color, TDebugCanvas::White);
    EXPECT_EQ(log->color, TDebugCanvas::Black);
    const uint32_t grey = TColor(160.0f / 255.0f, 160.0f / 255.0f, 160.0f / 255.0f, 1.0f).Pack();
    EXPECT_EQ(bush->color, TDebugCanvas::White);
    // Fern has the same counts as stump, 1 in view of 3, yet another colour: for partly visible
    // pools the place in the list matters too, white at 1 and 3, grey at 4.
    EXPECT_EQ(fern->color, grey);
    EXPECT_EQ(fern->y, 84.0f);
    EXPECT_EQ(rock->x, 10.0f);
    EXPECT_EQ(rock->y, 75.0f);
    EXPECT_EQ(log->y, 93.0f);
    // The fourth row would pass the height less 50: a new column.
    EXPECT_EQ(bush->x, 260.0f);
    EXPECT_EQ(bush->y, 75.0f);
}

TEST_F(DebugManagerTest, ShadowMapsShowThreeThumbnailsOnlyWithTheirMaps)
{
    std::unique_ptr<TShadowManager> shadows = std::make_unique<TShadowManager>();
    TShadowManager* previous = g_ShadowManager;
    g_ShadowManager = shadows.get();
    Set(TDebugSwitch::ShadowDebug, 1);
    // With the switch on but no targets there is nothing to show, and the overlay must cope with
    // the null pointers.
    Frame();
    EXPECT_TRUE(canvas.Of("Image").empty());
    TDebugTarget map;
    TDebugTarget masks[2];
    shadows->pShadowTarget = &map;
    shadows->aMask[0] = &masks[0];
    shadows->aMask[1] = &masks[1];
    Frame();
    // The targets are declared after the manager and so are destroyed before it; clearing the
    // pointers keeps it from holding dead ones.
    shadows->pShadowTarget = nullptr;
    shadows->aMask[0] = shadows->aMask[1] = nullptr;
    g_ShadowManager = previous;
    const std::vector<TDebugCall> images = canvas.Of("Image");
    ASSERT_EQ(images.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        // Each thumbnail is 384 by 216, three tenths of the screen both ways, side by side along
        // the bottom edge: 720 - 216 = 504.
        EXPECT_FLOAT_EQ(images[i].x, 384.0f * i);
        EXPECT_FLOAT_EQ(images[i].x1, 384.0f * (i + 1));
        EXPECT_FLOAT_EQ(images[i].y, 504.0f);
        EXPECT_FLOAT_EQ(images[i].y1, 720.0f);
    }
}

} // namespace
