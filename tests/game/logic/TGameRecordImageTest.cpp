/*
 * Writes a repository of game records whose pointers lead into arrays of nodes, bodies, textures
 * and other targets, turns it into a cluster image and loads that in place. The tests then compare
 * each record's pointers with the addresses of the loaded targets, and its leading words with the
 * class prototype. Others look at what must not survive from an image, what the getters return
 * after an unload, and how a parameters block of the wrong size is turned away. The targets must
 * exist before the repository is written, since the records refer to them.
 */
#include "ClusterImage.h"
#include "GameLogicManagerFixture.h"
#include "GameRecordImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

// The game logic and the arrays its records point into, over the fixture's
// cluster registry.
class GameRecordImageTest : public GameLogicManagerTest
{
protected:
    void SetUp() override
    {
        GameLogicManagerTest::SetUp();
        targets = std::make_unique<GameRecordImage::TRecordTargets>(*g_Cluster);
    }
    void TearDown() override
    {
        // The unload comes first, while the game logic, the targets and the image bytes still
        // exist. One test unloads by itself, hence the question.
        if (g_Cluster->IsLoaded())
            g_Cluster->__Unload();
        GameLogicManagerTest::TearDown();
    }

    // Loads the repository's image in place: 0, or 1 when refused.
    int LoadRepository(const std::vector<uint8_t>& repository)
    {
        // Kept in a member because the loaded records lie inside these bytes and are read after
        // this method returns. An empty result means that no image could be made, and the cluster
        // is not touched.
        image = GameRecordImage::ClusterImageOf(repository);
        return image.empty() ? 1 : g_Cluster->Load(image.data(), image.size(), 0);
    }

    // The leading words of an object are those of its class's prototype.
    static bool HasPrototypeWords(const void* object, const TClassDescription& description)
    {
        // GetFlag() gives the number of leading pointer-sized words taken from the prototype. For
        // TTree it is 2, which makes 16 bytes where a pointer has 8.
        return std::memcmp(object, description.GetPrototype(), description.GetFlag() * sizeof(void*)) == 0;
    }

    std::unique_ptr<GameRecordImage::TRecordTargets> targets;
    std::vector<uint8_t> image;
};

TEST_F(GameRecordImageTest, RecordsOfEveryClassArriveWithTheirPointersAndPrototypes)
{
    ASSERT_EQ(LoadRepository(GameRecordImage::WriteRepository(*logic, *targets)), 0);
    GameRecordImage::TRecordTargets& t = *targets;
    // Two nodes give index 0 and index 1 different addresses, so a pointer led to the wrong
    // element shows up below.
    ASSERT_EQ(t.CountOf<TNode>(), 2);

    ASSERT_EQ(logic->GetOrbitCameraCount(), 1);
    TOrbitCamera& camera = *logic->GetOrbitCamera(0);
    EXPECT_TRUE(HasPrototypeWords(&camera, TOrbitCamera::GetDescription()));
    EXPECT_EQ(camera.pNode, t.At<TNode>(0));
    EXPECT_EQ(camera.pNodeX, t.At<TNode>(1));
    EXPECT_EQ(camera.pCamera, t.At<TCamera>(0));
    // The two actions are used in reverse order here, and a null pointer in the image has to stay
    // null rather than become the address of element 0.
    EXPECT_EQ(camera.pZoomIn, t.At<TInputAction>(1));
    EXPECT_EQ(camera.pCamMode, t.At<TInputAction>(0));
    EXPECT_EQ(camera.pRotateLeft, nullptr);
    EXPECT_EQ(camera.name.Value(), 0x0C0FFEE0u);
    // The type name is the prototype's, whatever the image said.
    EXPECT_EQ(camera.typeName.Value(), TName("TOrbitCamera").Value());
    EXPECT_EQ(camera.targetcount, 2);
    EXPECT_FLOAT_EQ(camera.aPreset[1].z, -9.0f);

    ASSERT_EQ(logic->GetTreeCount(), 1);
    TTree& tree = *logic->GetTree(0);
    EXPECT_TRUE(HasPrototypeWords(&tree, TTree::GetDescription()));
    EXPECT_EQ(tree.GetClassName()->Value(), TName("TTree").Value());
    EXPECT_EQ(tree.pProp, t.At<TProp>(0));
    EXPECT_EQ(tree.pImposterProp, t.At<TProp>(1));
    // What the props' activation finds is never the image's.
    EXPECT_EQ(tree.pBody, nullptr);
    EXPECT_EQ(tree.pCrossSign, nullptr);
    // The prototype has 0 in both dead and cuttingenabled, so a 1 proves that the values past the
    // leading words come from the image. For the log, sleeping works the other way round: 0 here
    // against 1 in the prototype.
    EXPECT_EQ(tree.dead, 1);
    EXPECT_EQ(tree.cuttingenabled, 1);

    ASSERT_EQ(logic->GetTrunkCount(), 1);
    TTrunk& log = *logic->GetTrunk(0);
    EXPECT_TRUE(HasPrototypeWords(&log, TTrunk::GetDescription()));
    EXPECT_EQ(log.GetClassName()->Value(), TName("TTrunk").Value());
    EXPECT_EQ(log.pProp, t.At<TProp>(1));
    EXPECT_EQ(log.pBody, nullptr);
    EXPECT_EQ(log.sleeping, 0);

    ASSERT_EQ(logic->GetBushCount(), 1);
    EXPECT_FLOAT_EQ(logic->GetBush(0)->position.y, 2.0f);

    TTruckAutopilot& truck = *logic->GetTruck();
    EXPECT_EQ(truck.initialized, 1);
    EXPECT_EQ(truck.curve1, t.At<TNode>(0));
    EXPECT_EQ(truck.curve2, t.At<TNode>(1));
    EXPECT_EQ(truck.pVehicle, t.At<TVehicle>(1));
    EXPECT_EQ(truck.pTrailerBody, t.At<TDynamicsBody>(1));
    EXPECT_EQ(truck.pArrow, t.At<TNode>(1));

    TLifter& lifter = *logic->GetLifter();
    EXPECT_EQ(lifter.pLifterSkeleton, t.At<TSkeleton>(1));
    EXPECT_EQ(lifter.joint1, t.At<TDynamicsJoint>(0));
    EXPECT_EQ(lifter.pHand, t.At<TDynamicsJoint>(1));
    EXPECT_FLOAT_EQ(lifter.rotation, -40.0f);

    TPuller& puller = *logic->GetPuller();
    EXPECT_EQ(puller.pRopeJoint, t.At<TDynamicsJoint>(0));
    EXPECT_EQ(puller.pLockJointNode, t.At<TNode>(1));
    EXPECT_EQ(puller.joint1, nullptr);

    TCutter& cutter = *logic->GetCutter();
    EXPECT_EQ(cutter.initialized, 1);
    EXPECT_EQ(cutter.pCutterLocator, t.At<TNode>(0));
    EXPECT_EQ(cutter.pSpotLight, t.At<TNode>(1));
    EXPECT_EQ(cutter.pCutterSkeleton, t.At<TSkeleton>(0));
    EXPECT_EQ(cutter.pAniCutting, t.At<TAnimation>(1));

    TChipTruck& chipTruck = *logic->GetChipTruck();
    EXPECT_EQ(chipTruck.pChipPileAni, t.At<TAnimation>(0));
    EXPECT_EQ(chipTruck.pBody, t.At<TDynamicsBody>(1));
    EXPECT_EQ(chipTruck.fill, 40);

    TFeller& feller = *logic->GetFeller();
    EXPECT_EQ(feller.pFellerSkeleton, t.At<TSkeleton>(0));
    EXPECT_EQ(feller.pAniLight, t.At<TAnimation>(1));
    // The held tree's body is never the image's.
    EXPECT_EQ(feller.pImposterBody, nullptr);
    EXPECT_EQ(feller.pTreeNodeExtended, t.At<TNode>(1));
    // This getter reads the last of the feller's five guides, so the array inside the record has
    // arrived as well.
    EXPECT_FLOAT_EQ(logic->GetFellerReach().x, 2.5f);

    ASSERT_EQ(logic->GetPlayerCount(), 1);
    TFPPlayer& player = *logic->GetPlayer(0);
    EXPECT_EQ(player.pCamera, t.At<TCamera>(1));
    // This pointer leads to another game record instead of a target array, so it must equal the
    // address that GetOrbitCamera(0) returned.
    EXPECT_EQ(player.pOrbitCamera, &camera);
    EXPECT_EQ(player.pRayLineTexture, t.At<TTexture>(1));
    EXPECT_EQ(player.cutlinecount, 3);

    // The machine constants index these nine records directly. ViewPlayerOrbit lies outside them
    // and gives null further down.
    ASSERT_EQ(logic->GetMachineRecordCount(), 9);
    TGameVehicle& cutterRecord = *logic->GetMachineRecord(TGameLogicManager::MachineCutter);
    EXPECT_TRUE(HasPrototypeWords(&cutterRecord, TGameVehicle::GetDescription()));
    EXPECT_EQ(cutterRecord.GetClassName()->Value(), TName("TGameVehicle").Value());
    EXPECT_EQ(cutterRecord.pGameVehicle, t.At<TVehicle>(0));
    EXPECT_EQ(cutterRecord.pPlayer, t.At<TNode>(1));
    EXPECT_EQ(cutterRecord.pCutter, &cutter);
    EXPECT_EQ(logic->GetMachineRecord(TGameLogicManager::MachinePuller)->pPuller, &puller);
    EXPECT_EQ(logic->GetMachineRecord(TGameLogicManager::MachineLifter)->pLifter, &lifter);
    EXPECT_EQ(logic->GetMachineRecord(TGameLogicManager::MachineTruck)->pTruck, &truck);
    EXPECT_EQ(logic->GetMachineRecord(TGameLogicManager::MachineTruck)->pExhaustParticle2, t.At<TNode>(0));
    EXPECT_EQ(logic->GetMachineRecord(TGameLogicManager::MachineFeller)->pFeller, &feller);
    EXPECT_EQ(logic->GetMachineRecord(TGameLogicManager::MachineChipTruck)->pChipTruck, &chipTruck);
    EXPECT_EQ(logic->GetMachineRecord(TGameLogicManager::MachinePlayer)->pCutter, nullptr);
    EXPECT_FLOAT_EQ(logic->GetMachineRecord(TGameLogicManager::MachinePlayer)->lastsynctime, -1.0f);
    EXPECT_EQ(logic->GetMachineRecord(TGameLogicManager::ViewPlayerOrbit), nullptr);

    ASSERT_EQ(logic->GetHelpCategoryCount(), 1);
    THelpCategory& help = *logic->GetHelpCategory(0);
    EXPECT_EQ(help.name.Value(), 0x4E1Bu);
    EXPECT_EQ(help.pageCount, 7);
    // Slots keep their positions: the null in slot 1 is not closed up, and the second texture
    // stays in slot 3.
    EXPECT_EQ(help.pTexture[0], t.At<TTexture>(0));
    EXPECT_EQ(help.pTexture[1], nullptr);
    EXPECT_EQ(help.pTexture[3], t.At<TTexture>(1));

    EXPECT_EQ(logic->parameters.gametype, 3);
    EXPECT_EQ(logic->GetActiveMachine(), TGameLogicManager::MachineCutter);
    EXPECT_EQ(logic->parameters.targettrees, 5);
    EXPECT_FLOAT_EQ(logic->parameters.timelimit, 600.0f);
    // The parameters arrive as one block and not as an array. Where that block is refused,
    // timeofday reads 0.28, so 0.5 must have come from the image.
    EXPECT_FLOAT_EQ(logic->parameters.timeofday, 0.5f);
    EXPECT_EQ(logic->parameters.sawmillcranelights, 1);
}

TEST_F(GameRecordImageTest, MachinesNeverKeepTheImagesActionWords)
{
    ASSERT_EQ(LoadRepository(GameRecordImage::WriteRepository(*logic, *targets)), 0);
    // Puller and lifter keep their controls inside gear, the other four directly in the record. An
    // action pointer from an image would refer to nothing valid in this run, so every slot must be
    // null.
    const TMachineControls* loaded[] = {&logic->GetCutter()->controls, &logic->GetPuller()->gear.controls,
                                        &logic->GetLifter()->gear.controls, &logic->GetTruck()->controls,
                                        &logic->GetFeller()->controls, &logic->GetChipTruck()->controls};
    for (const TMachineControls* controls : loaded)
        for (const TInputAction* action : controls->aAction)
            EXPECT_EQ(action, nullptr);
}

TEST_F(GameRecordImageTest, UnloadLeavesTheSingleMachinesTheirDefaults)
{
    ASSERT_EQ(LoadRepository(GameRecordImage::WriteRepository(*logic, *targets)), 0);
    // Kept for its address alone; the record behind it is not read after the unload.
    const TCutter* loadedCutter = logic->GetCutter();
    g_Cluster->__Unload();

    // The getters of the single machines fall back to a default record, which callers can read
    // without a null test. Lists have no such fallback: their counts drop to 0 and
    // GetMachineRecord(0) gives null.
    EXPECT_NE(logic->GetCutter(), loadedCutter);
    EXPECT_EQ(logic->GetCutter()->initialized, 0);
    EXPECT_EQ(logic->GetCutter()->pCutterLocator, nullptr);
    EXPECT_EQ(logic->GetPuller()->initialized, 0);
    EXPECT_EQ(logic->GetLifter()->initialized, 0);
    EXPECT_EQ(logic->GetTruck()->initialized, 0);
    EXPECT_EQ(logic->GetFeller()->initialized, 0);
    EXPECT_EQ(logic->GetChipTruck()->initialized, 0);
    EXPECT_EQ(logic->GetTreeCount(), 0);
    EXPECT_EQ(logic->GetMachineRecordCount(), 0);
    EXPECT_EQ(logic->GetMachineRecord(0), nullptr);
    EXPECT_EQ(logic->GetHelpCategoryCount(), 0);
    EXPECT_EQ(logic->GetPlayerCount(), 0);
    EXPECT_FALSE(logic->PlayerHasTarget());
}

// Stands in a level whose parameters block has another size.
class TShortBlockWriter : public TClusterManager
{
public:
    int GetBlockCount() override { return 1; }
    int GetBlock(int index, const void** data, int32_t* size) override
    {
        (void)index;
        *data = bytes;
        *size = sizeof(bytes);
        return 0;
    }
    uint8_t bytes[100] = {};
};

TEST_F(GameRecordImageTest, BlockOf100BytesInTheImageIsRefused)
{
    TShortBlockWriter writer;
    // A fill that matches none of the expected values: had any part of the block been copied
    // before the refusal, machine or timeofday would show it.
    std::memset(writer.bytes, 0x7F, sizeof(writer.bytes));
    // The writer takes the game logic's key just while the image is saved, so that its block is
    // stored under that key. The logic must be registered again before the load, or the block
    // would go back to the writer.
    g_Cluster->AddMemoryManager(&writer, TGameLogicManager::MemoryKey);
    std::vector<uint8_t> shortImage = SaveClusterImage({&writer});
    g_Cluster->AddMemoryManager(logic, TGameLogicManager::MemoryKey);

    // A refused block does not fail the load: the result is 0, two error lines tell of the
    // refusal, and the parameters keep the values they had.
    ASSERT_EQ(g_Cluster->Load(shortImage.data(), shortImage.size(), 0), 0);
    EXPECT_EQ(LogLinesAt(90, "TCluster::Load(): error: memory manager 162 refused block 0").size(), 1u);
    EXPECT_EQ(LogLinesAt(90, "TGameLogicManager::SetBlock(): error: block 0 of 100 bytes, expected 116").size(), 1u);
    EXPECT_EQ(logic->parameters.machine, TGameLogicManager::MachineSawmillCrane);
    EXPECT_FLOAT_EQ(logic->parameters.timeofday, 0.28f);
}
