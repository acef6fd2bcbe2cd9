// The terrain settings on the real back end: an effect whose parameter is
// bound to "TTerrainSettingsShd" and outputs its vector 5 paints the frame
// in the loaded block's colour.
#include "DxShippedShaderFixture.h"

#include "directx/render/meshes/TDxDynamicMeshManager.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "qgame/terrain/TTerrainManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const char* const TerrainDeclarations = R"(
parameter float4 TTerrainSettingsShd [ 48 ]
{
    string plugin = "yes"
}
)";

class TTerrainSettingsDrawTest : public DxShippedShaderTest
{
protected:
    void SetUp() override
    {
        DxShippedShaderTest::SetUp();
        if (HasFatalFailure())
            return;
        previousTerrain = g_TerrainManager;
        g_TerrainManager = &terrain;
    }
    void TearDown() override
    {
        g_TerrainManager = previousTerrain;
        DxShippedShaderTest::TearDown();
    }

    // Two triangles over the whole target with the shader; the centre pixel.
    uint32_t Paint(TDxShader* shader)
    {
        TDynamicMeshData* mesh = dynamicMeshes->CreateMeshData(nullptr);
        mesh->SetFormat(6, 0, &format, shader);
        mesh->primitiveKind = TDynamicMeshData::TriangleList;
        auto* vertices = static_cast<float*>(mesh->LockVertices(6));
        // Wound clockwise on the screen: the default culling keeps them.
        const float corners[6][3] = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {1, 1, 0.5f},
                                     {-1, -1, 0.5f}, {1, 1, 0.5f},  {1, -1, 0.5f}};
        std::memcpy(vertices, corners, sizeof(corners));
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        mesh->Draw(6, 0, 1);
        device->EndScene();
        return CentrePixel() & 0xFFFFFFu;
    }

    TTerrainManager terrain;

private:
    TTerrainManager* previousTerrain = nullptr;
};

TEST_F(TTerrainSettingsDrawTest, ABoundEffectShowsTheLoadedVector)
{
    const std::vector<uint8_t> effect = Compiled(QuadSource(TerrainDeclarations, "TTerrainSettingsShd(5)"));
    keptVariants.push_back({Variant(format.key, TName(), 0, effect)});
    TDxShader* shader = Load("terrain", keptVariants.back());

    // Zero before any block; the drawing itself shows in another colour.
    EXPECT_EQ(Paint(shader), 0u);
    EXPECT_EQ(Paint(FlatShader("vec4(1.0)")), 0xFFFFFFu);

    std::vector<TVector> block(TTerrainManager::VectorCount, TVector(1.0f, 1.0f, 1.0f, 1.0f));
    block[5] = TVector(0.25f, 0.5f, 0.75f, 1.0f);
    ASSERT_EQ(terrain.SetBlock(0, block.data(), TTerrainManager::BlockSize), 0);
    const uint32_t pixel = Paint(shader);
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 64, 1);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 128, 1);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 191, 1);
}

} // namespace
