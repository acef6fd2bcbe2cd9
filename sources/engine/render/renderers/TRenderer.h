#pragma once
// TRenderer: a rendering technique, the strategy the render manager drives
// (forward or deferred). A renderer is enabled only when the device supports
// it; enabling creates its targets and shaders, disabling releases them.
// The techniques implement the operations; those a technique does not offer
// are fatal "unimplemented".

#include "core/system/TName.h"
#include "engine/renderinterfaces/Unimplemented.h"

#include <cstdint>

class TViewport;

// What CheckSupport reads of the device.
struct TRendererCapabilities
{
    // Simultaneous render targets.
    int32_t maxRenderTargets;
    // Pixel-shader version as major x 1000 + minor.
    int32_t pixelShaderVersion;
    // Floating-point render targets with blending.
    int32_t floatTargetBlending;
};

class TRenderer
{
public:
    // The render queue of the scene's alpha-blended objects.
    static constexpr TName AlphaBlendQueue{NameHash("Alpha blend")};

    // Renderer flags.
    // The renderer draws into the post chain.
    static constexpr int32_t FlagPostChain = 2;

    // Indices in the render manager's renderer table.
    static constexpr int32_t IndexForward = 0;
    static constexpr int32_t IndexDeferred = 1;

    virtual ~TRenderer() = default;

    // Sets the supported flag.
    virtual void CheckSupport(const TRendererCapabilities* /*capabilities*/)
    {
        UNIMPLEMENTED("TRenderer::CheckSupport");
    }
    virtual void CreateResources() { UNIMPLEMENTED("TRenderer::CreateResources"); }
    virtual void ReleaseResources() { UNIMPLEMENTED("TRenderer::ReleaseResources"); }
    // Drops cached resources and creates kept targets again.
    virtual void RefreshResources() { UNIMPLEMENTED("TRenderer::RefreshResources"); }
    // Publishes the renderer's targets to the render manager for the frame.
    virtual void BeginFrame() { UNIMPLEMENTED("TRenderer::BeginFrame"); }
    virtual void EndFrame() { UNIMPLEMENTED("TRenderer::EndFrame"); }
    virtual void ClearFrame(int /*flags*/, const uint32_t* /*color*/) { UNIMPLEMENTED("TRenderer::ClearFrame"); }
    // One step of the renderer's pipeline; the viewport may be null.
    virtual void Render(TViewport* /*viewport*/, int /*step*/) { UNIMPLEMENTED("TRenderer::Render"); }

    // Enables the deferred renderer: logs and changes nothing when it is not
    // supported, creates its resources once. Nothing without one.
    static void Enable();

    TName name;
    int32_t enabled = 0;
    int32_t supported = 0;
    int32_t rendererFlags = 0;
    int32_t index = 0;
};

// The two techniques; null until they are built.
extern TRenderer* g_ForwardRenderer;
extern TRenderer* g_DeferredRenderer;
