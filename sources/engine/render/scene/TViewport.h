#pragma once
// TViewport: a rectangle of the screen with a camera, an optional renderer
// and up to eight render scenes (cluster record type 46). The rectangle is
// kept in pixels as floats; the device viewport derived from it in whole
// pixels. Activate is the implementation's: operations it does not offer are
// fatal "unimplemented".

#include "core/system/TName.h"
#include "engine/renderinterfaces/Unimplemented.h"

#include <cstdint>

class TCamera;
class TRenderScene;
class TRenderer;

// The device's viewport: whole pixels and the depth range.
struct TDeviceViewport
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    float minDepth = 0.0f;
    float maxDepth = 1.0f;
};

class TViewport
{
public:
    static constexpr uint16_t TypeId = 46;
    static constexpr int MaxRenderScenes = 8;

    // Flags.
    // Draw this viewport's render scenes.
    static constexpr int32_t FlagDrawScenes = 2;
    // The rectangle follows the screen size.
    static constexpr int32_t FlagFollowScreen = 4;
    // The forward renderer clears depth for it.
    static constexpr int32_t FlagClearDepth = 8;
    // Drawn by the viewport manager's first render step.
    static constexpr int32_t FlagDrawnByManager = 0x40;

    virtual ~TViewport() = default;

    virtual float GetMinDepth() { return deviceViewport.minDepth; }
    virtual float GetMaxDepth() { return deviceViewport.maxDepth; }
    // Stores the rectangle and derives the device viewport from it.
    virtual void SetRect(float newLeft, float newTop, float newRight, float newBottom);
    virtual void SetMinDepth(float depth) { deviceViewport.minDepth = depth; }
    virtual void SetMaxDepth(float depth) { deviceViewport.maxDepth = depth; }
    // Sets (nonzero) or clears FlagDrawScenes.
    virtual void SetFlag(int flag);
    virtual void SetCamera(TCamera* camera) { pCamera = camera; }
    // Fits the camera to the rectangle, sets the device viewport, makes the
    // camera the current one and updates the global shader parameters.
    virtual void Activate() { UNIMPLEMENTED("TViewport::Activate"); }

    TName name;
    int32_t flags = FlagDrawScenes | FlagFollowScreen;
    // Read in memory order by the background-colour parameter.
    uint8_t backgroundColor[4] = {};
    TCamera* pCamera = nullptr;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    // The renderer this viewport asks for, or null.
    TRenderer* pRenderer = nullptr;
    int32_t renderSceneCount = 0;
    TRenderScene* aRenderScene[MaxRenderScenes] = {};
    TDeviceViewport deviceViewport;
};
