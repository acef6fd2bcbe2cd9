#include "qfx/TQParticleEmitter.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "engine/particle/TParticleManager.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/sound/TSoundManager.h"
#include "engine/system/nodes/TNode.h"
#include "qfx/ParticleRandom.h"
#include "qfx/TQParticleEmitterAnimation.h"
#include "qfx/TQParticleEmitterData.h"
#include "qfx/TQParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Seconds of pre-simulation for a system started out of sight: 10 + 4 x r,
// in steps of HiddenStep.
constexpr float HiddenBase = 10.0f;
constexpr float HiddenRange = 4.0f;
constexpr float HiddenStep = 0.5f;
// Pre-simulation beyond this many steps (a pre-warm of hours from an image;
// a thousand steps of 0.2 s outlast any particle's life) would stall the
// frame, and so would more particle steps than the second bound (every step
// walks the whole particle array, and a live particle's step costs a few
// dozen noise samples for each force area): a spawn, or the load of an
// image with all the systems it starts, pre-simulates for a few
// milliseconds at the most. A system of up to 25 particles and no areas
// still gets every step.
constexpr int MaxPresimulationSteps = 1000;
constexpr int MaxPresimulationParticleSteps = 25000;

// The particle steps left to the open presimulation scope of this thread;
// -1 while none is open.
thread_local int64_t t_ScopedPresimulationStepsLeft = -1;

// A particle count drawn from data: none for NaN or below one, and no more
// than an int holds (a system never has that many free particles anyway).
int32_t __ParticleCount(float count)
{
    if (!(count >= 1.0f))
        return 0;
    if (count >= 2147483520.0f)
        return 2147483647;
    return static_cast<int32_t>(count);
}

TCamera* MainCamera()
{
    return g_CameraManager ? g_CameraManager->GetMainCamera() : nullptr;
}

bool ManagerVisible()
{
    return g_ParticleManager ? g_ParticleManager->IsVisible() : true;
}

} // namespace

TClassDescription& TQParticleEmitter::GetDescription()
{
    static const TQParticleEmitter prototype;
    static TClassDescription description(
        "TParticleEmitter", TypeId, sizeof(TQParticleEmitter), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode", offsetof(TQParticleEmitter, pNode),
                              TNode::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TParticleEmitter::pAnimation",
                              offsetof(TQParticleEmitter, pAnimation), TParticleEmitterAnimation::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TParticleEmitter::pEmitter",
                              offsetof(TQParticleEmitter, pEmitter), TParticleEmitterData::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TParticleEmitter::pSystem",
                              offsetof(TQParticleEmitter, pSystem), TParticleSystem::TypeId),
        });
    return description;
}

TQParticleEmitter::TQParticleEmitter() = default;

TQParticleEmitterData* TQParticleEmitter::Data() const
{
    return static_cast<TQParticleEmitterData*>(pEmitter);
}

TQParticleSystem* TQParticleEmitter::System() const
{
    return static_cast<TQParticleSystem*>(pSystem);
}

void TQParticleEmitter::OnEnable(int flag)
{
    if (flag)
        Start();
    else
        Stop();
}

void TQParticleEmitter::AssignAnimationData(TParticleEmitterAnimation* animation)
{
    (void)animation;
    ABORT("TQParticleEmitter::AssignAnimationData", "unimplemented");
}

void TQParticleEmitter::Start()
{
    TQParticleEmitterData* data = Data();
    if (!data)
    {
        LOG_ERROR("TQParticleEmitter::Start(): error: ", "emitter on '%s' has no emitter data",
                  GetNodeOrRoot()->GetPath());
        return;
    }
    const bool visible = ManagerVisible();
    if (!visible && (data->flags & TParticleEmitterData::FlagNeedsVisible))
        return;
    time = 0.0f;
    active = 1;
    startDelay = DrawPair(data->startDelay);
    countdown = 0.0f;
    timeScale = DrawPair(data->timeScale);
    // Only a burst with a range emits: the range, not the base, switches it.
    if (data->burst.range != 0.0f)
        Emit(__ParticleCount(DrawPair(data->burst)));
    if (visible && data->pSoundData)
    {
        if (g_SoundManager)
            g_SoundManager->CreateDynamicSound(data->pSoundData, GetNodeOrRoot(), -1, 1);
        else
            LOG_PRINT("TQParticleEmitter::Start(): ", "no sound manager; start sound of '%s' not played",
                      data->name.asChar());
    }
    if (!visible && (data->flags & TParticleEmitterData::FlagPresimulateHidden))
        Presimulate(HiddenBase + HiddenRange * ParticleRandom(), HiddenStep);
}

void TQParticleEmitter::Update(float dt)
{
    TQParticleEmitterData* data = Data();
    if (!active || !data || !MainCamera())
        return;
    time += dt;
    if (time < startDelay)
        return;
    const bool spent = data->rate.base == 0.0f || (data->duration > 0.0f && time >= data->duration) ||
                       data->particleCount <= 0;
    const bool rateSet = (data->flags & TParticleEmitterData::FlagRateSet) != 0;
    if (spent && !rateSet)
    {
        Stop();
        return;
    }
    if (rateSet)
        RateStep(dt);
    if (countdown > 0.0f)
    {
        countdown -= dt;
        elapsed += dt;
        if (countdown > 0.0f)
            return;
        countdown = 0.0f;
        Emit(1);
    }
    const int32_t n = RateStep(dt);
    if (n > 0)
        Emit(n);
}

int32_t TQParticleEmitter::RateStep(float dt)
{
    const TQParticleEmitterData& data = *Data();
    float factor = 1.0f;
    if (TCamera* camera = MainCamera())
    {
        const TVector eye = camera->GetNodeOrRoot()->worldMatrix.GetRow(3);
        const TVector here = GetNodeOrRoot()->worldMatrix.GetRow(3);
        const float d = TVector::Distance(eye, here);
        // A base of 1 or less has no positive logarithm: it reduces nothing.
        if (d >= data.lodDistance && data.lodBase > 1.0f)
            factor = 1.0f / (std::log(d + 1.0f - data.lodDistance) / std::log(data.lodBase) + 1.0f);
    }
    const float lod = g_ParticleManager ? g_ParticleManager->GetLOD() : 1.0f;
    const float x = factor * lod * data.rateFactor * DrawPair(data.rate) * dt;
    if (x == 0.0f)
        return 0;
    if (x >= 1.0f)
        return __ParticleCount(x);
    if (countdown <= 0.0f)
        elapsed = 0.0f;
    countdown = dt / x;
    if (elapsed != 0.0f)
        countdown = std::fmax(0.0f, dt / x - elapsed);
    return 0;
}

TPresimulationScope::TPresimulationScope() : outermost(t_ScopedPresimulationStepsLeft < 0)
{
    if (outermost)
        t_ScopedPresimulationStepsLeft = MaxPresimulationParticleSteps;
}

TPresimulationScope::~TPresimulationScope()
{
    if (outermost)
        t_ScopedPresimulationStepsLeft = -1;
}

void TQParticleEmitter::Presimulate(float total, float step)
{
    if (!(step > 0.0f))
        return;
    TQParticleSystem* system = System();
    // A step walks every particle, and a live one's step applies each force
    // area of the data and each global area of the image.
    const TQParticleEmitterData* data = Data();
    const int64_t areas =
        (data ? data->Areas() : 0) + (g_ParticleManager ? g_ParticleManager->GetGlobalAreaCount() : 0);
    const int64_t particles = (system ? std::max(system->particles.Count(), 1) : 1) * (1 + areas);
    const int64_t bound = t_ScopedPresimulationStepsLeft >= 0 ? t_ScopedPresimulationStepsLeft
                                                              : MaxPresimulationParticleSteps;
    if (particles > MaxPresimulationParticleSteps)
    {
        LOG_ERROR("TQParticleEmitter::Presimulate(): error: ",
                  "%g seconds not simulated: one step (%lld particle and area steps) is beyond the bound of %d", total,
                  static_cast<long long>(particles), MaxPresimulationParticleSteps);
        return;
    }
    if (bound < particles)
    {
        LOG_ERROR("TQParticleEmitter::Presimulate(): error: ",
                  "%g seconds not simulated: the systems started with this one took the bound", total);
        return;
    }
    const int maxSteps = static_cast<int>(std::clamp<int64_t>(bound / particles, 1, MaxPresimulationSteps));
    if (total > step * maxSteps)
    {
        LOG_ERROR("TQParticleEmitter::Presimulate(): error: ", "%g seconds cut to %d steps of %g", total, maxSteps,
                  step);
        total = step * maxSteps;
    }
    float done = 0.0f;
    int64_t steps = 0;
    do
    {
        Update(step);
        if (system)
            system->StepParticles(step);
        done += step;
        ++steps;
        // Summed in floats, the steps of a cut total can fall short of it.
    } while (done < total && steps < maxSteps);
    if (t_ScopedPresimulationStepsLeft >= 0)
        t_ScopedPresimulationStepsLeft = std::max<int64_t>(t_ScopedPresimulationStepsLeft - steps * particles, 0);
}
