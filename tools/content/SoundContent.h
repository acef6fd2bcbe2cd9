#pragma once
// Sound content: sound data bytes in the repository's byte format (the wave
// format header, its extra bytes, the packet table's length and table, then
// the audio), generated tones and noise as 16-bit PCM at 44,100 Hz, and the
// game sounds of a vehicle's engine and brake model with their sound data.
// Everything is deterministic: noise comes from its own seeded generator.
//
// Sound data and game sounds go into the running program's sound and
// game-sound managers (InstallSounds), from which the level's cluster image
// is saved; their bytes go into the repository being built. Sound data need
// a group to sound: the content brings "/master" and the groups it is given
// below it. Sound data of their own (without a game sound) are named by
// their user ids, as the sound player finds them; a level that plays sounds
// brings its pool of sounds.

#include "engine/system/resources/TResourceLink.h"
#include "tools/content/RepositoryBuilder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TGameSound;
class TNode;
class TResource;
class TXAudio2Sound;
class TXAudio2SoundData;
class TXAudio2SoundGroup;

namespace SoundDataWriter {

constexpr uint32_t SampleRate = 44100;

void Put16(std::vector<uint8_t>& bytes, uint16_t value);
void Put32(std::vector<uint8_t>& bytes, uint32_t value);

// The whole byte range of one sound data record.
std::vector<uint8_t> Bytes(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                           const std::vector<uint8_t>& extra, const std::vector<uint32_t>& packets,
                           const std::vector<uint8_t>& audio);

// 16-bit PCM holding one value on every channel.
std::vector<uint8_t> ConstantPcm(int channels, int milliseconds, int16_t value);
// Mono MS-ADPCM blocks of 256 bytes that decode to silence.
std::vector<uint8_t> SilentAdpcm(int blocks);

// Mono samples into 16-bit PCM bytes.
std::vector<uint8_t> Pcm(const std::vector<int16_t>& samples);
// A sine of the frequency (Hz) at the amplitude (0..1 of full scale).
std::vector<int16_t> Tone(float frequency, int milliseconds, float amplitude);
// White noise from its own generator: the same seed, the same samples.
std::vector<int16_t> Noise(uint32_t seed, int milliseconds, float amplitude);
// Each sample of a and b added, clamped to 16 bits; the longer one's tail
// is kept.
std::vector<int16_t> Mix(const std::vector<int16_t>& a, const std::vector<int16_t>& b);
// Rises over the first and falls over the last milliseconds given, so the
// sound starts and ends without a click.
std::vector<int16_t> Envelope(std::vector<int16_t> samples, int riseMilliseconds, int fallMilliseconds);

} // namespace SoundDataWriter

// The group of the game's effects, which the effects volume governs: the
// vehicles' game sounds play in it where the content has it.
constexpr const char* GameEffectsSoundGroup = "/master/game/effects";

// One game sound with one variant of generated audio.
struct TGameSoundSource
{
    std::string name;
    std::vector<int16_t> samples;
    int32_t loop = 0;
    float volume = 1.0f;
    float fadeOutTime = 0.0f;
    TNode* node = nullptr;
};

// Sound data of their own, in a group of the content ("" for "/master").
struct TSoundDataSource
{
    std::string name;
    std::vector<int16_t> samples;
    int32_t loop = 0;
    std::string group;
};

struct TSoundContent
{
    // Out of line: the records it owns are complete only there.
    TSoundContent();
    TSoundContent(TSoundContent&&) noexcept;
    TSoundContent& operator=(TSoundContent&&) noexcept;
    ~TSoundContent();

    std::vector<TGameSoundSource> sources;
    std::vector<TSoundDataSource> dataSources;
    // Groups below "/master" ("/master/game" ...): each is a child of the
    // longest other group whose path its own extends, or of "/master".
    std::vector<std::string> groupNames;
    // Pooled sounds of the level; 0 for none.
    int32_t poolSize = 0;
    // Made by InstallSounds; the managers' arrays refer to them until the
    // image is saved. "/master" is group 0; the game sounds' data come
    // first, then the data sources'.
    std::unique_ptr<TXAudio2SoundGroup[]> groups;
    std::unique_ptr<TXAudio2SoundData[]> data;
    std::unique_ptr<TGameSound[]> gameSounds;
    std::unique_ptr<TXAudio2Sound[]> pool;
    // Every resource link of the groups and the data, in one array as an
    // image holds them: the cluster's link array refers to it.
    std::vector<TResourceLink> links;

    // Game sound i of the installed content.
    TGameSound* GameSound(int index) const;
};

// Adds the eight game sounds of a vehicle's engine and brake model at the
// node, in the model's slot order (reverse warning, brake release, brake
// squeal, idle loop, boost, load loop, engine start, engine stop), named
// after prefix; the index of the first.
int AddVehicleSounds(TSoundContent& content, const std::string& prefix, TNode* node);

// Writes every source's bytes into the repository and fills the program's
// sound manager (the groups, the sound data and the pool) and game-sound
// manager, naming the data sources by user ids; false when either manager
// is missing, data sources come without a cluster registry, or one names a
// group the content does not have. With a cluster registry, the links
// between groups and data go into the registry's link array, which the
// level's image then saves beside the sound manager.
bool InstallSounds(TSoundContent& content, RepositoryBuilder& repository);

// The installed groups and data, as their links are gathered
// (ResourceLinkContent.h); none before InstallSounds.
std::vector<TResource*> SoundResources(const TSoundContent& content);
