// Every effect the engine repository ships (the content folder's global
// effect and shaders, each with every choice of the lines its "//! if"
// blocks keep) compiles and is created on the real device, so that each of
// its GLSL programs compiles: a shader that loads only when it first
// draws (the shadow passes, for instance) must not fail then.
#include "D3D9Fixture.h"

#include "platform/d3d9/D3DX9Effect.h"
#include "tools/effect-compiler/TEffectSource.h"
#include "tools/effect-compiler/TEffectSourceLines.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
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

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<uint8_t> Compiled(const std::string& source, const std::string& what)
{
    D3DXEffectFormat::TEffect compiled;
    TEffectSourceError error;
    EXPECT_TRUE(CompileEffectSource(source, compiled, error)) << what << ":" << error.line << ": " << error.text;
    return D3DXEffectFormat::Write(compiled);
}

std::vector<uint8_t> CompiledContent(const fs::path& path)
{
    return Compiled(ReadText(path), path.string());
}

// Every selection of the source's "//! if" words (each held or not), each
// distinct selection once, with the words it holds.
std::vector<std::pair<std::string, std::string>> Selections(const std::string& source)
{
    const std::vector<std::string> words = EffectConditionWords(source);
    std::vector<std::pair<std::string, std::string>> selections;
    std::set<std::string> seen;
    for (uint32_t held = 0; held < (1u << words.size()); ++held)
    {
        std::string named;
        for (size_t w = 0; w < words.size(); ++w)
            if (held & (1u << w))
                named += " " + words[w];
        const std::string selected = SelectEffectLines(source, [&](const std::string& word) {
            const size_t w = static_cast<size_t>(std::find(words.begin(), words.end(), word) - words.begin());
            return (held & (1u << w)) != 0;
        });
        if (seen.insert(selected).second)
            selections.emplace_back(selected, named);
    }
    return selections;
}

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
        const std::string source = ReadText(path);
        ASSERT_LE(EffectConditionWords(source).size(), 8u) << path;
        // Each variant's kept lines make an effect of their own.
        for (const auto& [selected, held] : Selections(source))
        {
            const std::string what = path.string() + " (holding:" + held + ")";
            const std::vector<uint8_t> bytes = Compiled(selected, what);
            ID3DXEffect* effect = nullptr;
            ID3DXBuffer* errors = nullptr;
            EXPECT_EQ(D3DXCreateEffectEx(device, bytes.data(), static_cast<UINT>(bytes.size()), nullptr, nullptr,
                                         nullptr, D3DXFX_NOT_CLONEABLE, pool, &effect, &errors),
                      D3D_OK)
                << what << ": " << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "(no text)");
            if (errors)
                errors->Release();
            if (effect)
                effect->Release();
        }
    }
    pool->Release();
}

// The projection pass over a one-pixel "Position" target (view depth 5)
// and a one-texel shadow map: the light's channel of the mask gets how much
// the pixel lies in shadow, added to what is there; pixels outside the
// pass's depth range or beside the map are left alone.
TEST_F(ShippedEffectsTest, ShadowProjectionWritesTheLightsShadowIntoItsChannel)
{
    const std::vector<uint8_t> bytes = CompiledContent(fs::path(QUELLARY_CONTENT_PATH) / "shaders" /
                                                       "Shader_shadow_projection.fx");
    ID3DXEffect* effect = nullptr;
    ASSERT_EQ(D3DXCreateEffectEx(device, bytes.data(), static_cast<UINT>(bytes.size()), nullptr, nullptr, nullptr,
                                 D3DXFX_NOT_CLONEABLE, nullptr, &effect, nullptr),
              D3D_OK);

    auto floatTexture = [&](D3DFORMAT format, const float* values, size_t count) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(1, 1, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        std::memcpy(locked.pBits, values, count * sizeof(float));
        texture->UnlockRect(0);
        return Keep(texture);
    };
    const float position[4] = {0.0f, 0.0f, 5.0f, 1.0f};
    effect->SetTexture(effect->GetParameterByName(nullptr, "Color0"),
                       floatTexture(D3DFMT_A32B32G32R32F, position, 4));
    const D3DXVECTOR4 screen[3] = {{1, 0, 1, 0}, {1, 0, 1, 0}, {0, 0, 0, 0}};
    effect->SetVectorArray(effect->GetParameterByName(nullptr, "TScreenMatrix"), screen, 3);

    struct TQuadVertex
    {
        float x, y, z, w, u, v;
    };
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    Keep(declaration);
    const TQuadVertex quad[6] = {{-0.5f, 0.5f, 0.5f, 1, 0, 0},  {0.5f, 0.5f, 0.5f, 1, 1, 0},
                                 {-0.5f, -0.5f, 0.5f, 1, 0, 1}, {0.5f, 0.5f, 0.5f, 1, 1, 0},
                                 {0.5f, -0.5f, 0.5f, 1, 1, 1},  {-0.5f, -0.5f, 0.5f, 1, 0, 1}};
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof(quad), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr),
              D3D_OK);
    Keep(buffer);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, quad, sizeof(quad));
    buffer->Unlock();

    struct Case
    {
        const char* what;
        float stored;   // the map's depth
        D3DXVECTOR4 range;
        float noMap;
        float mapX;     // where the pixel lands across the map
        int red;
    };
    const Case cases[] = {
        {"a nearer caster shadows the pixel", 0.3f, {0, 100, 1000, 2000}, 0.0f, 0.5f, 255},
        {"a farther caster leaves it open", 0.8f, {0, 100, 1000, 2000}, 0.0f, 0.5f, 0},
        {"the rest of the range is open without a map", 0.3f, {0, 100, 1000, 2000}, 1.0f, 0.5f, 0},
        {"past the fade end the shadow is gone", 0.3f, {0, 100, 1.0f, 2.0f}, 0.0f, 0.5f, 0},
        {"beside the map the pixel is open", 0.3f, {0, 100, 1000, 2000}, 0.0f, 1.5f, 0},
        {"outside the pass's range nothing is written", 0.3f, {10, 20, 1000, 2000}, 0.0f, 0.5f, 0},
    };
    for (const Case& test : cases)
    {
        effect->SetTexture(effect->GetParameterByName(nullptr, "Mask0"), floatTexture(D3DFMT_R32F, &test.stored, 1));
        // View position to map space: (mapX, 0.5) and depth z / 10.
        const D3DXMATRIX projection = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.1f, 0, test.mapX, 0.5f, 0, 1};
        effect->SetMatrix(effect->GetParameterByName(nullptr, "TShadowProjection"), &projection);
        // Channel red; range; (bias, 0, 1 / map width, no map); filter.
        const D3DXVECTOR4 parameters[8] = {{0, 0, 0, 1},          {0, 0, 1, 1}, {1, 0, 0, 0},  test.range,
                                           {0.01f, 0, 1, test.noMap}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 0.5f, 0, 1}};
        effect->SetVectorArray(effect->GetParameterByName(nullptr, "TShadowParameters"), parameters, 8);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF400000, 1.0f, 0);
        device->SetVertexDeclaration(declaration);
        device->SetStreamSource(0, buffer, 0, sizeof(TQuadVertex));
        device->BeginScene();
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
        ASSERT_EQ(effect->BeginPass(0), D3D_OK);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
        effect->EndPass();
        effect->End();
        device->EndScene();
        const std::vector<uint32_t> pixels = ReadBack();
        ASSERT_FALSE(pixels.empty());
        // Added to the cleared red of 0x40, saturating.
        const int expected = std::min(255, 0x40 + test.red);
        EXPECT_EQ(static_cast<int>((pixels[pixels.size() / 2] >> 16) & 0xFF), expected) << test.what;
    }
    effect->Release();
}

} // namespace
