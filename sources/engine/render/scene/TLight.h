#pragma once
// TLight: a light hanging on a scene node (class type 50). The node's world
// matrix places it: the fourth row is its position, the third its direction.
// A light belongs to a light set; while its node is enabled it counts as one
// light of its kind in that set (kinds 0 to 5; kind 6 is "none" and never
// counts, nor does a light without a set). The renderers and the shadows read
// the remaining fields; the engine only stores them.
//
// Each colour's fourth component is its on value: the colour setters make it
// 1.0 when any of red, green and blue is nonzero, else 0.0.

#include "core/math/TVector.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TClassDescription;
class TTexture;
struct TLightSet;

class TLight : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 50;

    // Kinds.
    static constexpr int32_t KindDirectional = 1;
    static constexpr int32_t KindPoint = 2;
    static constexpr int32_t KindSpot = 3;
    static constexpr int32_t KindNone = 6;

    TLight();

    // Counts the light in (flag 1) or out of (flag 0) its set's count for its
    // kind, and in the totals while the set is active.
    void OnEnable(int flag) override;
    void OnTransform(TName cause) override { (void)cause; }

    static void SetColor(const TVector& color, TLight* light);
    static void SetColor2(const TVector& color, TLight* light);
    static void SetColor3(const TVector& color, TLight* light);
    static void SetColor4(const TVector& color, TLight* light);

    // Clears both shadow channel vectors and puts 1.0 into channel c (0 to
    // 3 the first vector's x, y, z, w; 4 to 7 the second's).
    static void SetShadowChannel(int channel, TLight* light);

    static TClassDescription& GetDescription();

    int32_t kind = KindNone;
    int32_t reserved = 0;
    // The forward renderer draws a directional or spot light only below 1.
    int32_t forwardSkip = 0;
    float shadowDistance = 1.0f;
    float multiplier = 1.0f;
    float intensity = 1.0f;
    int32_t castsShadow = 0;
    float depthBiasStep = 0.1f;
    float filterWidth = 0.3f;
    float shadowRange = 300.0f;
    float fadeFraction = 0.6f;
    int32_t splitCount = 4;
    // Red, green, blue and the on value.
    TVector colors[4] = {};
    TLightSet* pLightSet = nullptr;
    // Projected by a spot light.
    TTexture* pProjection = nullptr;
    TVector shading[2] = {TVector(1.0f, 0.0f, 0.0f, 0.0f), TVector(1.0f, 0.0f, 1.0f, 0.0f)};
    float reserved2[2] = {};
    float cone[2] = {};
    TVector lighting[3] = {};
    TVector shadowChannel[2] = {};
};
