#pragma once
// TDynamicWeatherManager: the manager "DynamicWeather", rain around the
// camera. One static mesh of drops (TWeatherDropMesh) is drawn once per
// layer; each layer drifts in a noise-driven wind, wraps around the camera
// in a cube of BoxSize, fades as the camera speeds up and stays out of the
// nearest roofed area (TWeatherOcclusionBox). The look is the settings
// block's current record (TWeatherBlock), which the effects manager
// rewrites every update; a level's image brings the block (memory key 118)
// and the roofed areas (class type 118). The shader reads the frame's
// values through the plug-in "TShaderWeatherSettings" (Constants).
//
// Rules:
// - Nothing is updated or drawn while the manager is disabled or
//   effect_dynamicweather is 0, and nothing is drawn before an update with
//   time passing, nor while the texture id is 0.
// - At most MaxLayers layers are drawn, whatever the intensity.
// - A cluster unload gives the mesh's buffers back; the next draw fills it
//   again.

#include "core/cluster/TClusterMethods.h"
#include "core/cluster/TClusterReference.h"
#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "core/system/templates/DArray.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"
#include "qgame/weather/TWeatherBlock.h"
#include "qgame/weather/TWeatherDropMesh.h"
#include "qgame/weather/TWeatherOcclusionBox.h"

#include <cstdint>

class TCamera;
class TDeferredVariable;
class TShader;
class TTexture;
class TVariable;

class TDynamicWeatherManager : public TManager, public TResourceMethods, public TClusterMethods
{
public:
    static constexpr int32_t MemoryKey = 118;
    static constexpr int MaxLayers = 20;
    static constexpr int ConstantCount = 20;
    static constexpr float DefaultBoxSize = 60.0f;
    // Noise clock ticks per second.
    static constexpr float ClockRate = 5000.0f;
    // The last row of the occlusion matrix without a roofed area: every
    // drop lies far outside it.
    static constexpr float NoOcclusion = -10000.0f;
    static constexpr float DropSizeFactor = 0.56232184f;

    // The shader's constant vectors.
    enum TConstant
    {
        ViewProjection = 0,
        PreviousViewProjection = 4,
        Occlusion = 8,
        LayerPosition = 12,
        LayerMotion = 13,
        LayerOpacity = 14,
        CameraPosition = 15,
        DropShape = 16,
        LightColor = 17,
        CameraAxis = 18,
    };

    struct TLayer
    {
        // In [0.75, 1.25).
        float fallFactor;
        TVector baseOffset;
        TVector windVelocity;
        // Each coordinate in [0, box size].
        TVector drift;
    };

    // Registers the block and the roofed areas with the cluster registry and
    // draws the layers' fall factors and offsets from g_Random.
    TDynamicWeatherManager();
    ~TDynamicWeatherManager() override;

    // Listens to the cluster registry and the resource manager.
    void BeginManager() override;
    void UpdateManager(float dt) override;
    void RenderManager() override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    int GetBlockCount() override { return 1; }
    int GetDataSize() override { return TWeatherBlock::Size; }
    int GetBlock(int index, const void** data, int32_t* size) override;
    // Takes a 128-byte block; another size is refused with a log line.
    int SetBlock(int index, const void* data, int32_t size) override;

    void OnClusterLoad() override {}
    // Gives the drop mesh's buffers back and forgets the texture.
    void OnClusterUnload() override;

    // The current settings (the effects manager's weather words).
    void SetCurrentSettings(const TWeatherSettings& settings);

    // The effect switch (effect_dynamicweather) and the detail level the
    // drop count follows (device_detaillevel, found by name).
    static TVariable& GetEnableVariable();
    static TDeferredVariable& GetDetailLevelVariable();
    // The detail level; DefaultDetailLevel while the variable is missing.
    static int DetailLevel();

    // The shader's vectors as the last frame left them.
    const TVector* Constants() const { return constants; }
    TWeatherDropMesh& GetDropMesh() { return dropMesh; }
    TWeatherOcclusionBox* GetBox(int index) { return &boxes[index]; }
    int GetBoxCount() const { return boxes.Count(); }

    TWeatherBlock block;
    int32_t enabled = 1;
    float boxSize = DefaultBoxSize;
    // 0 until the first update with time passing.
    float lastDt = 0.0f;
    int32_t layerCount = 0;
    float clocks[3] = {0.0f, 10000.0f, 20000.0f};
    TLayer layers[MaxLayers];
    TMatrix occlusion;
    float fade = 1.0f;
    TVector previousCameraPosition{0.0f, 0.0f, 0.0f, 1.0f};
    // Its last element is -1 until the first frame.
    TMatrix previousViewProjection;

private:
    bool _IsActive() const;
    // The wind of this update from the noise clocks.
    TVector _Gust(float dt);
    void _MoveLayers(const TVector& gust, float dt);
    void _Shelter(const TCamera* camera);
    // Vectors 0-11 and 15-18 and the camera-speed fade.
    void _FrameConstants(const TCamera& camera);
    void _LayerConstants(int layer, const TVector& eye, const TVector& axis);
    // The drop texture of the current settings, or null.
    TTexture* _Texture();

    DArray<TWeatherOcclusionBox, 1> boxes;
    TWeatherDropMesh dropMesh;
    TClusterReference texture;
    TClusterReference shader;
    TVector constants[ConstantCount] = {};
};

// The program's weather manager.
extern TDynamicWeatherManager* g_DynamicWeatherManager;
