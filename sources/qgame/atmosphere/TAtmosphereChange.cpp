/*
 * Runs the cross-fade between a day and a night sky. SetTarget stores the starting blend and the
 * signed distance to the target, Update moves progress from 0 to 1 and derives the blend from
 * them, and Apply writes it out, the day side getting 1 minus what the night side gets. Progress
 * doubles as the running flag, so an idle change writes nothing during updates.
 */
#include "qgame/atmosphere/TAtmosphereChange.h"

#include "core/cluster/TClassDescription.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/meshes/TMesh.h"
#include "qgame/atmosphere/TAtmosphere.h"

#include <algorithm>
#include <cstddef>

namespace {

// The image's count, held to the list's room.
template <class List>
int ListCount(const List& list)
{
    // A count of 12 is read as 8 and one of -3 as 0, so the loops below stay inside items.
    return std::clamp(static_cast<int>(list.count), 0, List::MaxCount);
}

// Overwrites the intensity instead of scaling it, so a listed light ends up between 0 and 1
// whatever it had before.
void SetIntensities(const TAtmosphereChangeList<TLight>& lights, float intensity)
{
    for (int i = 0; i < ListCount(lights); ++i)
        if (lights.items[i])
            lights.items[i]->intensity = intensity;
}

// A mesh's blend pair is the first two floats of its first settings vector,
// which its shaders read per instance.
void SetBlendPairs(const TAtmosphereChangeList<TMesh>& meshes, float blend)
{
    for (int i = 0; i < ListCount(meshes); ++i)
    {
        if (!meshes.items[i])
            continue;
        meshes.items[i]->settings.vectors[0].x = 0.0f;
        meshes.items[i]->settings.vectors[0].y = blend;
    }
}

} // namespace

void TAtmosphereChange::SetTarget(float target)
{
    startBlend = blend;
    // Starting from the current blend lets a running change be redirected without a jump: at blend
    // 0.4 with target 1 the distance is 0.6, and half the duration later the blend is 0.5 * 0.6 +
    // 0.4 = 0.7.
    blendChange = std::clamp(target, 0.0f, 1.0f) - blend;
    progress = 0.0f;
}

void TAtmosphereChange::Update(float dt)
{
    // The exact comparison works because Idle is stored as a constant and not computed.
    if (progress == Idle)
        return;
    // Without a positive duration the step would divide by 0 (and give NaN
    // with a paused timer): such a change ends at once.
    progress = duration > 0.0f ? std::min(progress + dt / duration, 1.0f) : 1.0f;
    blend = progress * blendChange + startBlend;
    if (progress >= 1.0f)
    {
        blendChange = 0.0f;
        startBlend = 0.0f;
        progress = Idle;
    }
    // Runs on the finishing update too, although progress is already Idle, so the final blend
    // reaches the skies, lights and meshes.
    Apply();
}

void TAtmosphereChange::Apply() const
{
    if (pDay)
        pDay->opacity = 1.0f - blend;
    if (pNight)
        pNight->opacity = blend;
    SetIntensities(aDayLight, 1.0f - blend);
    SetIntensities(aNightLight, blend);
    SetBlendPairs(aDayMeshBlend, 1.0f - blend);
    SetBlendPairs(aNightMeshBlend, blend);
}

TClassDescription& TAtmosphereChange::GetDescription()
{
    using F = TFieldDescription;
    static TClassDescription description(
        "TAtmosphereChange", TypeId, sizeof(TAtmosphereChange), nullptr, 0,
        {
            F(F::Pointer, "TAtmosphereChange::pNight", offsetof(TAtmosphereChange, pNight), TAtmosphere::TypeId),
            F(F::Pointer, "TAtmosphereChange::pDay", offsetof(TAtmosphereChange, pDay), TAtmosphere::TypeId),
            F(F::Pointer, "TAtmosphereChange::aNightLight", offsetof(TAtmosphereChange, aNightLight.items),
              TLight::TypeId, 8),
            F(F::Pointer, "TAtmosphereChange::aDayLight", offsetof(TAtmosphereChange, aDayLight.items),
              TLight::TypeId, 8),
            F(F::Pointer, "TAtmosphereChange::aDayMeshBlend", offsetof(TAtmosphereChange, aDayMeshBlend.items),
              TMesh::TypeId, 8),
            F(F::Pointer, "TAtmosphereChange::aNightMeshBlend", offsetof(TAtmosphereChange, aNightMeshBlend.items),
              TMesh::TypeId, 8),
        });
    return description;
}
