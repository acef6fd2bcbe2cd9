/*
 * Holds the program-wide mesh manager pointer, null before any constructor runs.
 */
#include "engine/render/TMeshManager.h"

TMeshManager* g_MeshManager = nullptr;
