/*
 * Reduces two matrices to keys once, in Set, so that each Get only blends rotation and translation
 * by one shared factor and rebuilds a matrix. Set must run before Get.
 */
#include "core/math/TTransformLerp.h"

#include "core/math/MathFunctions.h"

namespace {

void SetKey(TTransformLerp::TKey& key, const TMatrix& matrix, float time)
{
    key.rotation.SetMatrix(matrix);
    key.translation[0] = matrix.m[12];
    key.translation[1] = matrix.m[13];
    key.translation[2] = matrix.m[14];
    key.time = time;
}

} // namespace

void TTransformLerp::Set(const TMatrix& matrix0, float time0, const TMatrix& matrix1, float time1)
{
    SetKey(keys[0], matrix0, time0);
    SetKey(keys[1], matrix1, time1);
}

TMatrix TTransformLerp::Get(float time) const
{
    const float span = keys[1].time - keys[0].time;
    // Keys at 10 and 12 give s = 1.5 for time 13. Keys in reverse order have a negative span, so
    // they yield key 0.
    float s = span > 0.0001f ? (time - keys[0].time) / span : 0.0f;
    s = Clamp(s, -2.0f, 3.0f);
    TMatrix result;
    result.SetQuaternion(TQuaternion::Slerp(keys[0].rotation, keys[1].rotation, s));
    for (int i = 0; i < 3; ++i)
        result.m[12 + i] = keys[0].translation[i] + (keys[1].translation[i] - keys[0].translation[i]) * s;
    result.m[15] = 1.0f;
    return result;
}
