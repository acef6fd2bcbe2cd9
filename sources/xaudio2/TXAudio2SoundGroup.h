#pragma once
// TXAudio2SoundGroup: a volume group of the sound tree. Own volume and pitch
// come from the console or the faders; the effective values multiply in the
// parent's (the first dependency; a group without one is a root). While the
// group's resource is not loaded only the fader targets change. The
// manager's worker step advances the faders (AdvanceFaders).

#include "engine/sound/TSoundGroup.h"
#include "xaudio2/TXAudio2Fader.h"

#include <cstdint>

class TClassDescription;

class TXAudio2SoundGroup : public TSoundGroup
{
public:
    void SetVolume(float value, float time) override;
    void SetVolume(float value) override { SetVolume(value, 0.0f); }
    void SetPitch(float value, float time) override;
    void SetPitch(float value) override { SetPitch(value, 0.0f); }
    float GetVolume() override { return gain * effectiveVolume; }
    void PauseSounds(int flag) override;
    void StopSounds() override;

    // The parent group, or null for a root.
    TXAudio2SoundGroup* Parent();
    bool IsLoaded() const { return state == StateLoaded; }
    // Advances both faders by dt; a loaded group takes their values and
    // recomputes its effective values from the parent's present ones.
    void AdvanceFaders(float dt);

    static TClassDescription& Description();

    int32_t reserved = 0;
    float ownVolume = 1.0f;
    float ownPitch = 1.0f;
    float effectiveVolume = 1.0f;
    float effectivePitch = 1.0f;
    TXAudio2Fader volumeFader;
    TXAudio2Fader pitchFader;
    float gain = 1.0f;

private:
    void _ApplyVolume(float value);
    void _ApplyPitch(float value);
};
