// The particle step: ageing by the age mode, motion, gravity, speed change,
// rotation and the force areas.
#include "core/math/TBox.h"
#include "core/math/TMatrix.h"
#include "core/math/TPerlinNoise.h"
#include "engine/particle/TParticleManager.h"
#include "qfx/TQParticleEmitterData.h"
#include "qfx/TQParticleSystem.h"

#include <cmath>
#include <cstddef>

#include <xmmintrin.h>

namespace {

// Gravity 1 takes this much from the vertical velocity every second.
constexpr float GravityScale = 18.0f;

static_assert(offsetof(TParticle, speed) == offsetof(TParticle, direction) + 3 * sizeof(float),
              "the speed follows the direction");

// Sets speed and direction from a velocity; a velocity of zero keeps the
// direction with speed 0. The three quotients are taken side by side, each
// lane the same division, and stored with the speed in one go.
void SetVelocity(TParticle& p, float vx, float vy, float vz)
{
    const float speed = std::sqrt(vx * vx + vy * vy + vz * vz);
    if (!(speed > 0.0f))
    {
        p.speed = speed;
        return;
    }
    const __m128 direction = _mm_div_ps(_mm_setr_ps(vx, vy, vz, speed), _mm_setr_ps(speed, speed, speed, 1.0f));
    _mm_storeu_ps(p.direction, direction);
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

// What every particle of one step shares, looked up once.
struct TStepRules
{
    TStepRules(float dt, const TMatrix& world, const TQParticleEmitterData& data)
        : dt(dt), world(world), data(data), ageMode(data.ageMode), gravity(data.gravity), areas(data.Areas()),
          globals(g_ParticleManager ? g_ParticleManager->GetGlobalAreaCount() : 0)
    {
    }

    float dt;
    const TMatrix& world;
    const TQParticleEmitterData& data;
    int32_t ageMode;
    float gravity;
    int32_t areas;
    int32_t globals;
};

// A particle's ageing by the age mode; false when it is (or becomes) dead,
// and then a particle that died is chained to the system's free list.
inline bool Age(TParticle& p, int32_t index, int32_t& freeHead, const TStepRules& rules)
{
    if (p.age == TParticle::Dead)
        return false;
    if (rules.ageMode != TParticleEmitterData::AgeFrozen)
        p.age += p.ageRate * rules.dt;
    if (p.age >= 1.0f)
    {
        switch (rules.ageMode)
        {
        case TParticleEmitterData::AgeDie:
            p.age = TParticle::Dead;
            p.nextFree = freeHead;
            freeHead = index;
            return false;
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
    return true;
}

// The move along the direction at the speed.
inline void Move(TParticle& p, const TStepRules& rules)
{
    for (int i = 0; i < 3; ++i)
        p.position[i] += p.direction[i] * p.speed * rules.dt;
}

// Gravity's pull on the velocity.
inline void Fall(TParticle& p, const TStepRules& rules)
{
    const float vy = p.direction[1] * p.speed - rules.gravity * rules.dt * GravityScale;
    SetVelocity(p, p.direction[0] * p.speed, vy, p.direction[2] * p.speed);
}

// The speed change, the turn and the force areas.
inline void Push(TParticle& p, const TStepRules& rules)
{
    const float dt = rules.dt;
    if (p.speedChange != 0.0f)
    {
        p.speed += p.speedChange * dt;
        if (p.speedChange < 0.0f && p.speed <= 0.0f)
            p.speed = 0.0f;
    }
    p.angle += p.angularSpeed * dt;

    for (int32_t i = 0; i < rules.areas; ++i)
        ApplyArea(rules.data.areas[i], p, dt, rules.world);
    for (int32_t i = 0; i < rules.globals; ++i)
        ApplyArea(*g_ParticleManager->GetGlobalArea(i), p, dt, rules.world);
}

} // namespace

int TQParticleSystem::StepParticle(int32_t index, float dt, const TMatrix& world, const TQParticleEmitterData& data)
{
    TParticle& p = particles[index];
    const TStepRules rules(dt, world, data);
    if (!Age(p, index, freeHead, rules))
        return 1;
    Move(p, rules);
    if (rules.gravity != 0.0f)
        Fall(p, rules);
    Push(p, rules);
    return 0;
}

int32_t TQParticleSystem::StepAll(float dt, const TMatrix& world, const TQParticleEmitterData& data, TBox* live)
{
    const TStepRules rules(dt, world, data);
    int32_t alive = 0;
    const int32_t count = particles.Count();
    TParticle* all = particles.Data();
    // Widened in a box of the loop's own, which stays in registers instead of
    // going through memory the particles might share.
    TBox bounds = live ? *live : TBox{};
    // Each particle's step is its own: the steps run in blocks, one part of
    // the step after the other, so that gravity's square root and division
    // for many particles are under way at once instead of one particle's
    // whole step waiting for them.
    constexpr int32_t BlockLength = 64;
    bool stepped[BlockLength];
    for (int32_t first = 0; first < count; first += BlockLength)
    {
        const int32_t length = count - first < BlockLength ? count - first : BlockLength;
        TParticle* block = all + first;
        for (int32_t k = 0; k < length; ++k)
        {
            stepped[k] = Age(block[k], first + k, freeHead, rules);
            if (stepped[k])
                Move(block[k], rules);
        }
        if (rules.gravity != 0.0f)
        {
            for (int32_t k = 0; k < length; ++k)
            {
                if (stepped[k])
                    Fall(block[k], rules);
            }
        }
        for (int32_t k = 0; k < length; ++k)
        {
            if (!stepped[k])
                continue;
            Push(block[k], rules);
            bounds.AddPoint(block[k].Position());
            ++alive;
        }
    }
    if (live)
        *live = bounds;
    return alive;
}
