#pragma once
// TDxCameraManager: the camera manager of the back end, registered as
// ("Camera", "Dx"). It holds the camera array (class type 48), adopted from
// a loaded cluster or grown by __CreateCamera, and after a cluster load makes
// its first camera the main and the active one where none is set.

#include "core/cluster/TClusterMethods.h"
#include "core/system/templates/DArray.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/system/resources/TResourceMethods.h"

class TDxCameraManager : public TCameraManager, public TClusterMethods, public TResourceMethods
{
public:
    TDxCameraManager();
    ~TDxCameraManager() override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    // Listens to the cluster and the resources.
    void BeginManager() override;

    TCamera* GetCameras() override { return cameras.Count() > 0 ? cameras.Data() : nullptr; }
    int GetCameraCount() override { return cameras.Count(); }
    TCamera* GetCamera(int index) override { return &cameras[index]; }
    // Appends a camera without a node and attaches it to the node.
    TCamera* __CreateCamera(TNode* node) override;

    void OnClusterUnload() override;
    void OnClusterLoad() override;

private:
    DArray<TCamera, 1> cameras;
};
