/*
 * Gives the global shader manager pointer its definition, null at start.
 */
#include "engine/render/materials/TShaderManager.h"

TShaderManager* g_ShaderManager = nullptr;
