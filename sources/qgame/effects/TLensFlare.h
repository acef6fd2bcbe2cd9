#pragma once
// TLensFlare: a textured sprite that glows at its node (a lamp, the sun)
// while the camera sees the node's point. It lives in the lens-flare
// manager's cluster array (class type 117) and is used in place: the fields
// below are the image's, in order. The manager measures how much of the
// point is visible with an occlusion query, fades the visibility towards
// that fraction and draws the sprite (TLensFlareManager).
//
// Rules:
// - The query is the program's, never the image's: it is made on first use
//   and given back to the device at cluster unload.
// - Enabling or disabling the node resets the visibility, so the flare fades
//   in again.

#include "core/math/TColor.h"
#include "core/math/TVector.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TClassDescription;
class TRenderQuery;
class TTexture;

class TLensFlare : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 117;

    // Facing modes: which axes span the sprite.
    static constexpr int32_t FacingCamera = 0;
    static constexpr int32_t FacingNode = 1;
    static constexpr int32_t FacingUpright = 2;

    // A default flare named "TLensFlare".
    TLensFlare();

    void OnEnable(int flag) override;
    void OnTransform(TName cause) override { (void)cause; }

    static TClassDescription& GetDescription();

    int32_t facingMode = FacingCamera;
    // 0, 1, 2: the canvas shaders of kinds 8, 10, 11.
    int32_t blendMode = 1;
    TTexture* pTexture = nullptr;
    TRenderQuery* pQuery = nullptr;
    // 0..1, faded towards the measured visible fraction.
    float visibility = 0.0f;
    TColor color{1.0f, 1.0f, 1.0f, 1.0f};
    // Half-extents of the sprite along its two axes.
    float width = 1.0f;
    float height = 1.0f;
    // Half-size of the occlusion test square; 0 or less: always visible.
    float testSize = 1.0f;
    float reserved = 1.0f;
    // The point tested, in the node's frame.
    TVector testOffset{0.0f, 0.0f, 0.0f, 1.0f};
    // Seconds; 0 jumps at once.
    float fadeInTime = 0.0f;
    float fadeOutTime = 0.0f;
    // Cosines: fully bright within the full cone, nothing past the zero cone.
    float fullCone = -1.0f;
    float zeroCone = -1.0f;
};
