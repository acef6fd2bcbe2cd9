// A change of a machine's driver: alone the machine simulates; in a game its
// figure shows while somebody drives it, its vehicle and body tree simulate
// on the host and follow the sync on a client, and the sound player is told
// the machine.
#include "MachineSyncFixture.h"

#include "qgame/soundplayer/TSoundPlayerManager.h"

#include <gtest/gtest.h>

namespace {

// Gives each test its own sound player manager and the means to set a machine to the opposite of
// what is expected, so that a check passes only if the driver change really wrote the state, or
// really left it alone.
class MachineControlTest : public MachineSyncTest
{
protected:
    void SetUp() override
    {
        MachineSyncTest::SetUp();
        // The global is kept here and put back in TearDown(), so a test's sound player does not
        // outlive the test in it.
        previousSounds = g_SoundPlayerManager;
        sounds = TrackedNew<TSoundPlayerManager>();
        g_SoundPlayerManager = sounds;
    }
    void TearDown() override
    {
        // The global is switched back before the delete, so it never points at a destroyed
        // manager.
        g_SoundPlayerManager = previousSounds;
        TrackedDelete(sounds);
        MachineSyncTest::TearDown();
    }

    // The figure's nodes set against what is expected, its exhausts stopped.
    void Unlike(int record, bool shown)
    {
        figures[record].spotLight.Enable(!shown, TNode::Own);
        figures[record].player.Enable(!shown, TNode::Own);
        for (TTestExhaust& exhaust : figures[record].exhausts)
            exhaust.running = !shown;
    }
    // Turns off the vehicle and both bodies of its tree. Where simulation is expected the change
    // has to switch them on; elsewhere they have to stay off.
    void Kinematic()
    {
        vehicle.enabled = 0;
        chassis->SetDynamic(0);
        arm->SetDynamic(0);
    }

    TSoundPlayerManager* sounds = nullptr;
    TSoundPlayerManager* previousSounds = nullptr;
};

TEST_F(MachineControlTest, AloneAMachineWithAVehicleSimulatesAndNothingElseChanges)
{
    const int machines[] = {Cutter, TGameLogicManager::MachineSawmillCrane, TGameLogicManager::MachinePlayer};
    for (int machine : machines)
    {
        // The crane and the player on foot get the vehicle as well, so that the different outcome
        // comes from the machine and not from a null pointer.
        records[machine].pGameVehicle = &vehicle;
        Kinematic();
        // Nodes on and exhausts running: the checks below then show that a driver change outside a
        // game leaves the figure as it was.
        Unlike(machine, false);
        records[machine].SetControlPlayerId(1);
        const bool simulated = machine == Cutter;
        EXPECT_EQ(vehicle.enabled, simulated ? 1 : 0) << machine;
        EXPECT_EQ(chassis->GetDynamic() != 0, simulated) << machine;
        EXPECT_EQ(arm->GetDynamic() != 0, simulated) << machine;
        EXPECT_TRUE(figures[machine].spotLight.IsEnabled()) << machine;
        EXPECT_TRUE(figures[machine].player.IsEnabled()) << machine;
        EXPECT_EQ(sounds->GetCurrentKind(), -1) << machine;
        // The fixture has one vehicle, which belongs to the cutter; the other records give it up
        // again before the next pass.
        records[machine].pGameVehicle = machine == Cutter ? &vehicle : nullptr;
    }
}

TEST_F(MachineControlTest, InAGameTheFigureShowsWhileDrivenAndTheHostSimulates)
{
    struct TCase
    {
        const char* what;
        int machine;
        int localPlayer;
        int controller;
        bool spotLight; // the spotlight follows the figure
        bool exhausts;
        bool simulated;
    };
    // The second row has the client driving the cutter itself, in slot 2, and still expects no
    // simulation: being the host decides, not being the driver.
    const TCase cases[] = {
        {"cutter driven, host", Cutter, 0, 3, true, true, true},
        {"cutter driven, client", Cutter, 2, 2, true, true, false},
        {"truck driven, host", TGameLogicManager::MachineTruck, 0, 1, false, true, true},
        {"chip truck driven, client", TGameLogicManager::MachineChipTruck, 2, 3, false, true, false},
        {"sawmill crane driven", TGameLogicManager::MachineSawmillCrane, 0, 2, false, false, false},
        {"truck crane driven", TGameLogicManager::MachineTruckCrane, 2, 0, false, false, false},
    };
    for (const TCase& item : cases)
    {
        InGameAs(item.localPlayer);
        TGameVehicle& record = records[item.machine];
        // The rows without exhausts are the two crane rows, so this column also tells which
        // records go without the vehicle.
        const bool crane = !item.exhausts;
        if (!crane)
            record.pGameVehicle = &vehicle;
        // First somebody takes the machine, then -1 leaves it without a driver, so each row covers
        // both showing and hiding the figure.
        for (const int controller : {item.controller, -1})
        {
            const bool shown = controller != -1;
            Kinematic();
            Unlike(item.machine, shown);
            // Read after Unlike(), as the value a machine whose spotlight is not switched has to
            // keep.
            const bool spotLightBefore = figures[item.machine].spotLight.IsEnabled();
            record.SetControlPlayerId(controller);
            TTestFigure& figure = figures[item.machine];
            EXPECT_EQ(figure.player.IsEnabled(), shown) << item.what << " " << controller;
            EXPECT_EQ(figure.spotLight.IsEnabled(), item.spotLight ? shown : spotLightBefore)
                << item.what << " " << controller;
            // A crane's exhausts are expected as Unlike() left them, running while the figure is
            // hidden and stopped while it shows: the change does not touch them.
            for (const TTestExhaust& exhaust : figure.exhausts)
                EXPECT_EQ(exhaust.running, item.exhausts ? shown : !shown) << item.what << " " << controller;
            // Does not depend on the controller: the host's vehicle simulates in the -1 pass too,
            // after its driver has left.
            const bool simulated = item.simulated && !crane;
            EXPECT_EQ(vehicle.enabled, simulated ? 1 : 0) << item.what << " " << controller;
            EXPECT_EQ(chassis->GetDynamic() != 0, simulated) << item.what << " " << controller;
            EXPECT_EQ(arm->GetDynamic() != 0, simulated) << item.what << " " << controller;
        }
        // Checked after the -1 pass, so the sound player still has this machine once the driver is
        // gone.
        EXPECT_EQ(sounds->GetCurrentKind(), item.machine) << item.what;
        record.pGameVehicle = item.machine == Cutter ? &vehicle : nullptr;
        record.SetControlPlayerId(-1);
    }
}

// The truck's trailer, a root of its own hitched to the tractor, simulates
// where the tractor does: alone and on the host; a client's follows the
// sync with the tractor.
TEST_F(MachineControlTest, ATrailerApartFromTheBodyTreeSimulatesWhereItsTractorDoes)
{
    TNode& trailerNode = MakeNode(0, 1, 16);
    auto* trailer = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&trailerNode));
    trailer->__CreateGeometry(&trailerNode, TDynamicsGeometry::KindBox)->SetSize(TVector(1, 0.25f, 2, 1));
    dynamics->OnClusterLoad();
    TGameVehicle& record = records[TGameLogicManager::MachineTruck];
    record.pGameVehicle = &vehicle;
    vehicle.pSecondaryBody = trailer;
    // Alone, host and client in turn.
    for (const int localPlayer : {-1, 0, 2})
    {
        PlayAs(localPlayer);
        // Starts the trailer opposite to the expected result: off where it has to simulate, on for
        // the client, where the change has to turn it off.
        trailer->SetDynamic(localPlayer == 2 ? 1 : 0);
        record.SetControlPlayerId(1);
        EXPECT_EQ(trailer->GetDynamic() != 0, localPlayer != 2) << localPlayer;
        EXPECT_EQ(chassis->GetDynamic() != 0, localPlayer != 2) << localPlayer;
        // Leaves the machine without a driver, so that player 1 is a change again in the next
        // pass.
        record.SetControlPlayerId(-1);
    }
    // The vehicle is the fixture's and the trailer this test's own, so the link is undone before
    // the test ends.
    vehicle.pSecondaryBody = nullptr;
    record.pGameVehicle = nullptr;
}

TEST_F(MachineControlTest, InAGameThePlayerOnFootsRecordOnlyTellsTheSoundPlayer)
{
    InGameAs(0);
    // Turns the nodes off and stops the exhausts, although player 0 is about to take the record.
    // That they are still off afterwards shows the figure was left alone.
    Unlike(TGameLogicManager::MachinePlayer, true);
    records[TGameLogicManager::MachinePlayer].SetControlPlayerId(0);
    EXPECT_FALSE(figures[TGameLogicManager::MachinePlayer].player.IsEnabled());
    EXPECT_FALSE(figures[TGameLogicManager::MachinePlayer].exhausts[0].running);
    EXPECT_EQ(sounds->GetCurrentKind(), TGameLogicManager::MachinePlayer);
}

} // namespace
