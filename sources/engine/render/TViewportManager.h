#pragma once
// TViewportManager: the manager "Viewport", holding the viewports and the
// viewport sets, the current set and the current viewport.
//
// The back end registers its implementation as ("Viewport", "Dx"). Operations
// it does not offer are fatal "unimplemented". They are defined here, in the
// header (the class has no key function), so that code below this library
// may call them through the global pointer without linking it.

#include "core/cluster/TClusterMethods.h"
#include "core/system/TName.h"
#include "engine/render/TDeviceMethods.h"
#include "engine/render/Unimplemented.h"
#include "engine/system/TManager.h"

#include <cstdint>

class TViewport;
struct TViewportSet;

class TViewportManager : public TManager, public TDeviceMethods, public TClusterMethods
{
public:
    virtual int GetViewportCount() { UNIMPLEMENTED("TViewportManager::GetViewportCount"); }
    virtual TViewport* GetViewport(int /*index*/) { UNIMPLEMENTED("TViewportManager::GetViewport"); }
    // With the flag set the new viewport joins the current set.
    virtual TViewport* __CreateViewport(TName /*name*/, int /*addToCurrentSet*/)
    {
        UNIMPLEMENTED("TViewportManager::__CreateViewport");
    }

    TViewportSet* pCurrentSet = nullptr;
    TViewport* pCurrentViewport = nullptr;
};

// The program's "Viewport" manager; null until an implementation registers.
extern TViewportManager* g_ViewportManager;
