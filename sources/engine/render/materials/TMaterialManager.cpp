/*
 * Gives the global material manager pointer its definition, null at start.
 */
#include "engine/render/materials/TMaterialManager.h"

TMaterialManager* g_MaterialManager = nullptr;
