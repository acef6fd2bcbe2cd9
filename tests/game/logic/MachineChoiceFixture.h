/*
 * Gives a game logic manager a set of machines to switch between and lets a test read back what
 * the switch did. TMachineChoiceLevel owns the objects as plain members; Install links them to
 * each other, hands the arrays to the manager and swaps the global vehicle manager and menus for
 * its own, and Remove undoes this. What happens shows up in the exhausts' counters, the menus'
 * call list and the vehicle manager's active index. MachineChoiceTest wraps the pair in SetUp and
 * TearDown; another fixture can hold the level itself, provided Remove runs while the logic
 * manager is still alive.
 */
#pragma once
// A level built in memory for switching machines: the six single machines
// with their figure nodes and exhausts, the player on foot, sync records 0..10 (the vehicle
// machines with a vehicle), the machines' orbit cameras, a vehicle manager
// holding the vehicles by name and menus that record the chip progress
// panel.
#include "GameLogicManagerFixture.h"
#include "engine/particle/TParticleNodeSystem.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/TCrane.h"
#include "game/logic/TGameMenuMethods.h"
#include "qgame/vehicles/TVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <string>
#include <vector>

// Counts its starts and stops.
class TTestExhaust : public TParticleNodeSystem
{
public:
    TTestExhaust() : TParticleNodeSystem(TName("TParticleNodeSystem")) {}
    // Neither override calls the base class, so no particles are run. The flag holds the latest
    // call and the counters hold repeats: two starts in a row leave running true and starts at 2.
    void Start() override
    {
        running = true;
        ++starts;
    }
    void Stop(int32_t) override
    {
        running = false;
        ++stops;
    }
    bool running = false;
    int starts = 0;
    int stops = 0;
};

// Records each call as its name and arguments ("ShowMenu 1 0").
class TTestGameMenus : public TGameMenuMethods
{
public:
    void ShowMenu(TMenuView view, TMenuSwitch force) override
    {
        Note("ShowMenu", {static_cast<int>(view), static_cast<int>(force)});
    }
    // The overrides that pass through Note share one list, so a test can check the order of
    // different calls as well as their arguments.
    void HideFader() override { Note("HideFader"); }
    void ShowLevelStartDialog(int levelCode) override { Note("ShowLevelStartDialog", {levelCode}); }
    void ShowGameOver() override { Note("ShowGameOver"); }
    void ShowLevelCompleted() override { Note("ShowLevelCompleted"); }
    void ShowLoadFailed() override { Note("ShowLoadFailed"); }
    void ShowConfirmVehicleReset() override { Note("ShowConfirmVehicleReset"); }
    void ShowTreeChopped() override { Note("ShowTreeChopped"); }
    // Keeps the latest value and adds nothing to calls, so progress updates don't disturb a
    // comparison of the whole list.
    void ShowChipProgress(int show) override { chipProgress = show; }
    int ShowTutorialPage(int machine, int page) override
    {
        Note("ShowTutorialPage", {machine, page});
        // The caller gets whatever the test has put in tutorialAnswer, 0 unless changed.
        return tutorialAnswer;
    }
    void ShowWarning(const char* text) override { Note(std::string("ShowWarning ") + text); }
    void WithdrawContinue() override { Note("WithdrawContinue"); }
    // A query rather than an action: it answers from the test's flag and leaves no entry in calls.
    bool IsGameUIShowing() override { return gameUIShowing; }

    // Arguments follow the name, each after one space: machine 3 and page 0 give "ShowTutorialPage
    // 3 0", and an empty list gives the bare name.
    void Note(const std::string& name, std::initializer_list<int> arguments = {})
    {
        std::string call = name;
        for (int argument : arguments)
            call += " " + std::to_string(argument);
        calls.push_back(call);
    }

    // Stays -1 until ShowChipProgress is called, which tells "not called" from a call with 0.
    int chipProgress = -1;
    int tutorialAnswer = 0;
    bool gameUIShowing = true;
    std::vector<std::string> calls;
};

// A machine's figure: spotlight, driver and one or two exhausts.
struct TTestFigure
{
    TNode spotLight;
    TNode player;
    TNode exhaustNodes[2];
    TTestExhaust exhausts[2];

    void Attach()
    {
        for (int i = 0; i < 2; ++i)
        {
            exhaustNodes[i].flags &= ~TNode::FlagDeferred;
            // Placed directly: attaching through the node needs a running
            // manager system.
            exhaustNodes[i].aObject[0] = &exhausts[i];
            // The count makes slot 0 part of the node's objects; the line after it sets the link
            // back from the exhaust to its node, so both directions agree.
            exhaustNodes[i].objectCount = 1;
            exhausts[i].pNode = &exhaustNodes[i];
        }
        spotLight.flags &= ~TNode::FlagDeferred;
        player.flags &= ~TNode::FlagDeferred;
    }
    void Detach()
    {
        // The exhausts are declared after the nodes and so are destroyed before them; with the
        // count at zero no node still lists one by then.
        for (TNode& node : exhaustNodes)
            node.objectCount = 0;
    }
};

// The level's machines, records, cameras and vehicles, installed into a game
// logic manager with a vehicle manager and menus of their own.
struct TMachineChoiceLevel
{
    static constexpr int Cutter = TGameLogicManager::MachineCutter;
    static constexpr int Puller = TGameLogicManager::MachinePuller;
    static constexpr int Lifter = TGameLogicManager::MachineLifter;
    static constexpr int Truck = TGameLogicManager::MachineTruck;
    static constexpr int Feller = TGameLogicManager::MachineFeller;
    static constexpr int ChipTruck = TGameLogicManager::MachineChipTruck;

    // Pairs with exactly one Remove. A second Install in between would save this level's own menus
    // and vehicle manager as the previous ones, and the real ones would be lost.
    void Install(TGameLogicManager* logic)
    {
        for (TTestFigure& figure : figures)
            figure.Attach();
        cutter.initialized = puller.initialized = lifter.initialized = 1;
        truck.initialized = feller.initialized = chipTruck.initialized = 1;
        Wire(cutter, figures[Cutter]);
        // The parts the cutter's step reaches unguarded, as the level check
        // ensures.
        cutterLocator.flags &= ~TNode::FlagDeferred;
        cutter.pCutterLocator = &cutterLocator;
        cutter.pAniCutting = &cutterAnimation;
        Wire(puller, figures[Puller]);
        Wire(lifter, figures[Lifter]);
        Wire(feller, figures[Feller]);
        // The two trucks are linked by hand because each has two exhausts, while Wire sets a
        // spotlight and a single exhaust.
        truck.pPlayer = &figures[Truck].player;
        truck.pExhaustParticle1 = &figures[Truck].exhaustNodes[0];
        truck.pExhaustParticle2 = &figures[Truck].exhaustNodes[1];
        chipTruck.pPlayer = &figures[ChipTruck].player;
        chipTruck.pExhaustParticle1 = &figures[ChipTruck].exhaustNodes[0];
        chipTruck.pExhaustParticle2 = &figures[ChipTruck].exhaustNodes[1];

        const char* vehicleNames[] = {"Cutter", "TruckPuller", "TractorLifter", "Truck", "Feller_Vehicle", "ChipTruck"};
        // i counts vehicles, not machines, so the record is looked up through VehicleMachines: i =
        // 2, "TractorLifter", goes to records[Lifter], while records[2] is left for the sawmill
        // crane. The names must stay in the order of that table.
        for (int i = 0; i < 6; ++i)
        {
            vehicles[i].name = TName(vehicleNames[i]);
            records[VehicleMachines[i]].pGameVehicle = &vehicles[i];
        }
        const char* cameraNames[] = {"Cutter_Orbit_Camera",       "Puller_Orbit_Camera",      "SawmillCrane_Orbit_Camera",
                                     "Lifter_Orbit_Camera",       "Crane_Orbit_Camera",       "Truck_Orbit_Camera",
                                     "Feller_Orbit_Camera",       "ChipTruck_Orbit_Camera",   "WoodFactory_Orbit_Camera",
                                     "Player_Orbit_Camera"};
        for (int i = 0; i < 10; ++i)
            cameras[i].name = TName(cameraNames[i]);

        // The arrays are members of this struct, so they have to be taken out of the manager again
        // before the struct goes.
        logic->SetArray(TCutter::TypeId, &cutter, 1);
        logic->SetArray(TPuller::TypeId, &puller, 1);
        logic->SetArray(TLifter::TypeId, &lifter, 1);
        logic->SetArray(TTruckAutopilot::TypeId, &truck, 1);
        logic->SetArray(TFeller::TypeId, &feller, 1);
        logic->SetArray(TChipTruck::TypeId, &chipTruck, 1);
        logic->SetArray(TGameVehicle::TypeId, records, 11);
        logic->SetArray(TOrbitCamera::TypeId, cameras, 10);
        // The player on foot, without a body: he steps out nowhere.
        player.initialized = 1;
        logic->SetArray(TFPPlayer::TypeId, &player, 1);

        previousVehicles = g_VehicleManager;
        vehicleManager = TrackedNew<TVehicleManager>();
        vehicleManager->SetArray(TVehicle::TypeId, vehicles, 6);
        g_VehicleManager = vehicleManager;
        previousMenus = g_GameMenuMethods;
        g_GameMenuMethods = &menus;
    }

    void Remove(TGameLogicManager* logic)
    {
        // The globals are put back first, so that neither points at this level's menus or at the
        // vehicle manager deleted below.
        g_GameMenuMethods = previousMenus;
        g_VehicleManager = previousVehicles;
        // The vehicles belong to this struct, so the manager lets go of them before it is deleted.
        vehicleManager->SetArray(TVehicle::TypeId, nullptr, 0);
        TrackedDelete(vehicleManager);
        for (uint32_t type : {TCutter::TypeId, TPuller::TypeId, TLifter::TypeId, TTruckAutopilot::TypeId,
                              TFeller::TypeId, TChipTruck::TypeId, TGameVehicle::TypeId, TOrbitCamera::TypeId,
                              TFPPlayer::TypeId})
            logic->SetArray(type, nullptr, 0);
        for (TTestFigure& figure : figures)
            figure.Detach();
    }

    template <class Machine>
    static void Wire(Machine& machine, TTestFigure& figure)
    {
        // Only the figure's first exhaust is linked; the second stays attached to its own node but
        // no machine refers to it.
        machine.pSpotLight = &figure.spotLight;
        machine.pPlayer = &figure.player;
        Exhaust(machine) = &figure.exhaustNodes[0];
    }
    // The tractors keep their exhaust in their shared gear.
    template <class Machine>
    static TNode*& Exhaust(Machine& machine)
    {
        // The test is made at compile time for each machine type, and the branch not taken is
        // discarded, so a type needs only one of the two members. The result is a reference to the
        // pointer itself, which lets Wire assign through it.
        if constexpr (requires { machine.gear; })
            return machine.gear.pExhaustParticle;
        else
            return machine.pExhaustParticle;
    }

    // The sawmill crane and the truck crane on records 2 and 4, or
    // neither: a level without cranes. They have no parts: their steps do
    // nothing.
    void PlaceCranes(bool placed)
    {
        // Install leaves pCrane alone, so a test that depends on cranes being there or not calls
        // this itself.
        records[TGameLogicManager::MachineSawmillCrane].pCrane = placed ? &cranes[0] : nullptr;
        records[TGameLogicManager::MachineTruckCrane].pCrane = placed ? &cranes[1] : nullptr;
    }

    // The machine whose vehicle the vehicle manager drives; -1 none.
    int ActiveVehicleMachine() const
    {
        // The index is a position in vehicles, not a machine number: 2 answers Lifter. Anything
        // outside 0 to 5 answers -1.
        const int index = vehicleManager->GetActiveIndex();
        return index >= 0 && index < 6 ? VehicleMachines[index] : -1;
    }

    // Entry i is the machine that vehicles[i] belongs to. Install and ActiveVehicleMachine both
    // read it, so its order must match the vehicle names in Install.
    static constexpr int VehicleMachines[6] = {Cutter, Puller, Lifter, Truck, Feller, ChipTruck};

    TCutter cutter;
    TNode cutterLocator;
    TAnimation cutterAnimation;
    TPuller puller;
    TLifter lifter;
    TTruckAutopilot truck;
    TFeller feller;
    TChipTruck chipTruck;
    TFPPlayer player;
    TGameVehicle records[11];
    TCrane cranes[2];
    TOrbitCamera cameras[10];
    TVehicle vehicles[6];
    // Indexed by machine number, as records is, so the entries of machines without a figure are
    // there but not linked to one.
    TTestFigure figures[9];
    TVehicleManager* vehicleManager = nullptr;
    TVehicleManager* previousVehicles = nullptr;
    TTestGameMenus menus;
    TGameMenuMethods* previousMenus = nullptr;
};

class MachineChoiceTest : public GameLogicManagerTest
{
protected:
    static constexpr int Cutter = TGameLogicManager::MachineCutter;
    static constexpr int Puller = TGameLogicManager::MachinePuller;
    static constexpr int Lifter = TGameLogicManager::MachineLifter;
    static constexpr int Truck = TGameLogicManager::MachineTruck;
    static constexpr int Feller = TGameLogicManager::MachineFeller;
    static constexpr int ChipTruck = TGameLogicManager::MachineChipTruck;

    void SetUp() override
    {
        GameLogicManagerTest::SetUp();
        // Install writes through logic, so the base's set-up has to come first.
        level.Install(logic);
    }

    void TearDown() override
    {
        // The reverse order of SetUp: the manager drops the level's arrays before the base tears
        // down.
        level.Remove(logic);
        GameLogicManagerTest::TearDown();
    }

    // Starts from machine as the controlled one without running a switch.
    void Control(int machine) { logic->parameters.machine = machine; }
    int ActiveVehicleMachine() const { return level.ActiveVehicleMachine(); }

    TMachineChoiceLevel level;
    // These references are short names for the level's own members, so a change made through them
    // is seen by the installed manager's machines and records.
    TCutter& cutter = level.cutter;
    TLifter& lifter = level.lifter;
    TTruckAutopilot& truck = level.truck;
    TFeller& feller = level.feller;
    TChipTruck& chipTruck = level.chipTruck;
    TGameVehicle (&records)[11] = level.records;
    TVehicle (&vehicles)[6] = level.vehicles;
    TTestFigure (&figures)[9] = level.figures;
    TTestGameMenus& menus = level.menus;
    // A reference to the pointer, not a copy: the pointer is still null when the fixture is
    // constructed and gets its value in Install.
    TVehicleManager*& vehicleManager = level.vehicleManager;
};
