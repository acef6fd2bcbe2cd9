/*
 * Drives one imposter through the fixture's render queue and its imposters object, then reads back
 * what was stored. The fade decides whether the imposter sits in the normal queue and which alpha
 * its quads carry; the quads collect until DrawImposters empties them. The link tests add three
 * nodes and let LinkMeshes turn byte offsets into mesh pointers, which has to happen before
 * SetMeshFade can reach a mesh's settings.
 */
#include "engine/render/imposters/TImposter.h"

#include "ImposterFixture.h"
#include "core/cluster/TClassDescription.h"
#include "core/math/TBox.h"
#include "engine/render/meshes/TMesh.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

class TImposterTest : public ImposterTest
{
protected:
    void SetUp() override
    {
        ImposterTest::SetUp();
        LoadData(2);
        shader = &AddShader("Shader_imposter_test", "Imposter");
    }
    void TearDown() override
    {
        // The imposter is a member and outlives this call, so it leaves its queue before the base
        // fixture is torn down.
        imposter.SetRenderQueue(nullptr);
        ImposterTest::TearDown();
    }

    TImposter imposter;
    TRecordingShader* shader = nullptr;
};

TEST_F(TImposterTest, TheClassHasItsNamesSlotsAndDescription)
{
    EXPECT_EQ(imposter.typeName, TName("TRenderObject"));
    EXPECT_EQ(imposter.kindName, TName("TImposter"));
    EXPECT_EQ(imposter.pImposterData, nullptr);
    EXPECT_EQ(imposter.meshFade, -1.0f);
    EXPECT_EQ(imposter.CastsShadow(), 1);
    const TClassDescription& description = TImposter::GetDescription();
    EXPECT_EQ(description.GetTypeId(), 45);
    EXPECT_NE(description.GetPrototype(), nullptr);
    EXPECT_EQ(description.GetFieldCount(), 5);
    EXPECT_STREQ(description.GetField(4).name, "TImposter::pImposterData");
    EXPECT_EQ(TImposterData::GetDescription().GetTypeId(), 44);
    EXPECT_EQ(TImposterData::GetDescription().GetFieldCount(), 3);

    data[1].bounds.AddPoint(TVector(-1, 0, -1));
    data[1].bounds.AddPoint(TVector(1, 4, 1));
    // The comparison below is by address: the imposter must hand out the data's own box, and a
    // copy with equal corners would fail.
    imposter.pImposterData = &data[1];
    EXPECT_EQ(imposter.GetBoundingBox(), &data[1].bounds);
}

TEST_F(TImposterTest, SetFadeJoinsTheNormalQueueOnceAndLeavesAtZero)
{
    struct TCase
    {
        float fade, second;
        float storedFade, storedSecond;
        int queued;
    };
    // The rows share one imposter, so each starts from the state the previous one left. A positive
    // fade is stored times 1.3 and capped at 1: 0.5 gives 0.65, 0.8 gives 1.04 and so 1. The
    // second value is clamped to 0..1. A fade of zero or less only leaves the queue, which is why
    // 0.39 and 0.0 stay from the third row.
    const TCase cases[] = {
        {0.5f, 0.25f, 0.65f, 0.25f, 1},
        {0.8f, 2.0f, 1.0f, 1.0f, 1},
        {0.3f, -1.0f, 0.39f, 0.0f, 1},
        {0.0f, 0.5f, 0.39f, 0.0f, 0},
        {-1.0f, 0.5f, 0.39f, 0.0f, 0},
        {1.0f, 0.5f, 1.0f, 0.5f, 1},
    };
    for (const TCase& c : cases)
    {
        imposter.SetFade(c.fade, c.second);
        EXPECT_FLOAT_EQ(imposter.fade, c.storedFade) << c.fade;
        EXPECT_FLOAT_EQ(imposter.secondFade, c.storedSecond) << c.fade;
        EXPECT_EQ(imposter.queued, c.queued) << c.fade;
        // The queue pointer remains set after leaving, so membership shows in the queued flag and
        // the list ends, not here.
        EXPECT_EQ(imposter.pRenderQueue, &normal);
        EXPECT_EQ(normal.lObject.pFirst, c.queued ? &imposter : nullptr) << c.fade;
        EXPECT_EQ(normal.lObject.pLast, c.queued ? &imposter : nullptr) << c.fade;
    }
}

TEST_F(TImposterTest, AFadeOfHalfQueuesAlphaFactor065)
{
    imposter.pImposterData = &data[1];
    imposter.color[3] = 1.0f;
    imposters->SetPendingShader(shader, 0);
    // A fade of 0.5 is stored as 0.65, and 0.65 * 255 = 165.75 is cut to 165; rounding would give
    // 166.
    for (const auto& [fade, alpha] : {std::pair{0.5f, 165}, {0.8f, 255}, {0.9f, 255}})
    {
        imposter.SetFade(fade, 0.0f);
        imposter.Render(shader);
        imposter.RenderInstanced();
        // Fatal on a mismatch, because the loop below reads quads 0 and 1.
        ASSERT_EQ(imposters->GetQueuedCount(), 2);
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(imposters->GetQueuedQuad(i)->vertices[5].color[3], alpha) << fade;
            EXPECT_EQ(imposters->GetQueuedQuad(i)->vertices[0].dataIndex, 1);
        }
        // Drawing has to empty the queued quads, or the next round would find four instead of two.
        imposters->DrawImposters(shader, 0);
    }
}

TEST_F(TImposterTest, WithoutDataNothingIsQueuedAndTheBoxIsEmpty)
{
    imposters->SetPendingShader(shader, 0);
    imposter.SetFade(1.0f, 1.0f);
    imposter.Render(shader);
    imposter.RenderInstanced();
    EXPECT_EQ(imposters->GetQueuedCount(), 0);
    ASSERT_NE(imposter.GetBoundingBox(), nullptr);
    EXPECT_TRUE(imposter.GetBoundingBox()->IsEmpty());
}

class TImposterLinkTest : public TImposterTest
{
protected:
    void SetUp() override
    {
        TImposterTest::SetUp();
        for (int i = 0; i < 4; ++i)
            meshes.emplace_back();
        // Node 0: a light-like object first, then two meshes; node 1: one
        // mesh; node 2: none.
        nodes[0].AddObject(&other);
        nodes[0].AddObject(&meshes[0]);
        nodes[0].AddObject(&meshes[1]);
        nodes[1].AddObject(&meshes[2]);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, meshes before nodes, so without this the nodes
        // would outlive objects they still point to.
        nodes[0].DeleteObject(&other);
        nodes[0].DeleteObject(&meshes[0]);
        nodes[0].DeleteObject(&meshes[1]);
        nodes[1].DeleteObject(&meshes[2]);
        TImposterTest::TearDown();
    }
    // Links are byte distances from the start of the node block, not indices.
    static int32_t Offset(int index) { return static_cast<int32_t>(index * sizeof(TNode)); }

    TNode nodes[3];
    TNodeObject other{TName("TLight")};
    std::deque<TMesh> meshes;
};

TEST_F(TImposterLinkTest, LinkMeshesFindsTheFirstRenderObjectOfEachNode)
{
    imposter.linkCount = 3;
    imposter.aLinkOffset[0] = Offset(0);
    imposter.aLinkOffset[1] = Offset(1);
    imposter.aLinkOffset[2] = Offset(2);
    // A leftover value makes the reset to -1 visible; after it, the next fade of 0 or more counts
    // as a change.
    imposter.meshFade = 0.5f;
    imposter.LinkMeshes(nodes, 3);
    EXPECT_EQ(imposter.meshFade, -1.0f);
    // The count covers links, not meshes found: node 2 has no mesh and still takes a slot, holding
    // null.
    EXPECT_EQ(imposter.linkedCount, 3);
    EXPECT_EQ(imposter.aLinked[0], &meshes[0]);
    EXPECT_EQ(imposter.aLinked[1], &meshes[2]);
    EXPECT_EQ(imposter.aLinked[2], nullptr);
}

TEST_F(TImposterLinkTest, BadLinkCountsAndOffsetsGiveNoLinks)
{
    struct TCase
    {
        const char* what;
        int32_t offset;
    };
    // A usable offset is a whole multiple of the node size within the three nodes. Each bad one
    // keeps its slot but leaves it null.
    const TCase cases[] = {
        {"inside a node", Offset(1) + 4},
        {"past the block", Offset(3)},
        {"negative", -Offset(1)},
        {"far away", 0x7FFFFFF0},
    };
    for (const TCase& c : cases)
    {
        imposter.linkCount = 1;
        imposter.aLinkOffset[0] = c.offset;
        imposter.LinkMeshes(nodes, 3);
        EXPECT_EQ(imposter.linkedCount, 1) << c.what;
        EXPECT_EQ(imposter.aLinked[0], nullptr) << c.what;
    }
    // A count above the array's capacity is cut to MaxLinks, and a negative one becomes 0.
    imposter.linkCount = 1000;
    for (int i = 0; i < TImposter::MaxLinks; ++i)
        imposter.aLinkOffset[i] = Offset(1);
    imposter.LinkMeshes(nodes, 3);
    EXPECT_EQ(imposter.linkedCount, TImposter::MaxLinks);
    EXPECT_EQ(imposter.aLinked[TImposter::MaxLinks - 1], &meshes[2]);
    imposter.linkCount = -5;
    imposter.LinkMeshes(nodes, 3);
    EXPECT_EQ(imposter.linkedCount, 0);
}

TEST_F(TImposterLinkTest, SetMeshFadeWritesTheLinkedSettingsOnlyOnChange)
{
    imposter.linkCount = 2;
    imposter.aLinkOffset[0] = Offset(0);
    // Node 2 has no mesh, so this link is null and SetMeshFade must pass over it.
    imposter.aLinkOffset[1] = Offset(2);
    imposter.LinkMeshes(nodes, 3);

    imposter.SetMeshFade(0.25f);
    EXPECT_EQ(meshes[0].settings.vectors[3].w, 0.0f);
    EXPECT_EQ(meshes[0].settings.vectors[4].w, 0.25f);
    EXPECT_EQ(meshes[0].settings.vectors[5].y, 0.01f);
    // The same value again writes nothing.
    meshes[0].settings.vectors[4].w = 9.0f;
    // The planted 9.0 tells a skipped write from a repeated one, which would put 0.25 back.
    imposter.SetMeshFade(0.25f);
    EXPECT_EQ(meshes[0].settings.vectors[4].w, 9.0f);
    imposter.SetMeshFade(0.75f);
    EXPECT_EQ(meshes[0].settings.vectors[4].w, 0.75f);
    EXPECT_EQ(imposter.meshFade, 0.75f);
    // Unlinked meshes keep their construction values.
    EXPECT_EQ(meshes[1].settings.vectors[4].w, 1.0f);
    EXPECT_EQ(meshes[1].settings.vectors[5].y, 0.5f);
}

} // namespace
