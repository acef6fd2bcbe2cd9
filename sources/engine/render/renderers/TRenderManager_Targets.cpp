// Switching render targets: plain targets, the post chain and the back buffer.
#include "core/math/TColor.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/renderers/TRenderTarget.h"
#include "engine/render/renderers/TRenderer.h"

// Ends the open scene, binds, clears and begins a new scene, in that order. It leaves chainIndex
// and pPreviousTarget alone; SwapPipelineTarget sets those before it calls here.
int TRenderManager::SetTarget(TRenderTarget* target, TRenderTarget* second, TRenderTarget* third,
                              TRenderTarget* fourth, const uint32_t* clearColor, int flags)
{
    TDeviceManager* device = g_DeviceManager;
    if (sceneOpen && device)
        device->EndScene();
    sceneOpen = 0;
    activationFlags = flags & (TargetStay | TargetDepth);
    chainFlag = (flags & TargetChain) != 0;

    TRenderTarget* depthStencil = (flags & TargetDepth) && device ? device->GetDepthStencil() : nullptr;
    int result = 0;
    // Without a second target the third and fourth are ignored.
    if (target)
        result = second ? target->ActivateMultiple(second, third, fourth, depthStencil) : target->Activate(depthStencil);

    if (device && (flags & (TargetClearColor | TargetClearDepth | TargetClearStencil)))
    {
        // Flags for colour and depth without TargetDepth clear the colour only, and a depth clear
        // alone then clears nothing.
        int clear = (flags & TargetClearColor) ? TDeviceManager::ClearColor : 0;
        // Depth and stencil exist only with a depth-stencil target.
        if (depthStencil)
        {
            if (flags & TargetClearDepth)
                clear |= TDeviceManager::ClearDepth;
            if (flags & TargetClearStencil)
                clear |= TDeviceManager::ClearStencil;
        }
        if (clear)
        {
            const uint32_t black = 0;
            device->Clear(clear, clearColor ? clearColor : &black, 1.0f, 0);
        }
    }

    pActiveTarget = target;
    if (device)
        device->BeginScene();
    sceneOpen = 1;
    return result;
}

// Picks the next chain index, then binds its pipeline entry or falls back to the back buffer. With
// chainA 1 and chainB 2, swaps from a fresh frame go 1, 2, 1, 2, each making the target just left
// the previous one.
int TRenderManager::SwapPipelineTarget(int flags)
{
    // The chain ended on the back buffer: what is drawn later goes there,
    // over the finished picture, which stays the previous target.
    if (chainFinished)
    {
        // RestoreTarget makes the active target the previous one, which here would be the back
        // buffer, so the picture is saved around the call.
        TRenderTarget* picture = pPreviousTarget;
        const int result = RestoreTarget((flags & TargetDepth) != 0);
        pPreviousTarget = picture;
        return result;
    }
    // Entries 1 to 6 are chain targets; -1 (no frame) and 0 (back buffer)
    // are not.
    const bool chainActive = chainIndex > 0;
    // Staying keeps pPreviousTarget as it is, so the pass still reads the same source; without an
    // active chain target it starts at A.
    if (flags & TargetStay)
    {
        if (!chainActive)
            chainIndex = chainA;
    }
    else
    {
        pPreviousTarget = pActiveTarget;
        // From A to B, from anything else to A.
        chainIndex = chainActive && chainIndex == chainA ? chainB : chainA;
    }

    const bool usesChain = pCurrentRenderer && (pCurrentRenderer->rendererFlags & TRenderer::FlagPostChain);
    TRenderTarget* target = chainIndex > 0 && chainIndex < PipelineSize ? aPipeline[chainIndex] : nullptr;
    // RestoreTarget sets chainIndex to 0, so the next swap starts at A again.
    if (!usesChain || !target)
        return RestoreTarget((flags & TargetDepth) != 0);

    SetTarget(target, nullptr, nullptr, nullptr, nullptr, flags | TargetChain);
    // Copied after SetTarget, so that the picture lands in the newly bound target.
    if ((flags & TargetCopyPrevious) && pPreviousTarget)
        _DrawCopy(pPreviousTarget->GetTexture());
    return 0;
}

int TRenderManager::FinishPipeline(int flags)
{
    const bool usesChain = pCurrentRenderer && (pCurrentRenderer->rendererFlags & TRenderer::FlagPostChain);
    if (!usesChain || chainIndex <= 0 || chainFinished)
        return SwapPipelineTarget(flags);
    // This also makes the last chain target the previous one, which is the picture that the copy
    // below and the last pass read.
    const int result = RestoreTarget((flags & TargetDepth) != 0);
    chainFinished = 1;
    if ((flags & TargetCopyPrevious) && pPreviousTarget)
        _DrawCopy(pPreviousTarget->GetTexture());
    return result;
}

int TRenderManager::RestoreTarget(int depth)
{
    activationFlags = 0;
    chainFlag = 0;
    // A null active target must not erase the previous one, which later passes may still read.
    if (pActiveTarget)
        pPreviousTarget = pActiveTarget;
    TDeviceManager* device = g_DeviceManager;
    if (sceneOpen && device)
        device->EndScene();
    chainIndex = 0;
    int result = 0;
    if (device)
    {
        // The back buffer counts as the active target from here on, so a plain swap afterwards
        // makes it the previous one.
        pActiveTarget = device->GetBackBuffer();
        result = device->ActivateBackBuffer(depth);
        device->BeginScene();
    }
    else
        pActiveTarget = nullptr;
    sceneOpen = 1;
    return result;
}

TTexture* TRenderManager::GetPipelineTexture()
{
    return pPreviousTarget ? pPreviousTarget->GetTexture() : nullptr;
}

// Passes no TargetChain, so chainFlag drops to 0 while chainIndex keeps its place in the chain.
int TRenderManager::SetEffectTarget()
{
    if (!g_EffectTarget)
        return 0;
    const uint32_t color = EffectTargetColor;
    return SetTarget(g_EffectTarget, nullptr, nullptr, nullptr, &color, TargetDepth | TargetClearColor);
}

void TRenderManager::_DrawCopy(TTexture* texture)
{
    if (!g_CanvasManager)
        return;
    TShader* shader = g_CanvasManager->GetTextureShader(texture, CanvasDefaultKind);
    g_CanvasManager->DrawFullScreenQuad(shader, TColor(1.0f, 1.0f, 1.0f, 1.0f));
}
