/*
 * Edits one emitter data record and keeps its counts within its arrays. _SetOwn maps a parameter
 * id to a field; SetParameter applies it to the record itself and then, on request, to its direct
 * sub-emitters, while SetSubParameter picks a single target. Loops and AddArea read the counts
 * through SubEmitters() and Areas(), since the stored ones may be out of range, and CheckCounts
 * writes the bounded values back.
 */
#include "qfx/TQParticleEmitterData.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "engine/render/materials/TTexture.h"
#include "engine/sound/TSoundData.h"

#include <climits>
#include <cstddef>

namespace {

void SetPair(TParticlePair& pair, TParticleValue value1, TParticleValue value2)
{
    pair.base = value1.number;
    pair.range = value2.number;
}

} // namespace

TClassDescription& TQParticleEmitterData::GetDescription()
{
    static const TQParticleEmitterData prototype;
    static TClassDescription description(
        "TParticleEmitterData", TypeId, sizeof(TQParticleEmitterData), &prototype, 1,
        {
            TResource::DependenciesField(),
            TResource::DependentsField(),
            TFieldDescription(TFieldDescription::Pointer, "TParticleEmitterData::pTexture",
                              offsetof(TQParticleEmitterData, pTexture), TTexture::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TParticleEmitterData::pEmitEmitter",
                              offsetof(TQParticleEmitterData, pEmitEmitter), TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TParticleEmitterData::aSubEmitter",
                              offsetof(TQParticleEmitterData, aSubEmitter), TypeId, MaxSubEmitters),
            TFieldDescription(TFieldDescription::Pointer, "TParticleEmitterData::pSoundData",
                              offsetof(TQParticleEmitterData, pSoundData), TSoundData::TypeId),
        });
    return description;
}

int32_t TQParticleEmitterData::GetParameter(int32_t id)
{
    (void)id;
    ABORT("TQParticleEmitterData::GetParameter", "unimplemented");
}

// Returns 1 for id 4, which makes SetParameter leave before it propagates, and 2 for the other ids
// that return, unknown ones included. FlagParameterSet is raised before the id is looked at, so an
// id that changes no field sets it too.
int32_t TQParticleEmitterData::_SetOwn(int32_t id, TParticleValue value1, TParticleValue value2)
{
    flags |= FlagParameterSet;
    switch (id)
    {
    case 1:
        SetPair(spread, value1, value2);
        break;
    case 2:
        rateFactor = value1.number;
        // With this flag TQParticleEmitter::Update no longer stops the emitter for a zero base
        // rate, a duration that has run out or a particle count of zero or less.
        flags |= FlagRateSet;
        break;
    case 3:
        SetPair(rate, value1, value2);
        flags |= FlagRateSet;
        break;
    case 4:
        return 1;
    case 6:
        SetPair(startDelay, value1, value2);
        break;
    case 7:
        SetPair(preWarm, value1, value2);
        break;
    case 8:
        SetPair(burst, value1, value2);
        break;
    case 9:
        SetPair(timeScale, value1, value2);
        break;
    case 12:
        // Here the value is an address of four consecutive components; a null one leaves the
        // velocity as it was.
        if (value1.address)
            constantVelocity = TVector(value1.address[0], value1.address[1], value1.address[2], value1.address[3]);
        break;
    case 13:
        SetPair(lifetime, value1, value2);
        break;
    case 14:
        SetPair(speed, value1, value2);
        break;
    case 15:
        SetPair(angularSpeed, value1, value2);
        break;
    case 17:
        SetPair(speedChange, value1, value2);
        break;
    case 5:
    case 10:
    case 11:
    case 16:
    case 18:
    case 19:
        ABORT("TQParticleEmitterData::SetParameter", "unimplemented");
    default:
        break;
    }
    return 2;
}

int32_t TQParticleEmitterData::SetParameter(int32_t id, TParticleValue value1, TParticleValue value2,
                                            int32_t propagate)
{
    const int32_t result = _SetOwn(id, value1, value2);
    if (result == 1)
        return result;
    if (propagate)
    {
        const int32_t count = SubEmitters();
        for (int32_t i = 0; i < count; ++i)
        {
            // Propagation is passed on as 0, so the change ends one level down, even when records
            // name each other.
            if (aSubEmitter[i])
                aSubEmitter[i]->SetParameter(id, value1, value2, 0);
        }
    }
    return 2;
}

int32_t TQParticleEmitterData::SetSubParameter(int32_t id, int32_t index, TParticleValue value1,
                                               TParticleValue value2)
{
    if (index == 0)
        return SetParameter(id, value1, value2, 0);
    // Index 0 is the record itself and sub-emitters count from 1: with two of them, 2 means
    // aSubEmitter[1], and 3 is logged and changes nothing.
    if (index < 0 || index > SubEmitters() || !aSubEmitter[index - 1])
    {
        LOG_ERROR("TQParticleEmitterData::SetSubParameter(): error: ", "'%s' has no sub-emitter %d",
                  name.asChar(), index);
        return 2;
    }
    return aSubEmitter[index - 1]->SetParameter(id, value1, value2, 0);
}

void TQParticleEmitterData::SetTexture(TTexture* texture)
{
    _SetTexture(texture, 0);
}

void TQParticleEmitterData::_SetTexture(TTexture* texture, int depth)
{
    // Set before the depth check, so a record at depth MaxDepth still gets the texture but does
    // not pass it on.
    pTexture = texture;
    // Records of an image that name each other in a ring end here.
    if (depth >= MaxDepth)
        return;
    const int32_t count = SubEmitters();
    for (int32_t i = 0; i < count; ++i)
    {
        if (aSubEmitter[i])
            static_cast<TQParticleEmitterData*>(aSubEmitter[i])->_SetTexture(texture, depth + 1);
    }
}

void TQParticleEmitterData::AddArea(TName areaName, int32_t kind, const TVector& position, float radius,
                                    float strength)
{
    if (Areas() >= MaxAreas)
    {
        LOG_ERROR("TQParticleEmitterData::AddArea(): error: ", "'%s' holds %d areas already; '%s' not added",
                  name.asChar(), MaxAreas, areaName.asChar());
        return;
    }
    TParticleArea& area = areas[Areas()];
    area.name = areaName;
    area.kind = kind;
    area.position = position;
    area.radius = radius;
    area.strength = strength;
    area.axisMask = 0;
    // Built on the bounded count: a stored count of -3 puts the new area in slot 0 and leaves the
    // count at 1.
    areaCount = Areas() + 1;
}

int32_t TQParticleEmitterData::SubEmitters() const
{
    return subEmitterCount < 0 ? 0 : (subEmitterCount > MaxSubEmitters ? MaxSubEmitters : subEmitterCount);
}

int32_t TQParticleEmitterData::Areas() const
{
    return areaCount < 0 ? 0 : (areaCount > MaxAreas ? MaxAreas : areaCount);
}

void TQParticleEmitterData::CheckCounts(const char* where)
{
    if (SubEmitters() != subEmitterCount)
    {
        LOG_ERROR(where, "emitter data '%s': %d sub-emitters cut to %d", name.asChar(), subEmitterCount,
                  SubEmitters());
        // Stored after the log line, which prints the old count. From here GetSubEmitterCount,
        // which returns the field unbounded, agrees with SubEmitters().
        subEmitterCount = SubEmitters();
    }
    if (Areas() != areaCount)
    {
        LOG_ERROR(where, "emitter data '%s': %d areas cut to %d", name.asChar(), areaCount, Areas());
        areaCount = Areas();
    }
}

int32_t TQParticleEmitterData::ParticleCapacity() const
{
    // Negating INT_MIN overflows an int, so it is answered before the sign is dropped.
    if (particleCount == INT_MIN)
        return 0;
    // A count of -40 gives 40, and 5000 gives 1024. The field itself is not changed, so Update
    // still sees the negative count, and an oversized one is logged on each call.
    const int32_t count = particleCount < 0 ? -particleCount : particleCount;
    if (count > MaxParticles)
    {
        LOG_ERROR("TQParticleEmitterData::ParticleCapacity(): error: ", "'%s': %d particles cut to %d",
                  name.asChar(), count, MaxParticles);
        return MaxParticles;
    }
    return count;
}
