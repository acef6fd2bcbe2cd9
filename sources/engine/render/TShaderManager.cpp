/*
 * Holds the program-wide shader manager pointer, null before any constructor runs.
 */
#include "engine/render/TShaderManager.h"

TShaderManager* g_ShaderManager = nullptr;
