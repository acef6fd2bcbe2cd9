// Every shader the engine repository ships loads on the real device with an
// effect for each of its variants, so that each variant's programs (those
// made per texture mask and vertex format too) compile before a draw needs
// them.
#include "DxShippedShaderFixture.h"

#include <filesystem>
#include <string>

namespace {

using TDxShippedShadersTest = DxShippedShaderTest;

TEST_F(TDxShippedShadersTest, EveryVariantOfEveryShippedShaderHasAnEffectOnTheDevice)
{
    int shaders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ContentPath("shaders")))
    {
        if (entry.path().extension() != ".fx")
            continue;
        const std::string name = entry.path().stem().string();
        TDxShader* shader = Shader(name.c_str());
        ASSERT_NE(shader, nullptr) << name;
        ASSERT_GT(shader->GetVariantCount(), 0) << name;
        EXPECT_EQ(shader->GetEffectCount(), shader->GetVariantCount()) << name;
        for (int i = 0; i < shader->GetEffectCount(); ++i)
            EXPECT_NE(shader->GetEffect(i), nullptr) << name << " variant " << i;
        ++shaders;
    }
    EXPECT_GE(shaders, 1);
    EXPECT_EQ(LogLines("D3DXCreateEffectEx"), std::vector<std::string>{});
}

} // namespace
