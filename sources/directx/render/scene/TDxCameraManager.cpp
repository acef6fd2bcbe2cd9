/*
 * The manager offers its camera array to the cluster by type id and takes over the array a cluster
 * loads. Unloading forgets the main and active cameras, and loading picks the first camera for
 * whichever of the two is unset.
 */
#include "directx/render/scene/TDxCameraManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "directx/render/device/DxState.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/resources/TResourceManager.h"

namespace {

TDxCameraManager s_CameraManager;

const int s_CameraRegistered = g_ManagerManager->RegisterManager("Camera", "Dx", &g_CameraManager, &s_CameraManager);

} // namespace

int __DxCameraManagerLinkAnchor()
{
    return s_CameraRegistered;
}

TDxCameraManager::TDxCameraManager()
{
    // Without a cluster at construction, the camera type is not announced to one.
    if (g_Cluster)
        g_Cluster->AddManager(this, &TCamera::GetDescription());
}

TDxCameraManager::~TDxCameraManager()
{
    cameras.Clear();
    // Another manager may have taken the global since; it is left alone then.
    if (g_CameraManager == this)
        g_CameraManager = nullptr;
}

int TDxCameraManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        {TCamera::TypeId, GetCameras(), cameras.Count(), &TCamera::GetDescription()},
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TDxCameraManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // Returns 1 for a type this manager does not hold, 0 once the array is taken.
    if (typeId != TCamera::TypeId)
        return 1;
    // Null data counts as an empty array, whatever count says.
    cameras.Attach(static_cast<TCamera*>(data), data ? count : 0);
    return 0;
}

void TDxCameraManager::BeginManager()
{
    TManagerManager::CheckUnlocked("TDxCameraManager::BeginManager");
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
}

TCamera* TDxCameraManager::__CreateCamera(TNode* node)
{
    TManagerManager::CheckUnlocked("TDxCameraManager::__CreateCamera");
    cameras.Add(TCamera());
    // The node must get the camera in the array, not the temporary passed to Add.
    TCamera* camera = &cameras[cameras.Count() - 1];
    if (node)
        node->AddObject(camera);
    return camera;
}

void TDxCameraManager::OnClusterUnload()
{
    // Both may point into the camera array being unloaded, and clearing them lets OnClusterLoad
    // choose again.
    pMainCamera = nullptr;
    pActiveCamera = nullptr;
}

void TDxCameraManager::OnClusterLoad()
{
    if (cameras.Count() == 0)
        return;
    // A camera chosen before this call is kept.
    if (!GetMainCamera())
        SetMainCamera(&cameras[0]);
    if (!GetActiveCamera())
        SetActiveCamera(&cameras[0]);
}
