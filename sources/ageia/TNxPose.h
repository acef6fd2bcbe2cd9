#pragma once
// Conversions between the engine's row-vector matrices and vectors and the
// SDK's poses: a matrix's rotation rows are the pose's columns, its fourth
// row the translation.

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "platform/physx/NxFoundation.h"

inline NxMat34 ToNxPose(const TMatrix& matrix)
{
    NxMat34 pose;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            pose.M.m[column][row] = matrix.m[row * 4 + column];
    pose.t = NxVec3(matrix.m[12], matrix.m[13], matrix.m[14]);
    return pose;
}

inline TMatrix FromNxPose(const NxMat34& pose)
{
    TMatrix matrix(1.0f);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            matrix.m[row * 4 + column] = pose.M.m[column][row];
    matrix.SetRow(3, TVector(pose.t.x, pose.t.y, pose.t.z, 1.0f));
    return matrix;
}

inline NxVec3 ToNx(const TVector& v)
{
    return NxVec3(v.x, v.y, v.z);
}

// The vector with w = 1.
inline TVector FromNx(const NxVec3& v)
{
    return TVector(v.x, v.y, v.z, 1.0f);
}
