#pragma once
// TCameraManager: the manager "Camera", holding the cameras with the main
// camera (the reference for level-of-detail distances) and the active camera
// (the one being drawn). The back end registers its implementation as
// ("Camera", "Dx"); operations it does not offer are fatal "unimplemented".
// The operations are defined in the header (no key function), so code of
// the engine runtime may call them without linking this library.

#include "engine/render/Unimplemented.h"
#include "engine/system/TManager.h"

class TCamera;
class TNode;

class TCameraManager : public TManager
{
public:
    TCameraManager() = default;

    // The camera array, camera 0 first.
    virtual TCamera* GetCameras() { UNIMPLEMENTED("TCameraManager::GetCameras"); }
    virtual int GetCameraCount() { UNIMPLEMENTED("TCameraManager::GetCameraCount"); }
    virtual TCamera* GetCamera(int /*index*/) { UNIMPLEMENTED("TCameraManager::GetCamera"); }
    // A new camera attached to the node.
    virtual TCamera* __CreateCamera(TNode* /*node*/) { UNIMPLEMENTED("TCameraManager::__CreateCamera"); }

    TCamera* pMainCamera = nullptr;
    TCamera* pActiveCamera = nullptr;
};

// The program's camera manager; null until an implementation registers.
extern TCameraManager* g_CameraManager;
