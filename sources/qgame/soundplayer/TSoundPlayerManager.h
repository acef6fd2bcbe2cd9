#pragma once
// TSoundPlayerManager: the manager "SoundPlayer" (g_SoundPlayerManager), the
// game's layer over the sound manager. It plays the game's sounds by name
// (SoundPlayerSounds), keeps the long-running loops of the machines, the
// environment and the music in 23 handles by role, plays one-shots for the
// game logic and the front end, mixes the menu and game groups and, every
// frame, sets the engine loops' pitch from the driven vehicle's gear.
//
// Terms of the operations: a one-shot is a pooled sound played once (or
// looped, as its data says) and not kept; a loop into handle k is a pooled
// sound made with up to two parameters and kept in handle k; stopping
// handle k fades its sound out (Stop (0)) and empties the handle. A handle
// also empties when its sound finishes, so a record the pool hands to
// someone else is never stopped from here.
//
// Its memory blocks (key 4661) carry the handles' pool positions, the
// current machine kind, the mute flag and the menu emitters in images and
// saved games. Every operation works without audio: the pool then gives no
// sounds and the handles stay empty.

#include "core/cluster/TClusterMethods.h"
#include "core/cluster/TLazyReference.h"
#include "engine/sound/TSound.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"
#include "engine/system/state/TStateMethods.h"
#include "qgame/soundplayer/SoundPlayerSounds.h"
#include "qgame/sound/TSoundHandle.h"

#include <cstdint>

class TNode;
class TSoundGroup;
class TSoundPlayerGame;
class TVehicle;
class TXAudio2SoundData;

class TSoundPlayerManager : public TManager,
                            public TResourceMethods,
                            public TClusterMethods,
                            public TStateMethods,
                            public TSoundMethods
{
public:
    static constexpr int32_t MemoryKey = 4661;
    static constexpr int MachineKinds = 9;
    static constexpr int MenuEmitterRows = 3;
    static constexpr int MenuEmitterColumns = 8;
    static constexpr int MenuEmitterCount = MenuEmitterRows * MenuEmitterColumns;

    // Handles by role.
    enum Handle
    {
        HandleMusic,
        HandleSawmill,
        HandleTruckEngine,
        HandleEngineUpdate,
        HandleCutterEngine,
        HandleChipTruckEngine,
        HandlePullerEngine,
        HandleLifterEngine,
        HandleFellerEngine,
        HandleCutterSawIdle,
        HandleCutterSawActive,
        HandleFellerTrack,
        HandleBushTrample,
        HandleRain,
        HandleFellerHydraulics,
        HandleCraneHydraulics1,
        HandleCraneHydraulics2,
        HandlePlayerSawIdle,
        HandlePlayerSawActive,
        HandleChipTruckHydraulics,
        HandleChipMachineActive,
        HandleChipMachineIdle,
        HandleUnloadingSawdust,
        HandleCount
    };

    // Machine kinds (TSoundPlayerGame.h).
    enum Kind
    {
        KindCutter,
        KindPuller,
        KindSawmillCrane,
        KindLifter,
        KindTruckCrane,
        KindTruck,
        KindFeller,
        KindPlayerOnFoot,
        KindChipTruck,
    };

    // Memory blocks: the 8-byte block, the menu emitters, the kind, the
    // mute flag, then one pool position per handle.
    static constexpr int BlockOpaque = 0;
    static constexpr int BlockMenuEmitters = 1;
    static constexpr int BlockKind = 2;
    static constexpr int BlockMute = 3;
    static constexpr int BlockFirstHandle = 4;
    static constexpr int BlockCount = BlockFirstHandle + HandleCount;
    static constexpr int OpaqueSize = 8;
    // A menu emitter in a block: its handle, padding and a cache word
    // written 0.
    static constexpr int EmitterRecordSize = 16;
    static constexpr int MenuEmittersSize = MenuEmitterCount * EmitterRecordSize;

    // Pitch factors of the engine update.
    static constexpr float TruckPitchFactor = 0.44333336f;
    static constexpr float MachinePitchFactor = 0.11f;
    static constexpr float IdlePitch = 0.75f;

    TSoundPlayerManager();
    ~TSoundPlayerManager() override;

    // Manager hooks.
    int InitializeManager() override { return 0; }
    void BeginManager() override;
    void UpdateManager(float dt) override;

    // Machines and engines.
    // The local player's machine changes to kind, heard at node.
    void SetPlayerVehicle(int kind, TNode* node);
    // A remote player's machine changes (kinds outside 0-8 are ignored).
    void SwitchVehicleEngine(int newKind, int oldKind);
    void StopAllVehicleSounds();
    void StopGameSounds() { StopAllVehicleSounds(); }
    // Keeps the truck engine loop at node (called every update).
    void StartLifterEngine(TNode* node);
    void PlayCutterEngineOn(TNode* node);
    void PlayCutterEngineOff(TNode* node);
    void EnableTruckMotionSound(int flag) { truckMotion = flag != 0; }

    // Saws.
    void StartPlayerSaw(TNode* node);
    void SetPlayerSawActive(int flag);
    void StopPlayerSaw();
    void StartCutterSaw(TNode* node);
    void SetCutterSawActive(int flag);
    void StopCutterSaw();

    // Hydraulics.
    void StartFellerHydraulics(TNode* node);
    void StartCraneHydraulics1(TNode* node);
    void StartCraneHydraulics2(TNode* node);
    void StartChipTruckHydraulics(TNode* node);
    void StopFellerHydraulics();
    void StopCraneHydraulics1();
    void StopCraneHydraulics2();
    void StopChipTruckHydraulics();

    // Environment loops: at node, or none for null.
    void SetSawmillEmitter(TNode* node);
    void SetChipMachineActiveEmitter(TNode* node);
    void SetChipMachineIdleEmitter(TNode* node);
    void SetUnloadingSawdustEmitter(TNode* node);
    // Rain fades in or out over time; the ambient background gives way.
    void SetRain(int on, float time);

    // One-shots (null node: without position).
    void PlayHandBrake(TNode* node);
    void PlayBrakeVent(TNode* node);
    void PlayButtonClick(TNode* node = nullptr);
    void PlayButtonAxeCreak(TNode* node);
    void PlayPullerJointLock(TNode* node);
    void PlayDebranching(TNode* node);
    void PlayButtonAxe();
    void PlayDialogShown();
    void PlayDialogHidden() {}
    void PlayTreeFalling(TNode* node);
    void PlayTreeLanding(TNode* node);
    void PlayNextMusic();
    void StopMusic() { _StopHandle(HandleMusic); }

    // Mixing: the menu group to flag, the game group to its inverse.
    void SetMenuMode(int flag);
    // While raised, dialogs show and hide without a sound.
    void RaiseSuppression() { ++suppression; }
    void LowerSuppression()
    {
        if (suppression > 0)
            --suppression;
    }
    int GetSuppression() const { return suppression; }

    // The engine loop's pitch for the vehicle's gear and speed.
    static float EnginePitch(const TVehicle& vehicle, float factor);

    // Cluster protocol.
    int GetBlockCount() override { return BlockCount; }
    int GetDataSize() override;
    int GetBlock(int index, const void** data, int32_t* size) override;
    // Every block answers 0 once transferred: the registry takes any other
    // answer as a refusal. A block of another size than its own is refused.
    int SetBlock(int index, const void* data, int32_t size) override;
    void OnClusterUnload() override;
    void OnClusterLoad() override;
    // The program's end lets go of the cluster's groups and sounds as an
    // unload does: its cluster may go after the cluster listeners have been
    // let go.
    void EndManager() override { OnClusterUnload(); }

    // Game-state files: loading stops audio at pass 0 and starts it at
    // pass 4; saving writes nothing.
    int OnSaveState(int pass, TStream* stream) override;
    int OnLoadState(int pass, TStream* stream) override;

    // Empties every handle that holds the finished sound.
    void OnSoundFinished(TSound* sound) override;

    const TSoundHandle& GetHandle(int role) const { return handles[role]; }
    int GetCurrentKind() const { return currentKind; }
    int IsMuted() const { return mute; }
    int IsTruckMotionOn() const { return truckMotion; }
    int IsTruckEngineOn() const { return truckEngineOn; }
    TXAudio2SoundData* GetEngineOffSound() const { return engineOff; }

    // Process-wide: the menu emitters (three rows of eight), the 8-byte
    // block and the music position.
    static TLazyReference s_MenuEmitters[MenuEmitterCount];
    static uint8_t s_Opaque[OpaqueSize];
    static int32_t s_MusicCounter;

private:
    // The sounds.
    TSound* _OneShot(SoundPlayerSounds::Name name, TNode* node);
    TSound* _OneShotEx(TXAudio2SoundData* data, TNode* node, int id1, float value1, int id2 = -1, float value2 = 0.0f);
    void _Loop(int handle, TXAudio2SoundData* data, TNode* node, int id1, float value1, int id2 = -1,
               float value2 = 0.0f);
    void _Set(int handle, int id, float value);
    void _StopHandle(int handle);
    // Fade-out time 0.5 s, then stop.
    void _StopEngineLoop(int handle);
    TNode* _HandleNode(int handle) const;
    // One of the six named one-shots, unless muted.
    void _PlayUnlessMuted(SoundPlayerSounds::Name name, TNode* node);
    // A random variant at the list's emitter with random pitch 0.25.
    void _PlayVariant(SoundPlayerSounds::List list);

    // The game interface; null (logged once) while the game has none.
    TSoundPlayerGame* _Game();
    // -1 without a game.
    int _ControlPlayerId(int kind);
    TVehicle* _MachineVehicle(int kind);
    // The node of the machine's vehicle body; null without one.
    TNode* _BodyNode(int kind);

    // Machines.
    // The kind's start one-shot and engine loop, when its handle is empty;
    // false when nothing started.
    bool _StartEngine(int kind, TNode* node);
    void _StopKindLoops(int kind);
    void _StopTruckEngine();
    void _StopFellerSounds();
    // The bush trample follows the vehicle's speed while the motion flag is
    // set.
    void _UpdateBushTrample(TVehicle* vehicle);
    // The truck engine loop follows the vehicle "Truck".
    void _UpdateTruck();
    // The engine loop of the kind (through the update's handle) follows
    // the vehicle's gear; in a multiplayer game the bush trample first.
    void _UpdateMachine(int kind, TVehicle* vehicle, bool multiplayer);

    void _StartHydraulics(int handle, TNode* node, float volume);
    void _StopHydraulics(int handle, float volume);
    float _FellerHydraulicsVolume() const;
    void _SetEnvironmentLoop(int handle, SoundPlayerSounds::Name name, TNode* node);
    void _StartSaw(int idle, int active, SoundPlayerSounds::Name on, SoundPlayerSounds::Name idleName,
                   SoundPlayerSounds::Name activeName, TNode* node);
    void _SetSawActive(int idle, int active, SoundPlayerSounds::Name idleName, int flag);
    void _StopSaw(int idle, int active);

    // Menu emitter i, when its handle names a node.
    static TNode* _MenuEmitter(int index);
    void _EmptyHandles();
    static void _SetGroupVolume(TSoundGroup* group, float value, float time);

    TSoundHandle handles[HandleCount];
    TXAudio2SoundData* engineOff = nullptr;
    TSoundGroup* menuGroup = nullptr;
    TSoundGroup* gameGroup = nullptr;
    TSoundGroup* ambientGroup = nullptr;
    int32_t mute = 0;
    int32_t currentKind = -1;
    int32_t truckMotion = 0;
    int32_t truckEngineOn = 0;
    int32_t suppression = 0;
    // The missing game interface was logged.
    bool reportedNoGame = false;
    uint8_t menuEmittersBlock[MenuEmittersSize] = {};
};

extern TSoundPlayerManager* g_SoundPlayerManager;
