// The level's own sounds: its sound groups below "/master", and its sounds,
// each generated sound data named by its user id in a group and a sound of
// the pool placed on a node of its own, kept off the free stack so that no
// dynamic sound takes its place; the console's sound.play plays it there.
// The data join the common content's sounds before they are installed, the
// placed sounds once the pool exists. Its reverb zones stand on nodes of
// their own too.
#include "tools/level-builder/TLevelBuilder.h"
#include "tools/content/ZeroedRecords.h"

#include "core/cluster/TCluster.h"
#include "engine/sound/TSoundManager.h"
#include "tools/content/SoundContent.h"
#include "xaudio2/TXAudio2Sound.h"
#include "xaudio2/TXAudio2SoundManager.h"
#include "xaudio2/TXAudio2SoundObjects.h"

#include <algorithm>
#include <cstring>

using namespace SoundDataWriter;

namespace {

constexpr const char* MasterPrefix = "/master/";

bool FailSoundValue(TContentError& error, const TLevelStatement& statement, const std::string& key)
{
    const TLevelValue* value = statement.Find(key);
    return FailContent(error, statement.file, statement.line,
                       "bad value '" + (value ? value->text : std::string()) + "' for '" + key + "'");
}

bool Known(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The sound's samples: a tone of the frequency, noise mixed in at its
// share, seeded by the statement; a sound that does not loop rises and
// falls so that it starts and ends without a click.
std::vector<int16_t> LevelSamples(const TLevelStatement& statement, double frequency, double noise, int64_t length,
                                  double volume, bool loop)
{
    const int milliseconds = static_cast<int>(length);
    const float level = static_cast<float>(volume);
    std::vector<int16_t> samples =
        Mix(Tone(static_cast<float>(frequency), milliseconds, level * static_cast<float>(1.0 - noise)),
            Noise(static_cast<uint32_t>(statement.Integer("seed", 1)), milliseconds,
                  level * static_cast<float>(noise)));
    return loop ? samples : Envelope(std::move(samples), 10, milliseconds / 4);
}

} // namespace

bool TLevelBuilder::AddSounds(const std::vector<TLevelStatement>& statements, TSoundContent& sounds,
                              TContentError& error)
{
    std::vector<std::string> soundNames;
    for (const TLevelStatement& statement : statements)
    {
        if (statement.kind == "group")
        {
            const std::string name = statement.Text("name", "");
            if (name.size() <= std::strlen(MasterPrefix) || name.compare(0, std::strlen(MasterPrefix), MasterPrefix) != 0)
                return FailSoundValue(error, statement, "name");
            if (Known(sounds.groupNames, name))
                return FailContent(error, statement.file, statement.line, "duplicate name '" + name + "'");
            sounds.groupNames.push_back(name);
            continue;
        }
        if (statement.kind != "sound")
            continue;
        const std::string name = statement.Text("name", "");
        if (name.empty())
            return FailSoundValue(error, statement, "name");
        if (Known(soundNames, name))
            return FailContent(error, statement.file, statement.line, "duplicate name '" + name + "'");
        const std::string group = statement.Text("group", "");
        if (!group.empty() && !Known(sounds.groupNames, group))
            return FailSoundValue(error, statement, "group");
        const double frequency = statement.Real("frequency", 440.0);
        const double noise = statement.Real("noise", 0.0);
        const int64_t length = statement.Integer("length", 1000);
        const int64_t loop = statement.Integer("loop", 0);
        const double volume = statement.Real("volume", 0.5);
        if (!(frequency >= 20.0 && frequency <= 20000.0))
            return FailSoundValue(error, statement, "frequency");
        if (!(noise >= 0.0 && noise <= 1.0))
            return FailSoundValue(error, statement, "noise");
        if (length < 50 || length > 10000)
            return FailSoundValue(error, statement, "length");
        if (loop != 0 && loop != 1)
            return FailSoundValue(error, statement, "loop");
        if (!(volume >= 0.0 && volume <= 1.0))
            return FailSoundValue(error, statement, "volume");
        soundNames.push_back(name);
        sounds.dataSources.push_back(
            {name, LevelSamples(statement, frequency, noise, length, volume, loop != 0), static_cast<int32_t>(loop), group});
    }
    return true;
}

bool TLevelBuilder::_Sound(const TLevelStatement& statement, TContentError& error)
{
    const std::string name = statement.Text("name", "");
    if (!_Name(statement, name, error))
        return false;
    if (!sounds || !sounds->pool || !sounds->data)
        return FailContent(error, statement.file, statement.line, "the level's sounds were not installed");
    if (placedSounds >= sounds->poolSize || placedSounds >= TSoundIndexList::Capacity)
        return FailContent(error, statement.file, statement.line,
                           "more than " + std::to_string(sounds->poolSize) + " sounds");
    // Its data, found as the game finds it: by its user id.
    auto* data = static_cast<TXAudio2SoundData*>(g_Cluster->__GetUserIdObject(TName(name.c_str(), 1)).Get());
    if (!data)
        return FailContent(error, statement.file, statement.line, "no sound data '" + name + "'");
    // Heights are above the ground.
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    float position[3];
    statement.Vector("position", zero, position);
    position[1] += terrain.HeightAt(position[0], position[2]);
    // The name's user id stays the data's, which the game looks up.
    const int node = _AddNode(name, position, 0.0f, false);
    if (node < 0)
        return FailContent(error, statement.file, statement.line, "more than 4096 nodes");
    TXAudio2Sound& sound = sounds->pool[placedSounds++];
    sound.pSoundData = data;
    nodes[node].AddObject(&sound);
    return true;
}

void TLevelBuilder::_KeepPlacedSounds()
{
    if (placedSounds == 0)
        return;
    const void* stored = nullptr;
    int32_t size = 0;
    if (g_SoundManager->GetBlock(0, &stored, &size) != 0 || size != static_cast<int32_t>(sizeof(TSoundIndexList)))
        return;
    TSoundIndexList free;
    std::memcpy(&free, stored, sizeof(free));
    for (int32_t position = 0; position < placedSounds; ++position)
        free.Remove(position);
    g_SoundManager->SetBlock(0, &free, sizeof(free));
}

bool TLevelBuilder::_Reverb(const TLevelStatement& statement, TContentError& error)
{
    const std::string name = statement.Text("name", "");
    if (name.empty())
        return FailSoundValue(error, statement, "name");
    const int preset = TXAudio2SoundManager::PresetIndexOf(TName(statement.Text("preset", "").c_str()));
    if (preset < 0)
        return FailSoundValue(error, statement, "preset");
    // The record's own proportion of the two distances unless given.
    const double radius = statement.Real("radius", 0.0);
    const double outer = statement.Real("outer", 2.0 * radius);
    if (!(radius > 0.0 && radius <= 1.0e6))
        return FailSoundValue(error, statement, "radius");
    if (!(outer >= radius && outer <= 1.0e6))
        return FailSoundValue(error, statement, "outer");
    if (!_Name(statement, name, error))
        return false;
    if (reverbZoneCount == MaxReverbZones)
        return FailContent(error, statement.file, statement.line,
                           "more than " + std::to_string(MaxReverbZones) + " reverb zones");
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    float position[3];
    statement.Vector("position", zero, position);
    position[1] += terrain.HeightAt(position[0], position[2]);
    const int node = _AddNode(name, position, 0.0f);
    if (node < 0)
        return FailContent(error, statement.file, statement.line, "more than 4096 nodes");
    if (!reverbZones)
        reverbZones = ZeroedArray<TXAudio2SoundReverb>(MaxReverbZones);
    TXAudio2SoundReverb& zone = reverbZones[reverbZoneCount++];
    zone.SetPresetIndex(preset);
    zone.SetDistances(static_cast<float>(radius), static_cast<float>(outer));
    nodes[node].AddObject(&zone);
    return true;
}
