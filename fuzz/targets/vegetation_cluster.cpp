// A vegetation block and a cluster's repository bytes: the block is offered
// to the vegetation manager at the size the input gives (refused unless it
// is 152 bytes), its texture and material handles resolved at the cluster
// load; the cluster's instances are copied out of the repository with the
// declared count, and drawn twice in one frame (evaluated, then replayed)
// against two prop-data records.
//
// Input: the declared instance count (32-bit), the block's size (one byte,
// 0 to 255), that many block bytes, then the resource's bytes.
#include "FuzzEnvironment.h"

#include "engine/render/meshes/TMesh.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/system/resources/TRepositoryHeader.h"
#include "engine/system/resources/TResourceManager.h"
#include "qgame/vegetation/TVegetationManager.h"

#include <cstring>
#include <vector>

namespace {

constexpr int32_t RepositoryId = 0x7A;
constexpr size_t HeaderBytes = 4 + 1;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    TVegetationManager* vegetation = g_VegetationManager;
    if (!vegetation || size < HeaderBytes)
        return 0;
    int32_t declared;
    std::memcpy(&declared, data, sizeof(declared));
    const size_t blockSize = data[4];
    if (size < HeaderBytes + blockSize)
        return 0;
    std::vector<uint8_t> block(data + HeaderBytes, data + HeaderBytes + blockSize);
    vegetation->SetBlock(0, block.data(), static_cast<int32_t>(blockSize));
    vegetation->OnClusterLoad();

    TRepositoryHeader header = TRepositoryHeader::Make();
    header.id = RepositoryId;
    std::vector<uint8_t> file(TRepositoryHeader::Size);
    file.insert(file.end(), data + HeaderBytes + blockSize, data + size);
    header.Write(file.data());
    const std::string path = FuzzWriteFile("vegetation.data", file.data(), file.size());
    if (g_ResourceManager->LoadRepository(path.c_str(), 0) == 0)
    {
        TRenderQueue queue;
        TMesh meshes[2];
        TPropDataRender records[2];
        for (int i = 0; i < 2; ++i)
        {
            meshes[i].pRenderQueue = &queue;
            records[i].meshCount = 1;
            records[i].aMesh[0] = &meshes[i];
            records[i].aMatrix[0] = TMatrix(1.0f);
        }
        vegetation->SetArray(TPropDataRender::TypeId, records, 2);
        TVegetationCluster cluster;
        cluster.repositoryId = RepositoryId;
        cluster.offset = TRepositoryHeader::Size;
        cluster.size = static_cast<uint32_t>(file.size() - TRepositoryHeader::Size);
        cluster.instanceCount = declared;
        if (cluster.Request() == 0)
        {
            vegetation->DrawCluster(&cluster, &queue, true, nullptr);
            vegetation->DrawCluster(&cluster, &queue, true, nullptr);
        }
        vegetation->UpdateManager(0.0f);
        if (cluster.state != TResource::StateUnloaded)
            cluster.Release();
        vegetation->SetArray(TPropDataRender::TypeId, nullptr, 0);
    }
    g_ResourceManager->CloseAll();
    // The next run starts from the constructed block.
    const TVegetationBlock fresh;
    vegetation->SetBlock(0, &fresh, TVegetationBlock::Size);
    return 0;
}
