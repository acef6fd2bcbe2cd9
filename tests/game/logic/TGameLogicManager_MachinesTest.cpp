/*
 * Checks which machine a switch ends in and what it does to vehicles, cameras, figures, exhausts,
 * menus and sound. Control sets the starting machine without running a switch, so the counters of
 * the figures show the work of SwitchMachine alone. A switch that is accepted first puts the
 * machines to rest and then brings up the new one; one that is refused must leave all of that
 * untouched. The table test covers the choice itself, and the tests after it cover the effects.
 */
#include "MachineChoiceFixture.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include <gtest/gtest.h>

namespace {

// What the level lacks or is busy with in one case.
enum TMachineChoiceSetup : uint32_t
{
    // The values are separate bits, so that one row can combine several conditions; the table test
    // turns each into a field of the level.
    SetupNone = 0,
    SetupNoLifter = 1,
    SetupTruckDriving = 2,
    SetupChipTruckUnloading = 4,
    SetupCutterBusy = 8,
    SetupFellerBusy = 16,
    SetupNoTruck = 32,
    SetupNoCranes = 64,
};

struct TMachineChoiceCase
{
    int gametype;
    int controlled;
    int asked;
    // Handed to SwitchMachine as its second argument. It lets a view be left, but it does not
    // interrupt a cut under way.
    int force;
    uint32_t setup;
    // The controlled machine afterwards.
    int result;
};

} // namespace

// Runs each row as one switch from the controlled machine to the asked one; a refusal shows as a
// result equal to the machine the row began with.
TEST_F(MachineChoiceTest, SwitchTable)
{
    // In the first row game type 6 starts in the puller, asks for the truck and stays in the
    // puller. The unloading row asks for the chip truck and ends in its factory view, which is the
    // one result here that is neither the old machine nor the asked one.
    const TMachineChoiceCase cases[] = {
        // Game types: the puller game takes the sawmill crane, not the truck.
        {6, Puller, Truck, 0, SetupNone, Puller},
        {6, Puller, TGameLogicManager::MachineSawmillCrane, 0, SetupNone, TGameLogicManager::MachineSawmillCrane},
        {3, Cutter, Puller, 0, SetupNone, Cutter},
        {5, Puller, Cutter, 0, SetupNone, Cutter},
        {4, Lifter, Truck, 0, SetupNone, Truck},
        {7, Truck, Feller, 0, SetupNone, Truck},
        {8, Cutter, Feller, 0, SetupNone, Feller},
        {9, Feller, ChipTruck, 0, SetupNone, Feller},
        {0, Cutter, ChipTruck, 0, SetupNone, ChipTruck},
        // The chip truck unloading at the factory gives its view.
        {0, Cutter, ChipTruck, 0, SetupChipTruckUnloading, TGameLogicManager::ViewChipFactory},
        {0, Cutter, TGameLogicManager::ViewChipFactory, 0, SetupNone, Cutter},
        {0, ChipTruck, TGameLogicManager::ViewChipFactory, 0, SetupNone, TGameLogicManager::ViewChipFactory},
        // The views are left only with force.
        {0, TGameLogicManager::ViewChipFactory, ChipTruck, 0, SetupNone, TGameLogicManager::ViewChipFactory},
        {0, TGameLogicManager::ViewChipFactory, ChipTruck, 1, SetupNone, ChipTruck},
        {0, TGameLogicManager::ViewPlayerOrbit, Cutter, 0, SetupNone, TGameLogicManager::ViewPlayerOrbit},
        {0, TGameLogicManager::ViewPlayerOrbit, TGameLogicManager::MachinePlayer, 1, SetupNone,
         TGameLogicManager::MachinePlayer},
        // A cut under way refuses everything but the player orbit view.
        {0, Cutter, Puller, 1, SetupCutterBusy, Cutter},
        {0, Cutter, TGameLogicManager::MachinePlayer, 1, SetupCutterBusy, Cutter},
        {0, Cutter, TGameLogicManager::ViewPlayerOrbit, 0, SetupCutterBusy, TGameLogicManager::ViewPlayerOrbit},
        {0, Feller, Cutter, 0, SetupFellerBusy, Feller},
        // Availability.
        {0, Cutter, Lifter, 0, SetupNoLifter, Cutter},
        {0, Cutter, Truck, 0, SetupTruckDriving, Cutter},
        {0, Cutter, Truck, 0, SetupNoTruck, Cutter},
        {0, Cutter, Truck, 0, SetupNone, Truck},
        {0, Cutter, TGameLogicManager::MachineTruckCrane, 0, SetupNone, TGameLogicManager::MachineTruckCrane},
        // A level without cranes: their keys leave the machine as it is.
        {0, Cutter, TGameLogicManager::MachineTruckCrane, 0, SetupNoCranes, Cutter},
        {6, Puller, TGameLogicManager::MachineSawmillCrane, 0, SetupNoCranes, Puller},
    };
    // Rows count from 0, so a failure named row 9 is the chip truck unloading at the factory.
    int row = 0;
    for (const TMachineChoiceCase& c : cases)
    {
        logic->parameters.gametype = c.gametype;
        Control(c.controlled);
        // Each condition is written both ways in every row, on or off, so that nothing stays
        // behind from the row before.
        lifter.initialized = (c.setup & SetupNoLifter) ? 0 : 1;
        truck.initialized = (c.setup & SetupNoTruck) ? 0 : 1;
        truck.working = (c.setup & SetupTruckDriving) ? 1 : 0;
        // State 3 is the one that makes the switch answer with the factory view; 0 leaves the chip
        // truck itself to be chosen.
        chipTruck.FactoryState = (c.setup & SetupChipTruckUnloading) ? 3 : 0;
        cutter.fallingtree = (c.setup & SetupCutterBusy) ? 1 : 0;
        feller.fallingtree = (c.setup & SetupFellerBusy) ? 1 : 0;
        level.PlaceCranes((c.setup & SetupNoCranes) == 0);
        logic->SwitchMachine(c.asked, c.force);
        EXPECT_EQ(logic->GetActiveMachine(), c.result) << "row " << row;
        ++row;
    }
}

TEST_F(MachineChoiceTest, EnteringAMachineBringsUpItsVehicleCameraAndFigure)
{
    // The puller is the machine left, so the checks below cover the machine entered, the one left
    // and those that took no part.
    Control(Puller);
    logic->SwitchMachine(Cutter, 0);
    EXPECT_EQ(logic->GetActiveMachine(), Cutter);
    EXPECT_EQ(ActiveVehicleMachine(), Cutter);
    EXPECT_EQ(logic->parameters.camera, logic->FindOrbitCamera(TName("Cutter_Orbit_Camera")));
    EXPECT_TRUE(figures[Cutter].spotLight.IsEnabled());
    EXPECT_TRUE(figures[Cutter].player.IsEnabled());
    EXPECT_TRUE(figures[Cutter].exhausts[0].running);
    // Every other machine is at rest.
    for (int machine : {Puller, Lifter, Feller})
    {
        // The stop count of 1 proves that the rest reaches machines that were not being driven,
        // and reaches them once.
        EXPECT_FALSE(figures[machine].spotLight.IsEnabled()) << machine;
        EXPECT_FALSE(figures[machine].player.IsEnabled()) << machine;
        EXPECT_EQ(figures[machine].exhausts[0].stops, 1) << machine;
        EXPECT_FALSE(figures[machine].exhausts[0].running) << machine;
    }
    EXPECT_FALSE(figures[Truck].player.IsEnabled());
    EXPECT_FALSE(figures[ChipTruck].player.IsEnabled());
    EXPECT_EQ(menus.chipProgress, 0);

    // Going back swaps the roles, which shows that the lamp and exhaust lit by the first switch go
    // out again.
    logic->SwitchMachine(Puller, 0);
    EXPECT_EQ(ActiveVehicleMachine(), Puller);
    EXPECT_FALSE(figures[Cutter].spotLight.IsEnabled());
    EXPECT_FALSE(figures[Cutter].exhausts[0].running);
    EXPECT_TRUE(figures[Puller].player.IsEnabled());
    EXPECT_TRUE(figures[Puller].exhausts[0].running);
}

TEST_F(MachineChoiceTest, ChipTruckAndItsFactoryViewShowTheChipProgress)
{
    Control(Cutter);
    logic->SwitchMachine(ChipTruck, 0);
    EXPECT_EQ(menus.chipProgress, 1);
    EXPECT_TRUE(figures[ChipTruck].player.IsEnabled());
    EXPECT_TRUE(figures[ChipTruck].exhausts[0].running);
    EXPECT_TRUE(figures[ChipTruck].exhausts[1].running);
    EXPECT_EQ(ActiveVehicleMachine(), ChipTruck);

    // The view has no vehicle of its own, so the active index is -1, but the chip truck's exhaust
    // and the progress panel stay on as if it were still driven.
    logic->SwitchMachine(TGameLogicManager::ViewChipFactory, 0);
    EXPECT_EQ(logic->GetActiveMachine(), TGameLogicManager::ViewChipFactory);
    EXPECT_EQ(menus.chipProgress, 1);
    EXPECT_TRUE(figures[ChipTruck].exhausts[1].running);
    EXPECT_EQ(vehicleManager->GetActiveIndex(), -1);
    EXPECT_EQ(logic->parameters.camera, logic->FindOrbitCamera(TName("WoodFactory_Orbit_Camera")));

    // Force is needed here because the factory view is not left without it.
    logic->SwitchMachine(Cutter, 1);
    EXPECT_EQ(menus.chipProgress, 0);
    EXPECT_FALSE(figures[ChipTruck].exhausts[0].running);
}

TEST_F(MachineChoiceTest, DrivingTruckKeepsItsDriverAtRest)
{
    Control(Truck);
    logic->SwitchMachine(Truck, 0);
    EXPECT_TRUE(figures[Truck].player.IsEnabled());
    EXPECT_TRUE(figures[Truck].exhausts[0].running);
    EXPECT_TRUE(figures[Truck].exhausts[1].running);

    // While the truck drives by itself, leaving it stops its exhaust but keeps the figure in the
    // cab.
    truck.working = 1;
    logic->SwitchMachine(Cutter, 0);
    EXPECT_FALSE(figures[Truck].exhausts[0].running);
    EXPECT_TRUE(figures[Truck].player.IsEnabled());
    truck.working = 0;
    // The truck is not the machine being left here, the cutter is. Its driver goes all the same,
    // because the rest looks at all machines and the truck has stopped working.
    logic->SwitchMachine(Puller, 0);
    EXPECT_FALSE(figures[Truck].player.IsEnabled());
}

// Two switches give two stops and two starts, and the exhaust runs at the end. That holds only if
// the rest comes before the bring-up; the other way round would leave the driven machine dark.
TEST_F(MachineChoiceTest, SameMachineAgainRunsRestAndBringUpAgain)
{
    Control(Cutter);
    logic->SwitchMachine(Cutter, 0);
    logic->SwitchMachine(Cutter, 0);
    EXPECT_EQ(figures[Cutter].exhausts[0].stops, 2);
    EXPECT_EQ(figures[Cutter].exhausts[0].starts, 2);
    EXPECT_TRUE(figures[Cutter].exhausts[0].running);
    EXPECT_TRUE(figures[Cutter].spotLight.IsEnabled());
}

TEST_F(MachineChoiceTest, LeavingClearsOnlyTheFiveControlBits)
{
    // Throttle, Brake, Steering, ReverseRequest and Reversing are the five that go; the lights and
    // the latched handbrake are there to show that they survive.
    const uint32_t held = TVehicle::Throttle | TVehicle::Brake | TVehicle::Steering | TVehicle::ReverseRequest |
                          TVehicle::Reversing | TVehicle::FrontLights | TVehicle::HandbrakeLatched;
    const struct
    {
        // The release looks at the machine controlled at that moment. A crane, the player on foot
        // and the orbit view have no vehicle controls to let go, so the bits stay.
        int controlled;
        bool cleared;
    } cases[] = {
        {Cutter, true},
        {Truck, true},
        {TGameLogicManager::MachineSawmillCrane, false},
        {TGameLogicManager::MachineTruckCrane, false},
        {TGameLogicManager::MachinePlayer, false},
        {TGameLogicManager::ViewPlayerOrbit, false},
    };
    for (const auto& c : cases)
    {
        Control(c.controlled);
        // Set again for each row, since a release that clears leaves only two bits behind.
        vehicles[0].attribute = held;
        // The argument is the cutter in each row and the first vehicle is the one examined, so the
        // controlled machine alone changes the outcome.
        logic->_ReleaseMachine(Cutter);
        const uint32_t kept = TVehicle::FrontLights | TVehicle::HandbrakeLatched;
        EXPECT_EQ(vehicles[0].attribute, c.cleared ? kept : held) << c.controlled;
    }
}

// A key of a machine the level lacks, or its game type does not allow,
// changes nothing: the old machine keeps its controls and its figure, and
// the chip progress panel stays as it was.
TEST_F(MachineChoiceTest, RefusedMachineLeavesTheOldOneDriven)
{
    const uint32_t held = TVehicle::Throttle | TVehicle::Steering | TVehicle::FrontLights;
    struct
    {
        int gametype;
        // The first row fails because the lifter is not initialized, the next two because no
        // cranes are placed, and the last because type 3 does not allow the puller.
        int asked;
    } refused[] = {{0, Lifter}, {0, TGameLogicManager::MachineSawmillCrane}, {0, TGameLogicManager::MachineTruckCrane},
                   {3, Puller}};
    lifter.initialized = 0;
    for (const auto& c : refused)
    {
        Control(Cutter);
        logic->parameters.gametype = c.gametype;
        vehicles[0].attribute = held;
        // Neither 0 nor 1, the two values a switch gives the panel, so any call to the menus would
        // show.
        menus.chipProgress = -1;
        logic->SwitchMachine(c.asked, 0);
        EXPECT_EQ(logic->GetActiveMachine(), Cutter) << c.asked;
        EXPECT_EQ(vehicles[0].attribute, held) << c.asked;
        EXPECT_EQ(menus.chipProgress, -1) << c.asked;
        // No stop at all means the refusal came before the rest began, not after it.
        EXPECT_EQ(figures[Puller].exhausts[0].stops, 0) << c.asked;
    }
}

TEST_F(MachineChoiceTest, MachineWithoutVehicleIsLetGoWithoutTouchingAnyVehicle)
{
    // The level lacks the feller: its record has no vehicle.
    records[Feller].pGameVehicle = nullptr;
    feller.initialized = 0;
    Control(Feller);
    // Each vehicle gets a control bit, so a release that picked a wrong vehicle in place of the
    // missing one would be seen.
    for (TVehicle& vehicle : vehicles)
        vehicle.attribute = TVehicle::Throttle;
    logic->SwitchMachine(Cutter, 0);
    EXPECT_EQ(logic->GetActiveMachine(), Cutter);
    // The cutter's vehicle keeps its bit too: entering a machine does not clear its controls, only
    // leaving one does.
    for (const TVehicle& vehicle : vehicles)
        EXPECT_EQ(vehicle.attribute, TVehicle::Throttle);
}

TEST_F(MachineChoiceTest, IndexOutsideTheMachinesIsRefusedWithALogLine)
{
    Control(Cutter);
    // 11 is the first index past the last valid one, 10; -1 and 1000 lie further out. Force is 1
    // to show that it does not get past the range check.
    for (int machine : {11, -1, 1000})
    {
        logic->SwitchMachine(machine, 1);
        EXPECT_EQ(logic->GetActiveMachine(), Cutter) << machine;
    }
    EXPECT_EQ(LogLinesAt(90, "TGameLogicManager::SwitchMachine(): error: machine 11 outside 0 to 10").size(), 1u);
    EXPECT_EQ(LogLinesAt(90, "TGameLogicManager::SwitchMachine(): error: machine -1 outside 0 to 10").size(), 1u);
    // The refusal comes before the rest, so the cutter's exhaust was not stopped.
    EXPECT_EQ(figures[Cutter].exhausts[0].stops, 0);
}

TEST_F(MachineChoiceTest, SoundPlayerHearsTheNewMachineAndTheTrucksEngine)
{
    // The global is kept here and put back before the new manager is deleted, so it does not point
    // at freed memory. The checks between are EXPECTs, which let the test run on to that point
    // when one fails.
    TSoundPlayerManager* previous = g_SoundPlayerManager;
    TSoundPlayerManager* sounds = TrackedNew<TSoundPlayerManager>();
    g_SoundPlayerManager = sounds;
    Control(Cutter);
    // Entering the truck reports two things, the new kind and the engine being on; leaving it for
    // the cutter must take the engine off again.
    logic->SwitchMachine(Truck, 0);
    EXPECT_EQ(sounds->GetCurrentKind(), Truck);
    EXPECT_EQ(sounds->IsTruckEngineOn(), 1);
    logic->SwitchMachine(Cutter, 0);
    EXPECT_EQ(sounds->GetCurrentKind(), Cutter);
    EXPECT_EQ(sounds->IsTruckEngineOn(), 0);
    // A view without a vehicle is heard too.
    logic->SwitchMachine(TGameLogicManager::ViewPlayerOrbit, 0);
    EXPECT_EQ(sounds->GetCurrentKind(), TGameLogicManager::ViewPlayerOrbit);
    g_SoundPlayerManager = previous;
    TrackedDelete(sounds);
}
