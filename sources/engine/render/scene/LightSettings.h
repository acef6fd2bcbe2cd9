#pragma once
// The light-settings block: twenty four-float vectors that describe the light
// being drawn, filled by the renderers before each light's pass and written
// into shaders by the plug-in TLightSettings.
//
//  0 the light node's world position, shadow distance
//  1 the negated third row of the node's world matrix, multiplier x intensity
//  2, 3 colours 1 and 2
//  4, 5, 6 lighting vectors 1 to 3
//  7, 8 shadow channel vectors 1 and 2
//  9, 10 colours 3 and 4
//  11, 12 shading vectors 1 and 2
// The renderers write the others as they need: the deferred renderer 13 to
// 16 (the rigid inverse of the node's world matrix, row by row) and 17 (the
// light's number in the pass, the directional lights drawn before it, the
// game time twice); the forward renderer its light number in 15.x.
// The plug-in adds, as it writes the block while a camera is active, what a
// pixel would otherwise work out from that camera's view matrix:
//  18 vector 1's direction in view space, of unit length (zero for a zero
//     direction)
//  19 vector 0's position in view space, w 1

#include "core/math/TVector.h"

class TLight;

namespace LightSettings {

constexpr int VectorCount = 20;
constexpr int LightingVector3 = 6;
constexpr int InverseWorld = 13;
constexpr int PassVector = 17;
// The forward renderer's light number lies in x.
constexpr int ForwardLightNumber = 15;
constexpr int ViewDirection = 18;
constexpr int ViewPosition = 19;

// Fills vectors 0 to 12 from the light and its node.
void Fill(const TLight& light);

} // namespace LightSettings

// The block itself.
extern TVector g_LightSettings[LightSettings::VectorCount];
