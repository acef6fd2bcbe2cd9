#pragma once
// TEffectsManager: the manager "Effects", the game's post-effect service. It
// holds the level's effect areas (class type 104), presets (105) and
// motion-blur objects (119), used in place in the cluster's memory, and the
// one transition between the presets; the level's starting preset
// is its raw block (key 104), which becomes the current settings at a load.
// Every update it advances the transition and hands the current settings
// on: the cloud density to the atmosphere, the weather block to the dynamic
// weather, and the sky light's colour into haze vector 1; and it keeps the motion records of the motion-blur objects
// that have no physics body. Saved games keep the transition (state pass 3).

#include "core/cluster/TClusterMethods.h"
#include "core/math/TMatrix.h"
#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"
#include "engine/system/state/TStateMethods.h"
#include "qgame/effects/TEffectArea.h"
#include "qgame/effects/TEffectTransition.h"
#include "qgame/effects/TMotionBlurObject.h"

#include <cstdint>

class TRenderTarget;

class TEffectsManager : public TManager,
                        public TStateMethods,
                        public TResourceMethods,
                        public TClusterMethods,
                        public TDeviceMethods
{
public:
    static constexpr int32_t MemoryKey = 104;
    static constexpr int StatePass = 3;

    TEffectsManager();
    ~TEffectsManager() override;

    // Listens, in this order, to the state manager, the resource manager,
    // the cluster registry and the device.
    void BeginManager() override;
    // Lets go of the occlusion target and the effect shaders while their
    // managers still hold them: this manager outlives them into the
    // program's next start.
    void EndManager() override;
    void UpdateManager(float dt) override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    int GetBlockCount() override { return 1; }
    int GetDataSize() override { return static_cast<int>(sizeof(TEffectSettings)); }
    int GetBlock(int index, const void** data, int32_t* size) override;
    // Takes a 236-byte preset as the current settings; another size is
    // refused with a log line and the current settings kept.
    int SetBlock(int index, const void* data, int32_t size) override;

    // Pass 3 carries the 720-byte transition.
    int OnSaveState(int pass, TStream* stream) override;
    // Reads the transition's bytes in pass 3 and drops them: a state file
    // does not restore the transition.
    int OnLoadState(int pass, TStream* stream) override;

    // Stops the transition and rebuilds the ambient-occlusion target; the
    // loaded block gave the current settings.
    void OnClusterLoad() override;
    // Forgets the pass shaders, which the next cluster names again.
    void OnClusterUnload() override;

    // Each render-list step draws its pass into the post chain; with the
    // forward renderer only step 3 draws, the water.
    void RenderManager() override;

    void OnDeviceLost() override;
    void OnDeviceChanged() override;
    // The deferred renderer made its targets again.
    void OnRenderTargetsCreated() override;

    // "AORT" at the device size times the size factor, while the deferred
    // renderer is on; it is the render manager's effect target.
    void RebuildAmbientOcclusionTarget();
    void ReleaseAmbientOcclusionTarget();

    // The first preset of that name; null when none.
    TEffectSettings* FindSettings(TName settingsName);

    TEffectTransition transition;
    DArray<TEffectArea, 1> areas;
    DArray<TEffectSettings, 1> settings;
    DArray<TMotionBlurObject, 1> motionBlurObjects;
    TRenderTarget* ambientOcclusionTarget = nullptr;

private:
    // The main camera as the screen blur last saw it: its view and
    // projection, and the final matrix it kept for the next frame (kept).
    struct TBlurCamera
    {
        TMatrix view;
        TMatrix projection;
        TMatrix kept;
    };
    TBlurCamera blurCamera{TMatrix(0.0f), TMatrix(0.0f), TMatrix(0.0f)};

    // The passes that move the chain on, in the order they draw.
    enum class TChainPass
    {
        DepthOfField,
        Water,
        Overlay,
        EdgeAntialiasing,
        MotionBlurObjects,
        MotionBlurScreen,
        FilmGrain,
        Count
    };
    // The pass draws this frame (its switches, settings and scene ask for it).
    bool _PassDraws(TChainPass pass) const;
    // The swap of a pass: to the next chain target while a later pass
    // draws, else onto the back buffer, which ends the chain.
    void _SwapFor(TChainPass pass, int flags) const;
    // The camera moved far enough since the last screen blur to change a
    // pixel of it.
    bool _CameraMoved() const;
    // The haze is on and in the preset (its texture may still be missing).
    bool _HazeAsked() const;
    // ... and its texture resolves.
    bool _HazeShown() const;
    // The edge smoothing shades the haze this frame instead of its own pass.
    bool _HazeJoinsEdgeSmoothing() const;
    // The screen blur is on and the camera moved: its picture would change.
    bool _ScreenBlurAsked() const;
    // The edge smoothing blurs the picture along the camera's move this
    // frame instead of the screen blur's own pass.
    bool _ScreenBlurJoinsEdgeSmoothing() const;
    // The camera the next screen blur measures its move from.
    void _KeepBlurCamera();

    void _RenderForwardWater();
    void _RenderHaze();
    void _RenderDepthOfField();
    void _RenderWater();
    void _RenderOverlay();
    void _RenderEdgeAntialiasing();
    void _RenderMotionBlur();
    bool _AnyMotionBlurObjectShown() const;
    void _RenderFilmGrain();
    void _RenderAmbientOcclusion();
};

// The program's effects manager.
extern TEffectsManager* g_EffectsManager;
