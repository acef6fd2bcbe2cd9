#pragma once
// What the sound benchmarks share: a temporary folder, a running XAudio2
// sound manager of its own with one loaded group, sound data held in an
// in-memory repository, a pool of sounds, and a timer that steps by a fixed
// frame time. The audio driver is chosen before the first engine is made.
#include "core/system/TNameManager.h"
#include "core/system/TTimer.h"
#include "core/system/TrackedMemory.h"
#include "engine/system/resources/TRepository.h"
#include "xaudio2/TXAudio2SoundManager.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct TSoundBench
{
    static constexpr float FrameTime = 1.0f / 60.0f;

    TSoundBench(int poolSize, const std::vector<uint8_t>& bytes, uint32_t dataFlags)
    {
        char pattern[] = "/tmp/quellary-bench-XXXXXX";
        folder = mkdtemp(pattern);
        std::filesystem::current_path(folder);
        if (!g_NameManager)
            g_NameManager = TrackedNew<TNameManager>();
        timer = std::make_unique<TTimer>(&Now);
        g_Timer = timer.get();
        for (int i = 0; i < TTimer::SmoothingFrames; ++i)
            Step();
        manager = std::make_unique<TXAudio2SoundManager>();
        manager->InitializeManager();
        group.name = TName("/master");
        group.state = TResource::StateLoaded;
        auto* buffer = TrackedNew<DArray<uint8_t, 0>>();
        for (uint8_t byte : bytes)
            buffer->Add(byte);
        repository = std::make_unique<TRepository>(1, 0);
        repository->AdoptBuffer(buffer);
        data.name = TName("bench");
        data.size = static_cast<uint32_t>(bytes.size());
        data.repository = repository.get();
        data.dataFlags = dataFlags;
        data.state = TResource::StateLoaded;
        data.dependencies.Add(TResourceLink{0, 1, &group});
        sounds = std::make_unique<TXAudio2Sound[]>(static_cast<size_t>(poolSize));
        manager->SetArray(TSoundGroup::TypeId, &group, 1);
        manager->SetArray(TSoundData::TypeId, &data, 1);
        manager->SetArray(TSound::TypeId, sounds.get(), poolSize);
    }
    ~TSoundBench()
    {
        manager->_Stop();
        manager->SetArray(TSound::TypeId, nullptr, 0);
        manager->SetArray(TSoundData::TypeId, nullptr, 0);
        manager->SetArray(TSoundGroup::TypeId, nullptr, 0);
        manager.reset();
        g_Timer = nullptr;
        std::filesystem::current_path("/");
        std::filesystem::remove_all(folder);
    }

    // Advances the counter by one frame and updates the timer.
    void Step()
    {
        s_Now += static_cast<int64_t>(FrameTime * 1e9);
        timer->Update();
    }

    static int64_t Now() { return s_Now; }
    static inline int64_t s_Now = 0;

    std::string folder;
    std::unique_ptr<TTimer> timer;
    std::unique_ptr<TXAudio2SoundManager> manager;
    std::unique_ptr<TRepository> repository;
    TXAudio2SoundGroup group;
    TXAudio2SoundData data;
    std::unique_ptr<TXAudio2Sound[]> sounds;
};

// Sound data bytes: a wave format header without extra bytes, no packet
// table, then 16-bit mono samples at 44,100 Hz.
inline std::vector<uint8_t> MonoPcmBytes(int frames)
{
    std::vector<uint8_t> bytes = {1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < frames; ++i)
    {
        const int16_t sample = static_cast<int16_t>((i * 97) % 20000 - 10000);
        bytes.push_back(static_cast<uint8_t>(sample));
        bytes.push_back(static_cast<uint8_t>(sample >> 8));
    }
    return bytes;
}
