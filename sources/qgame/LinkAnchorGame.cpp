/*
 * Adds up the game-system manager pointers, the addresses of the command-line handler and the name
 * interning function, and the result of one anchor call, so that this single function refers to a
 * symbol from each of them. A linker takes an object file out of a static library only when
 * something refers to it; without these terms a manager's file could be dropped together with its
 * static registration. The sum means nothing in itself: what counts is that the terms stay in the
 * expression.
 */
#include "qgame/LinkAnchorGame.h"

#include "engine/system/state/TStateManager.h"
#include "qgame/CommandLine.h"
#include "qgame/GameNames.h"
#include "qgame/atmosphere/AtmosphereParameters.h"
#include "qgame/atmosphere/TAtmosphereManager.h"
#include "qgame/ballistics/TBallisticsManager.h"
#include "qgame/damage/TDamageManager.h"
#include "qgame/effects/TEffectsManager.h"
#include "qgame/effects/TLensFlareManager.h"
#include "qgame/gamematerial/TGameMaterialManager.h"
#include "qgame/loading/TLoadingManager.h"
#include "qgame/sound/TGameSoundManager.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"
#include "qgame/terrain/TTerrainManager.h"
#include "qgame/vegetation/TVegetationManager.h"
#include "qgame/vehicles/TVehicleManager.h"
#include "qgame/weather/TDynamicWeatherManager.h"

#include <cstdint>

int __GameLinkAnchor()
{
    // A null pointer normally adds 0, so the function works whichever managers exist, and unsigned
    // arithmetic wraps on overflow instead of being undefined. The atmosphere parameters have no
    // manager pointer to name, so a call that returns 0 takes its place.
    const uintptr_t sum = reinterpret_cast<uintptr_t>(g_GameMaterialManager) +
                          reinterpret_cast<uintptr_t>(g_StateManager) +
                          reinterpret_cast<uintptr_t>(g_DamageManager) +
                          reinterpret_cast<uintptr_t>(g_BallisticsManager) +
                          reinterpret_cast<uintptr_t>(g_LensFlareManager) +
                          reinterpret_cast<uintptr_t>(g_TerrainManager) +
                          reinterpret_cast<uintptr_t>(g_AtmosphereManager) +
                          reinterpret_cast<uintptr_t>(g_EffectsManager) +
                          reinterpret_cast<uintptr_t>(g_VehicleManager) +
                          reinterpret_cast<uintptr_t>(g_GameSoundManager) +
                          reinterpret_cast<uintptr_t>(g_SoundPlayerManager) +
                          reinterpret_cast<uintptr_t>(g_DynamicWeatherManager) +
                          reinterpret_cast<uintptr_t>(g_VegetationManager) +
                          reinterpret_cast<uintptr_t>(g_LoadingManager) +
                          static_cast<uintptr_t>(__AtmosphereParametersLinkAnchor()) +
                          reinterpret_cast<uintptr_t>(&OnCommandLineParameter) +
                          reinterpret_cast<uintptr_t>(&GameNames::InternGameNames);
    return static_cast<int>(sum);
}
