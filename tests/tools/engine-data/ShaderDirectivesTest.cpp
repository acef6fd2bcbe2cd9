// A shader source's define sets and its lines kept per define or texture
// slot: the variants they give, the effects those share, and the errors of
// badly formed directives.
#include "TemporaryFolder.h"

#include "directx/render/materials/TDxShader.h"
#include "engine/render/meshes/TVertexFormat.h"
#include "tools/content/ShaderContent.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Two passes' worth of directives around a minimal effect: a state kept for
// DFirst, a pixel line kept for masks with slot 0.
const std::string Source = R"(//! vertex default
//! textures 0 1
//! define DFirst=1
//! define DSecond=2 DFirst=1
technique defaultshader
{
    pass p0
    {
//! if DFirst
        state ZEnable = 0
//! endif
        vertex <<<
        void main() { gl_Position = vec4(0.0); }
        >>>
        pixel <<<
        out vec4 COLOR0;
        void main()
        {
//! if Color0
            COLOR0 = vec4(1.0);
//! else
            COLOR0 = vec4(0.0);
//! endif
        }
        >>>
    }
}
)";

class ShaderDirectivesTest : public ::testing::Test
{
protected:
    bool CompileText(const std::string& text, TShaderSource& shader, TContentError& error)
    {
        const std::string path = (folder.Path() / "Shader_test.fx").string();
        std::ofstream(path) << text;
        return CompileShaderSource(path, formats, shader, error);
    }
    TemporaryFolder folder;
    TVertexFormats formats;
};

TEST_F(ShaderDirectivesTest, EachDefineSetAndMaskGetsAVariantAndTheSameKeptLinesShareAnEffect)
{
    TShaderSource shader;
    TContentError error;
    ASSERT_TRUE(CompileText(Source, shader, error)) << error.Format();
    // The engine's own define keys for the two sets.
    TDxShader first;
    first.SetDefine(TName("DFirst", 1), TName("1", 1));
    TDxShader both = first;
    both.SetDefine(TName("DSecond", 1), TName("2", 1));
    const TName keys[3] = {TName(), first.GetVariantKey(), both.GetVariantKey()};

    ASSERT_EQ(shader.variants.size(), 6u);
    for (size_t v = 0; v < 6; ++v)
    {
        const TDxShaderProgramData& variant = shader.variants[v];
        EXPECT_EQ(variant.vertex, TVertexFormat::GetDefault().key) << v;
        EXPECT_EQ(variant.define, keys[v / 2]) << v;
        EXPECT_EQ(variant.textureMask, v % 2) << v;
    }
    // No defines and DFirst keep different states, masks 0 and 1 different
    // pixel lines: four effects, one after the other. DSecond keeps what
    // DFirst keeps and shares its effects by their variants' indices.
    uint32_t end = 0;
    for (size_t v = 0; v < 4; ++v)
    {
        EXPECT_EQ(shader.variants[v].effect, end) << v;
        EXPECT_GT(shader.variants[v].size, 0u) << v;
        end += shader.variants[v].size;
    }
    EXPECT_EQ(end, shader.effect.size());
    for (size_t v = 4; v < 6; ++v)
    {
        EXPECT_EQ(shader.variants[v].size, 0u) << v;
        EXPECT_EQ(shader.variants[v].effect, v - 2) << v;
    }
}

TEST_F(ShaderDirectivesTest, BadlyFormedDirectivesAreReportedWithTheirLines)
{
    const std::string effect =
        "technique defaultshader\n{\n    pass p0\n    {\n        vertex <<<\n"
        "        void main() { gl_Position = vec4(0.0); }\n        >>>\n        pixel <<<\n"
        "        out vec4 COLOR0;\n        void main() { COLOR0 = vec4(1.0); }\n        >>>\n    }\n}\n";
    struct TCase
    {
        std::string directives;
        int line;
        std::string text;
    };
    const TCase cases[] = {
        {"//! define DFirst\n", 1, "a define is NAME=VALUE"},
        {"//! define DFirst=1\n//! define DFirst=1\n", 2, "the define set 'DFirst=1|' is declared twice"},
        {"//! else\n", 1, "'else' without 'if'"},
        {"//! if DFirst\n", 0, "an 'if' without 'endif'"},
        {"//! unless DFirst\n", 1,
         "a directive is '//! vertex NAME ...', '//! textures MASK ...', '//! define NAME=VALUE ...', "
         "'//! if NAME', '//! else' or '//! endif'"},
    };
    for (const TCase& c : cases)
    {
        TShaderSource shader;
        TContentError error;
        EXPECT_FALSE(CompileText(c.directives + effect, shader, error)) << c.directives;
        EXPECT_EQ(error.line, c.line) << c.directives;
        EXPECT_EQ(error.text, c.text) << c.directives;
    }
}

} // namespace
