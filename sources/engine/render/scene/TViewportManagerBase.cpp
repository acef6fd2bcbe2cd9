/*
 * Ties the viewport manager to engine events: device changes and cluster loads refit the viewports
 * to the screen, cluster unload and the manager's end drop what came from the cluster, and
 * RenderManager runs the current step.
 */
#include "engine/render/scene/TViewportManagerBase.h"

#include "core/cluster/TCluster.h"
#include "engine/renderinterfaces/TDeviceManager.h"

TViewportManagerBase::TViewportManagerBase() = default;

TViewportManagerBase::~TViewportManagerBase() = default;

void TViewportManagerBase::BeginManager()
{
    if (g_DeviceManager)
        g_DeviceManager->AddMethod(this);
    if (g_Cluster)
        g_Cluster->AddMethods(this);
}

void TViewportManagerBase::RenderManager()
{
    __RenderStep(currentStep);
}

void TViewportManagerBase::OnDeviceChanged()
{
    __FollowScreen();
}

void TViewportManagerBase::OnClusterLoad()
{
    __FollowScreen();
}

void TViewportManagerBase::OnClusterUnload()
{
    __ForgetCluster();
}

void TViewportManagerBase::EndManager()
{
    __ForgetCluster();
}
