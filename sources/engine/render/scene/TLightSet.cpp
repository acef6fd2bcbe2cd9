/*
 * Describes the light set class for cluster data and switches sets on. Activation adds a set's
 * counts to the light manager's totals, and an exclusive set first takes the counts of the active
 * ones out.
 */
#include "engine/render/scene/TLightSet.h"

#include "core/cluster/TClassDescription.h"
#include "engine/render/scene/TLightManager.h"

TClassDescription& TLightSet::GetDescription()
{
    static TClassDescription description("TLightSet", TypeId, sizeof(TLightSet), nullptr, 0, {});
    return description;
}

void TLightSet::Activate(TLightSet* set)
{
    if (set->IsActive())
        return;
    if (g_LightManager)
    {
        if (set->flags & FlagExclusive)
        {
            for (int i = 0; i < g_LightManager->GetLightSetCount(); ++i)
            {
                TLightSet* other = g_LightManager->GetLightSet(i);
                if (other->IsActive())
                {
                    // Flag and totals change together, so a displaced set's counts leave the
                    // totals once.
                    other->flags &= ~FlagActive;
                    g_LightManager->__AddToTotals(other->counts, -1);
                }
            }
        }
        g_LightManager->__AddToTotals(set->counts, 1);
    }
    set->flags |= FlagActive;
}
