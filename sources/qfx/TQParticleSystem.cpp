/*
 * Runs the life of one particle system: its slots, its start and stop, and its update. The slots
 * double as a free list linked by index from freeHead, which the emitter takes from when it emits.
 * Start sizes the slots, starts the emitter, runs any pre-warm and then starts the sub-systems.
 * Start and Stop are passed on to the sub-systems, while Update handles this system alone and
 * reports when it has finished.
 */
#include "qfx/TQParticleSystem.h"

#include "core/cluster/TClassDescription.h"
#include "core/math/TMatrix.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/nodes/TNode.h"
#include "qfx/ParticleRandom.h"
#include "qfx/TQParticleEmitter.h"
#include "qfx/TQParticleEmitterData.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

TClassDescription& TQParticleSystem::GetDescription()
{
    static const TQParticleSystem prototype;
    static TClassDescription description(
        "TParticleSystem", TypeId, sizeof(TQParticleSystem), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TParticleSystem::pEmitter",
                              offsetof(TQParticleSystem, pEmitter), TParticleEmitter::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TParticleSystem::pTexture",
                              offsetof(TQParticleSystem, pTexture), TTexture::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TParticleSystem::aSubSystem",
                              offsetof(TQParticleSystem, aSubSystem), TypeId, MaxSubSystems),
        });
    return description;
}

// The cast is unchecked, so the emitter given to SetEmitter must be a TQParticleEmitter.
TQParticleEmitter* TQParticleSystem::Emitter() const
{
    return static_cast<TQParticleEmitter*>(pEmitter);
}

TQParticleEmitterData* TQParticleSystem::Data() const
{
    // The emitter's own pEmitter field holds its data, not another emitter.
    return pEmitter ? static_cast<TQParticleEmitterData*>(pEmitter->pEmitter) : nullptr;
}

int32_t TQParticleSystem::SubSystems() const
{
    // Callers index aSubSystem up to this count, so a negative count becomes 0 and one too large
    // becomes MaxSubSystems.
    return subSystemCount < 0 ? 0 : (subSystemCount > MaxSubSystems ? MaxSubSystems : subSystemCount);
}

void TQParticleSystem::SetEmitter(TParticleEmitter* emitter)
{
    // The emitter must not be null. Without data the present texture stays.
    if (TParticleEmitterData* data = emitter->GetEmitterData())
        SetTexture(data->GetTexture());
    pEmitter = emitter;
    emitter->pSystem = this;
}

int TQParticleSystem::IsActive()
{
    return pEmitter ? pEmitter->IsActive() : 0;
}

void TQParticleSystem::Restart()
{
    // Start returns at once while the emitter is active, so the stop has to come first.
    Stop(1);
    ResetParticles();
    Start();
}

void TQParticleSystem::ResetParticles()
{
    const int32_t count = particles.Count();
    if (count > 0)
        memset(static_cast<void*>(particles.Data()), 0, sizeof(TParticle) * count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Zeroed memory would read as age 0, a newborn particle, so death is written explicitly.
        // Four slots get the links -1, 0, 1, 2 and freeHead 3; no slots give freeHead -1, the
        // empty list.
        particles[i].age = TParticle::Dead;
        particles[i].nextFree = i - 1;
    }
    freeHead = count - 1;
}

void TQParticleSystem::SizeParticles()
{
    const TQParticleEmitterData* data = Data();
    const int32_t count = data ? data->ParticleCapacity() : 0;
    // The array grows but is never shrunk here. The reset discards all live particles.
    if (particles.Capacity() < count)
        particles._Resize(count);
    particles.SetCount(count);
    ResetParticles();
}

void TQParticleSystem::Start()
{
    TQParticleEmitter* emitter = Emitter();
    if (!emitter || !Data() || IsActive())
        return;
    // Slots must exist before the emitter starts and pre-warms, since Emit creates nothing from an
    // empty free list.
    if (particles.Count() == 0)
        SizeParticles();
    emitter->Start();
    const TQParticleEmitterData& data = *Data();
    if (data.preWarm.base != 0.0f || data.preWarm.range != 0.0f)
        emitter->Presimulate(DrawPair(data.preWarm), 0.2f);
    const int32_t count = SubSystems();
    for (int32_t i = 0; i < count; ++i)
    {
        if (aSubSystem[i])
            aSubSystem[i]->Start();
    }
}

void TQParticleSystem::Stop(int32_t argument)
{
    // With an inactive emitter the sub-systems are not told to stop either. Live particles are
    // left for Update to age.
    if (!IsActive())
        return;
    pEmitter->Stop();
    const int32_t count = SubSystems();
    for (int32_t i = 0; i < count; ++i)
    {
        if (aSubSystem[i])
            aSubSystem[i]->Stop(argument);
    }
}

void TQParticleSystem::StepParticles(float dt)
{
    const TQParticleEmitterData* data = Data();
    if (!data)
        return;
    // Without a box no bounds are gathered, and liveCount keeps its old value. The time is used
    // unscaled.
    StepAll(dt, pEmitter->GetNodeOrRoot()->worldMatrix, *data, nullptr);
}

int32_t TQParticleSystem::Update(float dt)
{
    TQParticleEmitter* emitter = Emitter();
    const TQParticleEmitterData* data = Data();
    if (dt == 0.0f || !emitter || !data)
        return 0;
    if (particles.Count() == 0 && IsActive())
        SizeParticles();
    dt *= emitter->timeScale;
    // Emitting comes before stepping, so new particles take their first step in this same update.
    emitter->Update(dt);

    const TMatrix& world = emitter->GetNodeOrRoot()->worldMatrix;
    TBox live{};
    liveCount = StepAll(dt, world, *data, &live);
    const int32_t count = particles.Count();

    if ((data->flags & TParticleEmitterData::FlagSortByDistance) && g_CameraManager &&
        g_CameraManager->GetActiveCamera())
    {
        const TVector eye = g_CameraManager->GetActiveCamera()->GetNodeOrRoot()->worldMatrix.GetRow(3);
        // One pass of neighbour swaps, so the order settles over several updates: squared
        // distances 9, 4, 1 become 4, 1, 9, then 1, 4, 9. Dead slots never move, because the free
        // list links them by index.
        for (int32_t i = 0; i < count; ++i)
        {
            TParticle& p = particles[i];
            if (p.age == TParticle::Dead)
                continue;
            const float dx = p.position[0] - eye.x, dy = p.position[1] - eye.y, dz = p.position[2] - eye.z;
            p.cameraDistance = dx * dx + dy * dy + dz * dz;
            TParticle& before = particles[i > 0 ? i - 1 : 0];
            if (i > 0 && before.age != TParticle::Dead && p.cameraDistance < before.cameraDistance)
                std::swap(before, p);
        }
    }

    if (live.IsEmpty())
    {
        // Draw returns early on an empty box.
        box = TBox{};
    }
    else
    {
        const float u = std::max({data->startSize.base, data->startSize.range, data->middleSize.base,
                                  data->middleSize.range, data->endSize.base, data->endSize.range});
        // Half the size plus a margin of 1 on each side: u = 4 moves each side by 3 and adds 6 to
        // the size.
        const float grow = u / 2.0f + 1.0f;
        live.Update();
        box = live;
        box.size = TVector(live.size.x + u + 2.0f, live.size.y + u + 2.0f, live.size.z + u + 2.0f, live.size.w);
        box.minimum = TVector(live.minimum.x - grow, live.minimum.y - grow, live.minimum.z - grow, 1.0f);
        box.maximum = TVector(live.maximum.x + grow, live.maximum.y + grow, live.maximum.z + grow, live.maximum.w);
        box.Update();
    }

    if (liveCount > 0)
        return 0;
    // 1 means finished: nothing lives and the emitter can add nothing more. An active emitter
    // without live particles still gives 0.
    return IsActive() ? 0 : 1;
}
