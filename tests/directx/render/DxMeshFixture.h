#pragma once
// Meshes on the shader fixture's device: a cluster and a resource manager of
// their own (resources are requested through it), flat-colour shaders for a
// float3 position format, and the read-back of the target's quarters.

#include "DxQuadPainter.h"
#include "DxShaderFixture.h"

#include "core/cluster/TCluster.h"
#include "engine/render/meshes/TVertexFormat.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/resources/TResourceThreadLoad.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// A vertex format of the elements {usage, type}; usage indices alternate 0
// and 1.
inline TVertexFormat MeshFormat(std::initializer_list<std::pair<int, int>> elements)
{
    std::vector<TVertexElement> records;
    for (const auto& [usage, type] : elements)
        records.push_back({TName(), usage, type, static_cast<int32_t>(records.size() % 2)});
    TVertexFormat format;
    TVertexFormat::Set(&format, static_cast<int>(records.size()), records.data());
    return format;
}

class DxMeshTest : public DxShaderTest
{
protected:
    void SetUp() override
    {
        DxShaderTest::SetUp();
        if (HasFatalFailure())
            return;
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        previousResources = g_ResourceManager;
        resources = TrackedNew<TResourceManager>();
        g_ResourceManager = resources;
        format = MeshFormat({{1, 3}});
    }
    // Derived fixtures free their meshes first.
    void TearDown() override
    {
        if (resources)
        {
            TrackedDelete(resources);
            g_ResourceManager = previousResources;
            TrackedDelete(g_Cluster);
            g_Cluster = previousCluster;
        }
        DxShaderTest::TearDown();
    }

    // A shader that writes the colour (a GLSL vec4) wherever the position
    // (already in clip space) lands.
    TDxShader* FlatShader(const char* colour)
    {
        const std::vector<uint8_t> effect = Compiled(QuadSource("", colour));
        std::vector<TDxShaderProgramData> variants = {Variant(format.key, TName(), 0, effect)};
        keptVariants.push_back(variants);
        return DxShaderTest::Load(colour, keptVariants.back());
    }

    // The centre pixel of each quarter: upper left, upper right, lower left,
    // lower right.
    std::vector<uint32_t> Quarters()
    {
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = TDxQuadPainter::ReadBack(device, width, height);
        std::vector<uint32_t> found;
        for (int y : {height / 4, 3 * height / 4})
            for (int x : {width / 4, 3 * width / 4})
                found.push_back(pixels[y * width + x]);
        return found;
    }

    TVertexFormat format;
    TResourceManager* resources = nullptr;
    std::vector<std::vector<TDxShaderProgramData>> keptVariants;

private:
    TResourceManager* previousResources = nullptr;
    TCluster* previousCluster = nullptr;
};
