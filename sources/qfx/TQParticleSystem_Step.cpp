// The particle step: ageing by the age mode, motion, gravity, speed change,
// rotation and the force areas.
#include "core/math/TBox.h"
#include "core/math/TMatrix.h"
#include "core/math/TPerlinNoise.h"
#include "engine/particle/TParticleManager.h"
#include "qfx/ParticleLanes.h"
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

// The speed change and the turn.
inline void Change(TParticle& p, const TStepRules& rules)
{
    const float dt = rules.dt;
    if (p.speedChange != 0.0f)
    {
        p.speed += p.speedChange * dt;
        if (p.speedChange < 0.0f && p.speed <= 0.0f)
            p.speed = 0.0f;
    }
    p.angle += p.angularSpeed * dt;
}

// The force areas, the emitter's first and then the global ones.
inline void Push(TParticle& p, const TStepRules& rules)
{
    for (int32_t i = 0; i < rules.areas; ++i)
        ApplyArea(rules.data.areas[i], p, rules.dt, rules.world);
    for (int32_t i = 0; i < rules.globals; ++i)
        ApplyArea(*g_ParticleManager->GetGlobalArea(i), p, rules.dt, rules.world);
}

// Four particles at once. The first twelve floats of a particle (age rate,
// age, position, direction, speed, speed change, angle and turn speed) are
// three vectors of four; four particles' vectors, transposed, give one
// vector per field with a lane per particle.
static_assert(offsetof(TParticle, ageRate) == 0 && offsetof(TParticle, age) == 4 &&
                  offsetof(TParticle, position) == 8 && offsetof(TParticle, direction) == 20 &&
                  offsetof(TParticle, speed) == 32 && offsetof(TParticle, speedChange) == 36 &&
                  offsetof(TParticle, angle) == 40 && offsetof(TParticle, angularSpeed) == 44,
              "the stepped fields are the particle's first twelve floats, in this order");

// The step's constants spread over the lanes.
struct TLanes
{
    explicit TLanes(const TStepRules& rules)
        : dt(_mm_set1_ps(rules.dt)), pull(_mm_set1_ps(rules.gravity * rules.dt * GravityScale)),
          one(_mm_set1_ps(1.0f)), dead(_mm_set1_ps(TParticle::Dead)), zero(_mm_setzero_ps())
    {
    }
    __m128 dt;
    // What Fall takes from the vertical velocity, formed as it forms it.
    __m128 pull;
    __m128 one;
    __m128 dead;
    __m128 zero;
};

struct TQuartet
{
    // Loads four particles; false (and nothing else loaded) when all four
    // are dead, which leaves them as they are.
    bool Load(const TParticle* four)
    {
        __m128 a0 = _mm_loadu_ps(&four[0].ageRate), a1 = _mm_loadu_ps(&four[1].ageRate);
        __m128 a2 = _mm_loadu_ps(&four[2].ageRate), a3 = _mm_loadu_ps(&four[3].ageRate);
        _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
        ageRate = a0, age = a1, x = a2, y = a3;
        if (_mm_movemask_ps(_mm_cmpneq_ps(age, _mm_set1_ps(TParticle::Dead))) == 0)
            return false;
        __m128 b0 = _mm_loadu_ps(&four[0].position[2]), b1 = _mm_loadu_ps(&four[1].position[2]);
        __m128 b2 = _mm_loadu_ps(&four[2].position[2]), b3 = _mm_loadu_ps(&four[3].position[2]);
        _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
        z = b0, dx = b1, dy = b2, dz = b3;
        __m128 c0 = _mm_loadu_ps(&four[0].speed), c1 = _mm_loadu_ps(&four[1].speed);
        __m128 c2 = _mm_loadu_ps(&four[2].speed), c3 = _mm_loadu_ps(&four[3].speed);
        _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
        speed = c0, speedChange = c1, angle = c2, angularSpeed = c3;
        return true;
    }

    // Writes the twelve fields back; lanes left unchanged write the bits
    // they were loaded with.
    void Store(TParticle* four)
    {
        __m128 a0 = ageRate, a1 = age, a2 = x, a3 = y;
        _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
        __m128 b0 = z, b1 = dx, b2 = dy, b3 = dz;
        _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
        __m128 c0 = speed, c1 = speedChange, c2 = angle, c3 = angularSpeed;
        _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
        const __m128 a[4] = {a0, a1, a2, a3}, b[4] = {b0, b1, b2, b3}, c[4] = {c0, c1, c2, c3};
        for (int k = 0; k < 4; ++k)
        {
            _mm_storeu_ps(&four[k].ageRate, a[k]);
            _mm_storeu_ps(&four[k].position[2], b[k]);
            _mm_storeu_ps(&four[k].speed, c[k]);
        }
        // Kept for Point: x, y and z of each particle in lanes 0 to 2.
        points[0] = _mm_shuffle_ps(a0, b0, _MM_SHUFFLE(0, 0, 3, 2));
        points[1] = _mm_shuffle_ps(a1, b1, _MM_SHUFFLE(0, 0, 3, 2));
        points[2] = _mm_shuffle_ps(a2, b2, _MM_SHUFFLE(0, 0, 3, 2));
        points[3] = _mm_shuffle_ps(a3, b3, _MM_SHUFFLE(0, 0, 3, 2));
    }

    // Particle k's position after Store.
    __m128 Point(int k) const { return points[k]; }

    __m128 ageRate, age, x, y;
    __m128 z, dx, dy, dz;
    __m128 speed, speedChange, angle, angularSpeed;
    __m128 points[4];
};

// Bit k for particle k.
struct TQuartetStep
{
    // Still alive after ageing: moved, pulled, sped up and turned.
    int stepped;
    // Died of age in this step (its age is now Dead).
    int died;
};

// Age, Move, Fall and Change for four particles side by side: each lane does
// what those do for one particle, operation for operation, so that every
// result has the same bits; the lanes of particles that are or become dead
// keep what they held (a particle that dies takes the age Dead).
TQuartetStep StepQuartet(TQuartet& q, const TStepRules& rules, const TLanes& lanes)
{
    const __m128 alive = _mm_cmpneq_ps(q.age, lanes.dead);
    __m128 age = q.age;
    if (rules.ageMode != TParticleEmitterData::AgeFrozen)
        age = _mm_add_ps(age, _mm_mul_ps(q.ageRate, lanes.dt));
    const __m128 over = _mm_cmpge_ps(age, lanes.one);
    __m128 stepped = alive;
    switch (rules.ageMode)
    {
    case TParticleEmitterData::AgeDie:
        stepped = _mm_andnot_ps(over, alive);
        break;
    case TParticleEmitterData::AgeRepeat:
        age = SelectLanes(over, _mm_sub_ps(age, lanes.one), age);
        break;
    case TParticleEmitterData::AgeHold:
        age = SelectLanes(over, lanes.one, age);
        break;
    default:
        break;
    }
    const int steppedBits = _mm_movemask_ps(stepped);
    const TQuartetStep result = {steppedBits, _mm_movemask_ps(alive) & ~steppedBits};
    // A dead particle's age is Dead already.
    q.age = SelectLanes(stepped, age, lanes.dead);
    if (steppedBits == 0)
        return result;

    // Move.
    const __m128 dt = lanes.dt;
    const __m128 x = _mm_add_ps(q.x, _mm_mul_ps(_mm_mul_ps(q.dx, q.speed), dt));
    const __m128 y = _mm_add_ps(q.y, _mm_mul_ps(_mm_mul_ps(q.dy, q.speed), dt));
    const __m128 z = _mm_add_ps(q.z, _mm_mul_ps(_mm_mul_ps(q.dz, q.speed), dt));

    // Fall: a velocity of zero keeps the direction with speed 0.
    __m128 dx = q.dx, dy = q.dy, dz = q.dz, speed = q.speed;
    if (rules.gravity != 0.0f)
    {
        const __m128 vx = _mm_mul_ps(q.dx, q.speed);
        const __m128 vy = _mm_sub_ps(_mm_mul_ps(q.dy, q.speed), lanes.pull);
        const __m128 vz = _mm_mul_ps(q.dz, q.speed);
        speed = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)), _mm_mul_ps(vz, vz)));
        const __m128 moving = _mm_cmpgt_ps(speed, lanes.zero);
        dx = SelectLanes(moving, _mm_div_ps(vx, speed), dx);
        dy = SelectLanes(moving, _mm_div_ps(vy, speed), dy);
        dz = SelectLanes(moving, _mm_div_ps(vz, speed), dz);
    }

    // Change: the speed change (down to 0 at the least when it slows) and
    // the turn.
    const __m128 changing = _mm_cmpneq_ps(q.speedChange, lanes.zero);
    const __m128 changed = _mm_add_ps(speed, _mm_mul_ps(q.speedChange, dt));
    const __m128 stopped = _mm_and_ps(_mm_cmplt_ps(q.speedChange, lanes.zero), _mm_cmple_ps(changed, lanes.zero));
    speed = SelectLanes(changing, SelectLanes(stopped, lanes.zero, changed), speed);
    const __m128 angle = _mm_add_ps(q.angle, _mm_mul_ps(q.angularSpeed, dt));

    q.x = SelectLanes(stepped, x, q.x);
    q.y = SelectLanes(stepped, y, q.y);
    q.z = SelectLanes(stepped, z, q.z);
    q.dx = SelectLanes(stepped, dx, q.dx);
    q.dy = SelectLanes(stepped, dy, q.dy);
    q.dz = SelectLanes(stepped, dz, q.dz);
    q.speed = SelectLanes(stepped, speed, q.speed);
    q.angle = SelectLanes(stepped, angle, q.angle);
    return result;
}

// The box of the stepped particles, widened point by point as
// TBox::AddPoint widens it, with x, y and z side by side in registers: the
// minimum keeps its value unless the point is below it, the maximum unless
// the point is above it.
class TBounds
{
public:
    explicit TBounds(const TBox& box) : box(box), empty(box.IsEmpty())
    {
        lower = _mm_setr_ps(box.minimum.x, box.minimum.y, box.minimum.z, 0.0f);
        upper = _mm_setr_ps(box.maximum.x, box.maximum.y, box.maximum.z, 0.0f);
    }

    void Add(__m128 point)
    {
        if (empty)
        {
            lower = upper = point;
            empty = false;
            return;
        }
        lower = _mm_min_ps(point, lower);
        upper = _mm_max_ps(point, upper);
    }
    void Add(const TParticle& p) { Add(_mm_setr_ps(p.position[0], p.position[1], p.position[2], 0.0f)); }

    // The box as AddPoint would have left it.
    void Store(TBox& out) const
    {
        out = box;
        if (empty)
            return;
        float low[4], high[4];
        _mm_storeu_ps(low, lower);
        _mm_storeu_ps(high, upper);
        const float lowW = box.IsEmpty() ? 1.0f : box.minimum.w;
        const float highW = box.IsEmpty() ? 1.0f : box.maximum.w;
        out.minimum = TVector(low[0], low[1], low[2], lowW);
        out.maximum = TVector(high[0], high[1], high[2], highW);
    }

private:
    TBox box;
    bool empty;
    __m128 lower;
    __m128 upper;
};

struct TQuartetsStepped
{
    int32_t alive;
    // The index after the last whole group of four.
    int32_t end;
};

// The step of the particles in groups of four, up to the last whole group.
// Pushed: the force areas then act on each stepped particle, one at a time,
// before its position widens the box. Without them no call is made in the
// loop, so the box and the free head stay in registers.
template <bool Pushed>
TQuartetsStepped StepQuartets(TParticle* all, int32_t count, int32_t& freeHead, const TStepRules& rules,
                              TBounds& bounds)
{
    const TLanes lanes(rules);
    TBounds box = bounds;
    int32_t head = freeHead;
    int32_t alive = 0;
    int32_t first = 0;
    for (; first + 4 <= count; first += 4)
    {
        TParticle* four = all + first;
        TQuartet q;
        if (!q.Load(four))
            continue;
        const TQuartetStep step = StepQuartet(q, rules, lanes);
        q.Store(four);
        for (int k = 0; k < 4; ++k)
        {
            const int bit = 1 << k;
            if (step.died & bit)
            {
                four[k].nextFree = head;
                head = first + k;
            }
            if (!(step.stepped & bit))
                continue;
            if (Pushed)
            {
                Push(four[k], rules);
                box.Add(four[k]);
            }
            else
            {
                box.Add(q.Point(k));
            }
            ++alive;
        }
    }
    bounds = box;
    freeHead = head;
    return {alive, first};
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
    Change(p, rules);
    Push(p, rules);
    return 0;
}

int32_t TQParticleSystem::StepAll(float dt, const TMatrix& world, const TQParticleEmitterData& data, TBox* live)
{
    const TStepRules rules(dt, world, data);
    const int32_t count = particles.Count();
    TParticle* all = particles.Data();
    TBounds bounds(live ? *live : TBox{});
    const TQuartetsStepped quartets = rules.areas > 0 || rules.globals > 0
                                          ? StepQuartets<true>(all, count, freeHead, rules, bounds)
                                          : StepQuartets<false>(all, count, freeHead, rules, bounds);
    int32_t alive = quartets.alive;
    for (int32_t index = quartets.end; index < count; ++index)
    {
        TParticle& p = all[index];
        if (!Age(p, index, freeHead, rules))
            continue;
        Move(p, rules);
        if (rules.gravity != 0.0f)
            Fall(p, rules);
        Change(p, rules);
        Push(p, rules);
        bounds.Add(p);
        ++alive;
    }
    if (live)
        bounds.Store(*live);
    return alive;
}
