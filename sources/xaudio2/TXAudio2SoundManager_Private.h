#pragma once
// The process-wide audio state of the XAudio2 sound manager, shared by its
// source files.

#include "platform/xaudio2/X3DAudio.h"
#include "platform/xaudio2/XAudio2.h"
#include "xaudio2/TXAudio2SoundManager.h"

#include <atomic>
#include <cstdint>

struct TXAudio2AudioState
{
    IXAudio2* engine = nullptr;
    IXAudio2MasteringVoice* masteringVoice = nullptr;
    // Set while the mastering voice exists; read by the voice callback on
    // the mixing thread.
    std::atomic<int32_t> masteringAlive{0};
    IXAudio2SubmixVoice* reverbVoice = nullptr;
    TXAudio2MasterFormat format;
    X3DAUDIO_HANDLE audio3D = {};
    // The listener the 3-D calculation uses.
    X3DAUDIO_LISTENER listener3D = {{0, 0, 1}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}, nullptr};
    uint32_t operationSet = 0;
    uint32_t serial = 0;
    // Set while a cluster unload stops audio.
    int32_t unloading = 0;
    // Set by every main update, cleared by cluster loads and unloads.
    std::atomic<int32_t> updateRan{0};
    // The 3-D handle is made by the first successful start only.
    int32_t pending3D = 1;
};

extern TXAudio2AudioState g_XAudio2State;

// The source file "unimplemented" slots name in their fatal report.
constexpr const char* XAudio2SoundSourceName = "xaudio2/xaudio2sound";
