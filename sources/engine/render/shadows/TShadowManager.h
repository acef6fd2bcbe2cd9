#pragma once
// TShadowManager: the manager "Shadow". It draws real-time shadows for up to
// four lights a frame into two screen-sized shadow masks ("Shadow Mask 0"
// and "Shadow Mask 1", written together) that the deferred renderer's light
// passes read. Each shadowed light owns one colour channel of the masks
// (TLight::SetShadowChannel). Point and spot lights draw one perspective
// shadow map each from a shared cache of at most 512 casters; directional
// lights draw cascaded orthographic maps, one per split, each projected into
// the masks before the next (TShadowManager_Directional.cpp).
//
// Shadows exist only with the deferred renderer: RenderShadows reads its
// "Position" and "Temp3" pipeline entries. The four targets are made lazily
// and released on device loss, cluster unload and disabling. The shaders
// ("Shader_shadow_buffer", "Shader_shadow_projection",
// "Shader_imposter_shadow") are cluster objects found by user id; a missing
// one is fatal in the cluster look-up. Main thread only.

#include "core/cluster/TClusterMethods.h"
#include "core/math/TBox.h"
#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "core/system/templates/DArray.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TCamera;
class TLight;
class TRenderObject;
class TRenderTarget;
class TShader;

class TShadowManager : public TManager, public TDeviceMethods, public TClusterMethods
{
public:
    // Target formats in the engine's numbering.
    static constexpr int MaskFormat = 0x102;
    static constexpr int MapFormat = 0x501;
    static constexpr int DepthFormat = 0x205;
    // Texture slots of the projection shader.
    static constexpr int SlotPosition = 0;
    static constexpr int SlotTemp3 = 1;
    static constexpr int SlotMap = 3;
    // Pipeline entries of the deferred renderer's "Position" and "Temp3".
    static constexpr int EntryPosition = 2;
    static constexpr int EntryTemp3 = 6;
    static constexpr int MaxShadows = 4;
    static constexpr float MinIntensity = 0.5f;
    // The point and spot caster cache.
    static constexpr int MaxCachedCasters = 512;
    static constexpr float RegatherDistance = 20.0f;
    static constexpr double RegatherInterval = 5.0;
    static constexpr int MaxSplits = 4;

    // The shared values the shader-parameter plug-ins give the shaders.
    struct TParameters
    {
        TMatrix matrix = TMatrix(1.0f);
        TVector vectors[8] = {};
    };

    // One split of a directional light: its casters and what they were
    // gathered for.
    struct TSplit
    {
        int32_t valid = 0;
        DArray<TRenderObject*, 0> casters;
        TBox bounds{};
        TMatrix cameraWorld = TMatrix(1.0f);
        TVector cameraPosition;
        TVector cameraForward;
        TMatrix cameraViewProjection = TMatrix(1.0f);
        TMatrix lightWorld = TMatrix(1.0f);
        TVector lightPosition;
        TVector lightForward;
    };

    TShadowManager();
    ~TShadowManager() override;

    int InitializeManager() override { return 0; }
    void FinalizeManager() override {}
    // Device and cluster listener; the targets not yet made.
    void BeginManager() override;
    void EndManager() override;

    void OnDeviceLost() override;
    void OnDeviceChanged() override;
    void OnDeviceCreated() override;
    void OnClusterUnload() override;
    void OnClusterLoad() override;

    // The frame's shadows, from the deferred lighting step. Slot 1 of the
    // projection takes "Temp3", the positions with the transparent objects'
    // over them, or "Position" when no transparent object was drawn there.
    void RenderShadows(bool transparentPositions = true);
    // -1 the shadow map, -2 its depth buffer, 0 and 1 the masks; else null.
    TRenderTarget* GetTarget(int index) const;
    // Mask 0 or 1 once a projection of this frame's shadows drew into the
    // masks; null before: cleared, they leave every light in the open, and
    // a light pass need not read them.
    TRenderTarget* GetProjectedMask(int index) const;
    // Handler of shadow_enable.
    void SetEnable(int value);
    // Handler of shadow_map_size: a width of 0 or less is ignored, a height
    // of 0 or less takes the width.
    void SetMapSize(float width, float height);
    // Handler of shadow_distance_factor.
    void SetDistanceFactor(float factor);

    void _CreateTargets();
    void _ReleaseTargets();
    void _RenderSpotShadow(TLight& light, int mask);
    void _RenderDirectionalShadow(TLight& light, int mask);

    // Split distances d[0..count] from nearDistance to farDistance.
    static void _ComputeSplits(float* distances, int count, float nearDistance, float farDistance);
    // The eight corners (w 1) of the camera's sub-frustum between the two
    // distances.
    static void _GetSplitCorners(const TCamera& camera, TVector* corners, float nearDistance, float farDistance);
    void _GatherSplitCasters(const TCamera& camera, TSplit& split, const TLight& light, const TVector& minimum,
                             const TVector& maximum, float nearDistance, float farDistance);
    static int _IsCasterVisible(const TMatrix& lightWorld, const TMatrix& viewProjection, const TBox& box,
                                const TMatrix& world);

    // The texture bias shared by both paths.
    TMatrix TextureBias() const;
    // Light-space (or view-space) shadow camera of a point or spot light.
    TMatrix SpotProjection(const TLight& light) const;

    TShader* BufferShader();
    TShader* ProjectionShader();
    TShader* ImposterShader();

    TRenderTarget* pShadowTarget = nullptr;
    TRenderTarget* pShadowDepth = nullptr;
    TRenderTarget* aMask[2] = {};
    int32_t enabled = 1;
    int32_t created = 0;
    int32_t shadowCount = 0;
    float mapWidth = 1024.0f;
    float mapHeight = 1024.0f;
    float distanceFactor = 1.0f;

    // Module state.
    int32_t regather = 1;
    DArray<TRenderObject*, 0> cache;
    TVector cachePosition = TVector(0.0f, -100000.0f, 0.0f, 0.0f);
    double nextGatherTime = 0.0;
    DArray<TRenderObject*, 0> visible;
    float splitWeight = 0.8f;
    TSplit aSplit[MaxSplits];
    // Projections drawn into the masks this frame.
    int32_t projections = 0;
    // The masks may hold a projection (or, new, anything): the next frame's
    // shadows clear them first.
    int32_t masksDrawn = 0;
    // Gathers made (cache and splits), for the statistics and the tests.
    int32_t cacheGathers = 0;
    int32_t splitGathers = 0;

private:
    TShader* _Shader(TShader*& cached, const char* userId);
    void _BindMapTarget();
    // Binds both masks for a projection, counted in projections.
    void _BindMasks();
    void _ProjectionPass();
    void _DrawCasters(const DArray<TRenderObject*, 0>& casters);
    // Camera-relative vectors 0, 1, 5, 6 and 7 for the light.
    void _FillLightVectors(const TLight& light, const TVector& position);

    TShader* pBufferShader = nullptr;
    TShader* pProjectionShader = nullptr;
    TShader* pImposterShader = nullptr;
};

// The program's shadow manager.
extern TShadowManager* g_ShadowManager;
// The values read by TShadowProjection and TShadowParameters.
extern TShadowManager::TParameters g_ShadowParameters;

// Formats into a 32-byte buffer (at most 31 characters and the end) and
// returns it.
char* __FormatShortText(char* buffer, const char* format, ...);
