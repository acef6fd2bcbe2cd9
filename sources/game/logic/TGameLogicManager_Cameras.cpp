// The level's orbit cameras: finding them by name and choosing the current
// one.
#include "game/logic/TGameLogicManager.h"

#include "core/system/TSystemLog.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/scene/TViewport.h"
#include "qgame/debug/TDebugManager.h"

int TGameLogicManager::FindOrbitCamera(TName name) const
{
    // With duplicate names the lowest index wins; a level without cameras falls straight through
    // to -1.
    for (int i = 0; i < orbitCameras.Count(); ++i)
        if (orbitCameras[i].name == name)
            return i;
    return -1;
}

TNode* TGameLogicManager::FindOrbitCameraNode(TName name)
{
    // An unknown name gives -1, which GetOrbitCamera's range check turns into null, so no separate
    // test is needed here.
    TOrbitCamera* camera = GetOrbitCamera(FindOrbitCamera(name));
    return camera ? camera->pNode : nullptr;
}

void TGameLogicManager::SetOrbitCamera(TName name)
{
    const int index = FindOrbitCamera(name);
    if (index < 0)
        return;
    // Stored before the camera is checked: a record without a camera still becomes the current
    // one, while the viewport keeps showing what it had.
    parameters.camera = index;
    cameraIndexLogged = false;
    TCamera* camera = orbitCameras[index].pCamera;
    if (!camera)
        return;
    // A cluster without a viewport still gets its main camera.
    if (TViewport* viewport = TDebugManager::MainViewport())
        viewport->SetCamera(camera);
    else
        LOG_ERROR("TGameLogicManager::SetOrbitCamera(): error: ", "no main viewport for camera %d", index);
    if (g_CameraManager)
        g_CameraManager->SetMainCamera(camera);
}

TOrbitCamera* TGameLogicManager::GetCurrentOrbitCamera()
{
    TOrbitCamera* camera = GetOrbitCamera(parameters.camera);
    // A level without cameras stays silent. With 3 cameras and index 5, the first call logs and
    // later ones just return null, until SetOrbitCamera clears the flag.
    if (!camera && !cameraIndexLogged && orbitCameras.Count() > 0)
    {
        cameraIndexLogged = true;
        LOG_ERROR("TGameLogicManager::GetCurrentOrbitCamera(): error: ", "camera %d outside the %d orbit cameras",
                  parameters.camera, orbitCameras.Count());
    }
    return camera;
}
