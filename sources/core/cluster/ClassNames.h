#pragma once
// Names of the classes whose objects hang on scene nodes, and the name
// "IgnoreNodeObjectUpdate", as constants. Their values are fixed at compile
// time, so they may be read from any static initialiser.

#include "core/system/NameHash.h"
#include "core/system/TName.h"

namespace ClassNames {

inline constexpr TName IgnoreNodeObjectUpdate{NameHash("IgnoreNodeObjectUpdate")};
inline constexpr TName TRenderObject{NameHash("TRenderObject")};
inline constexpr TName TMesh{NameHash("TMesh")};
inline constexpr TName TLight{NameHash("TLight")};
inline constexpr TName TCamera{NameHash("TCamera")};
inline constexpr TName TImposter{NameHash("TImposter")};
inline constexpr TName TEnvironment{NameHash("TEnvironment")};
inline constexpr TName TParticleEmitter{NameHash("TParticleEmitter")};
inline constexpr TName TParticleNodeSystem{NameHash("TParticleNodeSystem")};
inline constexpr TName TParticleGlobalArea{NameHash("TParticleGlobalArea")};
inline constexpr TName TProp{NameHash("TProp")};
inline constexpr TName TDynamicsGeometry{NameHash("TDynamicsGeometry")};
inline constexpr TName TDynamicsBody{NameHash("TDynamicsBody")};
inline constexpr TName TDynamicsJoint{NameHash("TDynamicsJoint")};
inline constexpr TName TSkeleton{NameHash("TSkeleton")};
inline constexpr TName TCollisionMesh{NameHash("TCollisionMesh")};
inline constexpr TName TTriggerGeometry{NameHash("TTriggerGeometry")};
inline constexpr TName TTriggerActor{NameHash("TTriggerActor")};
inline constexpr TName TDynamicDecal{NameHash("TDynamicDecal")};
inline constexpr TName TController{NameHash("TController")};
inline constexpr TName TSound{NameHash("TSound")};
inline constexpr TName TSoundReverb{NameHash("TSoundReverb")};
inline constexpr TName TSoundGeometry{NameHash("TSoundGeometry")};

// Interns every text above. Runs during static initialisation and again in
// CoreInitialize, so the texts print whichever ran first.
void InternClassNames();

} // namespace ClassNames
