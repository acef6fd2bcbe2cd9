// Collision meshes: their static actors through node enabling, the cluster
// and state listeners and the manager's end; meshes that become geometries
// of a dynamics body; and the meshes that get no actor.

#include "CollisionMeshFixture.h"
#include "FatalMatcher.h"

#include "ageia/TNxPose.h"
#include "core/stream/TMemoryStream.h"

#include <gtest/gtest.h>

namespace {

class CollisionMeshObjectTest : public CollisionMeshTest
{
protected:
    bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }
    // Counts the actors of the whole scene, dynamic ones included, so a test that also makes a
    // body must allow for the body's actor.
    NxU32 Actors() const { return dynamics->GetScene()->getNbActors(); }
};

TEST_F(CollisionMeshObjectTest, NodeEnablingMakesReleasesAndRemakesTheStaticActor)
{
    TNxCollisionMeshData& data = NewSquareData();
    TNxCollisionMesh& mesh = MakeMesh(data, 1.0f, 2.0f, 3.0f);
    ASSERT_NE(mesh.actor, nullptr);
    EXPECT_FALSE(mesh.actor->isDynamic());
    ASSERT_EQ(mesh.actor->getNbShapes(), 1u);
    EXPECT_EQ(mesh.shape, mesh.actor->getShapes()[0]);
    EXPECT_NE(mesh.shape->isTriangleMesh(), nullptr);
    // The SDK's userData is an untyped pointer, so the lookup passes the kind it expects along
    // with the type. Shape and actor both have to lead back to the same mesh.
    EXPECT_EQ(TNxUserTag::Find<TNxCollisionMesh>(mesh.shape->userData, TNxUserTag::KindCollisionMesh), &mesh);
    EXPECT_EQ(TNxUserTag::Find<TNxCollisionMesh>(mesh.actor->userData, TNxUserTag::KindCollisionMesh), &mesh);
    EXPECT_EQ(mesh.shape->getGroupsMask().bits0, 1u);
    EXPECT_TRUE(mesh.actor->getGlobalPose().t == NxVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Actors(), 1u);

    mesh.pNode->Enable(TNode::Off, TNode::Own);
    EXPECT_EQ(mesh.actor, nullptr);
    // An SDK actor takes its shapes with it when it is released, so a shape pointer kept past this
    // point would dangle.
    EXPECT_EQ(mesh.shape, nullptr);
    EXPECT_EQ(Actors(), 0u);
    mesh.pNode->Enable(TNode::On, TNode::Own);
    ASSERT_NE(mesh.actor, nullptr);
    EXPECT_EQ(Actors(), 1u);

    // Moving the node moves the shape.
    mesh.pNode->SetLocalTransform(Translation(5.0f, 0.0f, 0.0f), TName());
    // This is the shape of the remade actor, so the check also shows that the mesh took up the new
    // shape after the node was enabled again.
    EXPECT_TRUE(mesh.shape->getGlobalPose().t == NxVec3(5.0f, 0.0f, 0.0f));
}

TEST_F(CollisionMeshObjectTest, GroupAndGroupsMaskReachTheActor)
{
    TNxCollisionMesh& mesh = MakeMesh(NewHullData(), 0.0f, 0.0f, 0.0f);
    ASSERT_NE(mesh.shape->isConvexMesh(), nullptr);
    mesh.SetGroup(6);
    // The highest and the lowest bit are set, so a mask narrowed on its way to the shape would
    // show. Compare the geometry of a body, which keeps fewer bits.
    mesh.SetGroupsMask(0x80000001u);
    EXPECT_EQ(mesh.GetGroup(), 6);
    // The SDK keeps a group on the actor and another on the shape, so SetGroup() has to write
    // both.
    EXPECT_EQ(mesh.actor->getGroup(), 6);
    EXPECT_EQ(mesh.shape->getGroup(), 6);
    EXPECT_EQ(mesh.GetGroupsMask(), 0x80000001u);
    EXPECT_EQ(mesh.shape->getGroupsMask().bits0, 0x80000001u);
}

TEST_F(CollisionMeshObjectTest, MeshPairCollisionSwitchesTheActorsIgnorePair)
{
    TNxCollisionMeshData& data = NewHullData();
    TNxCollisionMesh& a = MakeMesh(data, 0.0f, 0.0f, 0.0f);
    TNxCollisionMesh& b = MakeMesh(data, 0.5f, 0.0f, 0.0f);
    NxScene* scene = dynamics->GetScene();
    // The sense is inverted: 0 raises NX_IGNORE_PAIR and 1 clears it. The second call names the
    // meshes the other way round, which shows that the pair has no order.
    collision->EnableMeshPairCollision(&a, &b, 0);
    EXPECT_NE(scene->getActorPairFlags(*a.actor, *b.actor) & NX_IGNORE_PAIR, 0u);
    collision->EnableMeshPairCollision(&b, &a, 1);
    EXPECT_EQ(scene->getActorPairFlags(*a.actor, *b.actor) & NX_IGNORE_PAIR, 0u);
}

// A hull below a body's node becomes the body's convex geometry; a triangle
// mesh does so too, with one warning naming its node.
TEST_F(CollisionMeshObjectTest, AMeshBelowADynamicsBodyBecomesItsGeometry)
{
    TNxDynamicsBody& body = MakeBox(0.0f, 3.0f, 0.0f, 0.5f);
    body.pNode->name = TName("truck");
    TNode& child = MakeNode(0.0f, 0.0f, 0.0f);
    child.name = TName("hull");
    // The parent must be set before the collision mesh is created, because the body is looked for
    // above the mesh's node at that moment. Without a body there the mesh would become static
    // collision.
    child.SetParent(body.pNode);
    TNxCollisionMeshData& hullData = NewHullData();
    TNxCollisionMeshData& squareData = NewSquareData();
    struct Case
    {
        TNxCollisionMeshData* data;
        int32_t kind;
        bool warned;
    };
    // The order matters: the hull has to come first, while the warning is not yet in the log.
    // After the triangle mesh it would be found there, and the hull's check for its absence would
    // fail.
    const Case cases[] = {{&hullData, TDynamicsGeometry::KindConvex, false},
                          {&squareData, TDynamicsGeometry::KindTriangleMesh, true}};
    const std::string warning = "TNxCollisionManager::CreateCollisionMesh(): warning: 'truck/hull': dynamics body "
                                "with triangle mesh collision have have significant performace penalty";
    for (const Case& c : cases)
    {
        // The last argument asks for the mesh to join a body's shapes; bodyOwned tells whether a
        // body was found.
        auto* mesh = static_cast<TNxCollisionMesh*>(collision->CreateCollisionMesh(&child, c.data, 1));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->bodyOwned, 1);
        auto* geometry = static_cast<TNxDynamicsGeometry*>(mesh->GetGeometry());
        ASSERT_NE(geometry, nullptr);
        EXPECT_EQ(geometry->GetKind(), c.kind);
        EXPECT_EQ(geometry->GetBody(), &body);
        EXPECT_EQ(geometry->pCollisionData, c.data);
        // The geometry belongs to the body but keeps the child's node, not the body's.
        EXPECT_EQ(geometry->pNode, &child);
        EXPECT_EQ(Logged(warning), c.warned) << c.kind;

        // Enabling makes no static actor for a mesh owned by a body. Its shape lives in the body's
        // actor, and a static one besides would stand in the same place.
        mesh->OnEnable(1);
        EXPECT_EQ(mesh->actor, nullptr);
        mesh->SetGroup(4);
        mesh->SetGroupsMask(0x10003u);
        EXPECT_EQ(geometry->GetGroup(), 4);
        // The mask goes through to the geometry, which keeps its low bits: 0x10003 loses bit 16
        // and comes back as 3.
        EXPECT_EQ(geometry->GetGroupsMask(), 3);
    }
    // The body's actor and its shapes are made at cluster load, so the SDK shapes can be looked at
    // from here on.
    dynamics->OnClusterLoad();
    ASSERT_NE(body.actor, nullptr);
    // The box that MakeBox gave the body is geometry 0, the hull is 1 and the triangle mesh is 2,
    // which makes three shapes.
    EXPECT_EQ(body.actor->getNbShapes(), 3u);
    EXPECT_NE(static_cast<TNxDynamicsGeometry*>(body.GetGeometry(1))->shape->isConvexMesh(), nullptr);
    EXPECT_NE(static_cast<TNxDynamicsGeometry*>(body.GetGeometry(2))->shape->isTriangleMesh(), nullptr);
}

TEST_F(CollisionMeshObjectTest, TheBodyFlagWithoutABodyMakesStaticCollision)
{
    TNode& node = MakeNode(0.0f, 0.0f, 0.0f);
    auto* mesh = static_cast<TNxCollisionMesh*>(collision->CreateCollisionMesh(&node, &NewHullData(), 1));
    // The request for a body is dropped quietly when there is none: the mesh gets no geometry, is
    // attached to its node and makes a static actor when enabled.
    EXPECT_EQ(mesh->bodyOwned, 0);
    EXPECT_EQ(mesh->GetGeometry(), nullptr);
    EXPECT_EQ(node.FindObject(ClassNames::TCollisionMesh), mesh);
    mesh->OnEnable(1);
    EXPECT_NE(mesh->actor, nullptr);
}

TEST_F(CollisionMeshObjectTest, ClusterListenersAndTheEndKeepActorsInStep)
{
    TNxCollisionMeshData& data = NewHullData();
    TNxCollisionMesh& enabled = MakeMesh(data, 0.0f, 0.0f, 0.0f);
    TNxCollisionMesh& disabled = MakeMesh(data, 3.0f, 0.0f, 0.0f);
    // This releases one actor before the unload, so the unload has to cope with a mesh that has
    // none.
    disabled.pNode->Enable(TNode::Off, TNode::Own);
    collision->OnClusterUnload();
    EXPECT_EQ(enabled.actor, nullptr);
    EXPECT_EQ(Actors(), 0u);

    // The load goes by the state of the nodes: the enabled mesh gets its actor back, while the
    // other waits until its node is enabled.
    collision->OnClusterLoad();
    EXPECT_NE(enabled.actor, nullptr);
    EXPECT_EQ(disabled.actor, nullptr);
    disabled.pNode->Enable(TNode::On, TNode::Own);
    EXPECT_NE(disabled.actor, nullptr);

    collision->EndManager();
    EXPECT_EQ(enabled.actor, nullptr);
    EXPECT_EQ(disabled.actor, nullptr);
    EXPECT_EQ(Actors(), 0u);
}

// Pass 4 of a state load: moved nodes move their shapes, enabled nodes get
// missing actors, disabled nodes lose theirs; earlier passes and saving do
// nothing.
TEST_F(CollisionMeshObjectTest, LoadingAStateBringsActorsInStepAtPass4)
{
    TNxCollisionMeshData& data = NewHullData();
    TNxCollisionMesh& moved = MakeMesh(data, 0.0f, 0.0f, 0.0f);
    TNxCollisionMesh& missing = MakeMesh(data, 3.0f, 0.0f, 0.0f);
    TNxCollisionMesh& disabled = MakeMesh(data, 6.0f, 0.0f, 0.0f);
    // Releasing the actor directly leaves the node enabled, which gives an enabled mesh without an
    // actor.
    missing.__ReleaseActor();
    // The state changes the nodes behind the meshes' backs.
    moved.pNode->worldMatrix = Translation(0.0f, 9.0f, 0.0f);
    // Enable() is bypassed, so the mesh hears nothing and its actor outlives the flag until pass
    // 4.
    disabled.pNode->flags &= ~TNode::FlagEnabled;

    // Passes 0 to 3 must leave the mismatches as they are. The null stream also shows that these
    // calls read and write nothing.
    for (int pass = 0; pass < 4; ++pass)
    {
        EXPECT_EQ(collision->OnLoadState(pass, nullptr), 0);
        EXPECT_EQ(collision->OnSaveState(pass, nullptr), 0);
    }
    EXPECT_EQ(missing.actor, nullptr);
    EXPECT_NE(disabled.actor, nullptr);

    EXPECT_EQ(collision->OnLoadState(4, nullptr), 0);
    EXPECT_TRUE(moved.shape->getGlobalPose().t == NxVec3(0.0f, 9.0f, 0.0f));
    EXPECT_NE(missing.actor, nullptr);
    EXPECT_EQ(disabled.actor, nullptr);
    // Of the three meshes, the moved one keeps its actor, the missing one gains one and the
    // disabled one loses its own, which leaves two.
    EXPECT_EQ(Actors(), 2u);
}

// Meshes that would be built on nothing get no actor or shape, and say so
// naming what is missing.
TEST_F(CollisionMeshObjectTest, MeshesWithoutNodeDataOrSdkMeshGetNoActor)
{
    auto* noNode = static_cast<TNxCollisionMesh*>(collision->CreateCollisionMesh(nullptr, &NewHullData(), 0));
    // There is no node whose enabling could start this, so the actor is asked for directly.
    noNode->__CreateActor();
    EXPECT_EQ(noNode->actor, nullptr);
    EXPECT_TRUE(Logged("TNxCollisionMesh::__CreateActor(): error: a collision mesh without node gets no actor"));

    TNode& bare = MakeNode(0.0f, 0.0f, 0.0f);
    auto* noData = static_cast<TNxCollisionMesh*>(collision->CreateCollisionMesh(&bare, nullptr, 0));
    noData->OnEnable(1);
    EXPECT_EQ(noData->actor, nullptr);
    EXPECT_TRUE(Logged("TNxCollisionMesh::__CreateActor(): error: a collision mesh without mesh data gets no actor"));

    const std::vector<uint8_t> hull = CookedUnitHull();
    // The cooked size is four bytes larger than the record, so the load refuses it. The data still
    // counts as loaded but holds no SDK mesh, which is the third thing that can be missing.
    TNxCollisionMeshData& refused = NewData(TCollisionMeshData::TypeConvex, hull, int32_t(hull.size()) + 4,
                                            uint32_t(hull.size()));
    TNxCollisionMesh& empty = MakeMesh(refused, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(empty.actor, nullptr);
    EXPECT_TRUE(Logged(std::string("TNxCollisionMesh::__CreateActor(): error: '") + empty.pNode->GetPath() +
                       "': mesh data '" + refused.GetNameText() + "' holds no SDK mesh; no actor"));

    TNxDynamicsBody& body = MakeBox(0.0f, 3.0f, 0.0f, 0.5f);
    // Here the mesh sits on the body's own node instead of a child's, and the body is found all
    // the same.
    collision->CreateCollisionMesh(body.pNode, &refused, 1);
    dynamics->OnClusterLoad();
    ASSERT_NE(body.actor, nullptr);
    // One bad geometry does not cost the body its actor. The box gives the single shape, and the
    // refused mesh keeps its place as geometry 1 with a null shape.
    EXPECT_EQ(body.actor->getNbShapes(), 1u);
    EXPECT_EQ(static_cast<TNxDynamicsGeometry*>(body.GetGeometry(1))->shape, nullptr);
    EXPECT_TRUE(Logged(std::string("TNxDynamicsGeometry::_AddShapeDesc(): error: '") + body.pNode->GetPath() +
                       "': mesh data '" + refused.GetNameText() + "' holds no SDK mesh of kind 2"));
}

// A collision manager heard before the dynamics manager makes its actors in
// the scene the dynamics manager then replaces: they are cleared with it,
// and the collision manager's begin says what went wrong.
TEST_F(CollisionMeshObjectTest, CollisionBegunBeforeDynamicsLosesItsActorsWithTheOldScene)
{
    TNxCollisionMesh& mesh = MakeMesh(NewHullData(), 0.0f, 0.0f, 0.0f);
    // Drops the actor that MakeMesh made, so that an actor seen later can come only from the
    // cluster load.
    collision->__ReleaseActors();
    collision->BeginManager();
    EXPECT_TRUE(Logged("TNxCollisionManager::BeginManager(): error: dynamics manager not begun"));
    dynamics->BeginManager();

    // The listeners are called in the order in which the managers began, so here collision runs
    // first, in the old scene.
    g_Cluster->__NotifyLoad();
    // The pointer must be cleared when the old scene goes, or the mesh would hold an actor that no
    // longer exists.
    EXPECT_EQ(mesh.actor, nullptr);
    EXPECT_EQ(Actors(), 0u);
    dynamics->EndManager();
}

TEST_F(CollisionMeshObjectTest, CollisionBegunAfterDynamicsMakesItsActorsInTheNewScene)
{
    TNxCollisionMesh& mesh = MakeMesh(NewHullData(), 0.0f, 0.0f, 0.0f);
    // Dynamics begins first this time, so its listener has replaced the scene before the collision
    // manager makes actors.
    dynamics->BeginManager();
    collision->BeginManager();
    EXPECT_FALSE(Logged("dynamics manager not begun"));

    g_Cluster->__NotifyLoad();
    ASSERT_NE(mesh.actor, nullptr);
    EXPECT_EQ(&mesh.actor->getScene(), dynamics->GetScene());
    EXPECT_EQ(Actors(), 1u);
    dynamics->EndManager();
}

TEST_F(CollisionMeshObjectTest, ArraysAnswerForTheirTypesOnly)
{
    void* base = nullptr;
    // Starting from -1 shows that an empty array still writes its count of 0.
    int32_t count = -1;
    TClassDescription* description = nullptr;
    ASSERT_EQ(collision->GetArray(TCollisionMesh::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(description, &TNxCollisionMesh::GetDescription());
    // A type the manager does not hold is answered with 1, for reading and for setting alike.
    EXPECT_EQ(collision->GetArray(79, &base, &count, &description), 1);
    EXPECT_EQ(collision->SetArray(79, nullptr, 0), 1);

    TNxCollisionMesh& mesh = MakeMesh(NewHullData(), 0.0f, 0.0f, 0.0f);
    ASSERT_EQ(collision->GetArray(TCollisionMesh::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(base, &mesh);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(collision->GetCollisionMeshCount(), 1);
    EXPECT_EQ(collision->GetCollisionMesh(0), &mesh);
    ASSERT_EQ(collision->GetArray(TCollisionMeshData::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(description, &TNxCollisionMeshData::GetDescription());
    // The hull data used above comes from the fixture and is not in the manager's own array, so
    // the count stays 0.
    EXPECT_EQ(collision->GetCollisionMeshDataCount(), 0);
}

using CollisionMeshObjectDeathTest = CollisionMeshObjectTest;

TEST_F(CollisionMeshObjectDeathTest, MeshDataCannotBeCreated)
{
    // Mesh data enters the manager as whole arrays through SetArray() instead, as in the test of
    // the cluster image.
    EXPECT_FATAL(collision->CreateCollisionMeshData(), "TNxCollisionManager::CreateCollisionMeshData",
                 "unimplemented");
}

} // namespace

namespace {

// Mesh data and collision meshes saved in an image with their nodes come
// back relocated; the load makes the actor of the enabled node's mesh, the
// unload releases it and lets go of the records.
TEST_F(CollisionMeshObjectTest, AClusterImageBringsMeshesAndTheirDataBack)
{
    const std::vector<uint8_t> hull = CookedUnitHull();
    TNxCollisionMeshData& source = NewData(TCollisionMeshData::TypeConvex, hull, int32_t(hull.size()),
                                           uint32_t(hull.size()));
    std::vector<TNxCollisionMeshData> dataRecords(1);
    // Copies what is needed to find and read the cooked bytes again. The mesh pointer is left out,
    // so the loaded record has to make its own SDK mesh.
    for (TNxCollisionMeshData& record : dataRecords)
    {
        record.name = TName("hull");
        record.dataType = source.dataType;
        record.cookedSize = source.cookedSize;
        record.repositoryId = source.repositoryId;
        record.offset = source.offset;
        record.size = source.size;
    }
    collision->SetArray(TCollisionMeshData::TypeId, dataRecords.data(), 1);
    // Sized once and not grown afterwards, because the meshes and the node manager keep pointers
    // to these nodes.
    std::vector<TNode> sceneNodes(2);
    for (TNode& node : sceneNodes)
        node.flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
    sceneNodes[1].flags &= ~TNode::FlagEnabled;
    sceneNodes[0].SetLocalTransform(Translation(0, 2, 0), TName());
    for (TNode& node : sceneNodes)
    {
        // The mesh points into dataRecords, the array the manager saves, and not at source. That
        // way the saved reference leads to a record within the same image.
        auto* mesh = static_cast<TNxCollisionMesh*>(collision->CreateCollisionMesh(&node, &dataRecords[0], 0));
        mesh->SetGroupsMask(1);
        mesh->materialIndex = 3;
    }
    nodeManager->SetArray(TNode::TypeId, sceneNodes.data(), 2);
    TMemoryStream stream;
    ASSERT_EQ(g_Cluster->__SaveManagers(&stream, {nodeManager, collision}), 0);
    std::vector<uint8_t> image(stream.GetSize());
    memcpy(image.data(), stream.GetBuffer(0), image.size());
    // The managers let go of the original records before the load, so what they hold afterwards
    // can come only from the image.
    nodeManager->SetArray(TNode::TypeId, nullptr, 0);
    collision->SetArray(TCollisionMeshData::TypeId, nullptr, 0);
    collision->SetArray(TCollisionMesh::TypeId, nullptr, 0);

    // Dynamics is added to the cluster before collision begins, keeping the order in which the
    // scene is dealt with before the meshes make their actors.
    g_Cluster->AddMethods(dynamics);
    collision->BeginManager();
    ASSERT_EQ(Load(image), 0);
    ASSERT_EQ(collision->GetCollisionMeshDataCount(), 1);
    ASSERT_EQ(collision->GetCollisionMeshCount(), 2);
    auto* data = static_cast<TNxCollisionMeshData*>(collision->GetCollisionMeshData(0));
    auto* shown = static_cast<TNxCollisionMesh*>(collision->GetCollisionMesh(0));
    auto* hidden = static_cast<TNxCollisionMesh*>(collision->GetCollisionMesh(1));
    EXPECT_EQ(shown->pCollisionMeshData, data);
    ASSERT_NE(shown->pNode, nullptr);
    EXPECT_EQ(shown->pNode->FindObject(ClassNames::TCollisionMesh), shown);
    ASSERT_NE(data->GetConvexMesh(), nullptr);
    ASSERT_NE(shown->actor, nullptr);
    EXPECT_EQ(shown->shape->getMaterial(), 3);
    EXPECT_TRUE(shown->actor->getGlobalPose().t == NxVec3(0.0f, 2.0f, 0.0f));
    // The second node was saved disabled, so its mesh comes back without an actor until the node
    // is enabled.
    EXPECT_EQ(hidden->actor, nullptr);
    hidden->pNode->Enable(TNode::On, TNode::Own);
    EXPECT_NE(hidden->actor, nullptr);

    // Appending would move the image's records.
    TNode extra;
    EXPECT_EQ(collision->CreateCollisionMesh(&extra, data, 0), nullptr);

    g_Cluster->__Unload();
    EXPECT_EQ(collision->GetCollisionMeshCount(), 0);
    EXPECT_EQ(Actors(), 0u);
    data->Release();
}

} // namespace
