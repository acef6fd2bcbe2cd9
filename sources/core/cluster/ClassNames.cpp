/*
 * Hands the text of the class-name constants to TName, once during static initialisation and again
 * on each call of InternClassNames.
 */
#include "core/cluster/ClassNames.h"

namespace {

// A constant added to ClassNames.h needs its text here too, spelled identically, because the two
// lists are not linked.
constexpr const char* Texts[] = {
    "IgnoreNodeObjectUpdate", "TRenderObject", "TMesh", "TLight", "TCamera", "TImposter",
    "TEnvironment", "TParticleEmitter", "TParticleNodeSystem", "TParticleGlobalArea", "TProp",
    "TDynamicsGeometry", "TDynamicsBody", "TDynamicsJoint", "TSkeleton", "TCollisionMesh",
    "TTriggerGeometry", "TTriggerActor", "TDynamicDecal", "TController", "TSound",
    "TSoundReverb", "TSoundGeometry",
};

[[maybe_unused]] const int interned = (ClassNames::InternClassNames(), 0);

} // namespace

void ClassNames::InternClassNames()
{
    for (const char* text : Texts)
        TName(text, 1);
}
