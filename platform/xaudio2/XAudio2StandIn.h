#pragma once
// Controls of the audio stand-in for tests. A test may put a device table in
// place of the mixer's own device list (GetDeviceCount and GetDeviceDetails
// then answer from it, while the mastering voice still opens the real output
// through SDL's chosen driver), make any chosen call fail with a given
// result, and count the calls made. Everything here is process-wide; Reset
// returns to the real device list, no failures and zero counts.

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace XAudio2StandIn {

// The calls that can be made to fail and are counted.
enum class TCall : int32_t
{
    CreateEngine,      // CoCreateInstance of CLSID_XAudio2
    CreateReverb,      // CoCreateInstance of CLSID_AudioReverb
    Initialize,
    GetDeviceCount,
    GetDeviceDetails,
    CreateMasteringVoice,
    CreateSubmixVoice,
    CreateSourceVoice,
    SetEffectChain,
    SetEffectParameters,
    SetOutputMatrix,
    SetOutputFilterParameters,
    SetVolume,
    SetFrequencyRatio,
    Start,
    Stop,
    SubmitSourceBuffer,
    CommitChanges,
    Count,
};

struct TDevice
{
    std::u16string name;
    uint32_t sampleRate;
    uint16_t channels;
    uint16_t bitsPerSample;
    uint16_t formatTag;
    uint32_t channelMask;
};

void SetDeviceTable(const std::vector<TDevice>& devices);
void ClearDeviceTable();
// 0 makes the call succeed again.
void FailCall(TCall call, HRESULT result);
int CallCount(TCall call);
void Reset();

// Used by the stand-in itself: counts the call and gives the failure set for
// it (S_OK when none).
HRESULT Enter(TCall call);
// The imposed table, or null when the mixer's own list is used.
const std::vector<TDevice>* DeviceTable();

} // namespace XAudio2StandIn
