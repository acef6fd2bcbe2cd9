/*
 * Holds the program-wide camera manager pointer, null before any constructor runs.
 */
#include "engine/render/TCameraManager.h"

TCameraManager* g_CameraManager = nullptr;
