#include "qgame/gamematerial/TGameMaterial.h"

#include "core/cluster/TClassDescription.h"
#include "engine/particle/TParticleEmitterData.h"
#include "engine/sound/TSoundData.h"

#include <cstddef>
#include <type_traits>

// Copied bytewise into and out of images: no virtual table, no prototype.
static_assert(std::is_standard_layout_v<TGameMaterial> && std::is_trivially_copyable_v<TGameMaterial>);
// The 32-bit words up to the first pointer lie where the level format puts
// them; the fields after it keep the format's order, each pointer one
// pointer-sized word.
static_assert(offsetof(TGameMaterial, reserved) == 0);
static_assert(offsetof(TGameMaterial, ricochetAngle) == 12);
static_assert(offsetof(TGameMaterial, ricochetChance) == 16);
static_assert(offsetof(TGameMaterial, ricochetScatter) == 20);
static_assert(offsetof(TGameMaterial, ricochetKeep) == 24);
static_assert(offsetof(TGameMaterial, pRicocheEffect) > offsetof(TGameMaterial, ricochetKeep));
static_assert(offsetof(TGameMaterial, ricochetEffectChance) > offsetof(TGameMaterial, pRicocheEffect));
static_assert(offsetof(TGameMaterial, pRicocheSoundData) > offsetof(TGameMaterial, ricochetEffectChance));
static_assert(offsetof(TGameMaterial, pImpactEffect) > offsetof(TGameMaterial, pRicocheSoundData));
static_assert(offsetof(TGameMaterial, impactEffectChance) > offsetof(TGameMaterial, pImpactEffect));
static_assert(offsetof(TGameMaterial, pImpactSoundData) > offsetof(TGameMaterial, impactEffectChance));

TClassDescription& TGameMaterial::Description()
{
    static TClassDescription description(
        "TGameMaterial", TypeId, sizeof(TGameMaterial), nullptr, 0,
        {
            TFieldDescription(TFieldDescription::Pointer, "TGameMaterial::pRicocheEffect",
                              offsetof(TGameMaterial, pRicocheEffect), TParticleEmitterData::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TGameMaterial::pRicocheSoundData",
                              offsetof(TGameMaterial, pRicocheSoundData), TSoundData::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TGameMaterial::pImpactEffect",
                              offsetof(TGameMaterial, pImpactEffect), TParticleEmitterData::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TGameMaterial::pImpactSoundData",
                              offsetof(TGameMaterial, pImpactSoundData), TSoundData::TypeId),
        });
    return description;
}

namespace {

// Registered with the other descriptions during static initialisation.
[[maybe_unused]] TClassDescription& s_GameMaterialDescription = TGameMaterial::Description();

} // namespace
