/*
 * Starts and stops machine engines as players change vehicles, and derives engine pitch from gear
 * and speed. The Engines table gives a kind its sounds and its loop slot, _StartEngine plays them,
 * and _StopKindLoops undoes them by kind. SetPlayerVehicle follows the local choice kept in
 * currentKind, while SwitchVehicleEngine takes both kinds from its caller. Both ask the game who
 * controls the machine being left and silence it only when the answer is -1, so the control data
 * must be up to date before either is called.
 */
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "qgame/soundplayer/TSoundPlayerGame.h"
#include "qgame/vehicles/TVehicle.h"

#include <cmath>

using namespace SoundPlayerSounds;

namespace {

// A machine's engine: the one-shot on start, the loop (its handle, fade-in
// and start delay) and the one-shot on leaving.
struct TEngineSounds
{
    // False in the empty rows of Engines, which is how EngineOf recognises a kind without an
    // engine.
    bool present;
    Name on;
    Name loop;
    Name off;
    int handle;
    float fadeIn;
    float delay;
};

// The row number is the machine kind, so the order matters. Row 6 borrows the cutter's sounds but
// has a slot of its own, which lets both machines run at once.
constexpr TEngineSounds Engines[] = {
    {true, CutterEngineOn, CutterEngine, CutterEngineOff, TSoundPlayerManager::HandleCutterEngine, 0.4f, 0.8f},
    {true, PullerEngineOn, PullerEngine, PullerEngineOff, TSoundPlayerManager::HandlePullerEngine, 0.4f, 0.95f},
    {},
    {true, LifterEngineOn, LifterEngine, LifterEngineOff, TSoundPlayerManager::HandleLifterEngine, 0.4f, 0.5f},
    {},
    {},
    {true, CutterEngineOn, CutterEngine, CutterEngineOff, TSoundPlayerManager::HandleFellerEngine, 0.4f, 0.8f},
    {},
    {true, ChipTruckEngineOn, ChipTruckEngine, ChipTruckEngineOff, TSoundPlayerManager::HandleChipTruckEngine,
     0.4f, 0.8f},
};
static_assert(sizeof(Engines) / sizeof(Engines[0]) == TSoundPlayerManager::MachineKinds, "one row per machine kind");

bool IsKind(int kind)
{
    return kind >= 0 && kind < TSoundPlayerManager::MachineKinds;
}

// The kind's engine; null for a kind without one or outside 0-8.
const TEngineSounds* EngineOf(int kind)
{
    return IsKind(kind) && Engines[kind].present ? &Engines[kind] : nullptr;
}

} // namespace

// May return null, and callers have to cope with it; the flag keeps the message to one line
// instead of one per update.
TSoundPlayerGame* TSoundPlayerManager::_Game()
{
    if (!g_SoundPlayerGame && !reportedNoGame)
    {
        reportedNoGame = true;
        LOG_PRINT("TSoundPlayerManager::_Game(): ", "no game: sounds play as outside a level");
    }
    return g_SoundPlayerGame;
}

// Without a game the result is -1, the same as for a machine nobody controls, so a machine being
// left is then silenced.
int TSoundPlayerManager::_ControlPlayerId(int kind)
{
    TSoundPlayerGame* game = _Game();
    return game ? game->GetMachineControlPlayerId(kind) : -1;
}

TVehicle* TSoundPlayerManager::_MachineVehicle(int kind)
{
    TSoundPlayerGame* game = _Game();
    return game ? game->GetMachineVehicle(kind) : nullptr;
}

TNode* TSoundPlayerManager::_BodyNode(int kind)
{
    TVehicle* vehicle = _MachineVehicle(kind);
    return vehicle && vehicle->pBody ? vehicle->pBody->pNode : nullptr;
}

// Returns true only when it started a loop; a kind without an engine and a loop already playing
// both give false.
bool TSoundPlayerManager::_StartEngine(int kind, TNode* node)
{
    const TEngineSounds* engine = EngineOf(kind);
    if (!engine || !handles[engine->handle].IsEmpty())
        return false;
    _OneShot(engine->on, node);
    _Loop(engine->handle, Sound(engine->loop).Get(), node, TSound::ParamFadeInTime, engine->fadeIn,
          TSound::ParamStartDelay, engine->delay);
    // The track loop starts silent next to the feller's engine; _UpdateMachine raises its volume
    // with track speed.
    if (kind == KindFeller)
        _Loop(HandleFellerTrack, Sound(FellerTrack).Get(), node, TSound::ParamVolumeNow, 0.0f);
    return true;
}

void TSoundPlayerManager::_StopKindLoops(int kind)
{
    switch (kind)
    {
    case KindCutter:
        _StopEngineLoop(HandleCutterEngine);
        break;
    case KindPuller:
        _StopEngineLoop(HandlePullerEngine);
        break;
    case KindSawmillCrane:
        StopCraneHydraulics2();
        break;
    case KindLifter:
        _StopEngineLoop(HandleLifterEngine);
        break;
    case KindTruckCrane:
        StopCraneHydraulics1();
        break;
    case KindTruck:
        _StopTruckEngine();
        break;
    case KindFeller:
        _StopFellerSounds();
        break;
    case KindChipTruck:
        _StopEngineLoop(HandleChipTruckEngine);
        break;
    default:
        break;
    }
}

// Leaves the current machine, then enters the new one. A machine that another player still
// controls keeps its loops.
void TSoundPlayerManager::SetPlayerVehicle(int kind, TNode* node)
{
    if (kind == currentKind)
        return;
    if (IsKind(currentKind) && _ControlPlayerId(currentKind) == -1)
    {
        // Cranes and a player on foot skip the engine-off sound and the motion reset; their kind
        // still goes through _StopKindLoops below.
        if (currentKind != KindSawmillCrane && currentKind != KindTruckCrane && currentKind != KindPlayerOnFoot)
        {
            if (engineOff)
                _OneShotEx(engineOff, _BodyNode(currentKind), TSound::ParamFadeInTime, 0.5f);
            // Cleared so that the same off sound is not played again if the next kind starts no
            // engine.
            engineOff = nullptr;
            _StopHandle(HandleBushTrample);
            truckMotion = 0;
        }
        _StopKindLoops(currentKind);
    }
    // A true result means the kind has a table row, so EngineOf cannot be null in the next
    // statement.
    if (_StartEngine(kind, node))
        engineOff = Sound(EngineOf(kind)->off).Get();
    // The loop of a machine still driven by another player would otherwise
    // play on with no handle left to stop it.
    _StopHandle(HandleBushTrample);
    _Loop(HandleBushTrample, Sound(BushTrample).Get(), node, TSound::ParamFadeInTime, 0.25f, TSound::ParamVolumeNow,
          0.0f);
    _Set(HandleBushTrample, TSound::ParamFadeOutTime, 0.25f);
    // Set last because the steps for leaving a machine read the old kind.
    currentKind = kind;
}

// Works from the two kinds given and leaves currentKind, engineOff and the bush trample loop to
// SetPlayerVehicle. A kind outside the table's range skips its half, so a caller can start or stop
// alone.
void TSoundPlayerManager::SwitchVehicleEngine(int newKind, int oldKind)
{
    if (IsKind(newKind))
    {
        TVehicle* vehicle = _MachineVehicle(newKind);
        _StartEngine(newKind, vehicle ? vehicle->pNode : nullptr);
    }
    if (IsKind(oldKind) && _ControlPlayerId(oldKind) == -1)
    {
        if (const TEngineSounds* engine = EngineOf(oldKind))
        {
            TVehicle* vehicle = _MachineVehicle(oldKind);
            _OneShotEx(Sound(engine->off).Get(), vehicle ? vehicle->pNode : nullptr, TSound::ParamFadeInTime, 0.5f);
        }
        _StopKindLoops(oldKind);
    }
}

void TSoundPlayerManager::StopAllVehicleSounds()
{
    _StopEngineLoop(HandleCutterEngine);
    _StopEngineLoop(HandleChipTruckEngine);
    _StopEngineLoop(HandlePullerEngine);
    _StopEngineLoop(HandleLifterEngine);
    _StopFellerSounds();
    StopCraneHydraulics2();
    StopCraneHydraulics1();
    _StopTruckEngine();
}

// With the truck slot occupied, a call does not start anything: it keeps the loop if the node
// matches and truckEngineOn is set, and otherwise stops it. Moving the loop to another node
// therefore takes one call to stop it and a further call to start it.
void TSoundPlayerManager::StartLifterEngine(TNode* node)
{
    if (!handles[HandleTruckEngine].IsEmpty())
    {
        if (_HandleNode(HandleTruckEngine) != node || !truckEngineOn)
            _StopTruckEngine();
        return;
    }
    if (!node)
        return;
    _OneShot(LifterEngineOn, node);
    _Loop(HandleTruckEngine, Sound(LifterEngine).Get(), node, TSound::ParamFadeInTime, 1.0f, TSound::ParamStartDelay,
          0.5f);
}

void TSoundPlayerManager::PlayCutterEngineOn(TNode* node)
{
    _OneShot(CutterEngineOn, node);
    // StartLifterEngine reads this flag to decide whether a running truck loop may go on.
    truckEngineOn = 1;
}

void TSoundPlayerManager::PlayCutterEngineOff(TNode* node)
{
    _OneShotEx(Sound(CutterEngineOff).Get(), node, TSound::ParamFadeInTime, 0.5f);
    truckEngineOn = 0;
}

void TSoundPlayerManager::_StopTruckEngine()
{
    _StopEngineLoop(HandleTruckEngine);
    truckEngineOn = 0;
}

void TSoundPlayerManager::_StopFellerSounds()
{
    // Comes before the track is stopped, because the volume of the hydraulics' off sound depends
    // on the track slot: 0.3 while it is occupied, 0.5 once it is empty.
    StopFellerHydraulics();
    _StopEngineLoop(HandleFellerEngine);
    _StopHandle(HandleFellerTrack);
}

// Adds factor * gear * root to the idle pitch, root being the square root of the speed's place in
// the gear's range. In gear 2 with a range of 4 to 12, speed 6 gives sqrt(2 / 8) = 0.5, so the
// pitch rises by factor * 2 * 0.5 = factor. There is no upper limit: speed 20 gives sqrt(16 / 8),
// about 1.41.
float TSoundPlayerManager::EnginePitch(const TVehicle& vehicle, float factor)
{
    const int gear = vehicle.drivingParam.CurrentGear();
    // Gear 0 and negative gears have no speed range to look up, so they stay at idle pitch.
    if (gear <= 0)
        return IdlePitch;
    const TGear& range = vehicle.drivingParam.GearEntry(gear);
    const float lo = range.minSpeed;
    const float hi = range.maxSpeed;
    // A range without width would divide by zero: its root term is 1.
    float root = 1.0f;
    // The absolute value lets a speed below the range raise the pitch too; fmax keeps the root
    // real if hi is below lo.
    if (hi != lo)
        root = std::sqrt(std::fmax(0.0f, std::fabs(vehicle.drivingParam.speed - lo) / (hi - lo)));
    return IdlePitch + factor * static_cast<float>(gear) * root;
}
