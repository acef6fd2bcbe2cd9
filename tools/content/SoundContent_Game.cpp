// The game side of sound content: a vehicle's game sounds, and the
// installation of sound data and game sounds into the program's managers.
#include "tools/content/SoundContent.h"
#include "tools/content/ResourceLinkContent.h"
#include "tools/content/ZeroedRecords.h"

#include "core/cluster/TCluster.h"
#include "engine/sound/TSoundManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "qgame/sound/TGameSound.h"
#include "qgame/sound/TGameSoundManager.h"
#include "xaudio2/TXAudio2Sound.h"
#include "xaudio2/TXAudio2SoundData.h"
#include "xaudio2/TXAudio2SoundGroup.h"

#include <algorithm>
#include <cstring>

using namespace SoundDataWriter;

namespace {

// Samples come in by value and are moved on, so a temporary is handed over while a named vector
// such as idle is copied. fadeOutTime is not set here, so it keeps the value the struct starts
// with, and InstallSounds passes that on.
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
    // The zeros make the pause part of the samples, so a plain loop repeats both. At 44,100
    // samples a second, 250 ms of tone are 11,025 samples, which grow to 22,050, a period of half
    // a second.
    samples.resize(samples.size() * 2, 0);
    return samples;
}

// The place of a group among the content's groups (0 "/master", then the
// names in order); -1 when the content has none of that name.
int FindGroup(const std::vector<std::string>& names, const std::string& name)
{
    // A sound with no group named falls to the master group. The result indexes content.groups,
    // where InstallSounds puts "/master" in front, hence the one added to a name's index below.
    if (name.empty() || name == "/master")
        return 0;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i) + 1;
    return -1;
}

// The group a group hangs below: the longest other name its path extends.
int ParentGroup(const std::vector<std::string>& names, const std::string& name)
{
    // Zero is the master group, which is also the parent when no other name fits.
    int parent = 0;
    size_t length = 0;
    for (size_t i = 0; i < names.size(); ++i)
    {
        const std::string& other = names[i];
        // The size test against name keeps a group from being its own parent and keeps
        // name[other.size()] in range. The '/' test stops "/master/menu" from taking
        // "/master/menus" as its child. For "/master/common/ambient/bg", "/master/common/ambient"
        // wins over "/master/common" in whatever order the two are listed.
        if (other.size() > length && other.size() < name.size() && name.compare(0, other.size(), other) == 0 &&
            name[other.size()] == '/')
        {
            parent = static_cast<int>(i) + 1;
            length = other.size();
        }
    }
    return parent;
}

void FillData(TXAudio2SoundData& data, const std::string& name, const std::vector<int16_t>& samples, int32_t loop,
              RepositoryBuilder& repository)
{
    const std::vector<uint8_t> bytes = Pcm(samples);
    data.name = TName(name.c_str(), 1);
    data.repositoryId = repository.header.id;
    // The offset is where the repository placed the bytes, and the size beside it counts bytes,
    // not samples. Together with the repository's id they locate the samples.
    data.offset = repository.AddBytes(bytes);
    data.size = static_cast<uint32_t>(bytes.size());
    data.dataFlags = loop ? TXAudio2SoundData::FlagLoop : 0;
}

} // namespace

// These are defaulted in this file because destroying an array of objects needs their complete
// classes, which are included above.
TSoundContent::TSoundContent() = default;
TSoundContent::TSoundContent(TSoundContent&&) noexcept = default;
TSoundContent& TSoundContent::operator=(TSoundContent&&) noexcept = default;
TSoundContent::~TSoundContent() = default;

TGameSound* TSoundContent::GameSound(int index) const
{
    // Null until InstallSounds has made the array. The index is the sound's place in sources and
    // is not checked against the count.
    return gameSounds ? &gameSounds[index] : nullptr;
}

// Returns the index of the first of eight sounds, and a caller reaches the others by their fixed
// order: the idle is first + 3, the load first + 5. Inserting or reordering a sound shifts those
// places. Call it before InstallSounds, which sizes its arrays by the sources present then.
int AddVehicleSounds(TSoundContent& content, const std::string& prefix, TNode* node)
{
    const int first = static_cast<int>(content.sources.size());
    // Loops hold whole periods of their tones (44,100 samples a second), so
    // they join without a click.
    const std::vector<int16_t> idle = Mix(Tone(60.0f, 1000, 0.35f), Tone(120.0f, 1000, 0.15f));
    // One second of 90 Hz is 90 periods of 490 samples, and 180 Hz fits twice as many, so both
    // tones end where they began.
    const std::vector<int16_t> load = Mix(Mix(Tone(90.0f, 1000, 0.35f), Tone(180.0f, 1000, 0.2f)),
                                          Noise(0x5EED0001u, 1000, 0.04f));
    // This one loops although it is a beep, since its silence is already in the samples.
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

std::vector<TResource*> SoundResources(const TSoundContent& content)
{
    std::vector<TResource*> resources;
    // Both arrays are made by InstallSounds, so before that the list is empty.
    if (!content.groups || !content.data)
        return resources;
    // The bound is inclusive because the array holds "/master" besides the named groups.
    for (size_t i = 0; i <= content.groupNames.size(); ++i)
        resources.push_back(&content.groups[i]);
    // The counts come from the source lists, not from the arrays, so the lists must not grow after
    // InstallSounds.
    for (size_t i = 0; i < content.sources.size() + content.dataSources.size(); ++i)
        resources.push_back(&content.data[i]);
    return resources;
}

bool InstallSounds(TSoundContent& content, RepositoryBuilder& repository)
{
    // The cluster is required only for data sources, which are registered by user id. Vehicle
    // sounds alone install without it.
    if (!g_SoundManager || !g_GameSoundManager || (!content.dataSources.empty() && !g_Cluster))
        return false;
    const int groupCount = 1 + static_cast<int>(content.groupNames.size());
    content.groups = ZeroedArray<TXAudio2SoundGroup>(static_cast<size_t>(groupCount));
    content.groups[0].name = TName("/master", 1);
    for (int i = 1; i < groupCount; ++i)
    {
        const std::string& name = content.groupNames[static_cast<size_t>(i - 1)];
        content.groups[i].name = TName(name.c_str(), 1);
        // All groups are allocated before this loop, so a parent may stand later in the list than
        // its child.
        TResource::AddDependency(&content.groups[i], &content.groups[ParentGroup(content.groupNames, name)]);
    }

    const size_t gameCount = content.sources.size();
    const size_t count = gameCount + content.dataSources.size();
    // Without an effects group among the names, FindGroup's -1 becomes 0 and the vehicle sounds go
    // to the master group.
    const int effectsGroup = std::max(0, FindGroup(content.groupNames, GameEffectsSoundGroup));
    // One array holds both kinds of data, game sounds first: with 8 sources and 2 data sources,
    // entries 0 to 7 belong to the game sounds and 8 and 9 to the rest.
    content.data = ZeroedArray<TXAudio2SoundData>(count);
    content.gameSounds = ZeroedArray<TGameSound>(gameCount);
    for (size_t i = 0; i < gameCount; ++i)
    {
        const TGameSoundSource& source = content.sources[i];
        TXAudio2SoundData& data = content.data[i];
        FillData(data, source.name, source.samples, source.loop, repository);
        TResource::AddDependency(&data, &content.groups[effectsGroup]);

        TGameSound& sound = content.gameSounds[i];
        sound.pNode = source.node;
        sound.loop = source.loop;
        sound.volumeBase = source.volume;
        sound.fadeOutTime = source.fadeOutTime;
        sound.count = 1;
        // The pointer stays good because the data array was allocated at full size and is not
        // resized here.
        sound.aSoundData[0] = &data;
    }
    for (size_t i = gameCount; i < count; ++i)
    {
        const TSoundDataSource& source = content.dataSources[i - gameCount];
        const int group = FindGroup(content.groupNames, source.group);
        // Unlike the effects group above, an unknown name is an error here. It returns before the
        // managers are given any array, but the bytes and user ids of earlier entries have been
        // added by then.
        if (group < 0)
            return false;
        TXAudio2SoundData& data = content.data[i];
        FillData(data, source.name, source.samples, source.loop, repository);
        TResource::AddDependency(&data, &content.groups[group]);
        // The handle's index counts from the start of the whole data array, not of dataSources, so
        // it has to be i: after 8 game sounds the first data source is number 8.
        g_Cluster->AddUserId(data.name, TClusterHandle::Make(TSoundData::TypeId, static_cast<uint32_t>(i)));
    }

    g_SoundManager->SetArray(TSoundGroup::TypeId, content.groups.get(), groupCount);
    g_SoundManager->SetArray(TSoundData::TypeId, count ? content.data.get() : nullptr, static_cast<int32_t>(count));
    // Comes after the loops above because SoundResources needs both arrays and every dependency
    // has been added by now.
    if (g_Cluster)
        GatherResourceLinks(SoundResources(content), content.links);
    // Without a pool of its own the content leaves the manager's as it is.
    if (content.poolSize > 0)
    {
        content.pool = ZeroedArray<TXAudio2Sound>(static_cast<size_t>(content.poolSize));
        g_SoundManager->SetArray(TSound::TypeId, content.pool.get(), content.poolSize);
    }
    g_GameSoundManager->SetArray(TGameSound::TypeId, gameCount ? content.gameSounds.get() : nullptr,
                                 static_cast<int32_t>(gameCount));
    return true;
}
