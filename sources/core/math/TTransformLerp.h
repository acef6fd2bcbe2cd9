#pragma once
// TTransformLerp: two keyed rigid transforms, each held as a rotation
// quaternion, a translation and a time, and the transform at any time between
// them (or somewhat beyond: the interpolation factor is held within -2..3).

#include "core/math/TMatrix.h"
#include "core/math/TQuaternion.h"

#include <type_traits>

class TTransformLerp
{
public:
    struct TKey
    {
        TQuaternion rotation;
        float translation[3];
        float time;
    };

    void Set(const TMatrix& matrix0, float time0, const TMatrix& matrix1, float time1);
    // The rotation slerped and the translation interpolated by s = (time -
    // time 0) / (time 1 - time 0), held within -2..3; s is 0 when the key
    // times are less than 0.0001 apart.
    TMatrix Get(float time) const;

    TKey keys[2];
};

static_assert(sizeof(TTransformLerp) == 64, "two keys of eight floats");
static_assert(std::is_standard_layout_v<TTransformLerp> && std::is_trivially_copyable_v<TTransformLerp>,
              "transform pairs are stored as they stand");
