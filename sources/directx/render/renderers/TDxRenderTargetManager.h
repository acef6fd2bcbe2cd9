#pragma once
// TDxRenderTargetManager: the render target manager of the back end,
// registered as ("RenderTarget", "Dx"). Its targets live in a table of 64
// slots from creation until the manager ends; deleting one frees its
// Direct3D objects and puts its slot on a free list for the next creation.
// It knows which targets are bound.

#include "core/system/templates/SArray.h"
#include "directx/render/renderers/TDxRenderTarget.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/render/renderers/TRenderTargetManager.h"

class TDxRenderTargetManager : public TRenderTargetManager, public TDeviceMethods
{
public:
    static constexpr int MaxTargets = 64;

    ~TDxRenderTargetManager() override;

    void BeginManager() override;
    void EndManager() override;

    int GetRenderTargetCount() override { return targets.Count(); }
    TRenderTarget* GetRenderTarget(int index) override { return &targets[index]; }
    TRenderTarget* CreateRenderTarget(TName name, int width, int height, int format, int32_t shareable, int owner,
                                      int flags) override;
    TRenderTarget* GetActiveRenderTarget(int index) override;
    TRenderTarget* GetActiveDepthStencil() override { return boundDepth; }

    void OnDeviceLost() override;

    // Releases the target's objects and frees its slot.
    void DeleteRenderTarget(TDxRenderTarget* target);
    int GetFreeCount() const { return freeCount; }

    // Bookkeeping of the bound targets.
    void RememberBinding(TRenderTarget* const* colour, TRenderTarget* depth);
    void ForgetBinding(const TRenderTarget* target);

    // The program's manager when it is this back end's, else null.
    static TDxRenderTargetManager* Instance();

private:
    int freeCount = 0;
    TDxRenderTarget* freeList[MaxTargets] = {};
    SArray<TDxRenderTarget, MaxTargets, 1> targets;
    TRenderTarget* boundColour[TDxRenderTarget::MaxOutputs] = {};
    TRenderTarget* boundDepth = nullptr;
};

int __DxRenderTargetManagerLinkAnchor();
