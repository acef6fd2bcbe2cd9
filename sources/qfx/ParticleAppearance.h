#pragma once
// How a particle looks when drawn: its size and colour along its life, the
// level of detail by distance, and the facing frame its sprite lies in.
//
// Curves: each segment runs from its start time to its end time and holds its
// end value outside that range; a segment of length 0 (or less), which data
// can make with equal key times or a middle time of 0 or 1, gives its end
// value.
//
// Facing modes 0 to 9 (axes are rows of the frame):
//   0 the camera's world matrix; 1 and 2 per particle (along its direction,
//   or away from the emitter's node, with the camera's axis 1 made
//   perpendicular); 3 the node's world matrix; 4 x, y, z; 5 x, z, y; 6 z, y, x;
//   7 and 9 the camera's axis 0 with the node's axis 1 or axis 0 made
//   perpendicular; 8 the node's axis 2 as axis 1 with the camera's axis 0
//   made perpendicular.

#include "core/math/TColor.h"
#include "core/math/TMatrix.h"
#include "core/math/TVector.h"

#include <cstdint>

struct TParticle;
class TParticleEmitterData;

namespace ParticleAppearance {

constexpr int FacingModes = 10;

// The level of detail at a distance: particles of a lower class are skipped.
int LodLevel(float distance);
// The particle's size at its age.
float Size(const TParticle& particle);
// The colour at an age from the data's four keys, times the tint.
TColor Color(const TParticleEmitterData& data, float age);
// Axis 0 = a, axis 1 = b made perpendicular to it; rows 0 to 2 of the
// result, row 3 (0, 0, 0, 1).
TMatrix KeepFirst(const TVector& a, const TVector& b);
// Axis 1 = b, axis 0 = a made perpendicular to it.
TMatrix KeepSecond(const TVector& a, const TVector& b);
// The frame of a mode that holds for a whole system (0 and 3 to 9); false for
// the per-particle modes 1 and 2 and for modes outside 0..9.
bool SystemFrame(int mode, const TMatrix& camera, const TMatrix& node, TMatrix& frame);
// The frame of a per-particle mode (1 or 2).
TMatrix ParticleFrame(int mode, const TMatrix& camera, const TMatrix& node, const TParticle& particle);

} // namespace ParticleAppearance
