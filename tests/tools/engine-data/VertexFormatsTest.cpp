// The shipped vertex formats give the keys of the formats the engine draws
// with, so that the variants shaders declare for them are found; a shader
// names the engine's default format "default".
#include "TemporaryFolder.h"

#include "engine/render/imposters/ImposterQuad.h"
#include "engine/render/meshes/TVertexFormat.h"
#include "tools/content/ShaderContent.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

TEST(VertexFormatsTest, ShippedFormatsHaveTheEnginesKeys)
{
    TVertexFormats formats;
    TContentError error;
    // The shipped file is read in place, so editing a format there without changing the engine's
    // counterpart fails this test.
    ASSERT_TRUE(ReadVertexFormats(std::string(QUELLARY_CONTENT_PATH) + "/vertex-formats.txt", formats, error))
        << error.text;
    TVertexFormat canvas;
    TVertexFormat::SetPosTexCoordColor(&canvas);
    // The count is checked first because operator[] would quietly add an empty format for a
    // missing name.
    ASSERT_EQ(formats.count("canvas"), 1u);
    // Keys are compared as text: STREQ looks at the characters and not at the pointers.
    EXPECT_STREQ(formats["canvas"].key.asChar(), canvas.key.asChar());
    ASSERT_EQ(formats.count("imposter"), 1u);
    EXPECT_STREQ(formats["imposter"].key.asChar(), ImposterVertexFormat().key.asChar());
    EXPECT_EQ(formats["imposter"].stride, 16);
}

TEST(VertexFormatsTest, DefaultNamesTheEnginesDefaultFormatAndIsReserved)
{
    TemporaryFolder folder;
    const std::string formatsPath = (folder.Path() / "vertex-formats.txt").string();
    // The element is well formed, the same one the "flat" format of the shader tests uses, so the
    // name alone is the reason for the refusal.
    std::ofstream(formatsPath) << "default __Pos 1 3 0\n";
    TVertexFormats formats;
    TContentError error;
    EXPECT_FALSE(ReadVertexFormats(formatsPath, formats, error));
    EXPECT_EQ(error.text, "'default' is the engine's default vertex format");

    const std::string shaderPath = (folder.Path() / "Shader_test.fx").string();
    std::ofstream(shaderPath) << "//! vertex default\n//! textures 0 1\n"
                                 "technique defaultshader\n{\n    pass p0\n    {\n"
                                 "        vertex <<<\n        void main() { gl_Position = vec4(0.0); }\n        >>>\n"
                                 "        pixel <<<\n        out vec4 COLOR0;\n"
                                 "        void main() { COLOR0 = vec4(1.0); }\n        >>>\n    }\n}\n";
    TShaderSource shader;
    // The formats come from the read that just failed, yet "default" resolves: the compiler takes
    // it from the engine and not from a formats file.
    ASSERT_TRUE(CompileShaderSource(shaderPath, formats, shader, error)) << error.text;
    // One format times two masks; both variants must carry the engine's own default key.
    ASSERT_EQ(shader.variants.size(), 2u);
    for (const TDxShaderProgramData& variant : shader.variants)
        EXPECT_EQ(variant.vertex, TVertexFormat::GetDefault().key);
}

} // namespace
