#pragma once
// THudManager: an empty manager registered as ("Hud", "Hud") into
// g_HudManager. It listens to clusters and resources and does nothing with
// them; the HUD itself is built by the game menu manager.

#include "core/cluster/TClusterMethods.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"

class THudManager : public TManager, public TResourceMethods, public TClusterMethods
{
public:
    void BeginManager() override;
    void UpdateManager(float dt) override { (void)dt; }
    void RenderManager() override {}
};

extern THudManager* g_HudManager;
