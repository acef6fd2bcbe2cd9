/*
 * Runs a lens flare manager through whole frames against a recording canvas, mesh and device, then
 * checks the vertices, shaders, textures and occlusion queries those frames leave behind. Each
 * drawing test first sets up its flares, then calls Load, then Frame. Recorded draws and journal
 * calls pile up from frame to frame, so a test either clears them or counts on from the earlier
 * ones. Occlusion results arrive a frame late, which is why several tests run one frame before
 * they judge visibility. The last test builds flares through the content function instead.
 */
#include "LensFlareFixture.h"

#include "core/math/TColor.h"

#include <string>
#include <vector>

namespace {

using TLensFlareManagerTest = LensFlareTest;

TEST_F(TLensFlareManagerTest, AFlareWithoutTestIsDrawnAtFullSizeInItsColour)
{
    TRecordingTexture texture("sprite");
    TLensFlare& flare = AddFlare(TVector(0.0f, 0.0f, 10.0f));
    flare.pTexture = &texture;
    flare.color = TColor(1.0f, 0.5f, 0.25f, 1.0f);
    flare.width = 2.0f;
    Load();
    // Dropping the calls made by Load makes entry 0 of the journal the first call of the frame
    // itself.
    journal.Clear();
    Frame();

    EXPECT_EQ(journal.calls.at(0), "Canvas.Flush");
    ASSERT_EQ(Mesh().draws.size(), 1u);
    const TRecordedDraw& draw = Mesh().draws[0];
    EXPECT_EQ(draw.shader, "kind10");
    EXPECT_EQ(draw.texture, "sprite");
    ASSERT_EQ(draw.vertices.size(), 6u);
    // Camera-facing: A = (-1, 0, 0), B = (0, -1, 0).
    const float expected[6][5] = {{2, -1, 10, 0, 1}, {-2, -1, 10, 1, 1}, {-2, 1, 10, 1, 0},
                                  {2, -1, 10, 0, 1}, {-2, 1, 10, 1, 0},  {2, 1, 10, 0, 0}};
    // The six vertices form two triangles over four corners: 0 and 3 are the same corner, and so
    // are 2 and 4. The first corner is the centre minus 2 x A plus 1 x B, so (0, 0, 10) becomes
    // (2, -1, 10). Only the width was set, so the y extent keeps its default of 1.
    for (int i = 0; i < 6; ++i)
    {
        const TPosTexColorVertex& v = draw.vertices[i];
        EXPECT_FLOAT_EQ(v.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v.y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v.z, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v.u, expected[i][3]) << i;
        EXPECT_FLOAT_EQ(v.v, expected[i][4]) << i;
        EXPECT_EQ(v.color, TColor(1.0f, 0.5f, 0.25f, 1.0f).ToARGB()) << i;
    }
    // The shader's own texture is back after the draw.
    EXPECT_EQ(flareCanvas.kinds[10]->aTexture[0], &ownTexture);
    // The flare was added without a test size, so it must not cost an occlusion query.
    EXPECT_TRUE(flareDevice.queries.empty());
}

TEST_F(TLensFlareManagerTest, SwitchedOffNothingIsDrawnAndNothingAsked)
{
    AddFlare(TVector(0.0f, 0.0f, 10.0f));
    Load();
    TLensFlareManager::GetEnableVariable().SetInt(0);
    // The journal is cleared after the switch is set, so what it holds afterwards can only come
    // from the frame.
    journal.Clear();
    Frame();
    EXPECT_TRUE(journal.calls.empty());
    EXPECT_TRUE(Mesh().draws.empty());
}

// Visibility moves towards the measured result over the fade times instead of jumping to it.
TEST_F(TLensFlareManagerTest, AHiddenFlareFadesOutAndAnUncoveredOneFadesIn)
{
    TLensFlare& flare = AddFlare(TVector(0.0f, 0.0f, 10.0f), 1.0f);
    flare.fadeInTime = 0.5f;
    flare.fadeOutTime = 0.5f;
    Load();
    Frame();
    // Before the first result the flare counts as visible; the test square
    // went through the canvas with the occlusion shader.
    EXPECT_FLOAT_EQ(flare.visibility, 1.0f);
    ASSERT_EQ(flareDevice.queries.size(), 1u);
    EXPECT_EQ(journal.IndexOf("Device.CreateRenderQuery(4,-1)") >= 0, true);
    EXPECT_EQ(journal.Matching("Canvas.DrawTexturedVertices(6,occlusion)").size(), 1u);
    // The test square is drawn at the flare's own depth, z = 10, so the scene's depth decides how
    // many of its pixels pass.
    ASSERT_EQ(flareCanvas.squares.size(), 1u);
    EXPECT_FLOAT_EQ(flareCanvas.squares[0][0].z, 10.0f);

    // No pixel passes from here on. Forty frames are more than the 0.5 fade needs, and visibility
    // has to stop at exactly 0 rather than go below it.
    flareDevice.pixels = 0;
    for (int i = 0; i < 40; ++i)
        Frame();
    EXPECT_FLOAT_EQ(flare.visibility, 0.0f);

    // A count this large makes the measured fraction full however big the square is on screen.
    flareDevice.pixels = 1u << 30;
    // Switching the flare off and on again must keep its visibility. A reset to 1 would make a
    // covered flare flash up when its cluster is enabled.
    flare.OnEnable(0);
    flare.OnEnable(1);
    EXPECT_FLOAT_EQ(flare.visibility, 0.0f);
    // The bounds fit an even fade with frames of 1/60 second: 29 steps of (1/60) / 0.5 add up to
    // 29/30, about 0.967.
    for (int i = 0; i < 29; ++i)
        Frame();
    EXPECT_LT(flare.visibility, 1.0f);
    EXPECT_GT(flare.visibility, 0.9f);
    // Two more frames would carry the sum past 1, so the exact comparison also shows that
    // visibility is capped there.
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(flare.visibility, 1.0f);
    // One query the whole time.
    EXPECT_EQ(flareDevice.queries.size(), 1u);
}

TEST_F(TLensFlareManagerTest, ZeroFadeTimesJumpToTheMeasuredFraction)
{
    // Both fade times stay at their defaults here, so a new result has to take effect within a
    // single frame.
    TLensFlare& flare = AddFlare(TVector(0.0f, 0.0f, 10.0f), 1.0f);
    Load();
    // This frame issues the query; the count set after it is what the next frame reads.
    Frame();
    flareDevice.pixels = 0;
    Frame();
    EXPECT_FLOAT_EQ(flare.visibility, 0.0f);
    // The sprite shrinks to nothing with its visibility.
    EXPECT_FLOAT_EQ(Mesh().draws.back().vertices[0].x, 0.0f);
    flareDevice.pixels = 1u << 30;
    Frame();
    EXPECT_FLOAT_EQ(flare.visibility, 1.0f);
}

// Above fullCone the flare has full alpha, below zeroCone none, and between them alpha is (d -
// zeroCone) / (fullCone - zeroCone).
TEST_F(TLensFlareManagerTest, ConesScaleTheFlareLinearlyBetweenFullAndZero)
{
    struct TConeCase
    {
        float fullCone;
        float zeroCone;
        float alpha;
    };
    // The flare faces the camera: d = 1.
    const TConeCase cases[] = {{-1.0f, -1.0f, 1.0f}, {0.5f, 0.0f, 1.0f},  {1.5f, 1.2f, 0.0f},
                               {2.0f, 0.0f, 0.5f},   {3.0f, 0.5f, 0.2f}};
    // With d fixed at 1, cone values above 1 are what put it below or between the limits. {2, 0}
    // gives (1 - 0) / (2 - 0) = 0.5, {3, 0.5} gives 0.5 / 2.5 = 0.2, and {1.5, 1.2} gives 0
    // because d lies under zeroCone.
    for (const TConeCase& c : cases)
    {
        TLensFlare& flare = AddFlare(TVector(0.0f, 0.0f, 10.0f));
        flare.fullCone = c.fullCone;
        flare.zeroCone = c.zeroCone;
    }
    Load();
    Frame();
    ASSERT_EQ(Mesh().draws.size(), 1u);
    const std::vector<TPosTexColorVertex>& v = Mesh().draws[0].vertices;
    // A flare with alpha 0 still writes its six vertices, collapsed to a point, so flare i starts
    // at vertex 6 * i.
    ASSERT_EQ(v.size(), 6u * std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        // The first corner lies a = width x alpha along -A = +x.
        EXPECT_NEAR(v[6 * i].x, cases[i].alpha, 1e-5f) << i;
        // The top byte of the packed colour is alpha, cut down and not rounded: 0.5 x 255 = 127.5
        // is stored as 127.
        EXPECT_EQ(v[6 * i].color >> 24, static_cast<uint32_t>(cases[i].alpha * 255.0f)) << i;
    }
}

TEST_F(TLensFlareManagerTest, ATestSquareBehindTheCameraSkipsTheFlare)
{
    AddFlare(TVector(0.0f, 0.0f, -10.0f), 1.0f);
    AddFlare(TVector(0.0f, 0.0f, 10.0f));
    Load();
    Frame();
    ASSERT_EQ(Mesh().draws.size(), 1u);
    // No result exists yet in the first frame, so both flares count as visible and give 2 x 6
    // vertices.
    EXPECT_EQ(Mesh().draws[0].vertices.size(), 12u);
    // The result is read now: the square lies behind the camera.
    Frame();
    ASSERT_EQ(Mesh().draws.size(), 2u);
    EXPECT_EQ(Mesh().draws[1].vertices.size(), 6u);
}

// Facing picks the plane of the sprite and blend picks the shader; the value 3 in either one draws
// nothing.
TEST_F(TLensFlareManagerTest, FacingAndBlendModesChooseAxesAndShaders)
{
    struct TModeCase
    {
        int32_t facing;
        int32_t blend;
        const char* shader;
        float first[3];
    };
    const TModeCase cases[] = {
        {0, 0, "kind8", {1, -1, 10}},
        {1, 1, "kind10", {-1, 0, 9}},
        {2, 2, "kind11", {1, 0, 9}},
    };
    for (const TModeCase& c : cases)
    {
        flares.clear();
        nodes.clear();
        AddFlare(TVector(0.0f, 0.0f, 10.0f));
        TLensFlare& flare = AddFlare(TVector(0.0f, 0.0f, 10.0f));
        // The flares before and after the one under test are each silenced by a different mode 3,
        // so six vertices in all must belong to the middle flare.
        flares[0].facingMode = 3;
        flare.facingMode = c.facing;
        flare.blendMode = c.blend;
        AddFlare(TVector(0.0f, 0.0f, 10.0f)).blendMode = 3;
        Load();
        Mesh().draws.clear();
        Frame();
        ASSERT_EQ(Mesh().draws.size(), 1u) << c.facing;
        const TRecordedDraw& draw = Mesh().draws[0];
        EXPECT_EQ(draw.shader, c.shader);
        ASSERT_EQ(draw.vertices.size(), 6u) << "modes 3 draw nothing";
        // The first corner's offset from the centre (0, 0, 10) tells the plane: (1, -1, 0) lies
        // across the view, while (-1, 0, -1) and (1, 0, -1) lie flat in x and z.
        EXPECT_FLOAT_EQ(draw.vertices[0].x, c.first[0]) << c.facing;
        EXPECT_FLOAT_EQ(draw.vertices[0].y, c.first[1]) << c.facing;
        EXPECT_FLOAT_EQ(draw.vertices[0].z, c.first[2]) << c.facing;
    }
}

TEST_F(TLensFlareManagerTest, FlaresBeyondOneRegionAndTextureChangesFlushTheBatch)
{
    // One region holds 3072 vertices, which is 3072 / 6 = 512 flares, so the 513th has to open a
    // second region and a second draw.
    for (int i = 0; i < 513; ++i)
        AddFlare(TVector(0.0f, 0.0f, 10.0f));
    Load();
    Frame();
    ASSERT_EQ(Mesh().draws.size(), 2u);
    EXPECT_EQ(Mesh().draws[0].vertices.size(), 3072u);
    EXPECT_EQ(Mesh().draws[1].vertices.size(), 6u);
    // Both regions share one mesh whose format is set just once.
    EXPECT_EQ(journal.Matching("Mesh.SetFormat(3072,0,24").size(), 1u);

    flares.clear();
    nodes.clear();
    TRecordingTexture first("first");
    TRecordingTexture second("second");
    // The two flares differ only in texture. A draw can bind one texture, so the batch is flushed
    // between them, and draws follow the order of the flares.
    AddFlare(TVector(0.0f, 0.0f, 10.0f)).pTexture = &first;
    AddFlare(TVector(0.0f, 0.0f, 10.0f)).pTexture = &second;
    Load();
    Mesh().draws.clear();
    Frame();
    ASSERT_EQ(Mesh().draws.size(), 2u);
    EXPECT_EQ(Mesh().draws[0].texture, "first");
    EXPECT_EQ(Mesh().draws[1].texture, "second");
    EXPECT_EQ(flareCanvas.kinds[10]->aTexture[0], &ownTexture);

    // The 3072 above is not the batch's default: a plainly constructed batch reports 8000.
    EXPECT_EQ(TQParticleBatch().GetCapacity(), 8000);
}

TEST_F(TLensFlareManagerTest, QueriesAreTheProgramsAndGoBackAtUnload)
{
    AddFlare(TVector(0.0f, 0.0f, 10.0f), 1.0f);
    AddFlare(TVector(0.0f, 0.0f, 20.0f), 1.0f);
    // Words from an image are no queries.
    flares[0].pQuery = reinterpret_cast<TRenderQuery*>(uintptr_t{0x1234});
    flares[1].pQuery = reinterpret_cast<TRenderQuery*>(uintptr_t{0x5678});
    // Load must overwrite these words with null before anything uses them; releasing one as a
    // query would follow a wild address.
    Load();
    EXPECT_EQ(flares[0].pQuery, nullptr);
    EXPECT_EQ(flares[1].pQuery, nullptr);
    Frame();
    EXPECT_EQ(flareDevice.live, 2);
    // Unload gives back one query per flare and nulls the pointers, so nothing can release them a
    // second time.
    manager->OnClusterUnload();
    EXPECT_EQ(flareDevice.live, 0);
    EXPECT_EQ(flares[0].pQuery, nullptr);
    EXPECT_EQ(flares[1].pQuery, nullptr);
}

TEST_F(TLensFlareManagerTest, AFailedLockEndsTheFrameWithOneLineAndTheNextFrameDraws)
{
    AddFlare(TVector(0.0f, 0.0f, 10.0f));
    AddFlare(TVector(0.0f, 0.0f, 10.0f));
    Load();
    Frame();
    ASSERT_EQ(Mesh().draws.size(), 1u);
    // The mesh has no room left: the next lock fails.
    Mesh().written = static_cast<int>(Mesh().storage.size());
    Frame();
    // The failed frame adds no draw, so the count stays at the one from before, and two waiting
    // flares still produce a single log line.
    EXPECT_EQ(Mesh().draws.size(), 1u);
    EXPECT_EQ(LogLines("no batch region could be locked").size(), 1u);
    Mesh().written = 0;
    Frame();
    ASSERT_EQ(Mesh().draws.size(), 2u);
    // Twelve vertices are this frame's two flares alone; nothing is carried over from the frame
    // that failed.
    EXPECT_EQ(Mesh().draws[1].vertices.size(), 12u);
}

TEST_F(TLensFlareManagerTest, TheClassDescriptionRelocatesNodeAndTexture)
{
    TClassDescription& description = TLensFlare::GetDescription();
    EXPECT_EQ(description.GetTypeId(), 117);
    EXPECT_EQ(description.GetObjectSize(), static_cast<int32_t>(sizeof(TLensFlare)));
    const auto* prototype = static_cast<const TLensFlare*>(description.GetPrototype());
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->blendMode, 1);
    EXPECT_FLOAT_EQ(prototype->testSize, 1.0f);
    EXPECT_FLOAT_EQ(prototype->fullCone, -1.0f);
    EXPECT_EQ(prototype->typeName, TName("TLensFlare"));
    // Only the node and the texture are relocated. The query pointer is not among the fields, so a
    // loaded value in it means nothing until Load clears it.
    ASSERT_EQ(description.GetFieldCount(), 2);
    EXPECT_EQ(description.GetField(0).offset, static_cast<int32_t>(offsetof(TLensFlare, pNode)));
    EXPECT_EQ(description.GetField(1).offset, static_cast<int32_t>(offsetof(TLensFlare, pTexture)));
    void* base = nullptr;
    int32_t count = -1;
    TClassDescription* found = nullptr;
    // The manager answers 0 for its own type and 1 for a type it does not hold, for reading and
    // setting alike.
    EXPECT_EQ(manager->GetArray(TLensFlare::TypeId, &base, &count, &found), 0);
    EXPECT_EQ(found, &description);
    EXPECT_EQ(manager->GetArray(116, &base, &count, &found), 1);
    EXPECT_EQ(manager->SetArray(116, nullptr, 0), 1);
}

} // namespace

#include "tools/content/LensFlareContent.h"

namespace {

TEST_F(TLensFlareManagerTest, ContentHangsAFlareOnEveryLampAndOnTheSun)
{
    TNode lampA;
    TNode lampB;
    TNode sun;
    TLensFlareSource lamp;
    lamp.width = 0.5f;
    lamp.fadeInTime = 0.25f;
    TLensFlareSource sunFlare;
    sunFlare.width = 40.0f;
    sunFlare.testSize = 2.0f;
    sunFlare.blendMode = 0;
    TLensFlareContent content;
    TContentError error;
    // The content function hands its flares to the global manager, so the test's own manager
    // stands in for it until the end.
    TLensFlareManager* previous = g_LensFlareManager;
    g_LensFlareManager = manager;
    ASSERT_TRUE(BuildLensFlares("level.txt", {&lampA, &lampB}, lamp, &sun, sunFlare, content, error))
        << error.Format();
    // Two lamps and the sun give three flares, lamps first, which puts the sun's flare at index 2.
    ASSERT_EQ(manager->GetFlareCount(), 3);
    // The link runs both ways: the node lists its flare as an object, and the flare points back to
    // the node.
    for (TNode* node : {&lampA, &lampB, &sun})
    {
        ASSERT_EQ(node->GetObjectCount(), 1);
        EXPECT_EQ(static_cast<TLensFlare*>(node->GetObject(0))->pNode, node);
    }
    EXPECT_FLOAT_EQ(manager->GetFlare(1)->width, 0.5f);
    EXPECT_FLOAT_EQ(manager->GetFlare(1)->fadeInTime, 0.25f);
    EXPECT_FLOAT_EQ(manager->GetFlare(2)->width, 40.0f);
    EXPECT_EQ(manager->GetFlare(2)->blendMode, 0);
    EXPECT_EQ(manager->GetFlare(2)->typeName, TName("TLensFlare"));

    TLensFlareContent refused;
    EXPECT_FALSE(BuildLensFlares("level.txt", {nullptr}, lamp, nullptr, sunFlare, refused, error));
    EXPECT_EQ(error.Format(), "level.txt(0): error: a lens flare has no node");
    lamp.texture = "Texture_missing";
    lamp.line = 7;
    TNode lampC;
    EXPECT_FALSE(BuildLensFlares("level.txt", {&lampC}, lamp, nullptr, sunFlare, refused, error));
    EXPECT_EQ(error.Format(), "level.txt(7): error: no texture has the user id 'Texture_missing'");
    // The manager lets go of the flares before the local content goes out of scope, and only then
    // does the previous manager return.
    manager->SetArray(TLensFlare::TypeId, nullptr, 0);
    g_LensFlareManager = previous;
}

} // namespace
