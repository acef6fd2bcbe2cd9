#pragma once
// The free "spectator" camera a level carries for the debug manager's
// camera_enable: a camera of the running program's camera manager hung on
// the given node, which is named "spectator" and placed at the position
// looking down +z. The camera takes the lens of the engine's camera (the
// manager's first), or the camera defaults when there is none. The camera
// array may move: the viewports, the main and active cameras and the nodes
// that held cameras are pointed at the moved cameras.

#include "core/math/TVector.h"

class TCamera;
class TNode;

// Null without a camera manager.
TCamera* AddSpectatorCamera(TNode& node, const TVector& position);

// A camera with the engine camera's lens hung on the node as it stands
// (a machine's orbit camera); the camera array may move as above. Null
// without a camera manager.
TCamera* AddLensCamera(TNode& node);
