/*
 * Links a vertex and a pixel shader into one GL program and records where its inputs, constant
 * arrays and samplers ended up. Link sets the output locations, links, then asks GL what survived:
 * attribute names go through ParseInput to become a usage and index, and FindArray locates the
 * constant arrays. It finishes by making the program current through the cache and tying each
 * sampler to a fixed texture unit.
 */
#include "platform/d3d9/TProgram9.h"

#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/TShader9.h"

#include <cstring>
#include <string_view>

namespace {

// Input names by D3DDECLUSAGE.
const char* const usageNames[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL", "PSIZE",
                                  "TEXCOORD", "TANGENT",     "BINORMAL",     "TESSFACTOR", "POSITIONT",
                                  "COLOR",    "FOG",         "DEPTH",        "SAMPLE"};
// ParseInput returns a position in this array as the usage, so the names must keep the order of
// D3DDECLUSAGE; the assertion checks only their number.
static_assert(std::size(usageNames) == D3DDECLUSAGE_SAMPLE + 1, "one name per usage");

// Splits a name such as TEXCOORD3 into usage 5 and index 3. One or two digits are required, so a
// bare COLOR fails, and on failure both outputs keep their old values.
bool ParseInput(std::string_view name, unsigned& usage, unsigned& index)
{
    for (unsigned u = 0; u < std::size(usageNames); ++u)
    {
        const std::string_view prefix = usageNames[u];
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
            continue;
        const std::string_view digits = name.substr(prefix.size());
        // Also keeps overlapping names apart: POSITIONT0 matches POSITION first, but the rest, T0,
        // is not a number, so the loop goes on to POSITIONT.
        if (digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        usage = u;
        index = static_cast<unsigned>(std::stoul(std::string(digits)));
        return true;
    }
    return false;
}

// A location of -1 with count 0 means the linked program does not use the array.
TProgram9::TArray FindArray(GLuint program, const char* name)
{
    TProgram9::TArray array;
    array.location = glGetUniformLocation(program, name);
    if (array.location < 0)
        return array;
    GLint uniforms = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint i = 0; i < uniforms; ++i)
    {
        char text[64];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(text), nullptr, &size, &type, text);
        const size_t length = std::strlen(name);
        // GL usually reports an array as vc[0], so the name may end at a bracket; a longer name
        // that merely starts with vc is not taken.
        if (std::strncmp(text, name, length) == 0 && (text[length] == 0 || text[length] == '['))
            array.count = size;
    }
    return array;
}

} // namespace

// Needs the device's context current. A cache that still holds this name must be told through
// ForgetProgram, because GL may reuse the name.
TProgram9::~TProgram9()
{
    if (program)
        glDeleteProgram(program);
}

// The caller owns the returned object and must delete it.
TProgram9* TProgram9::Link(TShader9* vertex, TShader9* pixel, bool alphaTested, TGLCache9& cache, std::string& log)
{
    const GLuint name = glCreateProgram();
    glAttachShader(name, vertex->Name());
    glAttachShader(name, pixel->Name(alphaTested));
    // Output locations take effect only at linking, so they are bound before it: COLOR2 goes to
    // draw buffer 2.
    for (GLuint target = 0; target < 4; ++target)
    {
        const std::string output = "COLOR" + std::to_string(target);
        glBindFragDataLocation(name, target, output.c_str());
    }
    glLinkProgram(name);
    GLint status = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &status);
    if (status != GL_TRUE)
    {
        GLint length = 0;
        glGetProgramiv(name, GL_INFO_LOG_LENGTH, &length);
        // GL's length counts the closing null. At least one character is kept, so an empty message
        // still ends in a null for strlen to find.
        log.assign(static_cast<size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(name, length, nullptr, log.data());
        log.resize(std::strlen(log.c_str()));
        while (!log.empty() && (log.back() == '\n' || log.back() == ' '))
            log.pop_back();
        glDeleteProgram(name);
        return nullptr;
    }

    TProgram9* linked = new TProgram9;
    linked->program = name;
    linked->alphaTested = alphaTested;
    GLint attributes = 0;
    glGetProgramiv(name, GL_ACTIVE_ATTRIBUTES, &attributes);
    for (GLint i = 0; i < attributes; ++i)
    {
        char text[64];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(name, static_cast<GLuint>(i), sizeof(text), nullptr, &size, &type, text);
        unsigned usage = 0, index = 0;
        const GLint location = glGetAttribLocation(name, text);
        // Built-in inputs such as gl_VertexID have no location and are left out.
        if (location >= 0 && ParseInput(text, usage, index))
            linked->inputs.push_back({location, usage, index});
    }
    linked->vertexF = FindArray(name, "vc");
    linked->vertexI = FindArray(name, "vi");
    linked->vertexB = FindArray(name, "vb");
    linked->pixelF = FindArray(name, "pc");
    linked->pixelI = FindArray(name, "pi");
    linked->pixelB = FindArray(name, "pb");
    linked->pixelOffset = glGetUniformLocation(name, "qd3d_PixelOffset");
    linked->alphaTest = glGetUniformLocation(name, "qd3d_AlphaTest");

    // Every sampler gets its own unit: the device's slot number.
    cache.UseProgram(name);
    // glUniform1i writes to the current program, hence UseProgram first. Slots 0 to 15 are s0 to
    // s15 and slots 17 to 20 are vs0 to vs3, so vs1 reads unit 18 and sets bit 18; slot 16 has no
    // sampler.
    for (int slot = 0; slot < 21; ++slot)
    {
        const std::string sampler = slot < 16 ? "s" + std::to_string(slot) : "vs" + std::to_string(slot - 17);
        if (slot == 16)
            continue;
        const GLint location = glGetUniformLocation(name, sampler.c_str());
        if (location >= 0)
        {
            glUniform1i(location, slot);
            linked->samplers |= 1u << slot;
        }
    }
    return linked;
}
