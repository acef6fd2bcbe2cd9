// Shaders in cluster images: saved with the global parameter table and the
// global effect, loaded from a repository in place, and drawn through.
#include "ClusterImage.h"
#include "directx/render/DxShaderDrawFixture.h"

#include "RepositoryBuilder.h"
#include "core/cluster/TCluster.h"
#include "core/stream/TMemoryStream.h"
#include "engine/system/resources/TResourceManager.h"

#include <cstring>

namespace {

class TDxShaderClusterTest : public TDxShaderDrawTest
{
protected:
    static constexpr int32_t Id = 0x35;

    void SetUp() override
    {
        TDxShaderDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        g_Cluster->__BuildTypeTable();
        previousResources = g_ResourceManager;
        resources = TrackedNew<TResourceManager>();
        g_ResourceManager = resources;
        // This manager's arrays and blocks travel in the registry's images.
        shaders = std::make_unique<TDxShaderManager>();
        shaders->SetDevice(device, filter.get());
        shaders->BeginManager();
    }

    void TearDown() override
    {
        if (resources)
        {
            g_Cluster->__Unload();
            resources->GetLoader().Shutdown();
            // The manager leaves the device's listeners, which outlive it.
            shaders->EndManager();
            shaders.reset();
            TrackedDelete(resources);
            g_ResourceManager = previousResources;
            TrackedDelete(g_Cluster);
            g_Cluster = previousCluster;
        }
        TDxShaderDrawTest::TearDown();
    }

    // The saved image of the shaders, their variant records and the blocks.
    std::vector<uint8_t> Save()
    {
        shaders->WriteBlocks(true);
        return SaveClusterImage({shaders.get(), shaders->GetVariantArray()});
    }

    TCluster* previousCluster = nullptr;
    TResourceManager* resources = nullptr;
    TResourceManager* previousResources = nullptr;
    std::unique_ptr<TDxShaderManager> shaders;
};

TEST_F(TDxShaderClusterTest, SavedShadersLoadInPlaceFromTheirRepositoryAndDraw)
{
    const std::string tint = "parameter shared float4 Tint\n";
    const std::vector<uint8_t> global = Compiled(QuadSource(tint, "Tint"));
    TDxGlobalParameter table[1] = {};
    table[0].key = TName("Tint", 1);
    shaders->SetGlobalParameters(table, 1);
    shaders->SetGlobalEffect(global.data(), static_cast<uint32_t>(global.size()));

    // One shader, two variants whose effects lie in its resource's bytes.
    const std::vector<uint8_t> tinted = Compiled(QuadSource(tint, "Tint"));
    const std::vector<uint8_t> red = Compiled(QuadSource("", "vec4(1.0, 0.0, 0.0, 1.0)"));
    std::vector<uint8_t> bytes = tinted;
    bytes.insert(bytes.end(), red.begin(), red.end());
    RepositoryBuilder builder(Id);
    const uint32_t offset = builder.AddBytes(bytes);
    std::vector<TDxShaderProgramData> records(2);
    for (uint32_t v = 0; v < 2; ++v)
    {
        records[v].vertex = format.key;
        records[v].textureMask = v;
        records[v].effect = v == 0 ? 0 : static_cast<uint32_t>(tinted.size());
        records[v].size = static_cast<uint32_t>(v == 0 ? tinted.size() : red.size());
    }
    ASSERT_EQ(shaders->SetVariantRecords(records.data(), 2), 0);
    auto* made = static_cast<TDxShader*>(shaders->CreateShader(TName("saved", 1)));
    made->SetVariants(records.data(), 2);
    made->repositoryId = Id;
    made->offset = offset;
    made->size = static_cast<uint32_t>(bytes.size());

    // The running program never writes its blocks back; a data tool does.
    const void* block = nullptr;
    int32_t blockSize = 0;
    EXPECT_EQ(shaders->GetBlock(0, &block, &blockSize), 1);
    builder.SetClusterImage(Save()).Write("shaders.data");

    // Nothing of the saving side is left but the file.
    shaders->SetArray(TShader::TypeId, nullptr, 0);
    shaders->SetVariantRecords(nullptr, 0);
    shaders->SetGlobalParameters(nullptr, 0);
    shaders->SetGlobalEffect(nullptr, 0);
    records.assign(2, TDxShaderProgramData{});
    ASSERT_EQ(resources->LoadRepository("shaders.data", 0), 0);
    resources->BeginManager();

    ASSERT_EQ(shaders->GetShaderCount(), 1);
    auto* loaded = static_cast<TDxShader*>(shaders->FindShader(TName("saved")));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetVariantCount(), 2);
    EXPECT_EQ(loaded->GetVariants()[1].size, red.size());
    EXPECT_EQ(loaded->GetProgramCount(), 0);
    EXPECT_EQ(shaders->GetDataSize(), static_cast<int>(global.size() + 4 + sizeof(TDxGlobalParameter)));
    ASSERT_NE(shaders->GetGlobalEffect(), nullptr);

    const int freePrograms = shaders->GetFreeProgramCount();
    EXPECT_EQ(loaded->Request(), 0);
    EXPECT_EQ(shaders->GetFreeProgramCount(), freePrograms - 2);
    // The shared tint set through the global table reaches the variant.
    const float blue[4] = {0, 0, 1, 1};
    shaders->FindGlobalParameter(TName("Tint"))->SetVector(blue);
    EXPECT_EQ(Draw(loaded), 0x0000FFu);
    TMaterial material;
    material.textureMask = 1;
    EXPECT_EQ(Draw(loaded, &material), 0xFF0000u);

    // Unloading the cluster gives the programs back.
    g_Cluster->__Unload();
    EXPECT_EQ(shaders->GetShaderCount(), 0);
    EXPECT_EQ(shaders->GetFreeProgramCount(), freePrograms);
}

TEST_F(TDxShaderClusterTest, ImageWithVariantsOutsideTheVariantArrayIsRefused)
{
    std::vector<TDxShaderProgramData> records(2);
    ASSERT_EQ(shaders->SetVariantRecords(records.data(), 2), 0);
    auto* made = static_cast<TDxShader*>(shaders->CreateShader(TName("stray", 1)));
    made->SetVariants(records.data(), 2);
    std::vector<uint8_t> image = Save();
    // Two arrays, the shaders first: the first shader's variant count.
    const size_t shadersStart = (TCluster::HeaderSize + 2 * 8 + 15) / 16 * 16;
    const size_t at = shadersStart + offsetof(TDxShader, variants) + sizeof(int32_t);
    int32_t count = 0;
    std::memcpy(&count, image.data() + at, 4);
    ASSERT_EQ(count, 2);
    const int32_t three = 3;
    std::memcpy(image.data() + at, &three, 4);
    EXPECT_EQ(g_Cluster->Load(image.data(), image.size(), 0), 1);
    EXPECT_EQ(LogLines("pass the end of type 0x22").size(), 1u);
}

TEST_F(TDxShaderClusterTest, LoadedShaderWithImpossibleCountsIsLoggedAndEmptied)
{
    shaders->CreateShader(TName("counted", 1));
    std::vector<uint8_t> image = Save();
    const size_t shadersStart = (TCluster::HeaderSize + 2 * 8 + 15) / 16 * 16;
    const int32_t tooMany = TDxShader::MaxLocalParameters + 1;
    std::memcpy(image.data() + shadersStart + offsetof(TDxShader, parameterCount), &tooMany, 4);
    ASSERT_EQ(g_Cluster->Load(image.data(), image.size(), 0), 0);
    ASSERT_EQ(shaders->GetShaderCount(), 1);
    EXPECT_EQ(shaders->GetShader(0)->GetParameterCount(), 0);
    EXPECT_EQ(shaders->GetShader(0)->GetParameter(16), nullptr);
    EXPECT_EQ(LogLines("TDxShaderManager::SetArray(): error: shader #0: 17 parameters and 0 defines; both dropped")
                  .size(),
              1u);
    // The shaders lie in the image, which goes with the test.
    g_Cluster->__Unload();
}

} // namespace
