#include "tools/content/SoundPlayerContent.h"

#include "core/cluster/TCluster.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/soundplayer/SoundPlayerSounds.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace SoundDataWriter;

namespace {

// The menu's and the game's switch (the sound player fades one in, the
// other out) above the groups the volume variables govern: the effects of
// each below it, the music and the ambience below "/master/common", so that
// they play on through the switch.
constexpr const char* MenuGroup = "/master/menu";
constexpr const char* GameGroup = "/master/game";
constexpr const char* MenuEffectsGroup = "/master/menu/effects";
constexpr const char* GameEffectsGroup = GameEffectsSoundGroup;
constexpr const char* MusicGroup = "/master/common/music";
constexpr const char* AmbientGroup = "/master/common/ambient/bg";

// Loops last a quarter second at frequencies of whole hertz multiples of 4,
// so that they hold whole periods and join without a click.
constexpr int LoopMilliseconds = 250;
constexpr int OneShotMilliseconds = 200;
constexpr int MusicMilliseconds = 1000;

static_assert(SoundPlayerEmitterCount == TSoundPlayerManager::MenuEmitterCount, "one node per menu emitter");
// The emitters' rows, nearest first, and the room between two columns
// (metres).
constexpr float FirstRowDistance = 3.0f;
constexpr float RowSpacing = 3.0f;
constexpr float ColumnSpacing = 2.0f;

bool IsLoop(SoundPlayerSounds::Name name)
{
    using namespace SoundPlayerSounds;
    switch (name)
    {
    case Ambient01:
    case Ambient02:
    case Ambient03:
    case Rain:
    case Sawmill:
    case ChipMachineActive:
    case ChipMachineIdle:
    case UnloadingSawdust:
    case CutterEngine:
    case ChipTruckEngine:
    case LifterEngine:
    case PullerEngine:
    case CutterSawIdle:
    case CutterSawActive:
    case PlayerSawIdle:
    case PlayerSawActive:
    case FellerTrack:
    case HydraulicsActive:
    case BushTrample:
        return true;
    default:
        return false;
    }
}

bool IsNoise(SoundPlayerSounds::Name name)
{
    using namespace SoundPlayerSounds;
    return name == Rain || name == UnloadingSawdust || name == BushTrample || name == HydraulicsActive ||
           name == HydraulicsOn || name == HydraulicsOff || name == BrakeVent || name == Ambient01 ||
           name == Ambient02 || name == Ambient03;
}

const char* GroupOf(SoundPlayerSounds::Name name)
{
    using namespace SoundPlayerSounds;
    if (name == Ambient01 || name == Ambient02 || name == Ambient03)
        return AmbientGroup;
    if (name == ButtonClick || name == ButtonAxeCreak)
        return MenuEffectsGroup;
    return GameEffectsGroup;
}

// A tone, or noise, for the i-th name: a different pitch and seed each.
// Quiet is for the ambience, which loops under the menu.
std::vector<int16_t> Voice(int index, bool noise, bool loop, bool quiet = false)
{
    const int milliseconds = loop ? LoopMilliseconds : OneShotMilliseconds;
    const float frequency = static_cast<float>(80 + 24 * index);
    const float level = quiet ? 0.03f : 0.15f;
    std::vector<int16_t> samples =
        noise ? Mix(Noise(0x50D00000u + static_cast<uint32_t>(index), milliseconds, level),
                    Tone(frequency, milliseconds, level / 3.0f))
              : Mix(Tone(frequency, milliseconds, 0.25f), Tone(2.0f * frequency, milliseconds, 0.08f));
    return loop ? samples : Envelope(std::move(samples), 5, OneShotMilliseconds / 2);
}

// Music entry k: a major chord on its own root, one second, looping.
std::vector<int16_t> Chord(int k)
{
    const float root = std::round(220.0f * std::pow(2.0f, static_cast<float>(k) / 12.0f));
    const float third = std::round(root * 1.25f);
    const float fifth = std::round(root * 1.5f);
    return Mix(Mix(Tone(root, MusicMilliseconds, 0.15f), Tone(third, MusicMilliseconds, 0.1f)),
               Tone(fifth, MusicMilliseconds, 0.1f));
}

void AddGroup(TSoundContent& content, const char* name)
{
    if (std::find(content.groupNames.begin(), content.groupNames.end(), name) == content.groupNames.end())
        content.groupNames.push_back(name);
}

} // namespace

void AddSoundPlayerSounds(TSoundContent& content)
{
    using namespace SoundPlayerSounds;
    AddGroup(content, MenuGroup);
    AddGroup(content, GameGroup);
    // Each group under the groups of its path, so that each group's volume
    // reaches the ones below it: nine with "/master".
    AddGroup(content, "/master/common");
    AddGroup(content, "/master/common/ambient");
    AddGroup(content, AmbientGroup);
    AddGroup(content, MenuEffectsGroup);
    AddGroup(content, GameEffectsGroup);
    AddGroup(content, MusicGroup);
    for (int i = 0; i < NameCount; ++i)
    {
        const Name name = static_cast<Name>(i);
        const bool ambient = GroupOf(name) == AmbientGroup;
        content.dataSources.push_back({Text(name), Voice(i, IsNoise(name), IsLoop(name), ambient),
                                       IsLoop(name) ? 1 : 0, GroupOf(name)});
    }
    // The lists are built in their first order, which each load shuffles.
    for (int list = 0; list < ListCount; ++list)
    {
        TSoundList& variants = Variants(static_cast<List>(list));
        for (int i = 0; i < variants.Count(); ++i)
        {
            const std::string text = variants.Entry(i).GetText();
            if (list == Music)
                content.dataSources.push_back({text, Chord(i), 1, MusicGroup});
            else
            {
                const bool menu = list == ButtonAxe || list == DialogShown || list == DialogHidden;
                content.dataSources.push_back(
                    {text, Voice(NameCount + 8 * list + i, list == Bush, false), 0,
                     menu ? MenuEffectsGroup : GameEffectsGroup});
            }
        }
    }
    content.poolSize = std::max(content.poolSize, SoundPlayerPoolSize);
}

void PlaceSoundPlayerEmitters(TNode* nodes)
{
    constexpr int rows = TSoundPlayerManager::MenuEmitterRows, columns = TSoundPlayerManager::MenuEmitterColumns;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            const int index = row * columns + column;
            TNode& node = nodes[index];
            node.name = TName(("MenuEmitter_" + std::to_string(index)).c_str(), 1);
            TMatrix placed(1.0f);
            placed.m[12] = (static_cast<float>(column) - 0.5f * static_cast<float>(columns - 1)) * ColumnSpacing;
            placed.m[13] = 0.0f;
            placed.m[14] = -(FirstRowDistance + static_cast<float>(row) * RowSpacing);
            node.localMatrix = node.worldMatrix = placed;
        }
}

bool SetSoundPlayerEmitters(const std::string& file, const std::vector<TNode*>& emitters, TContentError& error)
{
    if (emitters.size() != static_cast<size_t>(TSoundPlayerManager::MenuEmitterCount))
        return FailContent(error, file, 0,
                           "the sound player takes 24 menu emitters, not " + std::to_string(emitters.size()));
    if (!g_Cluster)
        return FailContent(error, file, 0, "the program has no cluster registry");
    for (size_t i = 0; i < emitters.size(); ++i)
    {
        const TClusterHandle handle = g_Cluster->GetHandle(emitters[i]);
        if (handle.IsNull() || handle.TypeId() != TNode::TypeId)
            return FailContent(error, file, 0, "menu emitter " + std::to_string(i) + " is no node of the level");
        TSoundPlayerManager::s_MenuEmitters[i].Set(handle);
    }
    return true;
}
