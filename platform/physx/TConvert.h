/*
 * Copies vectors, matrices and poses element by element between the two libraries; a pose goes
 * through the overloads for its rotation and its position.
 */
#pragma once
// Conversions between the SDK's math types and Bullet's.

#include "platform/physx/NxFoundation.h"

#include <LinearMath/btTransform.h>

inline btVector3 ToBullet(const NxVec3& v)
{
    return {v.x, v.y, v.z};
}

inline NxVec3 FromBullet(const btVector3& v)
{
    // The casts let this compile when Bullet is built with double scalars, at the cost of
    // precision.
    return {float(v.x()), float(v.y()), float(v.z())};
}

inline btMatrix3x3 ToBullet(const NxMat33& m)
{
    // Bullet's constructor takes the elements row by row.
    return {m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2), m(2, 0), m(2, 1), m(2, 2)};
}

inline NxMat33 FromBullet(const btMatrix3x3& m)
{
    NxMat33 r;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            r(row, column) = float(m[row][column]);
    return r;
}

inline btTransform ToBullet(const NxMat34& pose)
{
    return btTransform(ToBullet(pose.M), ToBullet(pose.t));
}

inline NxMat34 FromBullet(const btTransform& pose)
{
    return {FromBullet(pose.getBasis()), FromBullet(pose.getOrigin())};
}
