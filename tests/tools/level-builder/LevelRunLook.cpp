// A loaded level's weather and look, as the game's managers hold them right
// after the load (LevelRun.h).
#include "LevelRun.h"

#include "core/cluster/TCluster.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/effects/TEffectsManager.h"
#include "qgame/vegetation/TVegetationManager.h"
#include "qgame/weather/TDynamicWeatherManager.h"

// Copies the look out of the managers' live state. The manager globals are dereferenced without a
// null check, so the managers must exist before this is called.
void NoteLook(TLevelLook& look)
{
    const TGameParameters& parameters = g_GameLogicManager->parameters;
    // Both settings must be found; a level with the cloud's alone has no rain cycle.
    look.rainCycle = g_EffectsManager->FindSettings(TName("Effects_Cloud")) != nullptr &&
                     g_EffectsManager->FindSettings(TName("Effects_Rain")) != nullptr;
    look.nextWeatherChange = parameters.nextweatherchange;
    look.rainTime = parameters.raintime;
    look.timeOfDay = parameters.timeofday;
    const TEffectSettings& current = g_EffectsManager->transition.current;
    // The haze amount is the x of its row 0, while its colour is the x, y and z of row 3.
    look.haze = current.haze[0].x;
    look.hazeColor[0] = current.haze[3].x;
    look.hazeColor[1] = current.haze[3].y;
    look.hazeColor[2] = current.haze[3].z;
    look.clouds = current.atmosphere.x;
    look.depthOfField = (current.flags & TEffectSettings::FlagDepthOfField) != 0;
    // A matching texture name is not enough: the texture and the shader must also be found in the
    // cluster.
    look.drops = g_DynamicWeatherManager->block.current.textureName == TName("Texture_raindrop").Value() &&
                 !g_Cluster->FindUserIdObject(TName("Texture_raindrop")).IsNull() &&
                 !g_Cluster->FindUserIdObject(TName("Shader_dynamicweather")).IsNull();
    look.roofedAreas = g_DynamicWeatherManager->GetBoxCount();
    look.trails = !g_Cluster->FindUserIdObject(TName("TrailTexture")).IsNull() &&
                  !g_Cluster->FindUserIdObject(TName("TrailShader")).IsNull();
    look.vegetationMaterials = g_VegetationManager->GetBlock().materialCount;
}
