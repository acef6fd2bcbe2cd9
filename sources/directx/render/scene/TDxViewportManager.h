#pragma once
// TDxViewportManager: the viewport manager of the back end, registered as
// ("Viewport", "Dx"). It holds the viewports (class type 46) and the viewport
// sets (type 47), adopted from a loaded cluster or created at run time, the
// current set and a second set reference that game code reads. Counts of
// loaded sets and of loaded viewports' render scenes are cut to the arrays'
// eight entries when the arrays arrive. The manager and listener hooks are
// the engine's (TViewportManagerBase).

#include "core/system/templates/DArray.h"
#include "directx/render/scene/TDxViewport.h"
#include "engine/render/scene/TViewportManagerBase.h"
#include "engine/render/scene/TViewportSet.h"

class TDxViewportManager : public TViewportManagerBase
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
    // Keeps a loaded count within 0..capacity, with an error line.
    static void _CutCount(int32_t& count, int32_t capacity, const char* what, TName owner);

    DArray<TViewportSet, 0> viewportSets;
    DArray<TDxViewport, 1> viewports;
};
