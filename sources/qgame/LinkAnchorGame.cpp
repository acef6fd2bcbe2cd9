#include "qgame/LinkAnchorGame.h"

#include "engine/system/TStateManager.h"
#include "qgame/CommandLine.h"
#include "qgame/atmosphere/AtmosphereParameters.h"
#include "qgame/atmosphere/TAtmosphereManager.h"
#include "qgame/effects/TEffectsManager.h"
#include "qgame/gamematerial/TGameMaterialManager.h"

#include <cstdint>

int __GameLinkAnchor()
{
    const uintptr_t sum = reinterpret_cast<uintptr_t>(g_GameMaterialManager) +
                          reinterpret_cast<uintptr_t>(g_StateManager) +
                          reinterpret_cast<uintptr_t>(&OnCommandLineParameter) +
                          reinterpret_cast<uintptr_t>(g_AtmosphereManager) +
                          reinterpret_cast<uintptr_t>(g_EffectsManager) +
                          static_cast<uintptr_t>(__AtmosphereParametersLinkAnchor());
    return static_cast<int>(sum);
}
