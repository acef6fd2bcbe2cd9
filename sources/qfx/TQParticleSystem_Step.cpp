// The particle step: ageing by the age mode, motion, gravity, speed change,
// rotation and the force areas.
#include "core/math/TMatrix.h"
#include "core/math/TPerlinNoise.h"
#include "engine/particle/TParticleManager.h"
#include "qfx/TQParticleEmitterData.h"
#include "qfx/TQParticleSystem.h"

#include <cmath>

namespace {

// Gravity 1 takes this much from the vertical velocity every second.
constexpr float GravityScale = 18.0f;

// Sets speed and direction from a velocity; a velocity of zero keeps the
// direction with speed 0.
void SetVelocity(TParticle& p, float vx, float vy, float vz)
{
    const float speed = std::sqrt(vx * vx + vy * vy + vz * vz);
    p.speed = speed;
    if (speed > 0.0f)
    {
        p.direction[0] = vx / speed;
        p.direction[1] = vy / speed;
        p.direction[2] = vz / speed;
    }
}

void ApplyArea(const TParticleArea& area, TParticle& p, float dt, const TMatrix& world)
{
    float o[3] = {world.m[12] + area.position.x - p.position[0], world.m[13] + area.position.y - p.position[1],
                  world.m[14] + area.position.z - p.position[2]};
    const float d = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
    if (area.axisMask & TParticleArea::MaskX)
        o[0] = 0.0f;
    if (area.axisMask & TParticleArea::MaskY)
        o[1] = 0.0f;
    if (area.axisMask & TParticleArea::MaskZ)
        o[2] = 0.0f;
    // Also true for a radius of 0 or below: such an area reaches nothing.
    if (!(d < area.radius))
        return;
    float v[3] = {p.direction[0] * p.speed, p.direction[1] * p.speed, p.direction[2] * p.speed};
    const float k = d * (area.strength / area.radius) * dt;
    switch (area.kind)
    {
    case TParticleArea::KindAttract:
        for (int i = 0; i < 3; ++i)
            v[i] += o[i] * k;
        break;
    case TParticleArea::KindRepel:
        for (int i = 0; i < 3; ++i)
            v[i] -= o[i] * k;
        break;
    case TParticleArea::KindTurbulence:
    {
        const float s = area.turbulenceScale;
        TVector n = TPerlinNoise::Vector3D(TVector(p.position[0] * s, p.position[1] * s, p.position[2] * s), 1.0f);
        if (area.axisMask & TParticleArea::MaskX)
            n.x = 0.0f;
        if (area.axisMask & TParticleArea::MaskY)
            n.y = 0.0f;
        if (area.axisMask & TParticleArea::MaskZ)
            n.z = 0.0f;
        v[0] += n.x * k;
        v[1] += n.y * k;
        v[2] += n.z * k;
        break;
    }
    default:
        break;
    }
    SetVelocity(p, v[0], v[1], v[2]);
}

} // namespace

int TQParticleSystem::StepParticle(int32_t index, float dt, const TMatrix& world, const TQParticleEmitterData& data)
{
    TParticle& p = particles[index];
    if (p.age == TParticle::Dead)
        return 1;
    if (data.ageMode != TParticleEmitterData::AgeFrozen)
        p.age += p.ageRate * dt;
    if (p.age >= 1.0f)
    {
        switch (data.ageMode)
        {
        case TParticleEmitterData::AgeDie:
            p.age = TParticle::Dead;
            p.nextFree = freeHead;
            freeHead = index;
            return 1;
        case TParticleEmitterData::AgeRepeat:
            p.age -= 1.0f;
            break;
        case TParticleEmitterData::AgeHold:
            p.age = 1.0f;
            break;
        default:
            break;
        }
    }
    for (int i = 0; i < 3; ++i)
        p.position[i] += p.direction[i] * p.speed * dt;
    if (data.gravity != 0.0f)
    {
        const float vy = p.direction[1] * p.speed - data.gravity * dt * GravityScale;
        SetVelocity(p, p.direction[0] * p.speed, vy, p.direction[2] * p.speed);
    }
    if (p.speedChange != 0.0f)
    {
        p.speed += p.speedChange * dt;
        if (p.speedChange < 0.0f && p.speed <= 0.0f)
            p.speed = 0.0f;
    }
    p.angle += p.angularSpeed * dt;

    const int32_t areas = data.Areas();
    for (int32_t i = 0; i < areas; ++i)
        ApplyArea(data.areas[i], p, dt, world);
    if (g_ParticleManager)
    {
        const int32_t globals = g_ParticleManager->GetGlobalAreaCount();
        for (int32_t i = 0; i < globals; ++i)
            ApplyArea(*g_ParticleManager->GetGlobalArea(i), p, dt, world);
    }
    return 0;
}
