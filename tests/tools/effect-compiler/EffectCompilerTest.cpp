/*
 * Runs the effect compiler as a child program on small sources and checks its exit code, its error
 * text and the file it writes. Sources, outputs and errors.txt all go by bare names in the current
 * folder, so each test makes its TemporaryFolder before anything else. A good source is read back
 * through D3DXEffectFormat and compared field by field; a bad one has to give its exact message
 * and leave no file behind.
 */
#include "TemporaryFolder.h"

#include "platform/d3d9/D3DXEffectFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

using namespace D3DXEffectFormat;

namespace {

struct Outcome
{
    // The exit code, or -1 when the shell that ran the command did not exit normally.
    int status;
    std::string errors;
};

Outcome Compile(const std::string& arguments)
{
    // The shell splits the arguments at spaces, so one string can carry none, one or two of them.
    // The redirection empties errors.txt on each run, so a second call in the same folder reads
    // only its own messages.
    const std::string command = std::string(EFFECT_COMPILER_PATH) + " " + arguments + " 2> errors.txt";
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not the exit code: on Linux an exit with 1 comes back as
    // 256.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile("errors.txt")};
}

// The unnamed stream closes at the end of the statement, so the text is on disk before the
// compiler starts.
void WriteText(const char* name, const std::string& text) { std::ofstream(name) << text; }

// Unused is declared but no program reads it, and Color0 is read by the pixel program without any
// state line in the pass; the test below depends on both.
const char* const goodSource = R"(// a tinted, textured quad
parameter shared float4x4 ViewProjection
parameter float4 Tint = 1, 0.5, 0, 1
parameter int Unused = 7
parameter texture Color0
{
    string rid = "bark"
    int texturesampler = 3
    float weight = 0.25
}

technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state PointSize = 4.0
        sampler 0 MinFilter = 2
        stage 1 ColorOp = 0x3
        vertex <<<
        in vec4 POSITION0;
        void main() { gl_Position = ViewProjection * POSITION0; }
        >>>
        pixel <<<
        out vec4 COLOR0;
        // Unused is named in a comment only
        void main() { COLOR0 = texture(Color0, vec2(0.5)) * Tint; }
        >>>
    }
}
)";

TEST(EffectCompilerTest, GoodSourceCompilesToWhatItSays)
{
    TemporaryFolder folder;
    WriteText("good.fx", goodSource);
    const Outcome outcome = Compile("good.fx good.qefx");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.errors, "");
    const std::string bytes = ReadWholeFile("good.qefx");
    TEffect effect;
    std::string error;
    ASSERT_TRUE(Read(bytes.data(), bytes.size(), effect, error)) << error;

    // Parameters keep their declared order, Unused included: it is number 2, which makes Color0
    // number 3.
    ASSERT_EQ(effect.parameters.size(), 4u);
    const TParameter& matrix = effect.parameters[0];
    EXPECT_EQ(matrix.name, "ViewProjection");
    EXPECT_EQ(matrix.flags, FlagShared);
    EXPECT_EQ(matrix.parameterClass, ClassMatrixRows);
    EXPECT_EQ(matrix.rows * 10 + matrix.columns, 44u);
    EXPECT_TRUE(matrix.value.empty());
    const float tint[4] = {1, 0.5f, 0, 1};
    // Four floats of 4 bytes. The size has to hold before memcmp reads 16 bytes.
    ASSERT_EQ(effect.parameters[1].value.size(), 16u);
    EXPECT_EQ(std::memcmp(effect.parameters[1].value.data(), tint, 16), 0);
    const TParameter& texture = effect.parameters[3];
    EXPECT_EQ(texture.type, TypeTexture);
    ASSERT_EQ(texture.annotations.size(), 3u);
    EXPECT_EQ(texture.annotations[0].text, "bark");
    EXPECT_EQ(texture.annotations[1].intValue, 3);
    // 0.25 has an exact binary form, so plain equality holds.
    EXPECT_EQ(texture.annotations[2].floatValue, 0.25f);

    ASSERT_EQ(effect.techniques.size(), 1u);
    ASSERT_EQ(effect.techniques[0].passes.size(), 1u);
    const TPass& pass = effect.techniques[0].passes[0];
    // Only the parameters the programs read are bound.
    ASSERT_EQ(pass.bindings.size(), 2u);
    EXPECT_EQ(pass.bindings[0].parameter, 0u);
    EXPECT_EQ(pass.bindings[0].set, VertexFloat);
    EXPECT_EQ(pass.bindings[0].firstRegister, 0u);
    // A float4x4 takes four registers and the float4 below one.
    EXPECT_EQ(pass.bindings[0].count, 4u);
    EXPECT_EQ(pass.bindings[1].parameter, 1u);
    EXPECT_EQ(pass.bindings[1].set, PixelFloat);
    EXPECT_EQ(pass.bindings[1].count, 1u);
    ASSERT_EQ(pass.states.size(), 5u);
    // In the order of the pass's lines. PointSize = 4.0 is kept as the bits of the float: 4.0 is
    // 0x40800000. The fifth state has no line of its own in the pass; it comes from the texture
    // the pixel program reads.
    const TState expected[] = {{RenderState, 0, 22, 1},
                               {RenderState, 0, 154, 0x40800000},
                               {SamplerState, 0, 6, 2},
                               {StageState, 1, 1, 3},
                               {TextureState, 0, 0, 3}};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(pass.states[i].kind, expected[i].kind) << i;
        EXPECT_EQ(pass.states[i].index, expected[i].index) << i;
        EXPECT_EQ(pass.states[i].state, expected[i].state) << i;
        EXPECT_EQ(pass.states[i].value, expected[i].value) << i;
    }
    // The first 0 in each index is the binding's first register, the second number the offset
    // within the matrix.
    EXPECT_NE(pass.vertex.find("#define ViewProjection mat4(vc[0 + 0], vc[0 + 1], vc[0 + 2], vc[0 + 3])"),
              std::string::npos)
        << pass.vertex;
    EXPECT_NE(pass.pixel.find("uniform sampler2D s0;\n"), std::string::npos) << pass.pixel;
    EXPECT_EQ(pass.pixel.find("#define Unused"), std::string::npos) << pass.pixel;
}

TEST(EffectCompilerTest, ErrorsNameTheLineExitWithOneAndLeaveNoOutput)
{
    const std::string pass = "technique t\n{\n    pass p\n    {\n";
    const std::string programs = "vertex <<<\nvoid main() {}\n>>>\npixel <<<\nvoid main() {}\n>>>\n";
    struct Case
    {
        std::string source;
        const char* error;
    };
    // Messages are compared whole, line number and final newline included. An effect without a
    // technique has no line to name. A pass without programs is reported at the line that names it
    // (3), not where it closes. Big needs 300 registers, one for each float4, which is past the
    // 256 there are.
    const Case cases[] = {
        {"", "bad.fx: error: the effect has no technique\n"},
        {"parameter float4 A = 1, 2\n", "bad.fx(1): error: parameter 'A' needs 4 values, not 2\n"},
        {"// first\nparameter float5 A\n", "bad.fx(2): error: expected a parameter type\n"},
        {"parameter float A\nparameter int A\n", "bad.fx(2): error: parameter 'A' is declared twice\n"},
        {"parameter texture T = 1\n", "bad.fx(1): error: textures have no default value\n"},
        {"parameter float A\n{\n    vector v = 1\n}\n",
         "bad.fx(3): error: annotations are int, float or string, not 'vector'\n"},
        {"sampler s\n", "bad.fx(1): error: expected 'parameter' or 'technique', found 'sampler'\n"},
        {pass + "state ZEnabled = 1\n", "bad.fx(5): error: unknown render state 'ZEnabled'\n"},
        {pass + "sampler 16 MinFilter = 1\n", "bad.fx(5): error: samplers are 0 to 15 and 257 to 260\n"},
        {pass + "state ZEnable = yes\n", "bad.fx(5): error: 'yes' is not an integer\n"},
        {pass + "vertex <<<\nvoid main() {}\n", "bad.fx(6): error: the vertex program has no '>>>'\n"},
        {pass + "    }\n}\n", "bad.fx(3): error: pass 'p' needs a vertex and a pixel program\n"},
        {pass + programs + "    }\n", "bad.fx(11): error: technique 't' has no '}'\n"},
        {"parameter float4 Big[300]\n" + pass +
             "vertex <<<\nvoid main() { gl_Position = Big(0); }\n>>>\npixel <<<\nvoid main() {}\n>>>\n}\n}\n",
         "bad.fx(7): error: pass 'p': the vertex program's parameters need more than 256 vc registers\n"},
    };
    for (const Case& test : cases)
    {
        TemporaryFolder folder;
        WriteText("bad.fx", test.source);
        // A failed run must also remove what an earlier one left, or a stale effect would pass for
        // the new one.
        WriteText("bad.qefx", "an earlier output");
        const Outcome outcome = Compile("bad.fx bad.qefx");
        EXPECT_EQ(outcome.status, 1) << test.source;
        EXPECT_EQ(outcome.errors, test.error) << test.source;
        EXPECT_FALSE(std::filesystem::exists("bad.qefx")) << test.source;
        EXPECT_FALSE(std::filesystem::exists("bad.qefx.part")) << test.source;
    }
}

// Too few arguments end with 2, a source that cannot be read with 1, like any other error in
// compiling.
TEST(EffectCompilerTest, CommandLineMistakes)
{
    TemporaryFolder folder;
    EXPECT_EQ(Compile("").errors, "usage: effect-compiler SOURCE OUTPUT\n");
    EXPECT_EQ(Compile("one").status, 2);
    const Outcome missing = Compile("missing.fx out.qefx");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.errors, "missing.fx: error: cannot read the file\n");
    EXPECT_FALSE(std::filesystem::exists("out.qefx"));
}

} // namespace
