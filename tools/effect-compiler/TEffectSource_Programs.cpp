// Register and sampler assignment: which parameters each program reads,
// where they go, and the prologue that declares and names them.
#include "tools/effect-compiler/TEffectSourceParts.h"

#include <cctype>
#include <set>

using namespace D3DXEffectFormat;

namespace {

[[noreturn]] void Fail(int line, const std::string& text) { EffectSourceFail(line, text); }

// Identifiers a program's text uses, outside comments.
std::set<std::string> Identifiers(const std::string& text)
{
    // The set also holds keywords and member names; that does not matter, since AssignRegisters
    // only looks up parameter names in it.
    std::set<std::string> found;
    size_t i = 0;
    while (i < text.size())
    {
        if (text.compare(i, 2, "//") == 0)
        {
            // Stops on the line break, which the next round passes over; a comment on the last
            // line ends the search.
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
        }
        else if (text.compare(i, 2, "/*") == 0)
        {
            i = text.find("*/", i + 2);
            if (i == std::string::npos)
                break;
            i += 2;
        }
        else if (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_')
        {
            size_t end = i;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            found.insert(text.substr(i, end - i));
            i = end;
        }
        else if (std::isdigit(static_cast<unsigned char>(text[i])))
        {
            // Takes a number with its letters, so that the f of 1.0f or the xFF of 0xFF is not
            // found as an identifier.
            while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '.'))
                ++i;
        }
        else
            ++i;
    }
    return found;
}

// Indexed by the column count, 1 to 4. Four columns fill the register, so no swizzle is needed.
const char* const swizzles[] = {"", ".x", ".xy", ".xyz", ""};

std::string Register(const std::string& array, const std::string& index) { return array + "[" + index + "]"; }

// GLSL that reads one element of a parameter whose element starts at the
// register expression base.
std::string ElementExpression(const TParameter& parameter, const std::string& array, const std::string& base)
{
    // Integer registers are declared as ivec4 and hold the scalar in x; boolean registers are
    // plain bool and need no swizzle.
    if (parameter.type != TypeFloat)
        return Register(array, base) + (parameter.type == TypeInt ? ".x" : "");
    if (parameter.parameterClass != ClassMatrixRows)
        return Register(array, base) + swizzles[parameter.columns];
    // Each register holds a row; GLSL builds matrices from columns, so the
    // matrix reads transposed and `M * v` is the row vector v times M.
    std::string type = parameter.rows == parameter.columns
                           ? "mat" + std::to_string(parameter.rows)
                           : "mat" + std::to_string(parameter.rows) + "x" + std::to_string(parameter.columns);
    // A float3x3 at base 4 becomes mat3(vc[4 + 0].xyz, vc[4 + 1].xyz, vc[4 + 2].xyz). In GLSL
    // mat4x3 has 4 columns of 3, so a parameter of 4 rows and 3 columns uses its numbers in the
    // same order.
    std::string expression = type + "(";
    for (uint32_t row = 0; row < parameter.rows; ++row)
        expression += (row ? ", " : "") + Register(array, base + " + " + std::to_string(row)) +
                      swizzles[parameter.columns];
    return expression + ")";
}

// The return type of an array parameter's function; it must match what ElementExpression builds
// for the same parameter.
std::string GlslType(const TParameter& parameter)
{
    if (parameter.type == TypeBool)
        return "bool";
    if (parameter.type == TypeInt)
        return "int";
    if (parameter.parameterClass == ClassMatrixRows)
        return parameter.rows == parameter.columns
                   ? "mat" + std::to_string(parameter.rows)
                   : "mat" + std::to_string(parameter.rows) + "x" + std::to_string(parameter.columns);
    return parameter.columns == 1 ? "float" : "vec" + std::to_string(parameter.columns);
}

const char* SamplerType(ParameterType type)
{
    return type == TypeTextureCube ? "samplerCube" : type == TypeTexture3D ? "sampler3D" : "sampler2D";
}

std::string Prologue(const std::string& declarations, const std::string& text)
{
    // A #version line stays first.
    const std::string trimmed = Trim(text);
    if (trimmed.rfind("#version", 0) == 0)
    {
        const size_t start = text.find("#version");
        const size_t end = text.find('\n', start);
        return text.substr(0, end + 1) + declarations + "#line 2\n" + text.substr(end + 1);
    }
    // The #line directive keeps the prologue out of the count, so compiler messages give lines of
    // the program itself.
    return "#version 330 core\n" + declarations + "#line 1\n" + text;
}

} // namespace

// Runs once per pass, after all its lines are read. Parameters are walked in the order of the
// effect, not of their use in the text, so registers do not change when a program's lines are
// moved about.
void AssignRegisters(const TEffect& effect, TPassSource& source)
{
    TPass& pass = source.pass;
    // Samplers named in 'texture' lines are taken first.
    std::set<uint32_t> takenSamplers;
    for (const auto& [name, sampler] : source.textureSamplers)
        takenSamplers.insert(sampler);
    for (int stage = 0; stage < 2; ++stage)
    {
        const bool vertex = stage == 0;
        TProgramSource& program = vertex ? source.vertex : source.pixel;
        // Parameters that a program does not mention take no register in it.
        const std::set<std::string> used = Identifiers(program.text);
        const RegisterSet sets[3] = {vertex ? VertexFloat : PixelFloat, vertex ? VertexInt : PixelInt,
                                     vertex ? VertexBool : PixelBool};
        const char* const arrays[3] = {vertex ? "vc" : "pc", vertex ? "vi" : "pi", vertex ? "vb" : "pb"};
        const char* const arrayTypes[3] = {"vec4", "ivec4", "bool"};
        // The next free register of each set: float, integer, boolean. The counts start again for
        // each stage, as vertex and pixel programs have sets of their own.
        uint32_t next[3] = {0, 0, 0};
        std::string names;
        std::string samplers;
        for (size_t p = 0; p < effect.parameters.size(); ++p)
        {
            const TParameter& parameter = effect.parameters[p];
            if (!used.count(parameter.name))
                continue;
            if (IsTexture(parameter.type))
            {
                uint32_t sampler;
                auto named = source.textureSamplers.find(parameter.name);
                if (named != source.textureSamplers.end())
                {
                    sampler = named->second;
                    // The two sides differ when a vertex program reads a texture set on 0 to 15,
                    // or a pixel program one set on 257 to 260.
                    if (vertex != (sampler >= 257))
                        Fail(program.line, "pass '" + pass.name + "': texture '" + parameter.name +
                                               "' is read by a " + (vertex ? "vertex" : "pixel") +
                                               " program but set on sampler " + std::to_string(sampler));
                }
                else
                {
                    // Takes the lowest free sampler of the stage: with 0 and 2 named in 'texture'
                    // lines, the first unnamed texture of a pixel program gets 1 and the second 3.
                    // A texture read by both programs gets a sampler in each.
                    sampler = vertex ? 257 : 0;
                    while (takenSamplers.count(sampler))
                        ++sampler;
                    if (sampler >= (vertex ? 261u : 16u))
                        Fail(program.line, "pass '" + pass.name + "': the " + (vertex ? "vertex" : "pixel") +
                                               " program reads more textures than it has samplers");
                    takenSamplers.insert(sampler);
                }
                const std::string samplerName =
                    vertex ? "vs" + std::to_string(sampler - 257) : "s" + std::to_string(sampler);
                samplers += "uniform " + std::string(SamplerType(parameter.type)) + " " + samplerName + ";\n";
                names += "#define " + parameter.name + " " + samplerName + "\n";
                // The value of a texture state is the parameter's index in the effect.
                pass.states.push_back({TextureState, sampler, 0, static_cast<uint32_t>(p)});
                continue;
            }
            const int set = parameter.type == TypeFloat ? 0 : parameter.type == TypeInt ? 1 : 2;
            const uint32_t perElement = RegistersPerElement(parameter);
            const uint32_t count = perElement * (parameter.elements ? parameter.elements : 1);
            // Compared with what is left rather than by adding to next, which this check keeps
            // from passing the limit, so the subtraction cannot wrap.
            if (count > RegisterLimit[sets[set]] - next[set])
                Fail(program.line, "pass '" + pass.name + "': the " + (vertex ? "vertex" : "pixel") +
                                       " program's parameters need more than " +
                                       std::to_string(RegisterLimit[sets[set]]) + " " + arrays[set] + " registers");
            const uint32_t first = next[set];
            next[set] += count;
            // Records where the parameter's value goes: if the first float parameter takes 4
            // registers it has 0 to 3, and the next begins at 4.
            pass.bindings.push_back({static_cast<uint32_t>(p), sets[set], first, count});
            // A float3 named sun at register 5 gives "#define sun vc[5].xyz". An array becomes a
            // function, so a program writes lights(i) for element i, and the generated index is
            // the first register plus i times the registers per element.
            if (parameter.elements == 0)
                names += "#define " + parameter.name + " " +
                         ElementExpression(parameter, arrays[set], std::to_string(first)) + "\n";
            else
                names += GlslType(parameter) + " " + parameter.name + "(int i) { return " +
                         ElementExpression(parameter, arrays[set],
                                           "(" + std::to_string(first) + " + i * " + std::to_string(perElement) +
                                               ")") +
                         "; }\n";
        }
        // Named textures that this program does not read still get their state. The sampler's
        // range picks the stage, so each is added in one round of the loop only.
        for (const auto& [name, sampler] : source.textureSamplers)
            if (!used.count(name) && vertex == (sampler >= 257))
                pass.states.push_back({TextureState, sampler, 0, static_cast<uint32_t>(FindParameter(effect, name))});
        std::string declarations;
        // Only sets in use are declared, each just as long as the registers given out.
        for (int set = 0; set < 3; ++set)
            if (next[set])
                declarations += "uniform " + std::string(arrayTypes[set]) + " " + arrays[set] + "[" +
                                std::to_string(next[set]) + "];\n";
        // The uniforms come first, since the functions in names read the register arrays and GLSL
        // needs them declared before use.
        declarations += samplers + names;
        (vertex ? pass.vertex : pass.pixel) = Prologue(declarations, program.text);
    }
}

