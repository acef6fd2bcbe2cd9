#pragma once
// TProjectile: one shot in flight, 208 bytes, stored raw in game states. A
// projectile flies segments: each is an arc in the frame of its segment,
// point(u) = (0, H sin(pi u), L u) at u = t / D, whose alpha fades as
// 1 - A sin(pi u). A ricochet starts a new segment and records the bounce,
// which the trail draws as a bend until the trail has passed it.
//
// The record is plain data with the layout of the state format; new records
// (a state's load) name the material "Default".

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "core/system/TName.h"

#include <cstdint>

class TProjectile
{
public:
    static constexpr int DamageValueCount = 6;

    TProjectile() : materialName(DefaultMaterial()) {}

    // The name "Default", interned.
    static TName DefaultMaterial();

    // The path of the current segment at u = t / D, in the segment's frame:
    // the point, the unit direction towards point(u + 0.01) and the alpha.
    static TVector PathPoint(float u, float length, float height);
    TVector PathDirection(float u) const;
    float PathAlpha(float u) const;
    // Position, direction and alpha at the current time, in the world.
    void Evaluate();

    // Whether every float of the record is finite and the duration is above
    // 0: what a state's record must hold to fly.
    bool IsSound() const;

    TMatrix frame;
    TName materialName;
    float length;
    float height;
    float fade;
    float damage[DamageValueCount];
    float time;
    float duration;
    float trailLength;
    float trailWidth;
    float reserved;
    TVector previous;
    TVector position;
    TVector direction;
    float alpha;
    // x, y, z the bounce point, w 1 after a bounce and 0 without.
    TVector bounce;
    // x, y, z the direction before the bounce, w the trail progress.
    TVector bounceDirection;
};
