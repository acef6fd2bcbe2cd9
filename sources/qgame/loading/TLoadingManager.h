#pragma once
// TLoadingManager: the loading screens' manager, registered as ("Loading",
// "Loading") into g_LoadingManager. It holds the intro records (type 108) of
// the loaded cluster, starts the LOADING screen (TLoading) when a repository
// begins to load while the application is active, and, when the cluster has
// loaded, requests the video resources (textures, shaders, meshes) with the
// LOADING bar in its last half, then ends the LOADING screen. It has no
// frame steps. The console command intro_load plays the intro at start-up
// (IntroCommands.cpp).

#include "core/cluster/TClusterMethods.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"
#include "qgame/loading/TUIIntro.h"

#include <cstdint>

class TLoadingManager : public TManager, public TClusterMethods, public TResourceMethods
{
public:
    // Textures and meshes of this repository are requested at the upload.
    static constexpr int32_t SharedRepositoryId = 1337;
    // The upload shows the LOADING screen at most this often.
    static constexpr int ShowMilliseconds = 100;

    TLoadingManager();
    ~TLoadingManager() override;

    int InitializeManager() override { return 0; }
    void FinalizeManager() override {}
    void BeginManager() override;
    void EndManager() override {}
    void RenderManager() override {}
    void ThreadUpdateManager(float) override {}

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    void OnClusterUnload() override {}
    // Requests the video resources, then ends the LOADING screen.
    void OnClusterLoad() override;
    // Starts the LOADING screen while the device reports the application
    // active.
    void OnRepositoryLoad(const char* name) override;

    int GetIntroCount() const { return introCount; }
    // Record i, or null.
    const TUIIntro* GetIntro(int i) const { return i >= 0 && i < introCount ? &intros[i] : nullptr; }

private:
    TUIIntro* intros = nullptr;
    int32_t introCount = 0;
};

extern TLoadingManager* g_LoadingManager;
