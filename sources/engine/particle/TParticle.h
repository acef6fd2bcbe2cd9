#pragma once
// The particle records of the particle service.
//
// TParticle: one slot of a particle system's particle array; never stored in
// files. A free slot has age -1 and links to the next free slot; a live slot
// has next free -2.
//
// TParticleArea: a force area (40 bytes in cluster images, up to four in an
// emitter data record and one in each global area). Kinds: 0 attract,
// 1 repel, 2 turbulence. The position is relative to the world position of
// the emitter's node; axis-mask bits 1, 2 and 4 take away the force along x,
// y and z.

#include "core/math/TVector.h"
#include "core/system/TName.h"

#include <cstdint>
#include <type_traits>

struct TParticle
{
    static constexpr float Dead = -1.0f;
    static constexpr int32_t Alive = -2;

    // 1 / lifetime.
    float ageRate;
    // 0 at birth, 1 at the end of life; Dead while free.
    float age;
    float position[3];
    // Unit direction of motion.
    float direction[3];
    float speed;
    // Added to the speed every second.
    float speedChange;
    // Degrees.
    float angle;
    float angularSpeed;
    float sizeFactor;
    float sizeMiddleTime;
    float startSize;
    float middleSize;
    float endSize;
    // Squared distance to the camera, kept while the system sorts.
    float cameraDistance;
    // 0 to 15, compared with the draw's level of detail.
    uint8_t lodClass;
    int32_t nextFree;

    TVector Position() const { return TVector(position[0], position[1], position[2]); }
    TVector Direction() const { return TVector(direction[0], direction[1], direction[2]); }
    void SetPosition(const TVector& v)
    {
        position[0] = v.x;
        position[1] = v.y;
        position[2] = v.z;
    }
    void SetDirection(const TVector& v)
    {
        direction[0] = v.x;
        direction[1] = v.y;
        direction[2] = v.z;
    }
};

static_assert(std::is_trivially_copyable_v<TParticle>, "particle arrays are plain data");

struct TParticleArea
{
    static constexpr int32_t KindAttract = 0;
    static constexpr int32_t KindRepel = 1;
    static constexpr int32_t KindTurbulence = 2;

    static constexpr int32_t MaskX = 1;
    static constexpr int32_t MaskY = 2;
    static constexpr int32_t MaskZ = 4;

    TName name;
    int32_t kind = KindAttract;
    TVector position{0.0f, 0.0f, 0.0f, 1.0f};
    float radius = 0.0f;
    float strength = 0.0f;
    // Scales the position fed to the noise (turbulence).
    float turbulenceScale = 0.0f;
    int32_t axisMask = 0;
};

static_assert(sizeof(TParticleArea) == 40, "an area record is 40 bytes");
static_assert(std::is_trivially_copyable_v<TParticleArea>, "areas travel in images as they stand");

// A parameter pair: each use draws base + range x r with a fresh uniform r.
struct TParticlePair
{
    float base = 0.0f;
    float range = 0.0f;
};
