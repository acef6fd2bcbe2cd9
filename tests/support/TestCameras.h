#pragma once
// The camera most scene tests look through: 90 degrees across and up,
// clipping at 1 and 1000.
#include "engine/render/TCamera.h"
#include "engine/system/TNode.h"

inline void AttachSquareCamera(TNode& node, TCamera& camera)
{
    node.AddObject(&camera);
    camera.nearClip = 1.0f;
    camera.farClip = 1000.0f;
    camera.horizontalAngle = 90.0f;
    camera.verticalAngle = 90.0f;
    camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 1000.0f);
}
