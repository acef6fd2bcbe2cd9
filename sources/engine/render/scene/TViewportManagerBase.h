#pragma once
// TViewportManagerBase: the engine's hooks of the viewport manager, from
// which the back end derives its implementation. They stay out of
// TViewportManager, which the engine runtime reaches through its pointer
// without linking this library.
//
// BeginManager registers the manager as a device and cluster listener. A
// changed device and a loaded cluster give the viewports with
// FlagFollowScreen the screen's size; an unloaded cluster takes the current
// set and viewport and the overlay shaders with it; so does the manager's
// end, which the program's last unload may follow after its cluster
// listeners have been let go.

#include "engine/renderinterfaces/TViewportManager.h"

class TViewportManagerBase : public TViewportManager
{
public:
    TViewportManagerBase();
    ~TViewportManagerBase() override;

    void BeginManager() override;
    void RenderManager() override;
    void EndManager() override;

    void OnDeviceChanged() override;
    void OnClusterLoad() override;
    void OnClusterUnload() override;
};
