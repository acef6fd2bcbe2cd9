#include "tools/content/ShaderContent.h"

#include "core/system/TPluginRegistry.h"
#include "directx/render/DxTextureSlots.h"
#include "tools/effect-compiler/TEffectSource.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

// The vertex directive's name of the engine's default vertex format.
const std::string DefaultFormatName = "default";

using namespace D3DXEffectFormat;

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

bool ParseNumber(const std::string& text, long long low, long long high, long long& value)
{
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 0);
    return !text.empty() && *end == 0 && errno == 0 && value >= low && value <= high;
}

bool Fail(TContentError& error, const std::string& file, int line, const std::string& text)
{
    error = {file, line, text};
    return false;
}

// The compiled effect, its bytes written; the compiler's line numbers are the
// source's.
bool Compile(const std::string& path, const std::string& source, TEffect& effect, std::vector<uint8_t>& bytes,
             TContentError& error)
{
    TEffectSourceError sourceError;
    if (!CompileEffectSource(source, effect, sourceError))
        return Fail(error, path, sourceError.line, sourceError.text);
    bytes = Write(effect);
    return true;
}

const TPass* FirstPass(const TEffect& effect)
{
    for (const TTechnique& technique : effect.techniques)
        if (technique.name == "defaultshader" && !technique.passes.empty())
            return &technique.passes[0];
    return nullptr;
}

int FindParameter(const TEffect& effect, const char* name)
{
    for (size_t p = 0; p < effect.parameters.size(); ++p)
        if (effect.parameters[p].name == name)
            return static_cast<int>(p);
    return -1;
}

bool HasAnnotation(const TParameter& parameter, const char* name)
{
    for (const TAnnotation& annotation : parameter.annotations)
        if (annotation.name == name)
            return true;
    return false;
}

// The macros that make a source's variants differ: a source that uses one
// gets an effect of its own for each variant.
const char* const TextureMaskMacro = "TEXTURE_MASK";
const char* const VertexFormatMacro = "VERTEX_FORMAT_";

bool UsesVariantMacros(const std::string& source)
{
    return source.find(TextureMaskMacro) != std::string::npos || source.find(VertexFormatMacro) != std::string::npos;
}

// The effect with the variant's macros defined in each of its programs,
// right after the "#version" line the compiler's prologue starts with.
std::vector<uint8_t> VariantEffect(TEffect effect, const std::string& vertexName, uint32_t mask)
{
    const std::string defines = "#define " + std::string(TextureMaskMacro) + " " + std::to_string(mask) +
                                "\n#define " + VertexFormatMacro + vertexName + " 1\n";
    auto define = [&defines](std::string& program) {
        const size_t version = program.find("#version");
        const size_t end = version == std::string::npos ? std::string::npos : program.find('\n', version);
        if (end != std::string::npos)
            program.insert(end + 1, defines);
    };
    for (TTechnique& technique : effect.techniques)
        for (TPass& pass : technique.passes)
        {
            define(pass.vertex);
            define(pass.pixel);
        }
    return Write(effect);
}

} // namespace

std::string TContentError::Format() const
{
    return file + "(" + std::to_string(line) + "): error: " + text;
}

bool ReadContentFile(const std::string& path, std::string& text, TContentError& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Fail(error, path, 0, "unable to read the file");
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
    return true;
}

bool ReadVertexFormats(const std::string& path, TVertexFormats& formats, TContentError& error)
{
    std::string text;
    if (!ReadContentFile(path, text, error))
        return false;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        line = line.substr(0, line.find('#'));
        std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        const std::string name = words[0];
        if (formats.count(name))
            return Fail(error, path, number, "vertex format '" + name + "' is declared twice");
        if (name == DefaultFormatName)
            return Fail(error, path, number, "'" + name + "' is the engine's default vertex format");
        std::vector<TVertexElement> elements;
        std::string rest = line.substr(line.find(name) + name.size());
        // An optional first word "+NAME" gives the format's first transform.
        TName transform;
        if (words.size() > 1 && words[1][0] == '+')
        {
            transform = TName(words[1].substr(1).c_str(), 1);
            rest = rest.substr(rest.find(words[1]) + words[1].size());
        }
        std::istringstream parts(rest);
        std::string part;
        while (std::getline(parts, part, ','))
        {
            const std::vector<std::string> fields = Words(part);
            long long usage = 0, type = 0, usageIndex = 0;
            if (fields.size() != 4 || !ParseNumber(fields[1], 1, 14, usage) ||
                !ParseNumber(fields[2], 1, TVertexFormat::TypeCount - 1, type) ||
                !ParseNumber(fields[3], 0, 15, usageIndex))
                return Fail(error, path, number, "an element is NAME USAGE TYPE USAGEINDEX (usage 1-14, type 1-16)");
            // "-" is an element without a name.
            const TName elementName = fields[0] == "-" ? TName() : TName(fields[0].c_str(), 1);
            elements.push_back(TVertexElement{elementName, static_cast<int32_t>(usage),
                                              static_cast<int32_t>(type), static_cast<int32_t>(usageIndex)});
        }
        if (elements.empty() || elements.size() > TVertexFormat::MaxElements)
            return Fail(error, path, number, "a vertex format has 1 to 16 elements");
        TVertexFormat format;
        format.aTransform[0] = transform;
        TVertexFormat::Set(&format, static_cast<int>(elements.size()), elements.data());
        formats[name] = format;
    }
    return true;
}

bool CompileShaderSource(const std::string& path, const TVertexFormats& formats, TShaderSource& shader,
                         TContentError& error)
{
    std::string source;
    if (!ReadContentFile(path, source, error))
        return false;
    shader.name = std::filesystem::path(path).stem().string();

    // The directives.
    std::vector<std::pair<std::string, TName>> vertices;
    std::vector<uint32_t> masks;
    std::istringstream lines(source);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        const size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, 3, "//!") != 0)
            continue;
        const std::vector<std::string> words = Words(line.substr(at + 3));
        if (words.size() < 2 || (words[0] != "vertex" && words[0] != "textures"))
            return Fail(error, path, number, "a directive is '//! vertex NAME ...' or '//! textures MASK ...'");
        for (size_t w = 1; w < words.size(); ++w)
        {
            if (words[0] == "vertex")
            {
                if (words[w] == DefaultFormatName)
                {
                    vertices.emplace_back(words[w], TVertexFormat::GetDefault().key);
                    continue;
                }
                const auto found = formats.find(words[w]);
                if (found == formats.end())
                    return Fail(error, path, number, "unknown vertex format '" + words[w] + "'");
                vertices.emplace_back(words[w], found->second.key);
                continue;
            }
            long long mask = 0;
            if (!ParseNumber(words[w], 0, (1 << DxTextureSlots::Count) - 1, mask))
                return Fail(error, path, number, "a texture mask is a number below 0x4000");
            masks.push_back(static_cast<uint32_t>(mask));
        }
    }
    if (vertices.empty())
        vertices.emplace_back(DefaultFormatName, TVertexFormat::GetDefault().key);
    if (masks.empty())
        masks.push_back(0);

    TEffect effect;
    if (!Compile(path, source, effect, shader.effect, error))
        return false;
    const TPass* pass = FirstPass(effect);
    if (!pass)
        return Fail(error, path, 0, "the effect has no technique 'defaultshader' with a pass");

    // Slot textures: the shared slot parameters the effect declares, and the
    // sampler the compiler gave each slot's parameter in the first pass.
    TDxShaderProgramData record{};
    for (int slot = 0; slot < DxTextureSlots::Count; ++slot)
    {
        const int p = FindParameter(effect, DxTextureSlots::Name(slot));
        if (p < 0 || !IsTexture(effect.parameters[p].type))
            continue;
        if (effect.parameters[p].flags & FlagShared)
            shader.globalTextureMask |= 1u << slot;
        for (const TState& state : pass->states)
            if (state.kind == TextureState && state.value == static_cast<uint32_t>(p) && state.index < 16)
                record.aSampler[slot] = static_cast<uint8_t>(state.index);
    }
    const bool own = UsesVariantMacros(source);
    std::vector<uint8_t> bytes;
    for (const auto& [vertexName, vertex] : vertices)
    {
        for (uint32_t mask : masks)
        {
            TDxShaderProgramData variant = record;
            variant.vertex = vertex;
            variant.textureMask = mask;
            if (own)
            {
                // Each variant's effect follows the previous one's.
                const std::vector<uint8_t> made = VariantEffect(effect, vertexName, mask);
                variant.effect = static_cast<uint32_t>(bytes.size());
                variant.size = static_cast<uint32_t>(made.size());
                bytes.insert(bytes.end(), made.begin(), made.end());
            }
            else
            {
                // The first variant's effect lies at the start of the
                // shader's bytes; the others share effect 0.
                variant.effect = 0;
                variant.size = shader.variants.empty() ? static_cast<uint32_t>(shader.effect.size()) : 0;
            }
            shader.variants.push_back(variant);
        }
    }
    if (own)
        shader.effect = bytes;
    return true;
}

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
        if (!(parameter.flags & FlagShared))
            return Fail(error, path, 0, "global parameter '" + parameter.name + "' is not shared");
        TDxGlobalParameter entry{};
        entry.key = TName(parameter.name.c_str(), 1);
        if (HasAnnotation(parameter, "plugin"))
        {
            if (g_PluginRegistry && g_PluginRegistry->Find(pluginInterface, entry.key))
                entry.parameter.flags = TDxShaderParameter::FlagPlugin;
            else
                global.missingPlugins.push_back(parameter.name);
        }
        global.table.push_back(entry);
    }
    return true;
}
