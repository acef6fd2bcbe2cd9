#pragma once
// TCameraManager: the manager "Camera", holding the cameras with the main
// camera (the reference for level-of-detail distances) and the active camera
// (the one being drawn). The back end registers its implementation as
// ("Camera", "Dx"); operations it does not offer are fatal "unimplemented".
// The interface's slots are defined in the header (no key function), so code
// of the engine runtime may call them without linking this library; the
// engine's own camera operations below belong to this library.

#include "core/system/TName.h"
#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/managers/TManager.h"

class TCamera;
class TMatrix;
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

    // The engine's operations on the cameras, the same for every
    // implementation (TCameraManager_Cameras.cpp).
    void SetMainCamera(TCamera* camera) { pMainCamera = camera; }
    TCamera* GetMainCamera() const { return pMainCamera; }
    // Stores the camera and updates its matrices.
    void SetActiveCamera(TCamera* camera);
    TCamera* GetActiveCamera() const { return pActiveCamera; }
    // The world matrix of the active camera's node (the identity without an
    // active camera or without a node).
    const TMatrix& GetActiveCameraMatrix() const;
    // The first camera whose node has that name, or null; the count is read
    // again at every step.
    TCamera* FindCamera(TName name);
    // Draws through camera 0: it becomes the active camera with the given
    // projection, and its node is moved to the world matrix. Without camera
    // 0 or its node, logs an error and does nothing.
    void SetCameraView(const TMatrix& world, const TMatrix& projection);

    TCamera* pMainCamera = nullptr;
    TCamera* pActiveCamera = nullptr;
};

// The program's camera manager; null until an implementation registers.
extern TCameraManager* g_CameraManager;
