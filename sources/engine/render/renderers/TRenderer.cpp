/*
 * Defines the two renderer pointers and the guarded switch that enables the deferred one.
 */
#include "engine/render/renderers/TRenderer.h"

#include "core/system/TSystemLog.h"

TRenderer* g_ForwardRenderer = nullptr;
TRenderer* g_DeferredRenderer = nullptr;

void TRenderer::Enable()
{
    TRenderer* renderer = g_DeferredRenderer;
    if (!renderer)
        return;
    if (!renderer->supported)
    {
        LOG_PRINT("TRenderer::Enable(): ", "%s: unsupported", renderer->name.asChar());
        return;
    }
    if (renderer->enabled)
        return;
    // Set before CreateResources, so code called from there already finds it enabled.
    renderer->enabled = 1;
    renderer->CreateResources();
}
