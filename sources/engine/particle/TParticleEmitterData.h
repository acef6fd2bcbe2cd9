#pragma once
// TParticleEmitterData: the parameters of an emitter (cluster type 85), a
// resource. Almost every number is a pair (base, range): each use draws base
// + range x r with a fresh uniform r in [0, 1). Game code changes parameters
// at run time by numeric id (SetParameter); every change sets FlagParameterSet
// and rate changes FlagRateSet, which the particle manager clears after each
// update step. A record holds at most MaxSubEmitters sub-emitters (each
// spawned system spawns one system per sub-emitter) and MaxAreas force areas.

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "engine/particle/TParticle.h"
#include "engine/system/resources/TResource.h"

#include <cstdint>

class TTexture;
class TSoundData;

// A parameter value: a float, or (constant velocity) the address of four
// floats.
struct TParticleValue
{
    TParticleValue(float number) : number(number) {}
    TParticleValue(const float* address) : address(address) {}

    float number = 0.0f;
    const float* address = nullptr;
};

class TParticleEmitterData : public TResource
{
public:
    static constexpr uint16_t TypeId = 85;
    static constexpr int MaxSubEmitters = 8;
    static constexpr int MaxAreas = 4;

    // Flags.
    // Do not start while the particle manager is not visible.
    static constexpr uint32_t FlagNeedsVisible = 2;
    // Started while not visible: pre-simulate 10 to 14 seconds.
    static constexpr uint32_t FlagPresimulateHidden = 4;
    // A parameter was set since the last update step.
    static constexpr uint32_t FlagParameterSet = 8;
    // The rate was set since the last update step: a spent emitter keeps
    // emitting.
    static constexpr uint32_t FlagRateSet = 0x10;
    // Keep the particles ordered by camera distance.
    static constexpr uint32_t FlagSortByDistance = 0x20;

    // Emission shapes.
    static constexpr int32_t ShapePoint = 0;
    static constexpr int32_t ShapeRectangleCorners = 1;
    static constexpr int32_t ShapeBoxCorners = 2;
    static constexpr int32_t ShapeEllipsoidSurface = 3;
    static constexpr int32_t ShapeBoxVolume = 6;
    static constexpr int32_t ShapeEllipsoidVolume = 7;

    // Age modes: what a particle does at the end of its life.
    static constexpr int32_t AgeDie = 0;
    static constexpr int32_t AgeRepeat = 1;
    static constexpr int32_t AgeHold = 2;
    static constexpr int32_t AgeFrozen = 3;

    virtual uint32_t* GetFlags() = 0;
    virtual TParticleEmitterData* GetEmitEmitter() = 0;
    virtual int32_t GetParameter(int32_t id) = 0;
    // Sets a parameter by id; with propagate, the sub-emitters too. 1 for
    // id 4, else 2.
    virtual int32_t SetParameter(int32_t id, TParticleValue value1, TParticleValue value2, int32_t propagate) = 0;
    // Index 0: this record; k > 0: sub-emitter k - 1.
    virtual int32_t SetSubParameter(int32_t id, int32_t index, TParticleValue value1, TParticleValue value2) = 0;
    // Sets the texture here and down every sub-emitter.
    virtual void SetTexture(TTexture* texture) = 0;
    virtual TTexture* GetTexture() = 0;
    virtual int32_t GetAreaCount() = 0;
    virtual TParticleArea* GetArea(int32_t index) = 0;
    virtual void AddArea(TName name, int32_t kind, const TVector& position, float radius, float strength) = 0;
    virtual int32_t GetSubEmitterCount() = 0;
    virtual TParticleEmitterData* GetSubEmitter(int32_t index) = 0;

    uint32_t flags = 0;
    // 0 alpha blend, 1 add, 2 subtract, 3 multiply.
    int32_t blendMode = 0;
    // Sign of the angular speed: 0 random, 1 positive, 2 negative.
    int32_t rotationMode = 0;
    // 0 quad turned 45 degrees, 1 quad, 3 triangle.
    int32_t spriteForm = 0;
    int32_t ageMode = AgeDie;
    // Emission frame relative to the emitter's node.
    TMatrix emissionMatrix{1.0f};
    // Added to every new particle's velocity (x, y, z).
    TVector constantVelocity{0.0f, 0.0f, 0.0f, 1.0f};
    TParticlePair lifetime;
    TParticlePair speed;
    TParticlePair angularSpeed;
    TParticlePair startSize;
    TParticlePair middleSize;
    TParticlePair endSize;
    TParticlePair sizeMiddleTime;
    TParticlePair speedChange;
    // The vertical velocity falls by gravity x 18 per second.
    float gravity = 0.0f;
    TParticlePair sizeFactor;
    TParticlePair widthFactor;
    TParticlePair reserved1;
    // Degrees.
    TParticlePair startAngle;
    TParticlePair reserved2[2];
    // Colours at age 0, key time 1, key time 2 and age 1.
    TVector colorKeys[4] = {};
    TVector tint{0.0f, 0.0f, 0.0f, 0.0f};
    float keyTime1 = 0.0f;
    float keyTime2 = 0.0f;
    TParticlePair reserved3;
    // u-start, u-end, v-start, v-end.
    float textureRect[4] = {};
    int16_t reserved4 = 0;
    uint8_t reserved5 = 0;
    uint8_t reserved6 = 0;
    uint8_t reserved7[32] = {};
    TTexture* pTexture = nullptr;
    // Seconds of emission; 0 or less: unlimited.
    float duration = 0.0f;
    // Cone half-angle in degrees.
    TParticlePair spread;
    float rateFactor = 1.0f;
    // Particles per second.
    TParticlePair rate;
    // Particles per system (absolute value); 0 or less: the emitter is spent.
    int32_t particleCount = 0;
    TParticlePair emitterSizeX;
    TParticlePair emitterSizeY;
    TParticlePair emitterSizeZ;
    TParticlePair startDelay;
    TParticlePair preWarm;
    TParticlePair burst;
    TParticlePair timeScale;
    TParticleEmitterData* pEmitEmitter = nullptr;
    int32_t emissionShape = ShapePoint;
    // 0 to 9.
    int32_t facingMode = 0;
    int32_t subEmitterCount = 0;
    TParticleEmitterData* aSubEmitter[MaxSubEmitters] = {};
    int32_t areaCount = 0;
    TParticleArea areas[MaxAreas] = {};
    // Played when the emitter starts.
    TSoundData* pSoundData = nullptr;
    // Distance up to which the rate is not reduced.
    float lodDistance = 40.0f;
    // Logarithm base of the rate reduction beyond the LOD distance.
    float lodBase = 10.0f;
};
