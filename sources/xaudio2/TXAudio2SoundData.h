#pragma once
// The XAudio2 sound records of a cluster image: sound data (its bytes lie in
// the repository and are read on demand, so it counts as loaded at once),
// sound data libraries and sound parameters. The manager takes the sound
// data array; libraries and parameters are described for images but not
// taken.

#include "engine/sound/TSoundData.h"

#include <cstdint>

class TClassDescription;
class TXAudio2SoundGroup;

class TXAudio2SoundDataLibrary : public TSoundDataLibrary
{
public:
    static TClassDescription& Description();
};

class TXAudio2SoundData : public TSoundData
{
public:
    static constexpr uint32_t FlagLoop = 0x80000000u;
    static constexpr uint32_t FlagPacketTable = 0x40000000u;

    static TClassDescription& Description();

    uint32_t dataFlags = 0;
    TXAudio2SoundDataLibrary* pLibrary = nullptr;
    TXAudio2SoundGroup* pGroup = nullptr;
    float defaultVolume = 1.0f;
    int32_t reserved = 0;
};

class TXAudio2SoundParameter : public TSoundParameter
{
public:
    float GetValue() override { return 0.0f; }

    static TClassDescription& Description();

    int32_t word = 0;
};
