#pragma once
// Cameras for scene tests: the square camera most of them look through, and
// a camera manager over a fixed set of cameras.
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/system/nodes/TNode.h"

// 90 degrees across and up, clipping at 1 and 1000, on the node.
inline void AttachSquareCamera(TNode& node, TCamera& camera)
{
    node.AddObject(&camera);
    camera.nearClip = 1.0f;
    camera.farClip = 1000.0f;
    camera.horizontalAngle = 90.0f;
    camera.verticalAngle = 90.0f;
    camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 1000.0f);
}

template <int Count>
class TFixedCameraManager : public TCameraManager
{
public:
    TCamera* GetCameras() override { return cameras; }
    int GetCameraCount() override { return Count; }
    TCamera* GetCamera(int index) override { return &cameras[index]; }
    TCamera cameras[Count];
};
