// Cascaded directional shadows: split distances, caster lists per split and
// their reuse, the passes of each split and the spare camera.
#include "ShadowFixture.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

// Adds a standard sun, a row of casters and probes for the projection passes to the shadow
// fixture. The tests change a single value of this setup and look at what the next Frame does.
class ShadowDirectionalTest : public ShadowTest
{
protected:
    // A directional light high above, looking down, with three splits.
    TLight& AddSun()
    {
        // With three splits, a range of 300 and half of it for fading, the expected numbers below
        // are easy to follow: fade values of 150 and 300, and bias in steps of 0.1.
        TLight& sun = AddLight(TLight::KindDirectional, DownFrom(0.0f, 100.0f, 0.0f));
        sun.splitCount = 3;
        sun.shadowRange = 300.0f;
        sun.fadeFraction = 0.5f;
        sun.depthBiasStep = 0.1f;
        return sun;
    }
    // Casters every 5 units in front of the camera, far past the range.
    void AddRowOfCasters()
    {
        // Places 80 casters from z = 0 to 395, so that each split finds some and lists are never
        // empty for lack of objects.
        for (int z = 0; z < 400; z += 5)
            AddCaster(0.0f, 0.0f, static_cast<float>(z));
    }
    // Vectors 3 and 4 at every projection quad.
    void RecordProjectionVectors()
    {
        // The vectors are shared by all splits and change from pass to pass, so they are copied at
        // the moment of each projection quad. Reading them after the frame would show only the
        // last values.
        journal.onCall = [this](const std::string& call) {
            if (call.rfind("Canvas.DrawFullScreenQuad(Projection", 0) != 0)
                return;
            v3.push_back(g_ShadowParameters.vectors[3]);
            v4.push_back(g_ShadowParameters.vectors[4]);
        };
    }
    // Counts activations of the shadow target, one for each split that draws its casters.
    int BufferPasses() const { return static_cast<int>(journal.Matching("Shadow RT.Activate").size()); }
    // Sets the override; 0 leaves the choice to the light's own splitCount.
    void SetSplits(int count) { Variable("shadow.map.splits")->SetValue(TVariableValue::Int(count)); }

    std::vector<TVector> v3;
    std::vector<TVector> v4;
};

TEST_F(ShadowDirectionalTest, SplitDistancesMixLogarithmicAndUniform)
{
    // Four splits have five borders, so the array needs one element more than the count.
    float d[5];
    shadow.splitWeight = 1.0f;
    g_ShadowManager->splitWeight = 1.0f;
    // With weight 1 the borders grow by a constant factor: the fourth root of 256 / 1 is 4, giving
    // 1, 4, 16, 64, 256.
    TShadowManager::_ComputeSplits(d, 4, 1.0f, 256.0f);
    const float logarithmic[5] = {1.0f, 4.0f, 16.0f, 64.0f, 256.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(d[i], logarithmic[i], 1e-3f) << i;

    // With weight 0 the steps are equal: (257 - 1) / 4 = 64. The weight is set through the
    // variable this time, which also checks that the variable reaches the manager.
    Variable("shadow.map.splitweight")->SetValue(TVariableValue::Float(0.0f));
    TShadowManager::_ComputeSplits(d, 4, 1.0f, 257.0f);
    const float uniform[5] = {1.0f, 65.0f, 129.0f, 193.0f, 257.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(d[i], uniform[i], 1e-3f) << i;
}

TEST_F(ShadowDirectionalTest, SplitsRunFromTheNearPlaneToTheNearerOfFarPlaneAndShadowDistance)
{
    AddSun();
    AddRowOfCasters();
    PublishLights();
    RecordProjectionVectors();
    Frame();
    // Three splits; the rest of the view range takes no shadow and gets no
    // pass.
    ASSERT_EQ(v3.size(), 3u);
    // x and y of vector 3 hold the start and end of a split, so the first starts at the near plane
    // and the last ends at the shadow distance.
    EXPECT_EQ(v3[0].x, 1.0f);
    EXPECT_EQ(v3[2].y, 300.0f);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(v3[i].z, 150.0f);
        EXPECT_EQ(v3[i].w, 300.0f);
        // The bias grows with the split: 0.1, 0.2, 0.3. The value in z is the size of one texel of
        // a 512 map.
        EXPECT_NEAR(v4[i].x, 0.1f * static_cast<float>(i + 1), 1e-6f);
        EXPECT_EQ(v4[i].z, 1.0f / 512.0f);
    }

    // A camera far plane inside the shadow distance ends the last split.
    cameraManager.cameras[0].farClip = 200.0f;
    // The recorded vectors pile up across frames, so they are emptied before the second one is
    // counted.
    v3.clear();
    Frame();
    ASSERT_EQ(v3.size(), 3u);
    EXPECT_EQ(v3[2].y, 200.0f);
}

TEST_F(ShadowDirectionalTest, TheSplitCountComesFromTheLightOrTheOverrideLimitedToFour)
{
    AddSun();
    AddRowOfCasters();
    PublishLights();
    // Pairs of override and expected passes: 0 takes the light's 3, 2 is used as it is, 9 is cut
    // to 4 and -3 is raised to 1.
    const std::pair<int, int> cases[] = {{0, 3}, {2, 2}, {9, 4}, {-3, 1}};
    for (const auto& [override, passes] : cases)
    {
        SetSplits(override);
        Frame();
        EXPECT_EQ(BufferPasses(), passes) << override;
    }
    SetSplits(0);
    lights[0].splitCount = 0;
    Frame();
    EXPECT_EQ(BufferPasses(), 1) << "a light's count of 0 is limited too";
}

TEST_F(ShadowDirectionalTest, OnlySplitsWithCastersDrawAndEachPassIsCaptured)
{
    AddSun();
    // A single caster falls into the middle split only, so the other two have nothing to draw.
    AddCaster(0.0f, 0.0f, 10.0f);
    PublishLights();
    JournalCaptures();
    Frame();
    const Calls story = Story();
    Calls passes;
    // Keeps only the calls that frame or make up a pass and leaves out the rest of the frame's
    // journal, so unrelated state calls do not break the comparison.
    for (const std::string& call : story)
    {
        if (call.rfind("Capture(", 0) == 0 || call.rfind("Canvas.DrawFullScreenQuad", 0) == 0 ||
            call.rfind("Caster.Render", 0) == 0 || call.rfind("Canvas.SetApertureSize", 0) == 0 ||
            call.rfind("Canvas.ResetAperture", 0) == 0)
            passes.push_back(call);
    }
    EXPECT_EQ(passes, (Calls{
                          "Canvas.SetApertureSize(512,512,0)",
                          "Caster.Render",
                          "Capture(Directional shadow buffer (split 1),Buffer)",
                          "Canvas.ResetAperture",
                          "Canvas.DrawFullScreenQuad(Projection[0=Position 1=Temp3 3=Shadow RT])",
                          "Capture(Directional shadow projection,Projection)",
                          "Canvas.ResetAperture",
                      }));
    // Splits count from 0, as in the capture name "split 1".
    EXPECT_EQ(shadow.aSplit[0].casters.Count(), 0);
    EXPECT_EQ(shadow.aSplit[1].casters.Count(), 1);
    EXPECT_EQ(shadow.aSplit[2].casters.Count(), 0);
}

TEST_F(ShadowDirectionalTest, CasterListsAreKeptWhileNothingMovesNoticeably)
{
    AddSun();
    AddRowOfCasters();
    PublishLights();
    Frame();
    // One gather for each of the three splits. The later figures grow by 3 whenever the lists are
    // rebuilt and stay the same when they are reused.
    EXPECT_EQ(shadow.splitGathers, 3);

    // Half a unit to the side, turned by about 8 degrees.
    TMatrix turned(1.0f);
    turned.SetRotationY(8.0f);
    turned.SetRow(3, TVector(0.5f, 5.0f, -20.0f, 1.0f));
    cameraNodes[0].SetLocalTransform(turned, TName());
    cameraManager.SetActiveCamera(&cameraManager.cameras[0]);
    Frame();
    EXPECT_EQ(shadow.splitGathers, 3);

    // A camera 1.5 units to the side is past the tolerance that 0.5 stayed within, so all three
    // lists are gathered again: 3 + 3 = 6.
    cameraNodes[0].SetLocalTransform(Translation(1.5f, 5.0f, -20.0f), TName());
    cameraManager.SetActiveCamera(&cameraManager.cameras[0]);
    Frame();
    EXPECT_EQ(shadow.splitGathers, 6);

    // The light turning past the threshold rebuilds them too.
    TMatrix tilted = DownFrom(0.0f, 100.0f, 0.0f);
    TMatrix tilt(1.0f);
    // Two degrees are enough for the light, while the camera's 8 degrees above were not enough:
    // the two have separate thresholds.
    tilt.SetRotationZ(2.0f);
    lights[0].pNode->SetLocalTransform(TMatrix::Multiply(tilted, tilt), TName());
    Frame();
    EXPECT_EQ(shadow.splitGathers, 9);
}

TEST_F(ShadowDirectionalTest, ClusterLoadAndUnloadEmptyTheLists)
{
    AddSun();
    AddRowOfCasters();
    PublishLights();
    // Each event gets its own frame beforehand, so its lists are filled when it comes. The second
    // round also shows that emptied lists fill again.
    for (const std::function<void()>& event :
         std::vector<std::function<void()>>{[this] { shadow.OnClusterLoad(); }, [this] { shadow.OnClusterUnload(); }})
    {
        Frame();
        ASSERT_GT(shadow.aSplit[0].casters.Count(), 0);
        event();
        for (const TShadowManager::TSplit& split : shadow.aSplit)
        {
            EXPECT_EQ(split.valid, 0);
            EXPECT_EQ(split.casters.Count(), 0);
        }
    }
}

TEST_F(ShadowDirectionalTest, TheSpareCameraStandsAtTheLightAndGoesBackAfterwards)
{
    TLight& sun = AddSun();
    AddCaster(0.0f, 0.0f, 10.0f);
    PublishLights();
    TCamera& spare = cameraManager.cameras[0];
    const TMatrix before = cameraNodes[0].localMatrix;
    bool sawLight = false;
    // The camera is borrowed only while casters draw, so its state has to be looked at from inside
    // the frame.
    journal.onCall = [&](const std::string& call) {
        // Row 3 of the matrix holds the position, so m[13] is the height, 100 as for the light.
        // m[9] is the y part of row 2, the viewing direction, and -1 means straight down.
        if (call == "Caster.Render")
            sawLight = cameraManager.pActiveCamera == &spare && cameraNodes[0].worldMatrix.m[13] == 100.0f &&
                       spare.world.m[9] == -1.0f;
    };
    Frame();
    EXPECT_TRUE(sawLight);
    EXPECT_EQ(cameraManager.pActiveCamera, &spare);
    // Compared exactly and not within a tolerance: the matrices must be put back as they were,
    // since small errors would add up frame after frame.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(cameraNodes[0].localMatrix.m[i], before.m[i]) << i;
        EXPECT_EQ(cameraNodes[0].worldMatrix.m[i], before.m[i]) << i;
        EXPECT_EQ(spare.world.m[i], before.m[i]) << i;
    }
    (void)sun;

    // Drawing through camera 1, camera 0 still goes back.
    cameraManager.SetActiveCamera(&cameraManager.cameras[1]);
    Frame();
    EXPECT_EQ(cameraManager.pActiveCamera, &cameraManager.cameras[1]);
    // Height 5 is where the fixture's camera 0 stands, not the light's 100.
    EXPECT_EQ(cameraNodes[0].worldMatrix.m[13], 5.0f);
}

TEST_F(ShadowDirectionalTest, TheSplitMatrixMapsTheCastersIntoTheMap)
{
    AddSun();
    AddCaster(0.0f, 0.0f, 10.0f);
    PublishLights();
    TMatrix drawing(1.0f);
    // Takes the matrix while the caster draws, when it is the one that maps into the shadow map.
    journal.onCall = [&](const std::string& call) {
        if (call == "Caster.Render")
            drawing = g_ShadowParameters.matrix;
    };
    Frame();
    // The caster's centre lands inside the orthographic box, depth 0..1.
    const TVector p = drawing.TransformPoint(TVector(0.0f, 0.0f, 10.0f, 1.0f));
    // An orthographic projection leaves w at 1, so the coordinates are compared without a divide.
    EXPECT_GE(p.x, -1.0f);
    EXPECT_LE(p.x, 1.0f);
    EXPECT_GE(p.y, -1.0f);
    EXPECT_LE(p.y, 1.0f);
    EXPECT_GE(p.z, 0.0f);
    EXPECT_LE(p.z, 1.0f);
}

// A camera looking straight down has no side to the world's up; its own
// side axis spans the split, so the corners stay finite and apart.
TEST_F(ShadowDirectionalTest, SplitCornersOfACameraLookingStraightDown)
{
    TCamera& camera = cameraManager.cameras[1];
    camera.verticalAngle = 60.0f;
    camera.horizontalAngle = 80.0f;
    camera.world = TMatrix(1.0f);
    // Up points along world z and the view along negative y, while row 0 keeps the x axis as the
    // side. Deriving the side from the view and the world's up would give a zero vector here.
    camera.world.SetRow(1, TVector(0.0f, 0.0f, 1.0f, 0.0f));
    camera.world.SetRow(2, TVector(0.0f, -1.0f, 0.0f, 0.0f));
    camera.world.SetRow(3, TVector(0.0f, 50.0f, 0.0f, 1.0f));
    TVector corners[8];
    TShadowManager::_GetSplitCorners(camera, corners, 1.0f, 20.0f);
    for (const TVector& corner : corners)
    {
        EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y) && std::isfinite(corner.z));
    }
    // The far corners lie 20 below the camera, spread across x and z.
    EXPECT_FLOAT_EQ(corners[4].y, 30.0f);
    // Corners 4 and 5 differ along the side axis and 4 and 6 along the up axis; a collapsed side
    // would bring the first pair together.
    EXPECT_GT(std::fabs(corners[4].x - corners[5].x), 1.0f);
    EXPECT_GT(std::fabs(corners[4].z - corners[6].z), 1.0f);
}

} // namespace
