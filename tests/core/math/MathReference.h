/*
 * Supplies expected values for math tests and compares results with them. Rotations start from an
 * axis and an angle in radians, as a matrix or a quaternion, and are then combined, inverted or
 * raised to a power in double before the comparison within a tolerance. Matrices act on row
 * vectors, so in a product the left factor applies first.
 */
#pragma once
// Double-precision reference code for the math tests, written independently
// of the code under test: rotations by Rodrigues' formula, 4 x 4 products,
// inverses by cofactors, and quaternion powers.
#include "core/math/TMatrix.h"
#include "core/math/TQuaternion.h"
#include "core/math/TVector.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using TRef3 = std::array<double, 3>;
using TRef4x4 = std::array<std::array<double, 4>, 4>;

constexpr double g_Pi = 3.14159265358979323846;

inline TRef3 RefCross(const TRef3& a, const TRef3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

inline double RefDot(const TRef3& a, const TRef3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// v turned by the right-hand rule about the unit axis by the angle (radians).
inline TRef3 RefRotate(const TRef3& v, const TRef3& axis, double angle)
{
    // The axis must have length 1, or the result is scaled as well as turned. Turning x about z by
    // 90 degrees gives k = (0, 1, 0) and d = 0, so the result is y.
    const TRef3 k = RefCross(axis, v);
    const double d = RefDot(axis, v);
    const double c = std::cos(angle), s = std::sin(angle);
    TRef3 r;
    for (int i = 0; i < 3; ++i)
        r[i] = v[i] * c + k[i] * s + axis[i] * d * (1.0 - c);
    return r;
}

inline TRef3 RefUnit(const TRef3& v)
{
    // The vector must not be zero, since 0 / 0 would make each component NaN.
    const double length = std::sqrt(RefDot(v, v));
    return {v[0] / length, v[1] / length, v[2] / length};
}

// The row-vector matrix whose rows are the turned basis vectors.
inline TRef4x4 RefRotation(const TRef3& axis, double angle)
{
    TRef4x4 m{};
    for (int row = 0; row < 3; ++row)
    {
        // Row 0 is where x goes, row 1 where y goes and row 2 where z goes; a quarter turn about z
        // makes row 0 (0, 1, 0).
        TRef3 basis{0.0, 0.0, 0.0};
        basis[row] = 1.0;
        const TRef3 turned = RefRotate(basis, RefUnit(axis), angle);
        for (int column = 0; column < 3; ++column)
            m[row][column] = turned[column];
    }
    m[3][3] = 1.0;
    return m;
}

inline TRef4x4 RefFromMatrix(const TMatrix& m)
{
    // The flat array is read row by row: element 6 becomes row 1, column 2.
    TRef4x4 r;
    for (int i = 0; i < 16; ++i)
        r[i / 4][i % 4] = m.m[i];
    return r;
}

inline TRef4x4 RefMultiply(const TRef4x4& a, const TRef4x4& b)
{
    // Starts at zero because the loop only adds to it.
    TRef4x4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r[i][j] += a[i][k] * b[k][j];
    return r;
}

inline double RefDeterminant3(const TRef4x4& m, int skipRow, int skipColumn)
{
    // Collects the 3 x 3 block left without the given row and column. The counter r moves on only
    // for kept rows: skipping row 1 puts rows 0, 2 and 3 at 0, 1 and 2.
    double e[3][3];
    for (int i = 0, r = 0; i < 4; ++i)
    {
        if (i == skipRow)
            continue;
        for (int j = 0, c = 0; j < 4; ++j)
            if (j != skipColumn)
                e[r][c++] = m[i][j];
        ++r;
    }
    return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

// The inverse as the adjugate over the determinant.
inline TRef4x4 RefInverse(const TRef4x4& m)
{
    // Expands along row 0 with alternating signs; m must be invertible, as the result is divided
    // by this sum.
    double determinant = 0.0;
    for (int j = 0; j < 4; ++j)
        determinant += ((j % 2) ? -1.0 : 1.0) * m[0][j] * RefDeterminant3(m, 0, j);
    TRef4x4 r;
    // The cofactor of (i, j) is stored at (j, i), which gives the transpose that the adjugate
    // requires.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[j][i] = (((i + j) % 2) ? -1.0 : 1.0) * RefDeterminant3(m, i, j) / determinant;
    return r;
}

inline void ExpectMatrixNear(const TMatrix& actual, const TRef4x4& expected, double tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected[i / 4][i % 4], tolerance) << "element " << i;
}

inline void ExpectVectorNear(const TVector& actual, const TVector& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Quaternions as (x, y, z, w) in double, Hamilton products.
using TRefQuaternion = std::array<double, 4>;

inline TRefQuaternion RefFromAxisAngle(const TRef3& axis, double angle)
{
    const TRef3 k = RefUnit(axis);
    const double s = std::sin(angle / 2.0);
    return {k[0] * s, k[1] * s, k[2] * s, std::cos(angle / 2.0)};
}

inline TRefQuaternion RefProduct(const TRefQuaternion& a, const TRefQuaternion& b)
{
    // The order of the factors matters: x times y gives z, (0, 0, 1, 0), while y times x gives its
    // negative.
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
            a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
            a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

// q^t for a unit quaternion, through its axis and angle.
inline TRefQuaternion RefPower(const TRefQuaternion& q, double t)
{
    const double vector = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    // With almost no vector part there is no axis to divide out, so the identity is returned for
    // any t.
    if (vector < 1e-15)
        return {0.0, 0.0, 0.0, 1.0};
    // atan2 also handles a negative w. For a half turn about z, (0, 0, 1, 0), and t = 0.5, half is
    // 90 degrees and the result (0, 0, 0.707, 0.707), a quarter turn.
    const double half = std::atan2(vector, q[3]);
    const double s = std::sin(half * t) / vector;
    return {q[0] * s, q[1] * s, q[2] * s, std::cos(half * t)};
}

inline TQuaternion ToQuaternion(const TRefQuaternion& q)
{
    return TQuaternion(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
                       static_cast<float>(q[3]));
}
