#pragma once
// The reverb zones and sound geometry a cluster image may carry. The
// XAudio2 manager takes the zones (see TXAudio2SoundManager.h); sound
// geometry is described for images and has no effect on sound.

#include "engine/sound/TSound.h"
#include "engine/system/resources/TResource.h"

#include <cstdint>

class TClassDescription;

// The geometry a sound geometry object names (a resource, type 74).
class TXAudio2SoundGeometryData : public TResource
{
public:
    static constexpr uint16_t TypeId = 74;

    static TClassDescription& Description();
};

class TXAudio2SoundGeometry : public TSoundGeometry
{
public:
    // Both node hooks request the geometry data.
    void OnEnable(int flag) override;
    void OnTransform(TName cause) override;

    static TClassDescription& Description();

    TXAudio2SoundGeometryData* pGeometryData = nullptr;
};

// A reverb zone: the preset heard near its node. The listener enters it
// within `minimum` metres and leaves it beyond `maximum`.
class TXAudio2SoundReverb : public TSoundReverb
{
public:
    static constexpr float DefaultMinimum = 1.0f;
    static constexpr float DefaultMaximum = 2.0f;

    // The position of the zone's node (the origin without a node).
    TVector GetPosition() const;
    void SetDistances(float minimum, float maximum) { this->minimum = minimum, this->maximum = maximum; }
    void SetPresetIndex(int index) { presetIndex = index; }

    static TClassDescription& Description();

    int32_t reserved = 0;
    int32_t presetIndex = 0;
    float minimum = DefaultMinimum;
    float maximum = DefaultMaximum;
};
