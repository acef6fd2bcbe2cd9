/*
 * Turns a text table of effect presets into the records held by the running program's effects
 * manager. BuildEffects walks the lines: a preset line opens a new record through ReadPresetLine,
 * and the lines after it fill that last record through ReadField until the next preset. The
 * required presets and the start are checked after the last line, and only then are the records
 * handed over, so a failed build leaves the manager as it was.
 */
#include "tools/content/EffectsContent.h"

#include "tools/content/ContentLines.h"

#include "core/system/TName.h"
#include "qgame/effects/TEffectsManager.h"
#include "tools/content/TextureContent.h"

#include <cerrno>
#include <cstdlib>
#include <map>

namespace {

// The words after the key as count floats.
bool ReadFloats(const std::vector<std::string>& words, float* values, size_t count)
{
    // The key counts as a word too: four floats need exactly five words.
    if (words.size() != count + 1)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!ContentNumber(words[i + 1], values[i]))
            return false;
    return true;
}

// "preset NAME [duration SECONDS] [flags N]".
bool ReadPresetLine(const std::vector<std::string>& words, TEffectSettings& preset)
{
    // After 'preset NAME' come whole KEY VALUE pairs, so 2, 4 or 6 words pass, while 3 or 5 leave
    // a key without its value.
    if (words.size() < 2 || words.size() % 2 != 0)
        return false;
    preset.name = TName(words[1].c_str(), 1).Value();
    for (size_t w = 2; w + 1 < words.size(); w += 2)
    {
        float value = 0.0f;
        if (!ContentNumber(words[w + 1], value))
            return false;
        // For flags the range tests come before the cast to int, which then only sees values it
        // can hold. 3 passes; 3.5 casts to 3, differs and is refused.
        if (words[w] == "duration")
            preset.duration = value;
        else if (words[w] == "flags" && value >= 0.0f && value <= 15.0f && value == static_cast<float>(static_cast<int>(value)))
            preset.flags = static_cast<uint32_t>(value);
        else
            return false;
    }
    return true;
}

// One field line of the current preset; a texture that is not there makes
// the text of its error.
bool ReadField(const std::vector<std::string>& words, TEffectSettings& preset, std::string& fault)
{
    const std::string& key = words[0];
    if (key == "hazetexture" && words.size() == 2)
    {
        const TClusterHandle handle = FindTextureHandle(words[1]);
        if (handle.IsNull())
            fault = "no texture has the user id '" + words[1] + "'";
        preset.hazeTexture[0] = handle.Value();
        return !handle.IsNull();
    }
    static const std::map<std::string, int> vectors = {{"haze0", 0}, {"haze1", 1}, {"haze2", 2}, {"haze3", 3},
                                                       {"ao0", 4},   {"ao1", 5},   {"ao2", 6},   {"ao3", 7}};
    const auto found = vectors.find(key);
    if (found != vectors.end())
    {
        // The map's numbers 4 to 7 are the ao fields: ao2 gives 6 and lands in
        // ambientOcclusion[2].
        TVector& v = found->second < 4 ? preset.haze[found->second] : preset.ambientOcclusion[found->second - 4];
        float values[4];
        if (!ReadFloats(words, values, 4))
            return false;
        v = TVector(values[0], values[1], values[2], values[3]);
        return true;
    }
    // Nine words are the key and its numbers; ten carry a texture name at the end, cut off before
    // the numbers are read. Other counts fail in ReadFloats. Unlike the haze texture, this name is
    // stored without a lookup, so an unknown one is no error here.
    if (key == "weather")
    {
        // The eight numbers, then the drop texture's user id when given.
        if (words.size() != TEffectSettings::WeatherBlended + 2)
            return ReadFloats(words, preset.weather, TEffectSettings::WeatherBlended);
        const std::vector<std::string> numbers(words.begin(), words.end() - 1);
        preset.weatherWords[0] = TName(words.back().c_str(), 1).Value();
        return ReadFloats(numbers, preset.weather, TEffectSettings::WeatherBlended);
    }
    if (key == "clouds")
        return ReadFloats(words, &preset.atmosphere.x, 1);
    return false;
}

} // namespace

bool BuildEffects(const std::string& path, TEffectsContent& content, TContentError& error)
{
    if (!g_EffectsManager)
        return FailContent(error, path, 0, "the program has no effects manager");
    std::string text;
    if (!ReadContentFile(path, text, error))
        return false;

    content.presets.clear();
    // Holds indices rather than pointers, because content.presets may move its records as it
    // grows.
    std::map<std::string, size_t> byName;
    std::string start;
    int startLine = 0;
    for (TContentLines lines(text); lines.Next();)
    {
        const int number = lines.Number();
        const std::vector<std::string>& words = lines.Words();
        // The start may stand before or after its preset, as the name is looked up after the loop;
        // a later start line replaces an earlier one.
        if (words[0] == "start" && words.size() == 2)
        {
            start = words[1];
            startLine = number;
        }
        else if (words[0] == "preset")
        {
            TEffectSettings preset;
            if (!ReadPresetLine(words, preset))
                return FailContent(error, path, number, "a preset is 'preset NAME [duration SECONDS] [flags 0..15]'");
            if (!byName.emplace(words[1], content.presets.size()).second)
                return FailContent(error, path, number, "preset '" + words[1] + "' is made twice");
            content.presets.push_back(preset);
        }
        else if (content.presets.empty())
            return FailContent(error, path, number, "'" + words[0] + "' stands before any preset");
        else
        {
            std::string fault = "'" + words[0] + "' is no field of a preset with its numbers";
            if (!ReadField(words, content.presets.back(), fault))
                return FailContent(error, path, number, fault);
        }
    }
    for (const char* needed : {"Effects", "Effects_Cloud", "Effects_Rain"})
        if (!byName.count(needed))
            return FailContent(error, path, 0, std::string("the preset '") + needed + "' is missing");
    const auto first = byName.find(start);
    if (first == byName.end())
        return FailContent(error, path, startLine, "the start names no preset");

    // The manager gets the address of the vector's storage, so this waits for the last push_back,
    // and content.presets must not change until the image is saved.
    g_EffectsManager->SetArray(TEffectSettings::TypeId, content.presets.data(),
                               static_cast<int32_t>(content.presets.size()));
    const TEffectSettings& begin = content.presets[first->second];
    g_EffectsManager->SetBlock(0, &begin, static_cast<int32_t>(sizeof(begin)));
    return true;
}
