#pragma once
// TAtmosphereManager: the manager "Atmosphere". It owns the level's skies
// (class type 97), atmosphere changes (98), sky elements (126), sky element
// templates (127) and vertex pools (128), all used in place in the cluster's
// memory. Every update it moves the sun, its light and the stars with the
// time of day, lets the clouds drift, runs the day-night cross-fade and fills
// the sky values the shaders read (AtmosphereParameters.h). Its render step
// 0 draws the skies before the scene. When the render list also names its
// step StepBehindScene (after the opaque scene) and every sky is a dynamic
// one, step 0 only prepares the frame and that step draws them instead: the
// dynamic sky's shaders test depth at the far plane, so the sky is shaded
// only where the scene left it, and the picture is the same. A hidden sky
// still costs the software rasteriser its depth test over the screen; a
// stand-in drawn under an occlusion query to skip the sky costs as much, so
// the sky is drawn unguarded.
//
// A cluster load requests the textures each sky draws with, so that their
// reads start with the level's and not at its first frame.
//
// The game logic writes the time of day (0 to 1 for one day) and the effects
// manager the cloud density every update; `atmosphere_overrideclouds` other
// than -1 wins over both.

#include "core/cluster/TClusterMethods.h"
#include "core/system/templates/DArray.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"
#include "qgame/atmosphere/TAtmosphere.h"
#include "qgame/atmosphere/TAtmosphereChange.h"
#include "qgame/atmosphere/TAtmosphereVertexPool.h"
#include "qgame/atmosphere/TSkyBatch.h"
#include "qgame/atmosphere/TSkyElement.h"

#include <cstdint>

class TLight;
class TMatrix;

class TAtmosphereManager : public TManager, public TResourceMethods, public TClusterMethods
{
public:
    static constexpr float NoOverride = -1.0f;
    static constexpr int StepBehindScene = 1;

    TAtmosphereManager();
    ~TAtmosphereManager() override;

    void BeginManager() override;
    void RenderManager() override;
    void UpdateManager(float dt) override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    int GetBlockCount() override { return 0; }
    int GetDataSize() override { return 0; }
    int GetBlock(int, const void**, int32_t*) override { return 0; }
    int SetBlock(int, const void*, int32_t) override { return 0; }

    void OnClusterLoad() override;
    void OnClusterUnload() override {}

    // The console's switch: a change to 0 makes the frame clear its colour
    // (clear flags 7), a change to nonzero stops that (6).
    void SetEnabled(int value);
    // Starts the first atmosphere change toward blend; 1 without any.
    int StartTransition(float blend);

    // The day and night update of one dynamic sky.
    void UpdateDynamicSky(TAtmosphere& atmosphere, float dt);
    // Draws the atmosphere at its position k in the array.
    void DrawAtmosphere(TAtmosphere& atmosphere, int k);

    // The "TLight" on the first sky's light node, or null.
    TLight* FindSkyLight();

    TSkyBatch& GetBatch() { return batch; }
    TAtmosphereVertexPool* GetPool() { return pools.Count() > 0 ? &pools[0] : nullptr; }

    DArray<TAtmosphere, 1> atmospheres;
    DArray<TAtmosphereChange, 1> changes;
    DArray<TSkyElementTemplate, 1> templates;
    DArray<TSkyElement, 1> elements;
    DArray<TAtmosphereVertexPool, 1> pools;
    int32_t resetClearFlags = 1;
    int32_t enabled = 1;
    float timeOfDay = 0.0f;
    float cloudDensity = 0.0f;
    float overrideCloudDensity = NoOverride;

private:
    void _ApplyOverride();
    // Requests the textures a sky draws with (at the level's load and at
    // each draw).
    void _RequestTextures(const TAtmosphere& sky);
    // The render list draws the skies at StepBehindScene.
    bool _DrawsBehindScene() const;
    void _DrawAtmospheres();
    void _LimitCounts();
    void _DrawSprites(TSkyElement* const* items, int count, bool useDrawing, bool visibleOnly);

    TSkyBatch batch;
};

// The program's atmosphere manager.
extern TAtmosphereManager* g_AtmosphereManager;
