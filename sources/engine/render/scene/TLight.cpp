/*
 * Keeps the light counts in step as lights are switched on and off, and stores colours and shadow
 * channels in a light's fields. OnEnable changes the set's own counter first and then, for an
 * active set, the manager's totals. The setters are static and write to the light passed as their
 * last argument.
 */
#include "engine/render/scene/TLight.h"

#include "core/cluster/ClassNames.h"
#include "core/cluster/TClassDescription.h"
#include "engine/render/scene/TLightManager.h"
#include "engine/render/scene/TLightSet.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/nodes/TNode.h"

#include <cstddef>

namespace {

// The caller's w is dropped: (0, 0, 0, 1) is stored with w 0, and (0.5, 0, 0, 0) with w 1.
void StoreColor(TVector& slot, const TVector& color)
{
    slot = color;
    slot.w = (color.x != 0.0f || color.y != 0.0f || color.z != 0.0f) ? 1.0f : 0.0f;
}

} // namespace

TClassDescription& TLight::GetDescription()
{
    static const TLight prototype;
    static TClassDescription description(
        "TLight", TypeId, sizeof(TLight), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode", offsetof(TLight, pNode),
                              TNode::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TLight::pLightSet", offsetof(TLight, pLightSet),
                              TLightSet::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TLight::pProjection", offsetof(TLight, pProjection),
                              TTexture::TypeId),
        });
    return description;
}

TLight::TLight() : TNodeObject(ClassNames::TLight)
{
}

void TLight::OnEnable(int flag)
{
    // Only kinds 0 to 5 have counters; a light outside a set counts nowhere.
    if (kind < 0 || kind >= TLightSet::KindCount || !pLightSet)
        return;
    // No earlier state is remembered, so enabling twice counts the light twice. The set's count
    // changes even while the set is inactive; the totals cover active sets only.
    const int32_t delta = flag ? 1 : -1;
    pLightSet->counts[kind] += delta;
    if (pLightSet->IsActive() && g_LightManager)
        g_LightManager->__AddToTotal(kind, delta);
}

void TLight::SetColor(const TVector& color, TLight* light)
{
    StoreColor(light->colors[0], color);
}

void TLight::SetColor2(const TVector& color, TLight* light)
{
    StoreColor(light->colors[1], color);
}

void TLight::SetColor3(const TVector& color, TLight* light)
{
    StoreColor(light->colors[2], color);
}

void TLight::SetColor4(const TVector& color, TLight* light)
{
    StoreColor(light->colors[3], color);
}

void TLight::SetShadowChannel(int channel, TLight* light)
{
    light->shadowChannel[0] = TVector{};
    light->shadowChannel[1] = TVector{};
    // A channel outside 0 to 7 leaves both vectors cleared, so the light has no channel.
    if (channel < 0 || channel >= 8)
        return;
    // Channel 6 picks vector 6 / 4 = 1 and component 6 % 4 = 2, its z. This relies on x, y, z and
    // w lying next to each other.
    float* values = &light->shadowChannel[channel / 4].x;
    values[channel % 4] = 1.0f;
}
