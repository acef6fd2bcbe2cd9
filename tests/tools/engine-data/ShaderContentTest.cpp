// Shader sources whose programs differ between variants: a source that uses
// TEXTURE_MASK or VERTEX_FORMAT_name gets an effect per variant with the
// variant's macros defined; any other source shares one effect.
#include "TemporaryFolder.h"

#include "engine/render/TVertexFormat.h"
#include "platform/d3d9/D3DXEffectFormat.h"
#include "tools/content/ShaderContent.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Wraps the two varying parts in a shader with one technique and one pass. The directives come
// first and must bring their own line ends; the pixel text is a GLSL expression assigned to
// COLOR0, and so the place where a test mentions a macro or leaves it out.
std::string Source(const std::string& directives, const std::string& pixel)
{
    return directives + "technique defaultshader\n{\n    pass p0\n    {\n"
                        "        vertex <<<\n        void main() { gl_Position = vec4(0.0); }\n        >>>\n"
                        "        pixel <<<\n        out vec4 COLOR0;\n        void main() { COLOR0 = " +
           pixel + "; }\n        >>>\n    }\n}\n";
}

class ShaderContentTest : public testing::Test
{
protected:
    // A fatal failure here makes googletest skip the test body, so no test compiles against
    // formats that were not read.
    void SetUp() override
    {
        const std::string formatsPath = (folder.Path() / "vertex-formats.txt").string();
        // One format named "flat" with a single element: name __Pos, usage 1, type 3, usage index
        // 0.
        std::ofstream(formatsPath) << "flat __Pos 1 3 0\n";
        TContentError error;
        ASSERT_TRUE(ReadVertexFormats(formatsPath, formats, error)) << error.Format();
    }

    // Uses EXPECT because the fatal ASSERT macros work only in functions returning void. After a
    // failed compile the caller still gets a shader, so the tests check the number of variants
    // before indexing them.
    TShaderSource Compile(const std::string& text)
    {
        const std::string path = (folder.Path() / "Shader_test.fx").string();
        std::ofstream(path) << text;
        TShaderSource shader;
        TContentError error;
        EXPECT_TRUE(CompileShaderSource(path, formats, shader, error)) << error.Format();
        return shader;
    }

    TemporaryFolder folder;
    // Filled by SetUp; a shader's "//! vertex" line picks from these by name, apart from
    // "default".
    TVertexFormats formats;
};

TEST_F(ShaderContentTest, AVariantMacroGivesEachVariantItsOwnEffectWithTheMacrosDefined)
{
    const TShaderSource shader =
        Compile(Source("//! vertex flat default\n//! textures 0 1\n", "vec4(float(TEXTURE_MASK))"));
    // Two vertex formats times two texture masks.
    ASSERT_EQ(shader.variants.size(), 4u);
    // Where the next effect must start: the end of the one before. Checking each start against it
    // rules out gaps and overlaps.
    uint32_t next = 0;
    for (size_t v = 0; v < shader.variants.size(); ++v)
    {
        const TDxShaderProgramData& variant = shader.variants[v];
        // The effects follow each other in the shader's bytes.
        EXPECT_EQ(variant.effect, next) << v;
        // A size above zero marks a variant with its own effect, and then the effect field is a
        // byte offset. Both checks are fatal because Read is handed this range.
        ASSERT_GT(variant.size, 0u) << v;
        ASSERT_LE(variant.effect + variant.size, shader.effect.size()) << v;
        next = variant.effect + variant.size;
        D3DXEffectFormat::TEffect effect;
        std::string error;
        ASSERT_TRUE(D3DXEffectFormat::Read(shader.effect.data() + variant.effect, variant.size, effect, error))
            << error;
        // A variant keeps only its format's key, so the name is found by comparing with the
        // default key; the one other format declared is "flat".
        const std::string vertexName = variant.vertex == TVertexFormat::GetDefault().key ? "default" : "flat";
        // GLSL wants #version ahead of the defines. For "flat" with mask 1 the text goes on with
        // TEXTURE_MASK 1 and VERTEX_FORMAT_flat 1.
        const std::string defines = "#version 330 core\n#define TEXTURE_MASK " +
                                    std::to_string(variant.textureMask) + "\n#define VERTEX_FORMAT_" + vertexName +
                                    " 1\n";
        const D3DXEffectFormat::TPass& pass = effect.techniques.at(0).passes.at(0);
        // rfind with position 0 can match only at the start, so this is a starts-with test.
        EXPECT_EQ(pass.vertex.rfind(defines, 0), 0u) << pass.vertex;
        EXPECT_EQ(pass.pixel.rfind(defines, 0), 0u) << pass.pixel;
    }
    EXPECT_EQ(next, shader.effect.size());
}

TEST_F(ShaderContentTest, ASourceWithoutThemSharesTheFirstVariantsEffect)
{
    const TShaderSource shader = Compile(Source("//! vertex flat default\n//! textures 0 1\n", "vec4(1.0)"));
    ASSERT_EQ(shader.variants.size(), 4u);
    EXPECT_EQ(shader.variants[0].effect, 0u);
    EXPECT_EQ(shader.variants[0].size, shader.effect.size());
    for (size_t v = 1; v < shader.variants.size(); ++v)
    {
        // With size 0 the effect field is the index of the variant whose effect is shared, here
        // variant 0, and no longer a byte offset.
        EXPECT_EQ(shader.variants[v].effect, 0u) << v;
        EXPECT_EQ(shader.variants[v].size, 0u) << v;
    }
    D3DXEffectFormat::TEffect effect;
    std::string error;
    ASSERT_TRUE(D3DXEffectFormat::Read(shader.effect.data(), shader.effect.size(), effect, error)) << error;
    EXPECT_EQ(effect.techniques.at(0).passes.at(0).pixel.find("#define TEXTURE_MASK"), std::string::npos);
}

} // namespace
