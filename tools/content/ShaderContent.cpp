/*
 * Reads the text sources of vertex formats and shaders and compiles the shaders into effect bytes
 * with the records that describe them. ReadVertexFormats fills the map of formats that
 * CompileShaderSource looks names up in, so it has to run first. CompileShaderSource gathers the
 * directives of a source, then selects and compiles the lines for each combination of define set
 * and texture mask. CompileGlobalEffect handles the effect of shared parameters on its own.
 * Failures go through FailContent into a TContentError, and what was filled in before a failure
 * stays in the output.
 */
#include "tools/content/ShaderContent.h"

#include "core/system/TPluginRegistry.h"
#include "directx/render/materials/DxTextureSlots.h"
#include "tools/effect-compiler/TEffectSource.h"
#include "tools/effect-compiler/TEffectSourceLines.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The vertex directive's name of the engine's default vertex format.
const std::string DefaultFormatName = "default";

using namespace D3DXEffectFormat;

std::vector<std::string> SplitWords(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

// Base 0 takes decimal, 0x for hexadecimal and a leading 0 for octal, so 010 is 8. The whole text
// must be a number within the limits; value is written even when the result is false.
bool ParseNumber(const std::string& text, long long low, long long high, long long& value)
{
    // strtoll sets errno on overflow but never clears it, so an older error would otherwise be
    // taken for this one.
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 0);
    return !text.empty() && *end == 0 && errno == 0 && value >= low && value <= high;
}

// The compiled effect, its bytes written; the compiler's line numbers are the
// source's.
bool Compile(const std::string& path, const std::string& source, TEffect& effect, std::vector<uint8_t>& bytes,
             TContentError& error)
{
    TEffectSourceError sourceError;
    if (!CompileEffectSource(source, effect, sourceError))
        return FailContent(error, path, sourceError.line, sourceError.text);
    bytes = Write(effect);
    return true;
}

// The result points into the effect and is valid only as long as that is. A matching technique
// without passes is skipped.
const TPass* FirstPass(const TEffect& effect)
{
    for (const TTechnique& technique : effect.techniques)
        if (technique.name == "defaultshader" && !technique.passes.empty())
            return &technique.passes[0];
    return nullptr;
}

// Gives the index rather than the parameter because a pass's texture states name their parameter
// by index.
int FindParameter(const TEffect& effect, const char* name)
{
    for (size_t p = 0; p < effect.parameters.size(); ++p)
        if (effect.parameters[p].name == name)
            return static_cast<int>(p);
    return -1;
}

// Only the annotation's presence counts, not its value.
bool HasAnnotation(const TParameter& parameter, const char* name)
{
    for (const TAnnotation& annotation : parameter.annotations)
        if (annotation.name == name)
            return true;
    return false;
}

} // namespace

bool FailContent(TContentError& error, const std::string& file, int line, const std::string& text)
{
    error = {file, line, text};
    return false;
}

TContentLines::TContentLines(const std::string& text) : stream(text) {}

bool TContentLines::Next()
{
    while (std::getline(stream, line))
    {
        // Counted before the line is judged, so blank and comment lines count too and the number
        // matches the source.
        ++number;
        // Everything from '#' on is a comment. Without one, find gives npos and substr keeps the
        // whole line.
        line = line.substr(0, line.find('#'));
        words = SplitWords(line);
        if (!words.empty())
            return true;
    }
    return false;
}

std::string TContentError::Format() const
{
    return file + "(" + std::to_string(line) + "): error: " + text;
}

bool ReadContentFile(const std::string& path, std::string& text, TContentError& error)
{
    // Binary mode keeps the line ends as they are; a carriage return left at a line's end is
    // whitespace to SplitWords and vanishes there.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return FailContent(error, path, 0, "unable to read the file");
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
    return true;
}

// A line is a name, an optional transform and elements separated by commas, as in "basic +World
// Pos 1 3 0, - 6 2 0" with two elements. The map is not cleared, so a name read by an earlier call
// counts as declared too.
bool ReadVertexFormats(const std::string& path, TVertexFormats& formats, TContentError& error)
{
    std::string text;
    if (!ReadContentFile(path, text, error))
        return false;
    for (TContentLines lines(text); lines.Next();)
    {
        const int number = lines.Number();
        const std::string& line = lines.Text();
        const std::vector<std::string>& words = lines.Words();
        const std::string name = words[0];
        if (formats.count(name))
            return FailContent(error, path, number, "vertex format '" + name + "' is declared twice");
        if (name == DefaultFormatName)
            return FailContent(error, path, number, "'" + name + "' is the engine's default vertex format");
        std::vector<TVertexElement> elements;
        // The elements are split at commas, not at spaces, so they are cut from the line's text
        // instead of taken from its words.
        std::string rest = line.substr(line.find(name) + name.size());
        // An optional first word "+NAME" gives the format's first transform.
        TName transform;
        if (words.size() > 1 && words[1][0] == '+')
        {
            transform = TName(words[1].substr(1).c_str(), 1);
            // The transform's word is cut off as well, or it would count as a fifth field of the
            // first element.
            rest = rest.substr(rest.find(words[1]) + words[1].size());
        }
        std::istringstream parts(rest);
        std::string part;
        while (std::getline(parts, part, ','))
        {
            const std::vector<std::string> fields = SplitWords(part);
            long long usage = 0, type = 0, usageIndex = 0;
            if (fields.size() != 4 || !ParseNumber(fields[1], 1, 14, usage) ||
                !ParseNumber(fields[2], 1, TVertexFormat::TypeCount - 1, type) ||
                !ParseNumber(fields[3], 0, 15, usageIndex))
                return FailContent(error, path, number,
                                   "an element is NAME USAGE TYPE USAGEINDEX (usage 1-14, type 1-16)");
            // "-" is an element without a name.
            const TName elementName = fields[0] == "-" ? TName() : TName(fields[0].c_str(), 1);
            elements.push_back(TVertexElement{elementName, static_cast<int32_t>(usage),
                                              static_cast<int32_t>(type), static_cast<int32_t>(usageIndex)});
        }
        if (elements.empty() || elements.size() > TVertexFormat::MaxElements)
            return FailContent(error, path, number, "a vertex format has 1 to 16 elements");
        TVertexFormat format;
        format.aTransform[0] = transform;
        TVertexFormat::Set(&format, static_cast<int>(elements.size()), elements.data());
        // CompileShaderSource finds the format by this name and puts only its key into the
        // variants.
        formats[name] = format;
    }
    return true;
}

namespace {

// One declared define set: the "NAME=VALUE" pairs, and the shader's define
// key for them (the engine's text: the pairs in name order, each
// "NAME=VALUE|").
struct TDefineSet
{
    std::vector<std::pair<std::string, std::string>> pairs;
    TName key;

    // Looks at names only, so "if NAME" holds for NAME=0 as well.
    bool Has(const std::string& name) const
    {
        for (const auto& pair : pairs)
            if (pair.first == name)
                return true;
        return false;
    }
};

// Sorts the caller's pairs in place. As the order is fixed before the text is built, "B=2 A=1" and
// "A=1 B=2" both give "A=1|B=2|" and count as the same set. No pairs give the empty name, the key
// of the shader without defines.
TName DefineKey(std::vector<std::pair<std::string, std::string>>& pairs)
{
    if (pairs.empty())
        return TName();
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return TName(a.first.c_str(), 1) < TName(b.first.c_str(), 1); });
    std::string text;
    for (const auto& [name, value] : pairs)
        text += name + "=" + value + "|";
    return TName(text.c_str(), 1);
}

// Whether an "if" word holds for a variant: a define name of its set, or a
// texture slot's name ("Color0" ...) whose bit its mask has.
bool Holds(const std::string& word, const TDefineSet& set, uint32_t mask)
{
    // Slot names are tried first, so a define that bears a slot's name does not decide the word.
    for (int slot = 0; slot < DxTextureSlots::Count; ++slot)
        if (word == DxTextureSlots::Name(slot))
            return (mask & (1u << slot)) != 0;
    return set.Has(word);
}

} // namespace

// Makes one variant for each define set, texture mask and vertex format, nested in that order: one
// define directive, two masks and two formats give 2 * 2 * 2 = 8 variants, as the empty set always
// counts.
bool CompileShaderSource(const std::string& path, const TVertexFormats& formats, TShaderSource& shader,
                         TContentError& error)
{
    std::string source;
    if (!ReadContentFile(path, source, error))
        return false;
    // The file name without folder and extension: "shaders/water.fx" gives "water".
    shader.name = std::filesystem::path(path).stem().string();

    // The directives.
    std::vector<TName> vertices;
    std::vector<uint32_t> masks;
    // The empty set first: the shader without defines.
    std::vector<TDefineSet> sets(1);
    // Only the balance of if and endif is checked here, no condition is evaluated. A vertex,
    // textures or define directive therefore counts even when it stands inside an if.
    int open = 0;
    std::istringstream lines(source);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        const size_t at = line.find_first_not_of(" \t");
        // Directives may be indented; ordinary comments and code are passed over.
        if (at == std::string::npos || line.compare(at, 3, "//!") != 0)
            continue;
        const std::vector<std::string> words = SplitWords(line.substr(at + 3));
        if (words.size() == 1 && (words[0] == "else" || words[0] == "endif"))
        {
            if (open == 0)
                return FailContent(error, path, number, "'" + words[0] + "' without 'if'");
            // An else stays within its if, so only endif lowers the depth.
            open -= words[0] == "endif" ? 1 : 0;
            continue;
        }
        if (words.size() == 2 && words[0] == "if")
        {
            ++open;
            continue;
        }
        if (words.size() < 2 || (words[0] != "vertex" && words[0] != "textures" && words[0] != "define"))
            return FailContent(error, path, number,
                               "a directive is '//! vertex NAME ...', '//! textures MASK ...', "
                               "'//! define NAME=VALUE ...', '//! if NAME', '//! else' or '//! endif'");
        // Each define directive is one whole set: "define A=1 B=2" adds a single set with both,
        // while two directives add two sets that are never combined.
        if (words[0] == "define")
        {
            TDefineSet set;
            for (size_t w = 1; w < words.size(); ++w)
            {
                // Split at the first '=', so a value may contain more of them: A=B=C is A with the
                // value B=C. An empty name or value is refused.
                const size_t equals = words[w].find('=');
                if (equals == 0 || equals == std::string::npos || equals + 1 == words[w].size())
                    return FailContent(error, path, number, "a define is NAME=VALUE");
                set.pairs.emplace_back(words[w].substr(0, equals), words[w].substr(equals + 1));
            }
            set.key = DefineKey(set.pairs);
            for (const TDefineSet& other : sets)
                if (other.key == set.key)
                    return FailContent(error, path, number,
                                       "the define set '" + std::string(set.key.asChar()) + "' is declared twice");
            sets.push_back(set);
            continue;
        }
        // The names or masks of one directive, and those of several directives, all add to the
        // same list.
        for (size_t w = 1; w < words.size(); ++w)
        {
            if (words[0] == "vertex")
            {
                if (words[w] == DefaultFormatName)
                {
                    vertices.push_back(TVertexFormat::GetDefault().key);
                    continue;
                }
                const auto found = formats.find(words[w]);
                if (found == formats.end())
                    return FailContent(error, path, number, "unknown vertex format '" + words[w] + "'");
                vertices.push_back(found->second.key);
                continue;
            }
            long long mask = 0;
            if (!ParseNumber(words[w], 0, (1 << DxTextureSlots::Count) - 1, mask))
                return FailContent(error, path, number, "a texture mask is a number below 0x4000");
            masks.push_back(static_cast<uint32_t>(mask));
        }
    }
    if (open != 0)
        return FailContent(error, path, 0, "an 'if' without 'endif'");
    // A source without vertex or textures directives still gets a variant: the default format, and
    // no textures.
    if (vertices.empty())
        vertices.push_back(TVertexFormat::GetDefault().key);
    if (masks.empty())
        masks.push_back(0);

    // One effect per distinct selected source, its bytes after the previous
    // one's; variants whose sources select the same lines share it.
    std::map<std::string, uint32_t> owners;
    for (const TDefineSet& set : sets)
    {
        for (uint32_t mask : masks)
        {
            // The selected text is the key to sharing: a mask bit or define that no if asks about
            // selects the same lines, so nothing is compiled again for it.
            const std::string selected =
                SelectEffectLines(source, [&](const std::string& word) { return Holds(word, set, mask); });
            const auto known = owners.find(selected);
            TDxShaderProgramData record{};
            uint32_t owner = 0;
            uint32_t size = 0;
            if (known != owners.end())
            {
                owner = known->second;
                // Copied for the sampler numbers, which are worked out only when an effect is
                // compiled. The other fields set below are overwritten for each variant.
                record = shader.variants[owner];
            }
            else
            {
                TEffect effect;
                std::vector<uint8_t> bytes;
                if (!Compile(path, selected, effect, bytes, error))
                    return false;
                const TPass* pass = FirstPass(effect);
                if (!pass)
                    return FailContent(error, path, 0, "the effect has no technique 'defaultshader' with a pass");
                // Slot textures: the shared slot parameters the effect
                // declares, and the sampler the compiler gave each slot's
                // parameter in the first pass.
                for (int slot = 0; slot < DxTextureSlots::Count; ++slot)
                {
                    const int p = FindParameter(effect, DxTextureSlots::Name(slot));
                    // A slot the effect does not declare, or declares as something other than a
                    // texture, keeps the record's initial sampler value.
                    if (p < 0 || !IsTexture(effect.parameters[p].type))
                        continue;
                    // The mask belongs to the whole shader and gathers the shared slots of all its
                    // effects.
                    if (effect.parameters[p].flags & FlagShared)
                        shader.globalTextureMask |= 1u << slot;
                    // A texture state holds the parameter's index as its value and the sampler as
                    // its index. Should several states name the same parameter, the last one
                    // counts.
                    for (const TState& state : pass->states)
                        if (state.kind == TextureState && state.value == static_cast<uint32_t>(p) && state.index < 16)
                            record.aSampler[slot] = static_cast<uint8_t>(state.index);
                }
                owner = static_cast<uint32_t>(shader.variants.size());
                owners[selected] = owner;
                // Taken before the bytes are appended, so it is where this effect starts.
                record.effect = static_cast<uint32_t>(shader.effect.size());
                size = static_cast<uint32_t>(bytes.size());
                shader.effect.insert(shader.effect.end(), bytes.begin(), bytes.end());
            }
            for (TName vertex : vertices)
            {
                TDxShaderProgramData variant = record;
                variant.vertex = vertex;
                variant.define = set.key;
                variant.textureMask = mask;
                // The first variant of an effect holds its offset and size;
                // the others share it by that variant's index.
                const bool holds = size != 0 && shader.variants.size() == owner;
                // The size tells how to read the effect field: a byte offset when it is not 0, a
                // variant's index when it is. With two formats and two effects of n and m bytes,
                // the variants hold (0, n), (0, 0), (n, m) and (2, 0) as effect and size.
                variant.effect = holds ? record.effect : owner;
                variant.size = holds ? size : 0;
                shader.variants.push_back(variant);
            }
        }
    }
    return true;
}

// The table gets one entry per parameter, in the effect's own order.
bool CompileGlobalEffect(const std::string& path, TGlobalEffect& global, TContentError& error)
{
    std::string source;
    if (!ReadContentFile(path, source, error))
        return false;
    TEffect effect;
    if (!Compile(path, source, effect, global.effect, error))
        return false;
    const TName pluginInterface("TShaderParameterPlugin", 1);
    for (const TParameter& parameter : effect.parameters)
    {
        // One parameter that is not shared fails the whole effect; by then the compiled bytes are
        // already in global.
        if (!(parameter.flags & FlagShared))
            return FailContent(error, path, 0, "global parameter '" + parameter.name + "' is not shared");
        TDxGlobalParameter entry{};
        entry.key = TName(parameter.name.c_str(), 1);
        if (HasAnnotation(parameter, "plugin"))
        {
            // The plugin is looked up under the parameter's own name. When it or the registry is
            // absent, that is no failure: the name is noted in missingPlugins and the entry still
            // goes into the table, without the flag.
            if (g_PluginRegistry && g_PluginRegistry->Find(pluginInterface, entry.key))
                entry.parameter.flags = TDxShaderParameter::FlagPlugin;
            else
                global.missingPlugins.push_back(parameter.name);
        }
        global.table.push_back(entry);
    }
    return true;
}
