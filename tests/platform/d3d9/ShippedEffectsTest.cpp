// Every effect the engine repository ships (the content folder's global
// effect and shaders) compiles and is created on the real device, so that
// each of its GLSL programs compiles: a shader that loads only when it first
// draws (the shadow passes, for instance) must not fail then.
#include "D3D9Fixture.h"

#include "platform/d3d9/D3DX9Effect.h"
#include "tools/effect-compiler/TEffectSource.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> ShippedEffects()
{
    const fs::path content(QUELLARY_CONTENT_PATH);
    std::vector<fs::path> paths = {content / "global.fx"};
    for (const fs::directory_entry& entry : fs::directory_iterator(content / "shaders"))
        if (entry.path().extension() == ".fx")
            paths.push_back(entry.path());
    return paths;
}

using ShippedEffectsTest = D3D9Test;

TEST_F(ShippedEffectsTest, EveryShippedEffectIsCreatedOnTheDevice)
{
    const std::vector<fs::path> paths = ShippedEffects();
    std::vector<std::string> names;
    for (const fs::path& path : paths)
        names.push_back(path.stem().string());
    for (const char* shadow : {"Shader_shadow_buffer", "Shader_shadow_projection", "Shader_imposter_shadow"})
        EXPECT_NE(std::find(names.begin(), names.end(), shadow), names.end()) << shadow;

    ID3DXEffectPool* pool = nullptr;
    ASSERT_EQ(D3DXCreateEffectPool(&pool), D3D_OK);
    for (const fs::path& path : paths)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        D3DXEffectFormat::TEffect compiled;
        TEffectSourceError error;
        ASSERT_TRUE(CompileEffectSource(text.str(), compiled, error)) << path << ":" << error.line << ": " << error.text;
        const std::vector<uint8_t> bytes = D3DXEffectFormat::Write(compiled);
        ID3DXEffect* effect = nullptr;
        ID3DXBuffer* errors = nullptr;
        EXPECT_EQ(D3DXCreateEffectEx(device, bytes.data(), static_cast<UINT>(bytes.size()), nullptr, nullptr, nullptr,
                                     D3DXFX_NOT_CLONEABLE, pool, &effect, &errors),
                  D3D_OK)
            << path << ": " << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "(no text)");
        if (errors)
            errors->Release();
        if (effect)
            effect->Release();
    }
    pool->Release();
}

} // namespace
