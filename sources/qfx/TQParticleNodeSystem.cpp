/*
 * Ties a spawned particle system to a node and decides at each start whether to reuse it, leave it
 * alone or ask the particle manager for another. OnEnable leads to Start or Stop once the manager
 * is loaded; Start and Stop do not test for that themselves. The choice rests on pParticleSystem
 * and the state of the system behind it. The descriptions of the node system and of the global
 * area are built here too, each on first use.
 */
#include "qfx/TQParticleNodeSystem.h"

#include "core/cluster/ClassNames.h"
#include "core/cluster/TClassDescription.h"
#include "core/math/TMatrix.h"
#include "engine/particle/TParticleManager.h"
#include "engine/render/materials/TTexture.h"
#include "core/system/TSystemLog.h"
#include "engine/system/nodes/TNode.h"
#include "qfx/TQFXParticleManager.h"
#include "qfx/TQParticleGlobalArea.h"
#include "qfx/TQParticleSystem.h"

#include <cstddef>

TClassDescription& TQParticleNodeSystem::GetDescription()
{
    // The prototype comes first because the description is given its address. The size and offsets
    // are taken from this class although the registered name has no Q.
    static const TQParticleNodeSystem prototype;
    static TClassDescription description(
        "TParticleNodeSystem", TypeId, sizeof(TQParticleNodeSystem), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode", offsetof(TQParticleNodeSystem, pNode),
                              TNode::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TParticleNodeSystem::pTexture",
                              offsetof(TQParticleNodeSystem, pTexture), TTexture::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TParticleNodeSystem::pEmitterData",
                              offsetof(TQParticleNodeSystem, pEmitterData), TParticleEmitterData::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TParticleNodeSystem::pParticleSystem",
                              offsetof(TQParticleNodeSystem, pParticleSystem), TParticleSystem::TypeId),
        });
    return description;
}

TQParticleNodeSystem::TQParticleNodeSystem() : TParticleNodeSystem(ClassNames::TParticleNodeSystem)
{
}

void TQParticleNodeSystem::OnEnable(int flag)
{
    TQFXParticleManager* manager = TQFXParticleManager::Instance();
    // An enable or disable that arrives before loading is dropped, not kept for later.
    if (!manager || !manager->IsLoaded())
        return;
    if (flag)
        Start();
    else
        Stop(0);
}

void TQParticleNodeSystem::Start()
{
    if (TParticleSystem* system = pParticleSystem)
    {
        // One missing or released sub-system condemns the whole system: two entries of which the
        // second is null make it stale.
        bool stale = system->state == TParticleSystem::StateReleased;
        const int32_t count = static_cast<TQParticleSystem*>(system)->SubSystems();
        for (int32_t i = 0; i < count && !stale; ++i)
            stale = !system->aSubSystem[i] || system->aSubSystem[i]->state == TParticleSystem::StateReleased;
        // Just the pointer is dropped; nothing is stopped or deleted here. The null then leads on
        // to the spawn below.
        if (stale)
            pParticleSystem = nullptr;
    }
    if (pParticleSystem)
    {
        // A system waiting for its release is neither restarted nor replaced. The pointer stays,
        // so a later Start that finds it released spawns a new one.
        if (pParticleSystem->state != TParticleSystem::StateReleaseRequested)
            pParticleSystem->Start();
        return;
    }
    if (!g_ParticleManager)
    {
        LOG_PRINT("TQParticleNodeSystem::Start(): ", "no particle manager; nothing spawned");
        return;
    }
    pParticleSystem = g_ParticleManager->SpawnSystem(pEmitterData, pTexture, TMatrix(1.0f), pNode);
}

void TQParticleNodeSystem::Stop(int32_t argument)
{
    // The pointer is kept after stopping so that Start can use the same system again.
    if (pParticleSystem && pParticleSystem->state != TParticleSystem::StateReleased)
        pParticleSystem->Stop(argument);
}

TClassDescription& TQParticleGlobalArea::GetDescription()
{
    static const TQParticleGlobalArea prototype;
    static TClassDescription description(
        "TParticleGlobalArea", TypeId, sizeof(TQParticleGlobalArea), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode", offsetof(TQParticleGlobalArea, pNode),
                              TNode::TypeId),
        });
    return description;
}

TQParticleGlobalArea::TQParticleGlobalArea() : TParticleGlobalArea(ClassNames::TParticleGlobalArea)
{
}
