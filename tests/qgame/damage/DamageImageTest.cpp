/*
 * Takes the damage scene through saving, unloading and loading a cluster image, then compares the
 * loaded actors with the arrays the managers now hold.
 */
#include "ClusterImage.h"
#include "DamageFixture.h"
#include "NodeChildLinks.h"

// A level's image carries the actors with their nodes and prop: every
// pointer comes back relocated into the loaded arrays.
TEST_F(DamageTest, AnImageCarriesTheActorsWithTheirNodes)
{
    // Kept for TearDown, which deletes the node manager and restores this pointer once nodeManager
    // is set.
    previousNodes = g_NodeManager;
    nodeManager = TrackedNew<TNodeManager>();
    g_NodeManager = nodeManager;
    // SetUp built the table before this node manager existed, and the GetType call below needs the
    // link type in it.
    g_Cluster->__BuildTypeTable();
    std::vector<TNodeLink> links;
    MoveChildrenIntoLinks(nodes, links);
    TClusterManager* linkArray = g_Cluster->GetType(TNodeLink::TypeId).manager;
    linkArray->SetArray(TNodeLink::TypeId, links.data(), static_cast<int32_t>(links.size()));
    nodeManager->SetArray(TNode::TypeId, nodes, NodeCount);
    std::vector<uint8_t> image = SaveClusterImage({nodeManager, linkArray, propManager, damage});
    g_Cluster->__Unload();
    ASSERT_EQ(g_Cluster->Load(image.data(), image.size(), 0), 0) << LogText();

    ASSERT_EQ(damage->GetActorCount(), 2);
    TDamageActor& actor = *damage->GetActor(0);
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    ASSERT_EQ(nodeManager->GetArray(TNode::TypeId, &base, &count, &description), 0);
    ASSERT_EQ(count, NodeCount);
    TNode* loaded = static_cast<TNode*>(base);
    // Guards the checks below: with the fixture's own array still in place they would pass without
    // a relocation.
    EXPECT_NE(loaded, nodes);
    EXPECT_EQ(actor.pNode, &loaded[Hinge]);
    EXPECT_EQ(actor.aNode[2], &loaded[Stage2]);
    EXPECT_EQ(actor.aNode1[0], &loaded[Second0]);
    EXPECT_EQ(actor.aImpactNode[0], &loaded[Impact]);
    EXPECT_EQ(actor.stageCount, 3);
    EXPECT_EQ(actor.thresholds[1], 0.33f);
    EXPECT_EQ(loaded[Hinge].FindObject(TName("TDamageActor", 0)), &actor);
    // The search climbs from the loaded hinge over the arm to the crate, so the parent links must
    // have survived as well.
    EXPECT_EQ(TDamageActor::FindProp(actor.pNode), propManager->GetProp(0));
}
