/*
 * Holds the program-wide dynamic mesh manager pointer, which starts out null.
 */
#include "engine/render/TDynamicMeshManager.h"

TDynamicMeshManager* g_DynamicMeshManager = nullptr;
