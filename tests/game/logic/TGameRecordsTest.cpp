/*
 * Pins down the values that game records start with and the way the game logic takes in arrays of
 * them. The first tests read the class prototypes, which lend loaded records their leading words.
 * The fixture tests pass local arrays to SetArray(), which keeps the caller's memory and corrects
 * out-of-range counts in it, and then read them back through the getters. An array must be taken
 * away again with a null SetArray() before its memory goes.
 */
#include "GameLogicManagerFixture.h"
#include "core/cluster/TClassDescription.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The records' construction values: the prototypes that loaded records take
// their virtual tables and run-time words from, and the default records of
// the single machines.
TEST(GameRecordsTest, SyncRecordsStartUnregisteredAndNeverSynchronised)
{
    const TGameVehicle& record = *static_cast<const TGameVehicle*>(TGameVehicle::GetDescription().GetPrototype());
    // The same -1 is what GetMachineController() returns for an index without a record, so a new
    // record reads as controlled by nobody.
    EXPECT_EQ(record.controlPlayerId, -1);
    EXPECT_EQ(record.syncIndex, -1);
    EXPECT_EQ(record.reserved, 0);
    EXPECT_EQ(record.pGameVehicle, nullptr);
    EXPECT_EQ(record.pTruck, nullptr);
    for (uint16_t word : record.keys.words)
        EXPECT_EQ(word, 0);
    EXPECT_FLOAT_EQ(record.lastsynctime, -1.0f);
    // One leading word is taken from the prototype when a record is loaded. The flag must match
    // the layout: too small leaves a word of the image in place, too large overwrites loaded data.
    EXPECT_EQ(TGameVehicle::GetDescription().GetFlag(), 1);
    EXPECT_EQ(TGameVehicle().GetClassName()->Value(), TName("TGameVehicle").Value());
}

TEST(GameRecordsTest, OrbitCameraPrototypeValues)
{
    const TOrbitCamera& camera = *static_cast<const TOrbitCamera*>(TOrbitCamera::GetDescription().GetPrototype());
    EXPECT_EQ(camera.typeName.Value(), TName("TOrbitCamera").Value());
    EXPECT_FLOAT_EQ(camera.yaw, 0.0f);
    EXPECT_FLOAT_EQ(camera.pitch, 0.0f);
    EXPECT_FLOAT_EQ(camera.yawmin, 0.0f);
    EXPECT_FLOAT_EQ(camera.yawmax, 0.0f);
    EXPECT_FLOAT_EQ(camera.pitchmin, -5.0f);
    EXPECT_FLOAT_EQ(camera.pitchmax, 60.0f);
    EXPECT_EQ(camera.flags, 0);
    // Count 0 with target 0 is also the pair that SetArray() produces for a camera without
    // targets, so this start needs no correction.
    EXPECT_EQ(camera.targetcount, 0);
    EXPECT_EQ(camera.currenttarget, 0);
    EXPECT_FLOAT_EQ(camera.smoothing, 0.2f);
    EXPECT_FLOAT_EQ(camera.freestep, 1.0f);
    EXPECT_FLOAT_EQ(camera.groundpitch, 0.0f);
    EXPECT_EQ(camera.pRotateLeft, nullptr);
    EXPECT_EQ(camera.pCamMode, nullptr);
    EXPECT_EQ(TOrbitCamera::GetDescription().GetFlag(), 1);
}

TEST(GameRecordsTest, TreesAndLogsInitialValues)
{
    const TTree& tree = *static_cast<const TTree*>(TTree::GetDescription().GetPrototype());
    EXPECT_EQ(tree.pBody, nullptr);
    EXPECT_EQ(tree.pBodyNode, nullptr);
    EXPECT_EQ(tree.pImposterBody, nullptr);
    EXPECT_EQ(tree.pCrossSign, nullptr);
    EXPECT_EQ(tree.bodyvisible, 1);
    EXPECT_EQ(tree.bodyenabled, 0);
    // These flags lie past the leading words taken from the prototype, so they hold for trees
    // built in code; a loaded tree has the image's values.
    EXPECT_EQ(tree.initialize, 1);
    EXPECT_EQ(tree.initializebranches, 1);
    EXPECT_EQ(tree.dead, 0);
    EXPECT_EQ(tree.cutted, 0);
    EXPECT_EQ(tree.cuttingVehicle, -1);
    EXPECT_EQ(tree.cuttingenabled, 0);
    EXPECT_EQ(tree.showsign, 0);
    EXPECT_EQ(tree.mpmessage, 0);
    EXPECT_FLOAT_EQ(tree.mpidletime, 0.0f);
    EXPECT_FLOAT_EQ(tree.lastsynctime, -1.0f);
    // Two words here, against one for cameras and sync records.
    EXPECT_EQ(TTree::GetDescription().GetFlag(), 2);
    EXPECT_EQ(TTree().GetClassName()->Value(), TName("TTree").Value());

    const TTrunk& log = *static_cast<const TTrunk*>(TTrunk::GetDescription().GetPrototype());
    EXPECT_EQ(log.pBody, nullptr);
    EXPECT_EQ(log.active, 0);
    EXPECT_EQ(log.sleeping, 1);
    EXPECT_EQ(log.initialize, 1);
    EXPECT_EQ(log.wakeup, 0);
    EXPECT_FLOAT_EQ(log.mpidletime, 0.0f);
    EXPECT_FLOAT_EQ(log.lastsynctime, -1.0f);
    EXPECT_EQ(TTrunk::GetDescription().GetFlag(), 2);
    EXPECT_EQ(TTrunk().GetClassName()->Value(), TName("TTrunk").Value());
}

TEST(GameRecordsTest, HelpCategoryStartsEmpty)
{
    const THelpCategory category;
    EXPECT_EQ(category.name.Value(), 0u);
    for (const TTexture* texture : category.pTexture)
        EXPECT_EQ(texture, nullptr);
}

TEST_F(GameLogicManagerTest, SingleMachinesHaveUninitialisedDefaultRecords)
{
    // With no array set, each of these getters still returns a record. Trees, players and sync
    // records have no default, so their counts are 0 and the record is null.
    EXPECT_EQ(logic->GetCutter()->initialized, 0);
    EXPECT_EQ(logic->GetPuller()->initialized, 0);
    EXPECT_EQ(logic->GetLifter()->initialized, 0);
    EXPECT_EQ(logic->GetTruck()->initialized, 0);
    EXPECT_EQ(logic->GetFeller()->initialized, 0);
    EXPECT_EQ(logic->GetChipTruck()->initialized, 0);
    EXPECT_EQ(logic->GetTreeCount(), 0);
    EXPECT_EQ(logic->GetPlayerCount(), 0);
    EXPECT_EQ(logic->GetMachineRecord(0), nullptr);
    for (const TInputAction* action : logic->aAction)
        EXPECT_EQ(action, nullptr);
    for (const TVector& label : logic->aPlayerLabel)
        EXPECT_FLOAT_EQ(label.w, 0.0f);
}

TEST_F(GameLogicManagerTest, ArraysAreTakenInPlaceAndMachinesFallBackToTheirDefaults)
{
    TCutter cutter;
    cutter.initialized = 1;
    // The address is stored and nothing is copied: GetCutter() and GetArray() both give back the
    // local variable itself.
    ASSERT_EQ(logic->SetArray(TCutter::TypeId, &cutter, 1), 0);
    EXPECT_EQ(logic->GetCutter(), &cutter);
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    ASSERT_EQ(logic->GetArray(TCutter::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(base, &cutter);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(description, &TCutter::GetDescription());

    // Taking the array away brings back the default record, which is untouched by the 1 written
    // into the local cutter.
    ASSERT_EQ(logic->SetArray(TCutter::TypeId, nullptr, 0), 0);
    EXPECT_NE(logic->GetCutter(), &cutter);
    EXPECT_EQ(logic->GetCutter()->initialized, 0);
    // An array of no records leaves the default in place too.
    ASSERT_EQ(logic->SetArray(TCutter::TypeId, &cutter, 0), 0);
    EXPECT_NE(logic->GetCutter(), &cutter);

    TTree trees[3];
    ASSERT_EQ(logic->SetArray(TTree::TypeId, trees, 3), 0);
    EXPECT_EQ(logic->GetTreeCount(), 3);
    EXPECT_EQ(logic->GetTree(2), &trees[2]);
    // Three trees make 0 to 2 the valid indices. One past the end and a negative index both give
    // null instead of an address outside the array.
    EXPECT_EQ(logic->GetTree(3), nullptr);
    EXPECT_EQ(logic->GetTree(-1), nullptr);
    ASSERT_EQ(logic->SetArray(TTree::TypeId, nullptr, 0), 0);
    EXPECT_EQ(logic->GetTreeCount(), 0);
    EXPECT_EQ(logic->GetTree(0), nullptr);
}

TEST_F(GameLogicManagerTest, TypesOutsideTheGamesAreNotHandled)
{
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    // 155 and 171 lie just outside the handled range, 157 and 160 are gaps within it, and 116 is
    // far below. Both calls answer 1 for them.
    for (uint32_t typeId : {155u, 157u, 160u, 171u, 116u})
    {
        EXPECT_EQ(logic->GetArray(typeId, &base, &count, &description), 1) << typeId;
        EXPECT_EQ(logic->SetArray(typeId, nullptr, 0), 1) << typeId;
    }
    for (uint32_t typeId : {156u, 159u, 158u, 161u, 165u, 162u, 163u, 164u, 169u, 166u, 167u, 168u, 170u})
    {
        // GetArray() succeeds even while a type has no records, since its description is known.
        // The cluster must also name this logic as the type's manager, or a load would not bring
        // the records here.
        EXPECT_EQ(logic->GetArray(typeId, &base, &count, &description), 0) << typeId;
        EXPECT_EQ(description->GetTypeId(), typeId);
        EXPECT_EQ(g_Cluster->GetType(typeId).manager, logic) << typeId;
    }
}

TEST_F(GameLogicManagerTest, MachineIndicesWithoutSyncRecordHaveNone)
{
    std::vector<TGameVehicle> records(9);
    TVehicle truck;
    records[TGameLogicManager::MachineTruck].pGameVehicle = &truck;
    records[TGameLogicManager::MachineTruck].controlPlayerId = 3;
    ASSERT_EQ(logic->SetArray(TGameVehicle::TypeId, records.data(), 9), 0);
    // The machine number is the index into the nine records, so their order in the array has to
    // follow the constants.
    for (int machine = 0; machine <= 8; ++machine)
        EXPECT_EQ(logic->GetMachineRecord(machine), &records[machine]);
    EXPECT_EQ(logic->GetMachineVehicle(TGameLogicManager::MachineTruck), &truck);
    EXPECT_EQ(logic->GetMachineController(TGameLogicManager::MachineTruck), 3);
    EXPECT_EQ(logic->GetMachineController(TGameLogicManager::MachineCutter), -1);
    struct Case
    {
        int index;
        const char* what;
    };
    // The machine variable can hold a view that has no record, and a bad value must not index the
    // array. All three getters share the rule: null, null and -1.
    for (const Case& c : {Case{TGameLogicManager::ViewChipFactory, "chip-factory view"},
                          Case{TGameLogicManager::ViewPlayerOrbit, "player orbit view"}, Case{-1, "negative"},
                          Case{99, "corrupt"}})
    {
        EXPECT_EQ(logic->GetMachineRecord(c.index), nullptr) << c.what;
        EXPECT_EQ(logic->GetMachineVehicle(c.index), nullptr) << c.what;
        EXPECT_EQ(logic->GetMachineController(c.index), -1) << c.what;
    }
    logic->SetArray(TGameVehicle::TypeId, nullptr, 0);
}

TEST_F(GameLogicManagerTest, ArrivingCameraTargetsAreClampedIntoThePresets)
{
    struct Case
    {
        int32_t count, current;
        int32_t keptCount, keptCurrent;
    };
    // The count is first limited to 0 to 4, then the current target to the range below the kept
    // count. So 7 with 6 becomes 4 with 3, and 3 with 5 becomes 3 with 2. The order matters:
    // against the raw 7, a target of 6 would pass. With a kept count of 0 the target is 0 as well.
    const Case cases[] = {
        {2, 1, 2, 1}, {4, 3, 4, 3}, {7, 6, 4, 3}, {-3, 1, 0, 0}, {3, 5, 3, 2}, {2, -1, 2, 0}, {0, 2, 0, 0},
    };
    std::vector<TOrbitCamera> cameras(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        cameras[i].targetcount = cases[i].count;
        cameras[i].currenttarget = cases[i].current;
    }
    ASSERT_EQ(logic->SetArray(TOrbitCamera::TypeId, cameras.data(), static_cast<int32_t>(cameras.size())), 0);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(cameras[i].targetcount, cases[i].keptCount) << i;
        EXPECT_EQ(cameras[i].currenttarget, cases[i].keptCurrent) << i;
    }
    logic->SetArray(TOrbitCamera::TypeId, nullptr, 0);
}

TEST_F(GameLogicManagerTest, ArrivingCutLineCountsAreClamped)
{
    auto players = std::make_unique<TFPPlayer[]>(4);
    // 1024 is the largest count kept: 1024 itself passes, 5000 is cut down to it and -1 rises to
    // 0.
    const int32_t counts[] = {17, 1024, 5000, -1};
    const int32_t kept[] = {17, 1024, 1024, 0};
    for (int i = 0; i < 4; ++i)
        players[i].cutlinecount = counts[i];
    ASSERT_EQ(logic->SetArray(TFPPlayer::TypeId, players.get(), 4), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(players[i].cutlinecount, kept[i]) << counts[i];
    logic->SetArray(TFPPlayer::TypeId, nullptr, 0);
}

TEST_F(GameLogicManagerTest, HudGettersReadTheMachines)
{
    EXPECT_FALSE(logic->CutterHasTarget());
    EXPECT_FALSE(logic->PlayerHasTarget());
    EXPECT_FLOAT_EQ(logic->GetPlayerAlignment().x, 0.0f);

    // No cutter array is set, so this writes to the default record, and the getters below read
    // that same record.
    logic->GetCutter()->closest.shown = 1;
    logic->GetCutter()->guide1 = 1.25f;
    logic->GetCutter()->guide2 = 2.5f;
    EXPECT_TRUE(logic->CutterHasTarget());
    const TVector cutter = logic->GetCutterAlignment();
    EXPECT_FLOAT_EQ(cutter.x, 1.25f);
    EXPECT_FLOAT_EQ(cutter.y, 2.5f);
    EXPECT_FLOAT_EQ(cutter.z, 0.0f);
    EXPECT_FLOAT_EQ(cutter.w, 0.0f);

    TFeller& feller = *logic->GetFeller();
    EXPECT_FALSE(logic->FellerHasTarget());
    feller.closest.shown = 1;
    // Five different values show which guide goes where: GetFellerAlignment() reads entries 2 and
    // 3, GetFellerAlignment2() entries 0 and 1, and GetFellerReach() entry 4.
    const float guides[] = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f};
    std::copy(std::begin(guides), std::end(guides), feller.aGuide);
    EXPECT_TRUE(logic->FellerHasTarget());
    // The HUD's first pair is the two tilts, the second reach and lateral.
    EXPECT_FLOAT_EQ(logic->GetFellerAlignment().x, 1.5f);
    EXPECT_FLOAT_EQ(logic->GetFellerAlignment().y, 2.0f);
    EXPECT_FLOAT_EQ(logic->GetFellerAlignment2().x, 0.5f);
    EXPECT_FLOAT_EQ(logic->GetFellerAlignment2().y, 1.0f);
    EXPECT_FLOAT_EQ(logic->GetFellerReach().x, 2.5f);
    EXPECT_FLOAT_EQ(logic->GetFellerReach().y, 0.0f);

    auto players = std::make_unique<TFPPlayer[]>(2);
    // The answers come from player 0; the second player is left at its defaults.
    players[0].closest.shown = 1;
    players[0].guide1 = 0.75f;
    players[0].guide2 = 3.0f;
    ASSERT_EQ(logic->SetArray(TFPPlayer::TypeId, players.get(), 2), 0);
    EXPECT_TRUE(logic->PlayerHasTarget());
    EXPECT_FLOAT_EQ(logic->GetPlayerAlignment().x, 0.75f);
    EXPECT_FLOAT_EQ(logic->GetPlayerAlignment().y, 3.0f);
    logic->SetArray(TFPPlayer::TypeId, nullptr, 0);
}

TEST_F(GameLogicManagerTest, PullerJointLockedOnlyWhileThePullerIsControlled)
{
    struct Case
    {
        int machine;
        int32_t locked;
        bool answer;
    };
    // Both conditions are needed: the third case has the joint locked while the cutter is
    // controlled, and the answer is false.
    const Case cases[] = {
        {TGameLogicManager::MachinePuller, 1, true},
        {TGameLogicManager::MachinePuller, 0, false},
        {TGameLogicManager::MachineCutter, 1, false},
    };
    for (const Case& c : cases)
    {
        logic->parameters.machine = c.machine;
        logic->GetPuller()->jointlocked = c.locked;
        EXPECT_EQ(logic->IsPullerJointLocked(), c.answer) << c.machine << " " << c.locked;
    }
}

TEST(GameRecordsTest, ActionAndControlNamesInTheirOrder)
{
    EXPECT_STREQ(TGameLogicManager::ActionNames[TGameLogicManager::ActionMouseUp], "Mouse_up");
    EXPECT_STREQ(TGameLogicManager::ActionNames[TGameLogicManager::ActionAction], "action");
    EXPECT_STREQ(TGameLogicManager::ActionNames[TGameLogicManager::ActionResetVehicle], "resetvehicle");
    // The controller entries from 1 to 8 must follow one another, because code may reach them by
    // offset: 1 plus 7 is "controller8".
    EXPECT_STREQ(TGameLogicManager::ActionNames[TGameLogicManager::ActionController1 + 7], "controller8");
    EXPECT_STREQ(TGameLogicManager::ActionNames[TGameLogicManager::ActionController0], "controller0");
    // Checking the last entry together with the count shows that names and constants end at the
    // same place. An action added to just one of the two would shift the names after it.
    EXPECT_STREQ(TGameLogicManager::ActionNames[TGameLogicManager::ActionCount - 1], "menutoggle");
    EXPECT_EQ(TGameLogicManager::ActionCount, 36);
    EXPECT_STREQ(TMachineControls::Names[TMachineControls::Action], "action");
    EXPECT_STREQ(TMachineControls::Names[TMachineControls::Shift], "shift");
    EXPECT_STREQ(TMachineControls::Names[TMachineControls::ToggleLights], "togglelights");
    EXPECT_EQ(TMachineControls::SlotCount, 19);
}
