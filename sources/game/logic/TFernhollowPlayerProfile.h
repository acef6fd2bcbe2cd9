#pragma once
// TFernhollowPlayerProfile: the game's player profile. Besides the name and
// the saved games it keeps the totals the finished levels hand over
// (TGameParameters::UpdateProfile), the games started and the highest level
// reached; stored in that order, 20 bytes.

#include "qgame/player/TPlayerProfile.h"

#include <cstdint>

class TFernhollowPlayerProfile : public TPlayerProfile
{
public:
    // Takes the name when one is given; the uid is the creation time (the
    // system time as a file time).
    explicit TFernhollowPlayerProfile(const char16_t* newName = nullptr);

    // Play time, the two totals above patch level 0, games started above 1,
    // the highest level above 3; the rest stay 0.
    int OnLoad(int32_t level, TStream* stream) override;
    int OnSave(TStream* stream) override;

    float playTime = 0.0f;
    int32_t firstTotal = 0;
    int32_t secondTotal = 0;
    int32_t gamesStarted = 0;
    int32_t highestLevel = 0;
};
