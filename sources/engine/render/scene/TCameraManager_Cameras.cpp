// The camera manager's engine operations: main and active camera, look-up by
// node name, and drawing through camera 0.
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"

#include "core/system/TSystemLog.h"
#include "engine/system/nodes/TNode.h"

// Null is accepted and leaves no active camera, after which GetActiveCameraMatrix falls back on
// the empty node.
void TCameraManager::SetActiveCamera(TCamera* camera)
{
    pActiveCamera = camera;
    if (camera)
        camera->UpdateMatrices();
}

const TMatrix& TCameraManager::GetActiveCameraMatrix() const
{
    const TNode* node = pActiveCamera ? pActiveCamera->GetNodeOrRoot() : TNode::GetEmptyNode();
    return node->worldMatrix;
}

TCamera* TCameraManager::FindCamera(TName name)
{
    for (int i = 0; i < GetCameraCount(); ++i)
    {
        TCamera* camera = GetCamera(i);
        // Null entries and cameras without a node are passed over.
        if (camera && camera->pNode && camera->pNode->name == name)
            return camera;
    }
    return nullptr;
}

void TCameraManager::SetCameraView(const TMatrix& world, const TMatrix& projection)
{
    TCamera* camera = GetCameraCount() > 0 ? GetCameras() : nullptr;
    if (!camera || !camera->pNode)
    {
        LOG_ERROR("TCameraManager::SetCameraView(): error: ", "%s",
                  camera ? "camera 0 has no node" : "there is no camera 0");
        return;
    }
    // Set directly, because SetActiveCamera would compute the matrices from the node's old
    // placement.
    pActiveCamera = camera;
    // The projection and the node's transform must both be in place before UpdateMatrices, which
    // combines them into viewProjection.
    camera->projection = projection;
    camera->pNode->SetWorldTransform(world, TName());
    camera->UpdateMatrices();
}
