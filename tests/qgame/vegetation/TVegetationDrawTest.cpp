// Drawing clusters: the fading of quads and meshes, the cull, the replay
// within a frame, the imposter list and the full-detail pool.
#include "VegetationFixture.h"

#include "engine/render/materials/TShader.h"

#include <cmath>

namespace {

// Walks the linked list of variables and compares identifiers as TNames; gives null when none
// matches.
TVariable* FindVariable(const char* identifier)
{
    for (TVariable* variable = TVariable::First(); variable; variable = variable->next)
        if (TName(variable->identifier) == TName(identifier))
            return variable;
    return nullptr;
}

// near 10 and far 50 (the distance factor stays 1 without a worker step),
// one prop-data record of one mesh in the proxy's queue.
class VegetationDrawTest : public VegetationTest
{
protected:
    // Sets the fading distances that the numbers in these tests rest on; the 40 is the span from
    // 10 to 50. The old value is saved first, since the variable outlives the test.
    void SetUp() override
    {
        VegetationTest::SetUp();
        distance = FindVariable("imposter_distance");
        ASSERT_NE(distance, nullptr);
        saved = distance->value;
        distance->SetFloat4(10.0f, 40.0f, 50.0f, 1.0f);
        AddRecord(1, &queue);
        AttachRecords();
        NextFrame();
    }
    void TearDown() override
    {
        // Null when the lookup in SetUp failed: there is nothing to restore then.
        if (distance)
            distance->value = saved;
        VegetationTest::TearDown();
    }
    // Without a queue of its own a call draws for the fixture's queue, where the meshes of record
    // 0 are.
    void Draw(TVegetationCluster& cluster, TRenderQueue* drawn = nullptr, bool noImposters = false)
    {
        vegetation->DrawCluster(&cluster, drawn ? drawn : &queue, noImposters, nullptr);
    }
    // Reads the copy of the instances that drawing writes to; 0 is invisible and 255 opaque.
    static uint8_t QuadAlpha(const TVegetationCluster& cluster, int k)
    {
        return cluster.instances.pointer[k].vertices[0].color[3];
    }

    TVariable* distance = nullptr;
    TVariableValue saved;
};

// One distance along x and what drawing a single instance there must give.
struct TFadeCase
{
    float distance;
    uint8_t quadAlpha;
    bool fading;
    // -1: not drawn in full detail.
    float meshAlpha;
};

// A quad's alpha rises linearly over the span: at 30 it is (30 - 10) / 40 * 255 = 127.5, cut to
// 127. The mesh is still whole there, half faded at 60 and gone at 80, so the two overlap while
// one takes over from the other.
TEST_F(VegetationDrawTest, QuadsFadeInBetweenNearAndFarWhileMeshesFadeOutLater)
{
    const TFadeCase cases[] = {
        {10.0f, 0, true, 1.0f},
        {30.0f, 127, true, 1.0f},
        {60.0f, 255, false, 0.5f},
        {80.0f, 255, false, -1.0f},
    };
    for (const TFadeCase& c : cases)
    {
        meshData.draws.clear();
        TVegetationCluster& cluster = AddCluster({Instance(TVector(c.distance, 0.0f, 0.0f), 0)}, 100.0f);
        Draw(cluster);
        EXPECT_EQ(QuadAlpha(cluster, 0), c.quadAlpha) << c.distance;
        EXPECT_EQ(cluster.fadingCount, c.fading ? 1 : 0) << c.distance;
        if (c.meshAlpha < 0.0f)
        {
            EXPECT_TRUE(meshData.draws.empty()) << c.distance;
            continue;
        }
        ASSERT_EQ(meshData.draws.size(), 1u) << c.distance;
        const TVegetationTestMeshData::TDraw& draw = meshData.draws[0];
        EXPECT_FLOAT_EQ(draw.color.w, c.meshAlpha) << c.distance;
        EXPECT_FLOAT_EQ(draw.color.x, 0x60 / 255.0f);
        EXPECT_FLOAT_EQ(draw.color.z, 0x20 / 255.0f);
        EXPECT_FLOAT_EQ(draw.world.m[12], c.distance);
    }
    // The counts add up over the loop, as no new frame starts in it: the instances at 10, 30 and
    // 60 are in, the one at 80 is not.
    EXPECT_EQ(vegetation->GetFullDetailCount(), 3);
    EXPECT_EQ(vegetation->GetPoolUsed(), 3);
}

TEST_F(VegetationDrawTest, AClusterBeyondFarMakesEveryQuadOpaqueAgain)
{
    TVegetationCluster& cluster = AddCluster({Instance(TVector(0.0f, 0.0f, 0.0f), 0)});
    Draw(cluster);
    EXPECT_EQ(cluster.fadingCount, 1);
    // Without a new frame the second call would only replay the first and leave the quad's alpha
    // at 0.
    NextFrame();
    PlaceCamera(TVector(100.0f, 0.0f, 0.0f));
    Draw(cluster);
    EXPECT_EQ(cluster.fadingCount, 0);
    EXPECT_EQ(QuadAlpha(cluster, 0), 255);
}

TEST_F(VegetationDrawTest, AClusterAt3000AfterTheFactorIsDrawnAndOneJustBeyondIsNot)
{
    // The farthest place whose distance times 0.9 is still 3000.
    float at = 3333.0f;
    // Steps one float at a time from 3333 (2999.7 after the factor) to the last value that still
    // passes. It uses the same length and product as the limit is stated in, so that rounding
    // cannot blur the edge.
    while (TVector::Length(TVector(std::nextafter(at, 4000.0f), 0.0f, 0.0f)) * 0.9f <= 3000.0f)
        at = std::nextafter(at, 4000.0f);
    TVegetationCluster& inside = AddCluster({Instance(TVector(0.0f, 0.0f, 0.0f), 0)});
    // Only the box is moved and the instance stays at the origin, so the cull is seen to go by the
    // box.
    inside.boxA.centre = TVector(at, 0.0f, 0.0f, 0.0f);
    TVegetationCluster& beyond = AddCluster({Instance(TVector(0.0f, 0.0f, 0.0f), 0)});
    beyond.boxA.centre = TVector(std::nextafter(at, 4000.0f), 0.0f, 0.0f, 0.0f);
    Draw(inside);
    Draw(beyond);
    EXPECT_EQ(inside.frameStamp, timer.GetUpdateCount());
    // A culled cluster is not stamped with the frame and keeps its initial -1.
    EXPECT_EQ(beyond.frameStamp, -1);
}

TEST_F(VegetationDrawTest, ASecondProxyInTheFrameReplaysTheFullDetailList)
{
    // The instance at 80 is too far for full detail, so the list to replay holds those at 5 and
    // 60, in that order.
    TVegetationCluster& cluster = AddCluster(
        {Instance(TVector(5.0f, 0.0f, 0.0f), 0), Instance(TVector(80.0f, 0.0f, 0.0f), 0),
         Instance(TVector(60.0f, 0.0f, 0.0f), 0)},
        100.0f);
    Draw(cluster);
    ASSERT_EQ(meshData.draws.size(), 2u);
    // Moving the camera changes nothing until the next frame.
    PlaceCamera(TVector(500.0f, 0.0f, 0.0f));
    Draw(cluster);
    ASSERT_EQ(meshData.draws.size(), 4u);
    EXPECT_FLOAT_EQ(meshData.draws[2].world.m[12], 5.0f);
    EXPECT_FLOAT_EQ(meshData.draws[3].world.m[12], 60.0f);
    // The tolerance is one step of an 8-bit alpha: 0.5 would be 127.5 steps, which a byte cannot
    // hold.
    EXPECT_NEAR(meshData.draws[3].color.w, 0.5f, 1.0f / 255.0f);
    EXPECT_EQ(vegetation->GetFullDetailCount(), 2);

    // The next frame evaluates again, from the new place.
    vegetation->UpdateManager(0.0f);
    NextFrame();
    Draw(cluster);
    // From 500 all three instances are out of range: no draw is added to the four, and the pool is
    // empty again.
    EXPECT_EQ(meshData.draws.size(), 4u);
    EXPECT_EQ(vegetation->GetPoolUsed(), 0);
}

TEST_F(VegetationDrawTest, The1025thClusterIsNotListedButStillDrawnInFullDetail)
{
    TShader shader;
    imposters->SetPendingShader(&shader, 0);
    // A proxy with flag bit 0 keeps its cluster off the list.
    Draw(AddCluster({Instance(TVector(0.0f, 0.0f, 0.0f), 0)}), nullptr, true);
    EXPECT_EQ(imposters->GetRenderObjectCount(), 0);
    meshData.draws.clear();
    // Each cluster holds one instance at the camera, so each call must add one mesh draw, whether
    // or not the imposter list had room for the cluster.
    for (int i = 0; i < TImposterManager::MaxRenderObjects + 1; ++i)
        Draw(AddCluster({Instance(TVector(0.0f, 0.0f, 0.0f), 0)}));
    EXPECT_EQ(imposters->GetRenderObjectCount(), TImposterManager::MaxRenderObjects);
    EXPECT_EQ(meshData.draws.size(), size_t(TImposterManager::MaxRenderObjects + 1));
    // The shader is a local of this test, so the manager's pointer to it is cleared before it
    // goes.
    imposters->SetPendingShader(nullptr, 0);
}

TEST_F(VegetationDrawTest, ARecordWhoseFirstMeshIsInAnotherQueueDrawsNothing)
{
    AddRecord(2, &otherQueue);
    // The second record: its second mesh moves to the drawn queue.
    records[1].aMesh[1]->pRenderQueue = &queue;
    AttachRecords();
    TVegetationCluster& cluster = AddCluster({Instance(TVector(0.0f, 0.0f, 0.0f), 1)});
    Draw(cluster);
    EXPECT_TRUE(meshData.draws.empty());
    Draw(cluster, &otherQueue);
    EXPECT_EQ(meshData.draws.size(), 1u);
}

TEST_F(VegetationDrawTest, TheMeshesOfARecordAreDrawnInOrderAtTheirPlacement)
{
    AddRecord(2, &queue);
    // The mesh's own offset (0, 2, 0) and the instance's place (3, 0, 4) must combine to (3, 2,
    // 4).
    records[1].aMatrix[1].SetRow(3, TVector(0.0f, 2.0f, 0.0f, 1.0f));
    AttachRecords();
    Draw(AddCluster({Instance(TVector(3.0f, 0.0f, 4.0f), 1)}));
    ASSERT_EQ(meshData.draws.size(), 2u);
    EXPECT_FLOAT_EQ(meshData.draws[1].world.m[12], 3.0f);
    EXPECT_FLOAT_EQ(meshData.draws[1].world.m[13], 2.0f);
    EXPECT_FLOAT_EQ(meshData.draws[1].world.m[14], 4.0f);
}

TEST_F(VegetationDrawTest, The4001stFullDetailEntryIsDrawnButNotReplayed)
{
    // One instance more than the pool holds. The last one finds no entry but is drawn and counted
    // all the same, so the first pass gives 4001 draws and the replay 4000.
    std::vector<TImposterQuad> many(TVegetationManager::PoolSize + 1, Instance(TVector(0.0f, 0.0f, 0.0f), 0));
    TVegetationCluster& cluster = AddCluster(many);
    Draw(cluster);
    EXPECT_EQ(meshData.draws.size(), size_t(TVegetationManager::PoolSize + 1));
    EXPECT_EQ(vegetation->GetPoolUsed(), TVegetationManager::PoolSize);
    EXPECT_EQ(vegetation->GetFullDetailCount(), TVegetationManager::PoolSize + 1);
    EXPECT_EQ(LogLinesHolding("error: 4000 full-detail instances in a frame; later ones are not replayed").size(),
              1u);
    meshData.draws.clear();
    Draw(cluster);
    EXPECT_EQ(meshData.draws.size(), size_t(TVegetationManager::PoolSize));
}

TEST_F(VegetationDrawTest, AnInstanceNamingNoRecordIsSkipped)
{
    // Only record 0 exists. The bad instance stands first to show that the loop goes on to the
    // next one.
    TVegetationCluster& cluster =
        AddCluster({Instance(TVector(0.0f, 0.0f, 0.0f), 7), Instance(TVector(1.0f, 0.0f, 0.0f), 0)});
    Draw(cluster);
    EXPECT_EQ(meshData.draws.size(), 1u);
    EXPECT_EQ(LogLinesHolding("error: an instance names prop-data record 7 of 1; such instances are skipped").size(),
              1u);
}

TEST_F(VegetationDrawTest, ARecordsMeshCountIsCutTo8)
{
    AddRecord(8, &queue);
    // Only the count is raised; the record was given eight meshes, so a ninth must not be read.
    records[1].meshCount = 9;
    AttachRecords();
    Draw(AddCluster({Instance(TVector(0.0f, 0.0f, 0.0f), 1)}));
    EXPECT_EQ(meshData.draws.size(), 8u);
    EXPECT_EQ(LogLinesHolding("error: 9 meshes in a prop-data record; the first 8 are drawn").size(), 1u);
}

TEST_F(VegetationDrawTest, AnAreaDrawsItsMeshesAtItsNodeOnlyWhileVegetationIsEnabled)
{
    MakeAreas(9);
    TVegetationArea& area = areas[0];
    // The count is one above the four slots, which are all filled with the same mesh below.
    area.meshCount = 5;
    for (int i = 0; i < TVegetationArea::MaxMeshes; ++i)
        area.aMesh[i] = records[0].aMesh[0];
    areaNodes[0].worldMatrix.SetRow(3, TVector(7.0f, 0.0f, 0.0f, 1.0f));
    area.Render(nullptr);
    EXPECT_TRUE(meshData.draws.empty());
    // Until a range is applied vegetation is disabled and Render draws nothing, which the check
    // above relies on.
    vegetation->ApplyRange(20.0f);
    area.Render(nullptr);
    ASSERT_EQ(meshData.draws.size(), 4u);
    EXPECT_FLOAT_EQ(meshData.draws[0].world.m[12], 7.0f);
    EXPECT_EQ(LogLinesHolding("error: 5 meshes in an area; the first 4 are drawn").size(), 1u);
}

} // namespace
