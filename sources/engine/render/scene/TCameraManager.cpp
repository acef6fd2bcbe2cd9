/*
 * Defines the global camera manager pointer, null until something sets it.
 */
#include "engine/render/scene/TCameraManager.h"

TCameraManager* g_CameraManager = nullptr;
