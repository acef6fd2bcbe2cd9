#pragma once
// TDxViewportManager: the viewport manager of the back end, registered as
// ("Viewport", "Dx"). It holds the viewports (class type 46) and the viewport
// sets (type 47), adopted from a loaded cluster or created at run time, the
// current set and a second set reference that game code reads.

#include "core/system/templates/DArray.h"
#include "directx/render/TDxViewport.h"
#include "engine/render/TViewportManager.h"
#include "engine/render/TViewportSet.h"

class TDxViewportManager : public TViewportManager
{
public:
    TDxViewportManager();
    ~TDxViewportManager() override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    int GetViewportCount() override { return viewports.Count(); }
    TViewport* GetViewport(int index) override { return &viewports[index]; }
    // Appends a viewport; with the flag set it also joins the current set,
    // which must have room for it.
    TViewport* __CreateViewport(TName name, int addToCurrentSet) override;

    int GetViewportSetCount() const { return viewportSets.Count(); }
    TViewportSet* GetViewportSet(int index) { return &viewportSets[index]; }

    TViewportSet* pGameSet = nullptr;

private:
    DArray<TViewportSet, 0> viewportSets;
    DArray<TDxViewport, 1> viewports;
};
