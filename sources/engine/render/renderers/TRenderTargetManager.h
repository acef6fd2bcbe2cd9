#pragma once
// TRenderTargetManager: the manager "RenderTarget", holding the render
// targets and knowing which are bound.
//
// The back end registers its implementation as ("RenderTarget", "Dx"). Operations
// it does not offer are fatal "unimplemented". They are defined here, in the
// header (the class has no key function), so that code below this library
// may call them through the global pointer without linking it.

#include "core/system/TName.h"
#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TRenderTarget;

class TRenderTargetManager : public TManager
{
public:
    virtual int GetRenderTargetCount() { UNIMPLEMENTED("TRenderTargetManager::GetRenderTargetCount"); }
    virtual TRenderTarget* GetRenderTarget(int /*index*/) { UNIMPLEMENTED("TRenderTargetManager::GetRenderTarget"); }
    // shareable: a word every caller may set; owner: every caller passes 1.
    virtual TRenderTarget* CreateRenderTarget(TName /*name*/, int /*width*/, int /*height*/, int /*format*/,
                                              int32_t /*shareable*/, int /*owner*/, int /*flags*/)
    {
        UNIMPLEMENTED("TRenderTargetManager::CreateRenderTarget");
    }
    // The colour target bound at index 0-3, or null.
    virtual TRenderTarget* GetActiveRenderTarget(int /*index*/)
    {
        UNIMPLEMENTED("TRenderTargetManager::GetActiveRenderTarget");
    }
    virtual TRenderTarget* GetActiveDepthStencil() { UNIMPLEMENTED("TRenderTargetManager::GetActiveDepthStencil"); }
};

// The program's "RenderTarget" manager; null until an implementation registers.
extern TRenderTargetManager* g_RenderTargetManager;
