#pragma once
// TRenderManager: the manager "Render". It owns the renderer table (index 0
// forward, 1 deferred), chooses the frame's renderer, opens the frame in its
// render step 0 (before the viewports are drawn) and closes it in step 1,
// and keeps the pipeline's render targets with the two-target post chain
// that renderers and post effects move through (SwapPipelineTarget).
//
// Chain rules: the chain index names a pipeline entry (1 to 6, published by
// the current renderer's BeginFrame); -1 means no frame is open, 0 (after
// RestoreTarget) that the back buffer is bound. Neither counts as an active
// chain target, and a null pipeline entry is never activated: a swap to one
// binds the back buffer instead.
//
// For a debugging overlay every pass can be captured (__CapturePipelineStep):
// a 34-word record per pass and thumbnails of its colour targets in the
// render target "Render pipeline texture". Everything runs on the main
// thread. Calls through a global pointer that is still null (device,
// canvas, shader, render-target or viewport manager) are skipped.

#include "core/cluster/TClusterMethods.h"
#include "core/system/TName.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TRenderTarget;
class TRenderer;
class TShader;
class TTexture;

class TRenderManager : public TManager, public TDeviceMethods, public TClusterMethods
{
public:
    static constexpr int PipelineSize = 7;
    static constexpr int RendererCount = 2;

    // SetTarget and SwapPipelineTarget flags.
    // Swap: stay on the active chain target.
    static constexpr int TargetStay = 2;
    // Swap: start the new target from the previous target's picture.
    static constexpr int TargetCopyPrevious = 4;
    // Bind the device's depth-stencil target.
    static constexpr int TargetDepth = 8;
    static constexpr int TargetClearColor = 0x10;
    // Cleared only while a depth-stencil target is bound.
    static constexpr int TargetClearDepth = 0x20;
    static constexpr int TargetClearStencil = 0x40;
    // The target is a chain target.
    static constexpr int TargetChain = 0x8000;

    // The clear colour of the effect target.
    static constexpr uint32_t EffectTargetColor = 0xFF0000FFu;
    // The canvas's drawing kind for copies of whole targets.
    static constexpr int CanvasDefaultKind = 0;

    // Capture.
    static constexpr int CaptureWords = 34;
    // Passes recorded per frame; later ones are dropped.
    static constexpr int CaptureCapacity = 64;
    static constexpr int CaptureTextureWidth = 512;
    static constexpr int CaptureTextureHeight = 2048;
    // A8R8G8B8 in the engine's format numbering.
    static constexpr int CaptureTextureFormat = 258;
    static constexpr int CaptureColorTargets = 4;
    static constexpr int CaptureTextureSlots = 14;
    static constexpr int CaptureCounters = 12;
    // Words of a capture record.
    static constexpr int CapturePass = 0;
    static constexpr int CaptureColorTarget = 1;
    static constexpr int CaptureDepthStencil = 5;
    static constexpr int CaptureShader = 6;
    static constexpr int CaptureVariant = 7;
    static constexpr int CaptureTexture = 8;
    static constexpr int CaptureCounter = 22;

    TRenderManager();
    ~TRenderManager() override;

    // Step 0 begins the frame, step 1 ends it; other steps do nothing.
    void RenderManager() override;
    // Cluster and device listener, then the renderers, forward first.
    void BeginManager() override;
    void EndManager() override;

    void OnDeviceLost() override;
    void OnDeviceChanged() override;
    void OnClusterLoad() override;

    // Stores the renderer at its own index; an occupied entry is replaced
    // after an error line.
    void __RegisterRenderer(TRenderer* renderer);
    // The deferred renderer when it is enabled, else the forward one; the
    // choice becomes the current renderer.
    TRenderer* SelectRenderer();

    // Binds the target (alone, or with the further colour targets when the
    // first of them is given), with the device's depth-stencil for
    // TargetDepth, clears what the flags ask and begins a scene.
    int SetTarget(TRenderTarget* target, TRenderTarget* second, TRenderTarget* third, TRenderTarget* fourth,
                  const uint32_t* clearColor, int flags);
    // Moves drawing to the next chain target (or keeps it with TargetStay);
    // renderers without the post chain draw into the back buffer.
    int SwapPipelineTarget(int flags);
    // Binds the back buffer (with the device's depth-stencil when the flag
    // is set) and begins a scene; the active target becomes the previous one.
    int RestoreTarget(int depth);
    // Ends the chain on the back buffer: a swap as SwapPipelineTarget makes
    // it (the flags as there), for the last pass of the frame that reads the
    // picture. The picture it reads stays the previous target; later swaps
    // keep the back buffer, and the frame's end has nothing to copy. Without
    // an active chain target it is a plain swap.
    int FinishPipeline(int flags);
    // The previous target as a texture, or null.
    TTexture* GetPipelineTexture();
    // Binds the post effects' target with the device depth-stencil and
    // clears it to EffectTargetColor; nothing while there is none.
    int SetEffectTarget();
    // Other code's name for SetEffectTarget.
    int SetBackBufferTarget() { return SetEffectTarget(); }

    void BeginFrame();
    void EndFrame();
    // No chain target, no active or previous target, no open scene, no
    // activation flags.
    void ResetChainState();

    // Appends a record for the pass and draws its thumbnails while the
    // capture is on; returns the number of records (0 while it is off).
    int __CapturePipelineStep(TName passName, TShader* shader);
    // Empties the table and the counter baseline; clears the capture texture.
    void ResetCapture();
    // The overlay: the capture texture and one block of text per pass;
    // "RCtrl" held with "Up" or "Down" scrolls by one pass.
    void DrawCapture();
    // The switch the debug overlay sets; switching off releases the capture
    // texture.
    void SetCapture(int on);

    int GetCaptureCount() const { return captureCount; }
    const uint32_t* GetCaptureRecord(int index) const { return aCapture[index]; }

    // The frame's pipeline targets; entries 1 to 6 belong to the renderer.
    TRenderTarget* aPipeline[PipelineSize] = {};
    // The active target is a chain target.
    int32_t chainFlag = 0;
    int32_t sceneOpen = 0;
    int32_t chainIndex = -1;
    int32_t chainA = 0;
    int32_t chainB = 0;
    TRenderTarget* pActiveTarget = nullptr;
    // The source of the final copy to the back buffer.
    TRenderTarget* pPreviousTarget = nullptr;
    // The chain ended on the back buffer this frame (FinishPipeline).
    int32_t chainFinished = 0;
    // Colour, depth and stencil.
    int32_t clearFlags = 7;
    // Chosen per frame; null between frames.
    TRenderer* pCurrentRenderer = nullptr;
    // Set while an opaque screen (a menu) covers the whole frame: the frame
    // takes the forward renderer and draws no viewport, no post effect and
    // nothing else of the scene, only what is drawn over it.
    int32_t sceneHidden = 0;
    // TargetStay and TargetDepth of the last activation.
    int32_t activationFlags = 0;
    TRenderer* aRenderer[RendererCount] = {};

    // Capture state.
    int32_t captureOn = 0;
    int32_t thumbnailSize = 80;
    // Passes scrolled off the top of the overlay; not bounded.
    int32_t scrollOffset = 0;
    TRenderTarget* pCaptureTexture = nullptr;

private:
    void _DrawCopy(TTexture* texture);
    void _DrawThumbnails(int pass);
    void _ScrollCapture();

    int32_t captureCount = 0;
    TManagerStatistics captureBaseline{};
    uint32_t aCapture[CaptureCapacity][CaptureWords] = {};
};

// The program's render manager.
extern TRenderManager* g_RenderManager;

// The frame shows its scene: false while an opaque screen hides it, when
// the scene's own drawing is skipped.
inline bool SceneShown()
{
    return !g_RenderManager || !g_RenderManager->sceneHidden;
}
// The post effects' render target, written by the effects service; null
// while it has none.
extern TRenderTarget* g_EffectTarget;
