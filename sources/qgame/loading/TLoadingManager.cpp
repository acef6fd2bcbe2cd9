#include "qgame/loading/TLoadingManager.h"

#include "core/cluster/TClusterArray.h"
#include "core/cluster/TCluster.h"
#include "core/system/TSystemLog.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/meshes/TMeshData.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TShaderManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "network/transport/TNetworkManager.h"
#include "platform/window/Gdi.h"
#include "qgame/loading/TLoading.h"
#include "qgame/loading/TUIIntro.h"

#include <chrono>

TLoadingManager* g_LoadingManager = nullptr;

namespace {

constexpr const char* UploadPrefix = "TLoadingManager::OnClusterLoad(): ";

// The program's manager, registered during static initialisation.
struct TLoadingManagerInstance
{
    TLoadingManager manager;
    TLoadingManagerInstance()
    {
        g_ManagerManager->RegisterManager("Loading", "Loading", &g_LoadingManager, &manager);
    }
    ~TLoadingManagerInstance()
    {
        if (g_LoadingManager == &manager)
            g_LoadingManager = nullptr;
    }
};

TLoadingManagerInstance s_LoadingManager;

// The network's connections kept while the main thread loads: a peer drops
// a connection whose acknowledgements stop for half a minute, and a level
// can take longer than that to load on a busy machine (a joining player's
// game would end before it began).
void KeepConnections()
{
    if (g_NetworkManager)
        g_NetworkManager->KeepAlive();
}

// The upload's requests one after the other, the phase's fraction going on
// from one kind to the next, and the LOADING screen shown and the
// connections kept now and then.
class TUpload
{
public:
    explicit TUpload(int total) : total(total) {}

    // One resource of the lists: requested when it is to upload; the
    // fraction counts every one.
    void Step(TResource* resource, bool request)
    {
        if (resource && request)
            resource->Request();
        if (g_ResourceManager && total > 0)
            g_ResourceManager->progressFraction.store(static_cast<float>(done) / static_cast<float>(total));
        ++done;
        const auto now = std::chrono::steady_clock::now();
        if (!anyShown || now - shown >= std::chrono::milliseconds(TLoadingManager::ShowMilliseconds))
        {
            anyShown = true;
            shown = now;
            // A frame at the progress now, drawn here so that it shows at
            // once; then whatever else waits for the window.
            g_Loading.DrawFrame();
            GdiFlush();
            KeepConnections();
        }
    }

private:
    const int total;
    int done = 0;
    bool anyShown = false;
    std::chrono::steady_clock::time_point shown;
};

void CompleteJobs()
{
    if (g_ResourceManager)
        g_ResourceManager->GetLoader().CompleteJobs();
    KeepConnections();
}

} // namespace

TLoadingManager::TLoadingManager()
{
    if (g_Cluster)
        g_Cluster->AddManager(this, &TUIIntro::Description());
}

TLoadingManager::~TLoadingManager() = default;

void TLoadingManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
}

int TLoadingManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        {TUIIntro::TypeId, intros, introCount, &TUIIntro::Description()},
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TLoadingManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    if (typeId != TUIIntro::TypeId)
        return 1;
    intros = static_cast<TUIIntro*>(data);
    introCount = data && count > 0 ? count : 0;
    return 0;
}

void TLoadingManager::OnRepositoryLoad(const char*)
{
    // What came before the load is answered before it begins.
    KeepConnections();
    if (g_DeviceManager && g_DeviceManager->IsActive())
        g_Loading.Start();
}

void TLoadingManager::OnClusterLoad()
{
    const int textures = g_TextureManager ? g_TextureManager->GetTextureCount() : 0;
    const int shaders = g_ShaderManager ? g_ShaderManager->GetShaderCount() : 0;
    const int meshes = g_MeshManager ? g_MeshManager->GetMeshDataCount() : 0;
    const int total = textures + meshes + shaders;
    LOG_PRINT(UploadPrefix, "uploading %d video resources...", total);
    // The LOADING bar moves to its last half.
    if (g_ResourceManager)
        g_ResourceManager->progressLoaded.store(g_ResourceManager->progressExpected.load() - 1);

    TUpload upload(total);
    LOG_PRINT(UploadPrefix, "loading 1");
    for (int i = 0; i < textures; ++i)
    {
        TTexture* texture = g_TextureManager->GetTexture(i);
        upload.Step(texture, texture && texture->repositoryId == SharedRepositoryId);
    }
    LOG_PRINT(UploadPrefix, "loading 2");
    CompleteJobs();
    LOG_PRINT(UploadPrefix, "loading 3");
    for (int i = 0; i < shaders; ++i)
        upload.Step(g_ShaderManager->GetShader(i), true);
    LOG_PRINT(UploadPrefix, "loading 4");
    CompleteJobs();
    LOG_PRINT(UploadPrefix, "loading 5");
    for (int i = 0; i < meshes; ++i)
    {
        TMeshData* mesh = g_MeshManager->GetMeshData(i);
        upload.Step(mesh, mesh && mesh->repositoryId == SharedRepositoryId);
    }
    LOG_PRINT(UploadPrefix, "loading 6");
    CompleteJobs();
    LOG_PRINT(UploadPrefix, "uploading video resources done");

    if (g_Loading.IsSetUp() || g_Loading.IsRunning())
        g_Loading.Finish();
}
