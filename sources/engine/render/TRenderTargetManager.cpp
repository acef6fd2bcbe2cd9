/*
 * Holds the program-wide render target manager pointer, which starts out null.
 */
#include "engine/render/TRenderTargetManager.h"

TRenderTargetManager* g_RenderTargetManager = nullptr;
