#pragma once
// TLensFlareManager: the level's lens flares ("LensFlare", "LensFlare") in
// g_LensFlareManager. It owns the flare array of the loaded cluster image
// (type 117), used in place, and draws every flare in its render step
// through one vertex batch of BatchCapacity vertices, after an occlusion
// query of the flare's point and a fade towards the visible fraction. The
// console variable effect_lensflares switches the effect; the manager has
// no update step.
//
// Rules:
// - A flare draws only while its node is enabled; a facing or blend mode
//   outside 0-2 draws nothing.
// - Query words in an image are no queries of this program: SetArray clears
//   them, and a cluster unload gives every query back to the device.
// - A batch region that cannot be locked ends the drawing for the frame with
//   one log line; the next frame tries again.

#include "core/cluster/TClusterMethods.h"
#include "core/cluster/TClusterReference.h"
#include "core/system/NameHash.h"
#include "engine/system/managers/TManager.h"
#include "qgame/effects/TLensFlare.h"
#include "qfx/TQParticleBatch.h"

#include <cstdint>

class TCamera;
class TShader;
class TVariable;

class TLensFlareManager : public TManager, public TClusterMethods
{
public:
    static constexpr int BatchCapacity = 3072;
    // The factor by which the measured pixels are raised before the clamp.
    static constexpr float PixelFactor = 1.05f;

    // Registers the flare array with the cluster registry.
    TLensFlareManager();

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    // Registers the cluster listener.
    void BeginManager() override;
    // Every flare in array order, then the batch flushed.
    void RenderManager() override;

    void OnClusterLoad() override;
    void OnClusterUnload() override;

    // One flare through the batch, seen by the camera.
    void DrawFlare(TLensFlare& flare, const TCamera& camera);

    // Whether the effect is switched on (effect_lensflares).
    static bool IsEnabled();
    static TVariable& GetEnableVariable();

    int32_t GetFlareCount() const { return flareCount; }
    TLensFlare* GetFlare(int32_t index) { return &flares[index]; }
    TQParticleBatch& GetBatch() { return batch; }

private:
    // The occlusion step: false when the flare is skipped this frame.
    bool _Occlusion(TLensFlare& flare, const TCamera& camera);
    // Moves the visibility towards the measured fraction.
    static void _Fade(TLensFlare& flare, float measured);
    void _IssueTest(TLensFlare& flare, const TCamera& camera, TShader* testShader);
    void _DrawSprite(TLensFlare& flare, const TCamera& camera, TShader* shader);

    TLensFlare* flares = nullptr;
    int32_t flareCount = 0;
    TQParticleBatch batch{BatchCapacity, "LensFlares"};
    TClusterReference occlusionShader{TName{NameHash("OcclusionQuery")}};
    // Set when a lock failed: nothing more is drawn this frame.
    bool lockFailed = false;
};

extern TLensFlareManager* g_LensFlareManager;
