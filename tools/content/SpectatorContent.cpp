/*
 * Hangs new cameras on level nodes and keeps the pointers to existing cameras right while doing
 * so. AddSpectatorCamera names and places its node, then leaves the rest to AddLensCamera. That
 * one notes the old array's address, copies the first camera's lens, creates the camera, and sends
 * each known camera pointer through Moved, which turns an old address into an index in the present
 * array.
 */
#include "tools/content/SpectatorContent.h"

#include "core/math/TMatrix.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/scene/TViewport.h"
#include "engine/renderinterfaces/TViewportManager.h"
#include "engine/system/nodes/TNode.h"

#include <cstdint>

namespace {

// Where a camera of the old array now lives; other pointers stay. The old
// array may be freed already: only addresses are compared.
TCamera* Moved(TCamera* camera, uintptr_t oldBase, int oldCount)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(camera);
    // Null and addresses outside the old array come back unchanged. With no cameras before, the
    // range is empty and nothing is translated.
    if (!camera || address < oldBase || address >= oldBase + oldCount * sizeof(TCamera))
        return camera;
    return g_CameraManager->GetCamera(static_cast<int>((address - oldBase) / sizeof(TCamera)));
}

} // namespace

TCamera* AddSpectatorCamera(TNode& node, const TVector& position)
{
    if (!g_CameraManager)
        return nullptr;
    node.name = TName("spectator");
    TMatrix world(1.0f);
    world.SetRow(3, TVector(position.x, position.y, position.z, 1.0f));
    node.localMatrix = node.worldMatrix = world;
    return AddLensCamera(node);
}

TCamera* AddLensCamera(TNode& node)
{
    if (!g_CameraManager)
        return nullptr;
    const int oldCount = g_CameraManager->GetCameraCount();
    // Taken before the creation, since afterwards the old address can no longer be asked for.
    const uintptr_t oldBase = reinterpret_cast<uintptr_t>(oldCount > 0 ? g_CameraManager->GetCameras() : nullptr);
    // Copied first: the new camera may move the array.
    TCamera lens;
    if (oldCount > 0)
        lens = *g_CameraManager->GetCamera(0);

    TCamera* camera = g_CameraManager->__CreateCamera(&node);
    camera->focalLength = lens.focalLength;
    camera->apertureWidth = lens.apertureWidth;
    camera->apertureHeight = lens.apertureHeight;
    camera->nearClip = lens.nearClip;
    camera->farClip = lens.farClip;
    camera->fitMode = lens.fitMode;

    // What pointed at the cameras before follows them.
    g_CameraManager->SetMainCamera(Moved(g_CameraManager->GetMainCamera(), oldBase, oldCount));
    g_CameraManager->pActiveCamera = Moved(g_CameraManager->pActiveCamera, oldBase, oldCount);
    if (g_ViewportManager)
        for (int i = 0; i < g_ViewportManager->GetViewportCount(); ++i)
        {
            TViewport* viewport = g_ViewportManager->GetViewport(i);
            viewport->pCamera = Moved(viewport->pCamera, oldBase, oldCount);
        }
    for (int i = 0; i < oldCount; ++i)
    {
        TCamera* moved = g_CameraManager->GetCamera(i);
        TNode* owner = moved->pNode;
        // A node lists its camera as a TNodeObject, so the old address is rebuilt from the index
        // and compared as one. This relies on the TNodeObject part standing at the start of
        // TCamera.
        for (int j = 0; owner && j < owner->GetObjectCount(); ++j)
            if (owner->aObject[j] == reinterpret_cast<TNodeObject*>(oldBase + i * sizeof(TCamera)))
                owner->aObject[j] = moved;
    }
    return camera;
}
