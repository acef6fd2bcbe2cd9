#pragma once
// TSoundGroup: a named volume group of the sound tree ("/master",
// "/master/game/effects" ...). A group is a resource of a cluster image; its
// parent is its first dependency. The volume sounds see is the group's
// GetVolume, which already holds every parent's share. Volume and pitch
// change at once (time 0) or move toward a target at a rate.

#include "engine/system/resources/TResource.h"

class TSoundGroup : public TResource
{
public:
    static constexpr uint16_t TypeId = 69;

    // Time 0 sets at once; another time sets the target, and a positive one
    // the rate (1 / time).
    virtual void SetVolume(float value, float time) = 0;
    virtual void SetVolume(float value) = 0;
    virtual void SetPitch(float value, float time) = 0;
    virtual void SetPitch(float value) = 0;
    // The volume of the group with its parents' share.
    virtual float GetVolume() = 0;
    // Pauses (flag nonzero) every playing sound of the group; 0 asks them to
    // resume with flag 0, which resumes nothing.
    virtual void PauseSounds(int flag) = 0;
    // Stops every playing sound of the group with its fade-out.
    virtual void StopSounds() = 0;
};
