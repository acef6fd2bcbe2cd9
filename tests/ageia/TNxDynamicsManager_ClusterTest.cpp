/*
 * Checks what the manager does with data that comes from outside: a saved cluster image, a
 * settings block and arrays of records. SetArray makes the manager refer to the caller's records
 * without copying them, so what OnClusterLoad repairs shows up in the test's own vectors. For the
 * same reason a test detaches its array with a null SetArray before the vector goes away. Bad
 * records are repaired and logged at the load, while a bad settings block is refused as a whole.
 */
#include "ageia/TNxDynamicsManager.h"

#include "DynamicsFixture.h"
#include "core/stream/TMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// A round trip: build a scene, save it to an image, empty the managers, load the image and
// simulate it. The ground is body 0 and the falling box is body 1.
TEST_F(DynamicsTest, BodiesOfAClusterImageFallAndRest)
{
    std::vector<TNode> sceneNodes(2);
    for (TNode& node : sceneNodes)
        node.flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
    sceneNodes[1].SetLocalTransform(Translation(0, 4, 0), TName());
    for (int i = 0; i < 2; ++i)
    {
        TDynamicsBody* body = dynamics->CreateBody(&sceneNodes[i]);
        TDynamicsGeometry* box = body->__CreateGeometry(&sceneNodes[i], TDynamicsGeometry::KindBox);
        box->SetSize(i == 0 ? TVector(20, 0.5f, 20, 1) : TVector(0.5f, 0.5f, 0.5f, 1));
        box->SetGroupsMask(1);
        // Index 1 is the Rubber material created below; index 0 is the scene's default material.
        box->SetMaterial(1);
        if (i == 0)
            body->SetDynamic(0);
    }
    TDynamicsMaterial* material = dynamics->CreateMaterial(TName("Rubber"));
    material->SetDynamicFriction(0.7f);
    dynamics->SetGravity(TVector(0, -9.8f, 0, 0));

    nodeManager->SetArray(TNode::TypeId, sceneNodes.data(), 2);
    TMemoryStream stream;
    ASSERT_EQ(g_Cluster->__SaveManagers(&stream, {nodeManager, dynamics}), 0);
    std::vector<uint8_t> image(stream.GetSize());
    memcpy(image.data(), stream.GetBuffer(0), image.size());
    // Arrays and gravity are cleared once the image is copied, so whatever is found after the load
    // can only come from the image.
    nodeManager->SetArray(TNode::TypeId, nullptr, 0);
    for (uint32_t type : {78u, 79u, 80u})
        dynamics->SetArray(type, nullptr, 0);
    dynamics->SetGravity(TVector(0, 0, 0, 0));

    // The manager must be among the cluster's methods before the load; the test does not call
    // OnClusterLoad itself, yet expects actors.
    g_Cluster->AddMethods(dynamics);
    ASSERT_EQ(Load(image), 0);
    ASSERT_EQ(dynamics->GetBodyCount(), 2);
    auto* box = static_cast<TNxDynamicsBody*>(dynamics->GetBody(1));
    ASSERT_NE(box->actor, nullptr);
    EXPECT_EQ(box->pMethods, nullptr);
    EXPECT_EQ(box->GetGeometryCount(), 1);
    // The pointer from geometry to body has to lead to the loaded record, so it was adjusted to
    // the image's new place.
    EXPECT_EQ(box->GetGeometry(0)->GetBody(), box);
    EXPECT_EQ(dynamics->GetGravity().y, -9.8f);
    ASSERT_EQ(dynamics->GetMaterialCount(), 1);
    EXPECT_EQ(dynamics->GetScene()->getMaterialFromIndex(1)->getDynamicFriction(), 0.7f);
    EXPECT_EQ(static_cast<TNxDynamicsGeometry*>(box->GetGeometry(0))->shape->getMaterial(), 1);

    RunFrames(600);
    EXPECT_TRUE(box->IsSleeping());
    // Sizes are half extents: the ground's top is at 0.5 and the box's centre another 0.5 above
    // it, which gives 1.0.
    EXPECT_NEAR(box->pNode->worldMatrix.m[13], 1.0f, 0.05f);

    // Appending to arrays that refer to the image would move its records.
    EXPECT_EQ(dynamics->CreateBody(nullptr), nullptr);
    EXPECT_EQ(dynamics->CreateMaterial(TName("Mud")), nullptr);
    // The cast gives the null argument the type TNode*, which selects the overload.
    EXPECT_EQ(box->__CreateGeometry(static_cast<TNode*>(nullptr), TDynamicsGeometry::KindSphere), nullptr);
    EXPECT_EQ(LogLines("TNxDynamicsManager::CreateBody(): error: the array refers to a loaded cluster image; "
                       "nothing is appended")
                  .size(),
              1u);
    g_Cluster->__Unload();
    EXPECT_EQ(dynamics->GetBodyCount(), 0);
}

// Each case spoils one thing in an otherwise valid block. SetBlock must answer 1, log one line
// with the reason and keep the former settings.
TEST_F(DynamicsTest, BadSettingsBlocksAreRefusedAndTheSettingsStay)
{
    struct TCase
    {
        std::string name;
        int32_t size;
        void (*spoil)(TSceneSettings&);
        std::string line;
    };
    const std::string Prefix = "TNxDynamicsManager::SetBlock(): error: ";
    const TCase cases[] = {
        {"short", 171, [](TSceneSettings&) {},
         "settings block 0 of 171 bytes is not the 172-byte block; the settings stay"},
        {"collision pairs", 172, [](TSceneSettings& s) { s.collisionPairCount = 33; },
         "33 collision and 0 dominance pairs, outside 0..32; the settings stay"},
        {"dominance pairs", 172, [](TSceneSettings& s) { s.dominancePairCount = -1; },
         "0 collision and -1 dominance pairs, outside 0..32; the settings stay"},
        {"rate zero", 172, [](TSceneSettings& s) { s.rate = 0.0f; },
         "rate 0 and step maximum 8 are no simulation timing; the settings stay"},
        {"rate negative", 172, [](TSceneSettings& s) { s.rate = -60.0f; },
         "rate -60 and step maximum 8 are no simulation timing; the settings stay"},
        {"no steps", 172, [](TSceneSettings& s) { s.maxSteps = 0; },
         "rate 120 and step maximum 0 are no simulation timing; the settings stay"},
        {"gravity", 172, [](TSceneSettings& s) { s.gravity[0] = std::numeric_limits<float>::quiet_NaN(); },
         "gravity or default material values are not finite; the settings stay"},
    };
    for (const TCase& c : cases)
    {
        TSceneSettings block;
        // A marker: the current gravity is 0, so a y value of -3 afterwards would mean that the
        // refused block was taken.
        block.gravity[1] = -3.0f;
        c.spoil(block);
        std::vector<uint8_t> bytes(200);
        memcpy(bytes.data(), &block, sizeof(block));
        EXPECT_EQ(dynamics->SetBlock(0, bytes.data(), c.size), 1) << c.name;
        EXPECT_EQ(LogLines(Prefix + c.line).size(), 1u) << c.name;
        EXPECT_EQ(dynamics->GetSettings().gravity[1], 0.0f) << c.name;
    }
}

TEST_F(DynamicsTest, TheSettingsBlockGivesTimingPairsAndTheDefaultMaterial)
{
    TSceneSettings block;
    block.rate = 60.0f;
    block.maxSteps = 4;
    block.staticFriction = 0.9f;
    block.collisionPairCount = 1;
    // A pair packs two group numbers of five bits each: 3 | (5 << 5) is 163, groups 3 and 5.
    // Listing a pair switches its collision off; groups 3 and 4 are not listed and still collide.
    block.collisionPairs[0] = uint16_t(3 | (5 << 5));
    block.dominancePairCount = 2;
    // Bit 10, the 1024, is a flag above the two group numbers. With it, groups 1 and 2 get a
    // dominance0 of 0; without it, groups 3 and 4 get 1.
    block.dominancePairs[0] = uint16_t(1 | (2 << 5) | 1024);
    block.dominancePairs[1] = uint16_t(3 | (4 << 5));
    ASSERT_EQ(dynamics->SetBlock(0, &block, sizeof(block)), 0);
    const void* stored = nullptr;
    int32_t size = 0;
    ASSERT_EQ(dynamics->GetBlock(0, &stored, &size), 0);
    EXPECT_EQ(size, 172);
    EXPECT_EQ(memcmp(stored, &block, sizeof(block)), 0);

    // SetBlock has only stored the block; the load is what carries it into the scene.
    dynamics->OnClusterLoad();
    NxScene* scene = dynamics->GetScene();
    NxReal step = 0;
    NxU32 steps = 0;
    NxTimeStepMethod method;
    scene->getTiming(step, steps, method);
    EXPECT_FLOAT_EQ(step, 1.0f / 60.0f);
    EXPECT_EQ(steps, 4u);
    EXPECT_FALSE(scene->getGroupCollisionFlag(3, 5));
    EXPECT_TRUE(scene->getGroupCollisionFlag(3, 4));
    EXPECT_EQ(scene->getDominanceGroupPair(1, 2).dominance0, 0.0f);
    EXPECT_EQ(scene->getDominanceGroupPair(3, 4).dominance0, 1.0f);
    EXPECT_EQ(scene->getMaterialFromIndex(0)->getStaticFriction(), 0.9f);
}

TEST_F(DynamicsTest, LoadedRecordsLoseTheirRunTimeWordsAndBadGeometryCounts)
{
    std::vector<TNxDynamicsBody> records(3);
    // A listener's address means nothing in a loaded record, so the load must clear it, even in
    // record 0, whose geometry count is good.
    TDynamicsBodyMethods listener;
    for (TNxDynamicsBody& record : records)
        record.pMethods = &listener;
    records[1].geometryCount = 43;
    records[2].geometryCount = -1;
    // The manager now refers to this vector, so the checks below read the repaired records
    // directly.
    ASSERT_EQ(dynamics->SetArray(TDynamicsBody::TypeId, records.data(), 3), 0);
    dynamics->OnClusterLoad();
    for (const TNxDynamicsBody& record : records)
    {
        EXPECT_EQ(record.pMethods, nullptr);
        EXPECT_EQ(record.geometryCount, 0);
    }
    EXPECT_EQ(LogLines("TNxDynamicsBody::__ClearRunTime(): error: body 1 has 43 geometries, outside 0..42; it "
                       "keeps none")
                  .size(),
              1u);
    EXPECT_EQ(LogLines("body 2 has -1 geometries").size(), 1u);
    dynamics->SetArray(TDynamicsBody::TypeId, nullptr, 0);
}

TEST_F(DynamicsTest, LoadedCombineModesOutsideTheSdksAreAverages)
{
    std::vector<TNxDynamicsMaterial> records(1);
    const int32_t bad = 77;
    // The bytes are copied in because 77 is not a value of the enumeration. The valid restitution
    // mode beside it must survive the repair.
    memcpy(&records[0].description.frictionCombineMode, &bad, sizeof(bad));
    records[0].description.restitutionCombineMode = NX_CM_MAX;
    ASSERT_EQ(dynamics->SetArray(TDynamicsMaterial::TypeId, records.data(), 1), 0);
    dynamics->OnClusterLoad();
    EXPECT_EQ(records[0].GetFrictionCombineMode(), NX_CM_AVERAGE);
    EXPECT_EQ(records[0].GetRestitutionCombineMode(), NX_CM_MAX);
    EXPECT_EQ(LogLines("TNxDynamicsMaterial::__ClearRunTime(): error: material 0 has friction combine mode 77; it "
                       "averages")
                  .size(),
              1u);
    dynamics->SetArray(TDynamicsMaterial::TypeId, nullptr, 0);
}

// The scene's material indices have no gaps, so a record asking for index 3 needs 1 and 2 to exist
// as well. Record 0 therefore creates 1, 2 and 3 with its friction of 0.25. Record 1 then finds
// index 2 present and sets it to 0.75, which leaves 0.25, 0.75 and 0.25.
TEST_F(DynamicsTest, MaterialIndexGapsAreFilledFromTheFirstRecordThatNeedsThem)
{
    std::vector<TNxDynamicsMaterial> records(2);
    records[0].index = 3;
    records[0].description.dynamicFriction = 0.25f;
    records[1].index = 2;
    records[1].description.dynamicFriction = 0.75f;
    ASSERT_EQ(dynamics->SetArray(TDynamicsMaterial::TypeId, records.data(), 2), 0);
    dynamics->OnClusterLoad();
    NxScene* scene = dynamics->GetScene();
    EXPECT_EQ(scene->getHighestMaterialIndex(), 3);
    EXPECT_EQ(scene->getMaterialFromIndex(1)->getDynamicFriction(), 0.25f);
    EXPECT_EQ(scene->getMaterialFromIndex(2)->getDynamicFriction(), 0.75f);
    EXPECT_EQ(scene->getMaterialFromIndex(3)->getDynamicFriction(), 0.25f);
    EXPECT_EQ(records[0].material, scene->getMaterialFromIndex(3));
    dynamics->_ReleaseObjects();
    // Releasing the SDK objects must also clear the record's pointer, which would otherwise refer
    // to a released material.
    EXPECT_EQ(records[0].material, nullptr);
    dynamics->SetArray(TDynamicsMaterial::TypeId, nullptr, 0);
}

} // namespace
