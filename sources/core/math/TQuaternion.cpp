/*
 * Converts a rotation matrix to a quaternion and interpolates between two quaternions. Both parts
 * rest on q and -q being the same rotation: the conversion may negate its whole result, and Slerp
 * may flip one input to take the shorter way.
 */
#include "core/math/TQuaternion.h"

#include "core/math/TMatrix.h"

#include <cmath>

void TQuaternion::SetMatrix(const TMatrix& matrix)
{
    // Shoemake's method on the row-vector matrix, element [row][column].
    const float* m = matrix.m;
    auto at = [m](int row, int column) { return m[row * 4 + column]; };
    float q[4]; // x, y, z, w
    const float trace = at(0, 0) + at(1, 1) + at(2, 2);
    if (trace > 0.0f)
    {
        // For a rotation the trace plus 1 is 4w squared, so root is 2w and above 1 here, which
        // keeps the division below well scaled.
        const float root = std::sqrt(trace + 1.0f);
        q[3] = 0.5f * root;
        const float scale = 0.5f / root;
        q[0] = (at(1, 2) - at(2, 1)) * scale;
        q[1] = (at(2, 0) - at(0, 2)) * scale;
        q[2] = (at(0, 1) - at(1, 0)) * scale;
    }
    else
    {
        // From the largest diagonal element i, with j and k the next two axes.
        int i = 0;
        // Choosing the largest keeps root away from 0. A half turn about y has the diagonal (-1,
        // 1, -1), so i = 1, root = 2 and q[1] = 1.
        if (at(1, 1) > at(0, 0))
            i = 1;
        if (at(2, 2) > at(i, i))
            i = 2;
        const int j = (i + 1) % 3;
        const int k = (j + 1) % 3;
        const float root = std::sqrt(at(i, i) - at(j, j) - at(k, k) + 1.0f);
        q[i] = 0.5f * root;
        const float scale = 0.5f / root;
        q[3] = (at(j, k) - at(k, j)) * scale;
        q[j] = (at(i, j) + at(j, i)) * scale;
        q[k] = (at(i, k) + at(k, i)) * scale;
    }
    // Negating all four components leaves the rotation unchanged; negating only some would not.
    x = -q[0];
    y = -q[1];
    z = -q[2];
    w = -q[3];
}

TQuaternion TQuaternion::Slerp(const TQuaternion& a, const TQuaternion& b, float t)
{
    double sign = 1.0;
    double cosine = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
    if (cosine < 0.0)
    {
        sign = -1.0;
        cosine = -cosine;
    }
    double weightA;
    double weightB;
    // Near 0 the angle's sine is too small to divide by. A cosine rounded above 1, where acos has
    // no result, also takes the linear branch.
    if (1.0 - cosine > 1e-10)
    {
        const double angle = std::acos(cosine);
        const double sine = std::sin(angle);
        weightA = std::sin((1.0 - t) * angle) / sine;
        weightB = std::sin(t * angle) / sine;
    }
    else
    {
        weightA = 1.0 - t;
        weightB = t;
    }
    // The sign goes on a, so for inputs with a negative dot product t = 0 gives -a, while t = 1
    // gives b itself.
    weightA *= sign;
    return TQuaternion(static_cast<float>(weightA * a.x + weightB * b.x),
                       static_cast<float>(weightA * a.y + weightB * b.y),
                       static_cast<float>(weightA * a.z + weightB * b.z),
                       static_cast<float>(weightA * a.w + weightB * b.w));
}
