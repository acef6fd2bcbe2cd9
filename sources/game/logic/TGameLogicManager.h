#pragma once
// TGameLogicManager: the game inside the engine's manager system,
// registered as ("GameLogic", "GameLogic") into g_GameLogicManager. It owns
// the game objects a level's cluster brings (machines, trees, logs, bushes,
// players on foot, orbit cameras, machine sync records, help categories) and
// the game's parameters, which come as the cluster's one memory block (key
// 162); it keeps the program's game state and answers the front end's, the
// HUD's and the network's questions about the controlled machine.
//
// Rules:
// - Each of the six single machines (truck, lifter, puller, cutter, chip
//   truck, feller) always has a record: a level without one, and every
//   unload, leaves an owned default record whose initialized is 0.
// - Counts in arriving records are brought into range; an initialised
//   machine that lacks a part its steps use is treated as absent, with an
//   error line, when the cluster has loaded.
// - A machine index without a sync record means no vehicle and nobody
//   controlling it.

#include "core/cluster/TClusterMethods.h"
#include "engine/input/TInputFocus.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"
#include "engine/system/state/TStateMethods.h"
#include "core/math/TVector.h"
#include "core/system/templates/DArray.h"
#include "game/logic/TBush.h"
#include "game/logic/TChipTruck.h"
#include "game/logic/TCutter.h"
#include "game/logic/TFPPlayer.h"
#include "game/logic/TFeller.h"
#include "game/logic/TGameParameters.h"
#include "game/logic/TGameState.h"
#include "game/logic/TGameVehicle.h"
#include "game/logic/THelpCategory.h"
#include "game/logic/TLevelFlow.h"
#include "game/logic/TMachine.h"
#include "game/logic/TSoundGameLink.h"
#include "game/logic/TLifter.h"
#include "game/logic/TMachineControls.h"
#include "game/logic/TOrbitCamera.h"
#include "game/logic/TPuller.h"
#include "game/logic/TTree.h"
#include "game/logic/TTruckAutopilot.h"
#include "game/logic/TTrunk.h"
#include "qgame/savegame/TGameChunk.h"
#include "qgame/savegame/TGameSaveOwner.h"

#include <cstdint>

class TCrane;
class TNode;
class TPlayerProfile;
class TPlayerSavedGame;
class TVehicle;
struct TInputAction;

// Handed to the vehicle manager; it only holds it.
class TGameLogicInterface
{
public:
    virtual ~TGameLogicInterface() = default;
};

class TGameLogicManager : public TManager,
                          public TClusterMethods,
                          public TResourceMethods,
                          public TInputFocus,
                          public TStateMethods,
                          public TGameLogicInterface,
                          public TGameSaveOwner
{
public:
    // The cluster's memory-block key of the parameters.
    static constexpr int32_t MemoryKey = 162;
    static constexpr int StartCountdown = 30;
    // The game's input focus level.
    static constexpr int FocusLevel = 6;

    // The controlled machine's index, as TGameLogicManager::MachineCutter
    // and so on.
    using TMachine = ::TMachine;
    using enum ::TMachine;

    // The input actions the game binds at each cluster load, in binding
    // order.
    enum TAction
    {
        ActionMouseUp = 0,
        ActionMouseDown,
        ActionMouseLeft,
        ActionMouseRight,
        ActionMouseAction2,
        ActionMoveLeft,
        ActionMoveRight,
        ActionMoveUp,
        ActionMoveDown,
        ActionRotateBodyLeft,
        ActionRotateBodyRight,
        ActionRotateForkLeft,
        ActionRotateForkRight,
        ActionMoveForkFar,
        ActionMoveForkClose,
        ActionMoveFork2Far,
        ActionMoveFork2Close,
        ActionLiftUp,
        ActionLiftDown,
        ActionAction,
        ActionShift,
        ActionJointLock,
        ActionAutoCenter,
        ActionSendTruck,
        ActionToggleLights,
        ActionResetVehicle,
        // "controller1" to "controller8", then "controller0".
        ActionController1,
        ActionController0 = ActionController1 + 8,
        ActionMenuToggle,
        ActionCount,
    };
    static const char* const ActionNames[ActionCount];

    static constexpr int MaxPlayers = 16;

    // Registers itself as the owner of the 13 record classes and of memory
    // block 162.
    TGameLogicManager();
    ~TGameLogicManager() override;

    // The 13 record arrays; 1 for any other type.
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    // One block: the parameters' 116 bytes from the sync identity on.
    int GetBlockCount() override { return 1; }
    int GetDataSize() override { return TGameParameters::BlockSize; }
    int GetBlock(int index, const void** data, int32_t* size) override;
    // A block of any other size is refused (1) and the parameters keep
    // their values.
    int SetBlock(int index, const void* data, int32_t size) override;

    // Listens to resources, clusters and game-state passes, hands its
    // interface to the vehicle manager, takes input focus level 6 and
    // becomes the sound player's game and the menus' level flow.
    void BeginManager() override;
    // Forgets what the cluster owned: the nodes, the bound actions (also the
    // controls handed to the machines) and the synchronised objects.
    void OnClusterUnload() override;
    // The program's end forgets them too: its cluster may go after the
    // cluster listeners have been let go.
    void EndManager() override { OnClusterUnload(); }
    // Treats initialised machines that lack a part their steps use as
    // absent, binds the game's actions, hands the machines their controls,
    // finds the level's nodes and numbers the synchronised objects.
    void OnClusterLoad() override;
    // The pending request, then, while the level has an orbit camera and a
    // profile plays: the weather, the level's state, the start countdown,
    // brake and bush sounds, the lights and the current camera.
    void UpdateManager(float dt) override;
    // Step 0 draws the local player's cut line; the other steps the players'
    // name labels.
    void RenderManager() override;

    // Input focus level 6: always wants input.
    int OnUpdate() override { return 1; }
    // The menu key, the current camera, the machine keys and the reset key.
    void OnInput(float dt) override;
    int OnSaveState(int pass, TStream* stream) override;
    int OnLoadState(int pass, TStream* stream) override;

    // The "game" chunk's payload: the running level's state. Writing alone or
    // as the host hands the parameters back to nobody's control (0). Reading
    // applies each field as it comes and stops at the first failure (what was
    // read stays); the level's cluster must be the one the payload was
    // written from.
    int OnSaveGame(TGameSaveContext& context) override;
    int OnLoadGame(TGameSaveContext& context) override;

    static constexpr int MachineCount = ViewPlayerOrbit + 1;
    static constexpr int LevelNameSize = 128;
    // Seconds of play in one day.
    static constexpr double DayLength = 10800.0;

    // The repository of a level: "data/level%s%d%s.data" with "_tutorial"
    // and the number less 20 above 20, "_bonus" for a negative code.
    static void FormatLevelName(int32_t levelCode, char (&name)[LevelNameSize]);
    // Records a single-player start of the level for the next update and
    // asks for its repository.
    void StartLevel(TPlayerProfile* profile, int32_t levelCode, int32_t freePlay);
    // Records the load of a saved game of the level for the next update
    // and asks for the level's repository; the saved game's owner plays.
    void JoinLevel(TPlayerSavedGame* savedGame, int32_t levelCode);
    // Hands an unfinished level's result to its profile, lets the profile
    // go and shows the menu: the menu's answer.
    int LeaveLevel();
    // Shows a tutorial page for the controlled machine (0 closes it); only
    // the training types keep the page. The menu's answer, or 0 when the
    // page is already shown.
    int SetTutorialPage(int page);
    // After the player confirmed the reset: the controlled machine's
    // vehicle goes back to its start position (the host is told in a
    // game). Nothing without a vehicle to reset. The feller's angles go
    // back to 0 first; a feller holding a tree drops it instead, and its
    // step then puts it back.
    void ResetVehicle();
    // The rain sound on or off over blend seconds.
    void SetRain(bool on, float blend);
    // The running level's step for the machines other players drive (in a
    // game only): feller, puller, lifter, cutter and truck, in this order,
    // each whose record another player controls; then the cranes' steps
    // of the host or of a client.
    void StepRemoteMachines(float dt);

    int GetActiveMachine() const { return parameters.machine; }
    // Makes machine (0..10) the controlled one: the old one is let go and
    // every machine put to rest, the new one's vehicle, orbit camera, figure
    // and exhausts brought up; the player on foot steps out beside the
    // machine he leaves. Refused (no effect) on a client for the player on
    // foot, out of the views 9 and 10 without force, while a cut runs, into
    // 9 except from 8, for a machine the level lacks (a crane too) or its
    // game type does not allow. An index outside
    // 0..10, and 7 or 10 in a level without the local player on foot, are
    // refused with a log line.
    void SwitchMachine(int machine, int force);
    // Lets go of a machine's controls, when this process drives the
    // controlled machine; a client tells the host.
    void _ReleaseMachine(int machine);
    int GetLevel() const { return gameState.levelCode; }
    bool IsCraneActive() const;
    // In a level, on a machine that is not a crane, while the vehicle
    // manager's active vehicle has its handbrake latched; false without an
    // active vehicle (the player on foot, the cranes).
    bool IsHandbrakeOn() const;

    bool IsPullerJointLocked() const;
    bool CutterHasTarget() const;
    bool FellerHasTarget() const;
    // The local player's record (record 0 outside a multiplayer game).
    bool PlayerHasTarget() const;
    // {x, y, 0, 0}: the two guide values to the target tree.
    TVector GetCutterAlignment() const;
    TVector GetFellerAlignment() const;
    TVector GetFellerAlignment2() const;
    TVector GetPlayerAlignment() const;
    // {reach, 0, 0, 0}.
    TVector GetFellerReach() const;

    // The records. The single machines always have one.
    TCutter* GetCutter() { return &cutters[0]; }
    TPuller* GetPuller() { return &pullers[0]; }
    TLifter* GetLifter() { return &lifters[0]; }
    TTruckAutopilot* GetTruck() { return &trucks[0]; }
    TFeller* GetFeller() { return &fellers[0]; }
    TChipTruck* GetChipTruck() { return &chipTrucks[0]; }
    const TCutter* GetCutter() const { return &cutters[0]; }
    const TPuller* GetPuller() const { return &pullers[0]; }
    const TLifter* GetLifter() const { return &lifters[0]; }
    const TTruckAutopilot* GetTruck() const { return &trucks[0]; }
    const TFeller* GetFeller() const { return &fellers[0]; }
    const TChipTruck* GetChipTruck() const { return &chipTrucks[0]; }
    int GetOrbitCameraCount() const { return orbitCameras.Count(); }
    // The index of the orbit camera of that name; -1 when none.
    int FindOrbitCamera(TName name) const;
    // That camera's pivot node; null when none.
    TNode* FindOrbitCameraNode(TName name);
    // Makes the named camera current and, when it has a camera, the main
    // viewport's and the camera manager's main camera. An unknown name
    // changes nothing.
    void SetOrbitCamera(TName name);
    // The camera of the parameters' index. An index outside the cameras
    // (from a level or a saved game) means none, logged once, until
    // SetOrbitCamera names one.
    TOrbitCamera* GetCurrentOrbitCamera();
    TOrbitCamera* GetOrbitCamera(int index) { return InRange(index, orbitCameras) ? &orbitCameras[index] : nullptr; }
    int GetTreeCount() const { return trees.Count(); }
    TTree* GetTree(int index) { return InRange(index, trees) ? &trees[index] : nullptr; }
    int GetTrunkCount() const { return trunks.Count(); }
    TTrunk* GetTrunk(int index) { return InRange(index, trunks) ? &trunks[index] : nullptr; }
    int GetBushCount() const { return bushes.Count(); }
    TBush* GetBush(int index) { return InRange(index, bushes) ? &bushes[index] : nullptr; }
    int GetPlayerCount() const { return players.Count(); }
    TFPPlayer* GetPlayer(int index) { return InRange(index, players) ? &players[index] : nullptr; }
    // The local player's record (record 0 outside a multiplayer game); null
    // when the level has none or it lacks its parts.
    TFPPlayer* GetLocalPlayer();
    int GetHelpCategoryCount() const { return helpCategories.Count(); }
    THelpCategory* GetHelpCategory(int index)
    {
        return InRange(index, helpCategories) ? &helpCategories[index] : nullptr;
    }
    // The sync record of a machine index; null for an index without one
    // (the camera modes 9 and 10, a corrupt index, a level with fewer).
    int GetMachineRecordCount() const { return machineRecords.Count(); }
    TGameVehicle* GetMachineRecord(int index)
    {
        return InRange(index, machineRecords) ? &machineRecords[index] : nullptr;
    }
    // A machine index without a sync record has no vehicle and nobody
    // controlling it (-1).
    TVehicle* GetMachineVehicle(int index);
    int32_t GetMachineController(int index);
    // The crane of machine 2 or 4: its sync record's, else the crane
    // manager's crane of the machine's name; null for other machines and
    // for a level without that crane.
    TCrane* GetMachineCrane(int machine);

    TGameParameters parameters;
    TGameState& gameState = TGameState::Program();
    // Light nodes and the sawmill entrance, looked up at cluster load;
    // null when the level lacks them.
    TNode* pSawmillLights = nullptr;
    TNode* pFactoryLights = nullptr;
    TNode* pTruckCraneLights1 = nullptr;
    TNode* pTruckCraneLights2 = nullptr;
    TNode* pSawmillEntrance = nullptr;
    int32_t vehicleRegistration = 1;
    int32_t startCountdown = StartCountdown;
    // The bound actions, in ActionNames order; null without a loaded
    // cluster.
    TInputAction* aAction[ActionCount] = {};
    TMachineControls controls;
    int32_t tutorialFlag = 1;
    // The level of the saved game being joined.
    int32_t joinLevelCode = 0;
    // Per multiplayer player id: the offset of the player's name label in
    // his machine's frame, and in w the index of the machine's sync record.
    TVector aPlayerLabel[MaxPlayers] = {};

private:
    static constexpr float ControlAskAgain = 1.0f;
    // The record whose control was last asked for, and when (the timer's
    // seconds); none once it was let go or the level went.
    TGameVehicle* pControlAsked = nullptr;
    float controlAskedTime = 0.0f;

    template <class T>
    static bool InRange(int index, const DArray<T, 1>& array)
    {
        return index >= 0 && index < array.Count();
    }
    // Registers as the owner of the 13 record classes and puts the single
    // machines' default records in place.
    void _InitializeRecords();
    // The local player's record (record 0 outside a multiplayer game); null
    // when the level has none.
    const TFPPlayer* _LocalPlayer() const;
    // Calls visit with the array of a type: its answer, or 1 for a type
    // that is not the game's.
    template <class Visit>
    int _VisitArray(uint32_t typeId, Visit&& visit);
    // Counts and indices of arriving records brought into range.
    void _ClampArrivals(uint32_t typeId);
    void _CheckMachines();
    // The machine keys' steps.
    bool _IsSwitchRefused(int& machine, int force) const;
    // The level has the machine (a crane too) and, for the truck, its
    // autopilot is not driving; the player on foot and the views are not
    // asked about here.
    bool _IsMachineAvailable(int machine);
    // The level has the machine, ready to be driven, and its game type
    // allows it; the player on foot and the two views are no machines.
    bool _IsMachineFreeToEnter(int machine);
    void _RestMachines();
    void _BringUpMachine(int machine);
    void _ShowFigure(int machine, bool shown);
    void _ShowOtherPlayersFigures();
    // The player on foot steps out beside the machine he leaves.
    void _PlacePlayer(TFPPlayer& player, int previous);
    // The node a machine's driver sits at; null when none.
    TNode* _DriverNode(int machine);

    // Level flow.
    void _ActOnRequest();
    void _StartSinglePlayer(int32_t gametype);
    void _LoadSavedGame();
    int _StartingMachine(int32_t gametype) const;
    // After a start or a load: free play makes every tree cuttable, the
    // lifter's types put every log out, the puller's fells every cuttable
    // tree.
    void _PrepareTreesAndLogs(int32_t gametype);
    void _BindActions();
    void _HandOutControls();
    void _FindNodes();
    void _RegisterSyncObjects();
    // The profile manager's selected profile; null when none.
    static TPlayerProfile* _SelectedProfile();

    // The update's steps.
    // Asks the host for the current machine's record while nobody holds it.
    void _RequestControl();
    // Asks the host for the record's control; a request of the same record
    // that is not answered yet is not sent again before ControlAskAgain
    // seconds have passed.
    void _AskControl(TGameVehicle* record);
    // The record's control was asked for now.
    void _MarkControlAsked(TGameVehicle* record);
    void _RegisterVehicles();
    void _KeepTruckEngine();
    // The level state machine: true when the update ends here.
    bool _StepLevelState(float dt);
    void _BeginLevel();
    void _RunLevel(float dt);
    void _ApplyRules();
    bool _IsCountShort() const;
    // In a game, over the HUD: the other players' names at their machines.
    void _RenderPlayerLabels();
    // In a game, the machine's record is another player's.
    bool _IsRemoteRecord(int machine);
    void _FinishLevel(bool succeeded);
    void _CountDown();
    void _PlayBrakeSounds();
    void _UpdateBushSound();
    void _UpdateLights();
    TNode* _CurrentCameraNode();

    // The "game" chunk's parts after the vehicles: trees, logs, machines,
    // players and cranes.
    int _SaveObjects(TGameSaveContext& context);
    int _LoadObjects(TGameSaveContext& context);
    // Per tree or log: its handle, its chunk and its controlling player.
    template <class T>
    int _SaveRecords(TGameSaveContext& context, DArray<T, 1>& records, TGameChunk chunk, const char* text);
    template <class T>
    int _LoadRecords(TGameSaveContext& context, DArray<T, 1>& records, TGameChunk chunk, const char* text);
    // After a load: the controlled machine entered again, or in a game,
    // when another player holds it, the first one free that the level has.
    void _EnterLoadedMachine();

    // The sawmill: the first spawned log's release delay and at most one
    // tree delivered at the entrance, then the next queued log spawned.
    void _DeliverToSawmill(float dt);
    void _Deliver(TTree& tree);
    void _ReleaseQueuedLog();
    // Lying trees' branches far from the camera and every player go.
    void _ClearBranchDebris();
    // The host's upkeep of who controls the lying trees and the logs.
    void _KeepOwnership();

    // The weather cycle.
    void _StepWeather(float dt);
    // Starts the effects' transition to the named settings over duration
    // seconds: false when the settings do not exist.
    static bool _StartEffects(const char* settings, float duration);
    // Whether input action a was pressed (held for menutoggle).
    bool _Pressed(int action) const;
    bool _Down(int action) const;
    // The controlled machine's own keys.
    void _MachineInput(float dt);
    // The puller's controls, its lock and its auto-centre keys.
    void _PullerInput();
    // In a game: the cranes' light keys and steps; the host steps each
    // driven crane from its driver's keys, a client makes both follow the
    // host.
    void _StepCranesInGame(float dt);

    // The current camera index was found outside the cameras and logged.
    bool cameraIndexLogged = false;

    DArray<TOrbitCamera, 1> orbitCameras;
    DArray<TTree, 1> trees;
    DArray<TTrunk, 1> trunks;
    DArray<TTruckAutopilot, 1> trucks;
    DArray<TBush, 1> bushes;
    DArray<TLifter, 1> lifters;
    DArray<TPuller, 1> pullers;
    DArray<TCutter, 1> cutters;
    DArray<TChipTruck, 1> chipTrucks;
    DArray<TFeller, 1> fellers;
    DArray<TFPPlayer, 1> players;
    DArray<TGameVehicle, 1> machineRecords;
    DArray<THelpCategory, 1> helpCategories;

    TLevelFlow levelFlow{this};
    TSoundGameLink soundGame{this};
};

extern TGameLogicManager* g_GameLogicManager;
