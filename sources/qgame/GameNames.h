#pragma once
// The names the game systems look node objects and named entries up by: the
// class names of the objects that hang on scene nodes (the engine's own,
// ClassNames), the damage value "health", the default entry "Default" and
// the game's own node objects. Their values are fixed at compile time; their
// texts are interned at start-up, so the log and the console print them.

#include "core/cluster/ClassNames.h"
#include "core/system/NameHash.h"
#include "core/system/TName.h"

namespace GameNames {

using namespace ClassNames;

inline constexpr TName Health{NameHash("health")};
inline constexpr TName Default{NameHash("Default")};
inline constexpr TName TAtmosphere{NameHash("TAtmosphere")};
inline constexpr TName TLensFlare{NameHash("TLensFlare")};
inline constexpr TName TVehicle{NameHash("TVehicle")};
inline constexpr TName TWeatherOcclusionBox{NameHash("TWeatherOcclusionBox")};

// Every text of the names above, in the order the game interns them.
inline constexpr const char* Texts[] = {
    "IgnoreNodeObjectUpdate", "TRenderObject", "TMesh", "TLight", "TCamera", "TImposter", "TEnvironment",
    "TParticleEmitter", "TParticleNodeSystem", "TParticleGlobalArea", "TProp", "TDynamicsGeometry",
    "TDynamicsBody", "TDynamicsJoint", "TSkeleton", "TCollisionMesh", "TTriggerGeometry", "TTriggerActor",
    "TDynamicDecal", "TController", "TSound", "TSoundReverb", "TSoundGeometry", "health", "Default",
    "TAtmosphere", "TLensFlare", "TVehicle", "TWeatherOcclusionBox",
};

// Interns every text; the count of texts. Runs during the game library's
// static initialisation.
int InternGameNames();

} // namespace GameNames
