// First inputs for the vegetation: an image of the vegetation manager's
// block, areas, clusters, proxies and prop-data records as a level carries
// them (cluster image target), and a block with a cluster's packed
// instances as the content library writes them (vegetation cluster target).
#include "core/cluster/TCluster.h"
#include "core/stream/TMemoryStream.h"
#include "engine/render/imposters/ImposterQuad.h"
#include "qgame/vegetation/TVegetationManager.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// 64 instances on a square of 8 x 8 metres, naming records 0 and 1 in turn.
std::vector<TImposterQuad> FieldQuads()
{
    std::vector<TImposterQuad> quads(64);
    const float color[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    for (int k = 0; k < 64; ++k)
    {
        TMatrix world(1.0f);
        // Row 3 is the translation: x is the column and z the row, so k = 10 lands at (2, 0, 1).
        world.SetRow(3, TVector(static_cast<float>(k % 8), 0.0f, static_cast<float>(k / 8), 1.0f));
        ImposterQuadPack(&quads[static_cast<size_t>(k)], color, world, 1.0f, k % 2);
    }
    return quads;
}

// Lends local arrays to the manager, saves it alone through the cluster registry, then takes the
// arrays away again. The caller must have set the block beforehand, since the image is made from
// the manager's state.
void WriteImageSeed(TVegetationManager& vegetation, const std::filesystem::path& out)
{
    TVegetationArea areas[9];
    TVegetationCluster clusters[1];
    // Count and byte size describe the same 64 packed quads and must change together.
    clusters[0].instanceCount = 64;
    clusters[0].size = 64 * sizeof(TImposterQuad);
    TVegetationClusterProxy proxies[1];
    // Points into the local array above, which has to outlive the save.
    proxies[0].pCluster = &clusters[0];
    TPropDataRender records[2];
    records[1].meshCount = 1;
    vegetation.SetArray(TVegetationArea::TypeId, areas, 9);
    vegetation.SetArray(TVegetationCluster::TypeId, clusters, 1);
    vegetation.SetArray(TVegetationClusterProxy::TypeId, proxies, 1);
    vegetation.SetArray(TPropDataRender::TypeId, records, 2);
    TMemoryStream stream;
    const std::vector<TClusterManager*> managers = {&vegetation};
    const int saved = g_Cluster->__SaveManagers(&stream, managers);
    // The arrays end with this function, so the manager gets empty ones back before the result is
    // checked; a failed save clears them too.
    for (uint32_t type : {TVegetationArea::TypeId, TVegetationCluster::TypeId, TVegetationClusterProxy::TypeId,
                          TPropDataRender::TypeId})
        vegetation.SetArray(type, nullptr, 0);
    if (saved != 0)
        return;
    std::filesystem::create_directories(out / "cluster_image");
    std::ofstream(out / "cluster_image" / "seed-vegetation", std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.GetBuffer(0)), stream.GetSize());
}

// Lays out an int32 instance count, one byte with the block's size, the block itself and then the
// packed quads. The count and size byte take 4 + 1 bytes, hence the 5 in the offsets.
void WriteClusterSeed(const TVegetationBlock& block, const std::filesystem::path& out)
{
    const std::vector<TImposterQuad> quads = FieldQuads();
    std::vector<uint8_t> bytes(5 + sizeof(block) + quads.size() * sizeof(TImposterQuad));
    const int32_t count = static_cast<int32_t>(quads.size());
    memcpy(bytes.data(), &count, sizeof(count));
    // Holds only while the block is at most 255 bytes.
    bytes[4] = static_cast<uint8_t>(sizeof(block));
    memcpy(bytes.data() + 5, &block, sizeof(block));
    memcpy(bytes.data() + 5 + sizeof(block), quads.data(), quads.size() * sizeof(TImposterQuad));
    std::filesystem::create_directories(out / "vegetation_cluster");
    std::ofstream(out / "vegetation_cluster" / "seed-field", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

void WriteVegetationSeeds(const std::filesystem::path& out)
{
    TVegetationManager* vegetation = g_VegetationManager;
    if (!vegetation || !g_Cluster)
        return;
    TVegetationBlock block;
    block.positionScale = 1.0f;
    block.vector1[0] = 0.5f;
    block.materialCount = 1;
    block.aMaterial[0] = TClusterHandle::Make(39, 0);
    block.texture = TClusterHandle::Make(36, 0);
    // Taken as a copy, so the SetBlock below can't change it and the manager's own settings can be
    // put back.
    const TVegetationBlock before = vegetation->GetBlock();
    vegetation->SetBlock(0, &block, TVegetationBlock::Size);
    WriteImageSeed(*vegetation, out);
    vegetation->SetBlock(0, &before, TVegetationBlock::Size);
    // Takes the block directly rather than from the manager, so it can run after the old settings
    // are restored.
    WriteClusterSeed(block, out);
}
