/*
 * Defines the global manager pointer, which starts out as null.
 */
#include "engine/render/renderers/TRenderTargetManager.h"

TRenderTargetManager* g_RenderTargetManager = nullptr;
