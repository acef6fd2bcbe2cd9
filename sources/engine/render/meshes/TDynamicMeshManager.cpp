/*
 * Defines the global pointer through which dynamic meshes are created.
 */
#include "engine/render/meshes/TDynamicMeshManager.h"

TDynamicMeshManager* g_DynamicMeshManager = nullptr;
