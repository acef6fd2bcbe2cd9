// The game side of sound content: a vehicle's game sounds, and the
// installation of sound data and game sounds into the program's managers.
#include "tools/content/SoundContent.h"

#include "engine/sound/TSoundManager.h"
#include "qgame/sound/TGameSound.h"
#include "qgame/sound/TGameSoundManager.h"
#include "xaudio2/TXAudio2SoundData.h"
#include "xaudio2/TXAudio2SoundGroup.h"

using namespace SoundDataWriter;

namespace {

TGameSoundSource Source(const std::string& name, std::vector<int16_t> samples, int32_t loop, float volume,
                        TNode* node)
{
    TGameSoundSource source;
    source.name = name;
    source.samples = std::move(samples);
    source.loop = loop;
    source.volume = volume;
    source.node = node;
    return source;
}

// A beep of the tone, then as much silence: one period of a warning.
std::vector<int16_t> Beep(float frequency, int milliseconds)
{
    std::vector<int16_t> samples = Envelope(Tone(frequency, milliseconds, 0.5f), 5, 5);
    samples.resize(samples.size() * 2, 0);
    return samples;
}

} // namespace

TGameSound* TSoundContent::GameSound(int index) const
{
    return gameSounds ? &gameSounds[index] : nullptr;
}

int AddVehicleSounds(TSoundContent& content, const std::string& prefix, TNode* node)
{
    const int first = static_cast<int>(content.sources.size());
    // Loops hold whole periods of their tones (44,100 samples a second), so
    // they join without a click.
    const std::vector<int16_t> idle = Mix(Tone(60.0f, 1000, 0.35f), Tone(120.0f, 1000, 0.15f));
    const std::vector<int16_t> load = Mix(Mix(Tone(90.0f, 1000, 0.35f), Tone(180.0f, 1000, 0.2f)),
                                          Noise(0x5EED0001u, 1000, 0.04f));
    content.sources.push_back(Source(prefix + "_reverse", Beep(1000.0f, 250), 1, 0.6f, node));
    content.sources.push_back(Source(prefix + "_brakerelease", Envelope(Noise(0x5EED0002u, 300, 0.3f), 10, 250), 0,
                                     0.8f, node));
    content.sources.push_back(
        Source(prefix + "_brakesqueal", Envelope(Tone(3000.0f, 600, 0.25f), 50, 200), 0, 0.6f, node));
    content.sources.push_back(Source(prefix + "_idle", idle, 1, 1.0f, node));
    content.sources.push_back(
        Source(prefix + "_boost", Envelope(Mix(Tone(150.0f, 800, 0.3f), Noise(0x5EED0003u, 800, 0.1f)), 20, 300), 0,
               0.8f, node));
    content.sources.push_back(Source(prefix + "_load", load, 1, 1.0f, node));
    content.sources.push_back(
        Source(prefix + "_start", Envelope(Mix(Tone(45.0f, 700, 0.4f), Noise(0x5EED0004u, 700, 0.2f)), 30, 200), 0,
               1.0f, node));
    content.sources.push_back(
        Source(prefix + "_stop", Envelope(Mix(Tone(40.0f, 500, 0.35f), Noise(0x5EED0005u, 500, 0.1f)), 10, 400), 0,
               1.0f, node));
    return first;
}

bool InstallSounds(TSoundContent& content, RepositoryBuilder& repository)
{
    if (!g_SoundManager || !g_GameSoundManager)
        return false;
    const size_t count = content.sources.size();
    content.group = std::make_unique<TXAudio2SoundGroup>();
    content.group->name = TName("/master", 1);
    content.data = std::make_unique<TXAudio2SoundData[]>(count);
    content.gameSounds = std::make_unique<TGameSound[]>(count);
    for (size_t i = 0; i < count; ++i)
    {
        const TGameSoundSource& source = content.sources[i];
        TXAudio2SoundData& data = content.data[i];
        const std::vector<uint8_t> bytes = Pcm(source.samples);
        data.name = TName(source.name.c_str(), 1);
        data.repositoryId = repository.header.id;
        data.offset = repository.AddBytes(bytes);
        data.size = static_cast<uint32_t>(bytes.size());
        data.dataFlags = source.loop ? TXAudio2SoundData::FlagLoop : 0;
        TResource::AddDependency(&data, content.group.get());

        TGameSound& sound = content.gameSounds[i];
        sound.pNode = source.node;
        sound.loop = source.loop;
        sound.volumeBase = source.volume;
        sound.fadeOutTime = source.fadeOutTime;
        sound.count = 1;
        sound.aSoundData[0] = &data;
    }
    g_SoundManager->SetArray(TSoundGroup::TypeId, content.group.get(), 1);
    g_SoundManager->SetArray(TSoundData::TypeId, count ? content.data.get() : nullptr, static_cast<int32_t>(count));
    g_GameSoundManager->SetArray(TGameSound::TypeId, count ? content.gameSounds.get() : nullptr,
                                 static_cast<int32_t>(count));
    return true;
}
