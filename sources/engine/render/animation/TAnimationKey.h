#pragma once
// TAnimationKey: one key of an animation track, 40 bytes, stored as it
// stands in repositories and cluster images: the rotation quaternion as four
// signed 16-bit components (value x 32,767), then the position and the scale
// (w = 1). Keys are blended by the skeletons' blend functions.

#include "core/math/TQuaternion.h"
#include "core/math/TVector.h"

#include <cstdint>
#include <type_traits>

struct TAnimationKey
{
    // A packed component read back: value x 1/32,767.
    static constexpr float RotationScale = 3.0518509e-05f;

    int16_t rotation[4];
    TVector position;
    TVector scale;

    // The rotation read back to floats.
    TQuaternion GetRotation() const;
    void SetRotation(const TQuaternion& q);

    // a at t = 0 and b at t = 1, bit for bit; otherwise the rotations joined
    // by Slerp and packed again, positions and scales blended linearly, w = 1.
    static TAnimationKey Interpolate(const TAnimationKey& a, const TAnimationKey& b, float t);
    // Rotation components summed (the packing clamps the sum), positions and
    // scales summed, w = 1.
    static TAnimationKey Add(const TAnimationKey& a, const TAnimationKey& b);
    // All zeros.
    static TAnimationKey Zero();
};

static_assert(sizeof(TAnimationKey) == 40, "a key is four 16-bit components and two vectors");
static_assert(std::is_standard_layout_v<TAnimationKey> && std::is_trivially_copyable_v<TAnimationKey>,
              "keys are read in place from repository bytes");
