// The "game" chunk: the running level's state as saved games, the console's
// game-state files and the multiplayer full state carry it. The payload, in
// order: the parameters' raw record, the effects' transition, the in-game,
// level and free-play words, the "vehicles" chunk, then the trees, logs,
// machines, players and cranes (TGameLogicManager_SaveObjects.cpp).
#include "game/logic/TGameLogicManager.h"

#include "core/system/TSystemLog.h"
#include "engine/render/decals/TDecalManager.h"
#include "game/logic/GameSession.h"
#include "game/logic/SaveFields.h"
#include "qgame/effects/TEffectsManager.h"
#include "qgame/savegame/TGameSaveContext.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <cmath>

namespace {

using SaveFields::Finite;

constexpr const char* GameSavePrefix = "TGameLogicManager::OnSaveGame(): error: ";
constexpr const char* GameLoadPrefix = "TGameLogicManager::OnLoadGame(): error: ";
constexpr float RainBlend = 10.0f;

int SaveError(const char* field)
{
    LOG_ERROR(GameSavePrefix, "save context write error (%s)", field);
    return 1;
}

int GameLoadError(const char* field)
{
    LOG_ERROR(GameLoadPrefix, "load context read error (%s)", field);
    return 1;
}

// The transition of the effects manager; a scratch one without it, so that
// the payload keeps its shape.
TEffectTransition& Transition()
{
    static TEffectTransition scratch;
    return g_EffectsManager ? g_EffectsManager->transition : scratch;
}

bool Finite(const TEffectSettings& settings)
{
    bool finite = std::isfinite(settings.duration) && Finite(settings.atmosphere);
    for (int i = 0; i < 4; ++i)
        finite = finite && Finite(settings.haze[i]) && Finite(settings.ambientOcclusion[i]);
    for (float value : settings.weather)
        finite = finite && std::isfinite(value);
    return finite;
}

// The blend divides by the duration and hands its result to the drawing
// and the weather: stored values that are not finite are refused whole.
bool Finite(const TEffectTransition& transition)
{
    return std::isfinite(transition.time) && std::isfinite(transition.duration) && Finite(transition.start) &&
           Finite(transition.target) && Finite(transition.current);
}

} // namespace

int TGameLogicManager::OnSaveGame(TGameSaveContext& context)
{
    TStream& stream = context.GetStream();
    if (parameters.WriteRaw(&stream))
        return SaveError("GameParameters");
    const int transitionSize = static_cast<int>(sizeof(TEffectTransition));
    if (stream.Write(&Transition(), transitionSize) != transitionSize)
        return SaveError("*state");
    if (context.WriteInt(gameState.inGame))
        return SaveError("Game.ingame");
    if (context.WriteInt(gameState.levelCode))
        return SaveError("Game.level");
    if (context.WriteInt(gameState.freePlay))
        return SaveError("Game.isfreeplay");
    if (!g_VehicleManager || context.RecurseSave(TGameChunk::Vehicles, *g_VehicleManager))
    {
        LOG_ERROR(GameSavePrefix, "recursive save context write error (pVehicleMng)");
        return 1;
    }
    if (_SaveObjects(context))
        return 1;
    if (GameSession::Decides())
        parameters.SetControlPlayerId(0);
    return 0;
}

int TGameLogicManager::OnLoadGame(TGameSaveContext& context)
{
    TStream& stream = context.GetStream();
    if (parameters.ReadRaw(&stream))
        return GameLoadError("GameParameters");
    if (parameters.nextweatherchange < 0.0f)
        SetRain(true, RainBlend);
    if (parameters.raintime < 0.0f)
        SetRain(false, RainBlend);

    TEffectTransition transition;
    const int transitionSize = static_cast<int>(sizeof(TEffectTransition));
    if (stream.Read(&transition, transitionSize) != transitionSize || !Finite(transition))
        return GameLoadError("*state");
    Transition() = transition;
    Transition().OnLoad(0);

    if (context.ReadInt(gameState.inGame))
        return GameLoadError("Game.ingame");
    if (context.ReadInt(gameState.levelCode))
        return GameLoadError("Game.level");
    if (context.ReadInt(gameState.freePlay))
        return GameLoadError("Game.isfreeplay");
    if (!g_VehicleManager || context.RecurseLoad(TGameChunk::Vehicles, *g_VehicleManager))
    {
        LOG_ERROR(GameLoadPrefix, "recursive load context read error (pVehicleMng)");
        return 1;
    }
    if (_LoadObjects(context))
        return 1;
    if (g_DecalManager)
        g_DecalManager->ClearDecals();
    _EnterLoadedMachine();
    return 0;
}

void TGameLogicManager::_EnterLoadedMachine()
{
    TGameVehicle* controlled = GetMachineRecord(parameters.machine);
    if (!GameSession::InGame() || !controlled || !controlled->IsRemoteControlled())
    {
        SwitchMachine(parameters.machine, 0);
        return;
    }
    // Another player holds the machine: the first record nobody else holds
    // whose machine this level has and lets be driven. A record of a
    // machine the level lacks is never taken, or the player would hold a
    // machine nobody can see while watching another's.
    for (int i = 0; i < machineRecords.Count(); ++i)
    {
        TGameVehicle& record = machineRecords[i];
        if (record.IsRemoteControlled() || !_IsMachineFreeToEnter(i))
            continue;
        // The switch asks the host for the record.
        SwitchMachine(i, 0);
        if (parameters.machine != i)
            continue;
        record.SetControlPlayerId(GameSession::LocalPlayerId());
        return;
    }
    LOG_PRINT("TGameLogicManager::OnLoadGame(): ", "no free machine for player %d; machine %d stays player %d's",
              GameSession::LocalPlayerId(), parameters.machine, controlled->GetControlPlayerId());
}
