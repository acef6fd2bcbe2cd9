// Emitting: particles from the system's free list, placed by the emission
// shape and sent into the spread cone.
#include "core/math/TMatrix.h"
#include "engine/system/nodes/TNode.h"
#include "qfx/ParticleRandom.h"
#include "qfx/TQParticleEmitter.h"
#include "qfx/TQParticleEmitterData.h"
#include "qfx/TQParticleSystem.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float Radians = std::numbers::pi_v<float> / 180.0f;

TVector Scaled(const TVector& v, float f)
{
    return TVector(v.x * f, v.y * f, v.z * f);
}

TVector Sum(const TVector& a, const TVector& b)
{
    return TVector(a.x + b.x, a.y + b.y, a.z + b.z);
}

// A unit vector of uniform direction: z uniform in [-1, 1), azimuth uniform.
TVector RandomUnit()
{
    const float z = 2.0f * ParticleRandom() - 1.0f;
    const float azimuth = 2.0f * std::numbers::pi_v<float> * ParticleRandom();
    const float planar = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    return TVector(planar * std::cos(azimuth), planar * std::sin(azimuth), z);
}

// Position and emission axis of a new particle by the data's shape, in the
// frame f (rows: axes 0 to 2, translation). Shapes without a rule leave the
// position as it was.
TVector PlaceParticle(TParticle& p, const TQParticleEmitterData& data, const TMatrix& f)
{
    // Sizes are drawn before the shape is known, so even the point shape, which ignores them,
    // draws all three.
    const TVector axis0 = f.GetRow(0), axis1 = f.GetRow(1), axis2 = f.GetRow(2), origin = f.GetRow(3);
    const float sx = DrawPair(data.emitterSizeX);
    const float sy = DrawPair(data.emitterSizeY);
    const float sz = DrawPair(data.emitterSizeZ);
    switch (data.emissionShape)
    {
    case TParticleEmitterData::ShapePoint:
        p.SetPosition(origin);
        return axis2;
    case TParticleEmitterData::ShapeRectangleCorners:
    {
        // The sizes act as half extents: with sx 2 and sy 1, and signs of plus or minus one, the
        // corners lie 2 along axis0 and 1 along axis1 from the origin.
        const float a = RandomSign() * sy;
        const float b = RandomSign() * sx;
        p.SetPosition(Sum(Sum(origin, Scaled(axis1, a)), Scaled(axis0, b)));
        return axis2;
    }
    case TParticleEmitterData::ShapeBoxCorners:
    {
        const float x = RandomSign() * sx;
        const float y = RandomSign() * sy;
        const float z = RandomSign() * sz;
        // The offset is added without axis0 to axis2, so turning the frame moves the origin but
        // does not turn this box.
        p.SetPosition(Sum(origin, TVector(x, y, z)));
        return axis2;
    }
    case TParticleEmitterData::ShapeEllipsoidSurface:
    case TParticleEmitterData::ShapeEllipsoidVolume:
    {
        const TVector u = RandomUnit();
        TVector o(u.x * sx, u.y * sy, u.z * sz);
        // A uniform factor gathers particles towards the centre: half of them land within half the
        // radius, which is an eighth of the volume.
        if (data.emissionShape == TParticleEmitterData::ShapeEllipsoidVolume)
            o = Scaled(o, ParticleRandom());
        p.SetPosition(Sum(origin, o));
        // The offset doubles as the emission axis, so particles leave outwards from the centre. It
        // is not of unit length; SpreadDirection normalises it.
        return o;
    }
    case TParticleEmitterData::ShapeBoxVolume:
    {
        // Maps [0, 1) to [-sx, sx): sx 3 and a draw of 0.25 give 1.5 - 3 = -1.5.
        const float a = 2.0f * sx * ParticleRandom() - sx;
        const float b = 2.0f * sy * ParticleRandom() - sy;
        const float c = 2.0f * sz * ParticleRandom() - sz;
        p.SetPosition(Sum(Sum(Sum(origin, Scaled(axis0, a)), Scaled(axis1, b)), Scaled(axis2, c)));
        return axis2;
    }
    default:
        return axis2;
    }
}

// A direction within the spread cone around the axis.
TVector SpreadDirection(const TVector& axis, const TQParticleEmitterData& data)
{
    TVector n = axis;
    n.Normalize();
    // Any perpendicular pair will do: phi is uniform.
    const TVector helper = std::fabs(n.x) < 0.9f ? TVector(1.0f, 0.0f, 0.0f) : TVector(0.0f, 1.0f, 0.0f);
    // The helper must not be parallel to n, or the cross product vanishes and has no direction to
    // normalise. For n = (1, 0, 0) the y axis is taken.
    TVector first = TVector::Cross(n, helper);
    first.Normalize();
    TVector second = TVector::Cross(n, first);
    second.Normalize();
    // The spread is in degrees from the axis: 0 keeps the axis itself, 90 gives a direction
    // perpendicular to it.
    const float theta = DrawPair(data.spread) * Radians;
    const float phi = ParticleRandom() * 360.0f * Radians;
    const float s = std::sin(theta);
    return Sum(Sum(Scaled(n, std::cos(theta)), Scaled(first, s * std::sin(phi))), Scaled(second, s * std::cos(phi)));
}

} // namespace

// Returns how many particles were made, which is fewer than n once the free list runs out at -1.
// Each _EmitOne call moves freeHead on, and the loop relies on that.
int32_t TQParticleEmitter::Emit(int32_t n)
{
    TQParticleSystem* system = System();
    const TQParticleEmitterData* data = Data();
    if (!system || !data)
        return 0;
    int32_t created = 0;
    for (; created < n && system->freeHead != -1; ++created)
    {
        const int32_t index = system->freeHead;
        _EmitOne(*system, *data, index);
    }
    return created;
}

void TQParticleEmitter::_EmitOne(TQParticleSystem& system, const TQParticleEmitterData& data, int32_t index)
{
    TParticle& p = system.particles[index];
    // The link must be read before nextFree is overwritten with the live mark, or the rest of the
    // free list is lost.
    system.freeHead = p.nextFree;
    p.nextFree = TParticle::Alive;
    // The class comes from the next free index: 6 gives 6, 21 gives 5, and the end of the list
    // gives -1 & 15 = 15. Draw skips classes below its level, so high classes stay visible
    // longest.
    p.lodClass = static_cast<uint8_t>(system.freeHead & 15);

    p.ageRate = 1.0f / DrawPair(data.lifetime);
    p.age = 0.0f;

    const TMatrix frame = TMatrix::Multiply(data.emissionMatrix, GetNodeOrRoot()->worldMatrix);
    const TVector axis = PlaceParticle(p, data, frame);
    const TVector direction = SpreadDirection(axis, data);

    const float speed = DrawPair(data.speed);
    // The constant velocity is added as it stands, not turned by the frame. Direction (0, 0, 1),
    // speed 3 and constant (4, 0, 0) give (4, 0, 3), stored as speed 5 and direction (0.8, 0,
    // 0.6).
    TVector velocity = Sum(Scaled(direction, speed), data.constantVelocity);
    p.speed = TVector::Length(velocity);
    // A velocity of practically no length is left undivided, which avoids dividing by zero.
    if (p.speed >= 1e-30f)
        velocity = Scaled(velocity, 1.0f / p.speed);
    p.SetDirection(velocity);

    p.speedChange = DrawPair(data.speedChange);
    p.angle = DrawPair(data.startAngle);
    // Mode 0 turns either way at random, mode 1 keeps the drawn sign and mode 2 reverses it.
    switch (data.rotationMode)
    {
    case 0:
    {
        const float magnitude = DrawPair(data.angularSpeed);
        p.angularSpeed = magnitude * RandomSign();
        break;
    }
    case 1:
        p.angularSpeed = DrawPair(data.angularSpeed);
        break;
    case 2:
        p.angularSpeed = -DrawPair(data.angularSpeed);
        break;
    default:
        break;
    }
    p.startSize = DrawPair(data.startSize);
    p.middleSize = DrawPair(data.middleSize);
    p.endSize = DrawPair(data.endSize);
    p.sizeMiddleTime = DrawPair(data.sizeMiddleTime);
    p.sizeFactor = DrawPair(data.sizeFactor);
}
