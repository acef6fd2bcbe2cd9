/*
 * Builds and combines 4 x 4 transforms for row vectors. Most setters start from the identity and
 * then overwrite the elements they need, while SetBasis writes three rows and keeps the fourth.
 * Row i of a rotation is the image of local axis i, which is why the code sets orientations row by
 * row and why dotting a vector with the rows undoes the rotation. The rigid operations build on
 * that shortcut; Inverse makes no such assumption and eliminates in double precision.
 */
#include "core/math/TMatrix.h"

#include "core/math/MathFunctions.h"
#include "core/math/TBox.h"

#include <cassert>
#include <cmath>
#include <utility>

TMatrix::TMatrix(float diagonal)
{
    for (float& element : m)
        element = 0.0f;
    m[0] = m[5] = m[10] = m[15] = diagonal;
}

void TMatrix::SetRow(int row, const TVector& v)
{
    m[row * 4] = v.x;
    m[row * 4 + 1] = v.y;
    m[row * 4 + 2] = v.z;
    m[row * 4 + 3] = v.w;
}

namespace {

// The orthographic matrix of a box with the given sign of m22.
TMatrix OrthoOfBox(const TBox& box, float depthSign)
{
    TMatrix ortho(0.0f);
    ortho.m[0] = 2.0f / box.size.x;
    ortho.m[5] = 2.0f / box.size.y;
    ortho.m[10] = depthSign / box.size.z;
    // With x from -2 to 6 and size 8, the scale is 0.25 and this offset -0.5, so -2 maps to -1 and
    // 6 maps to 1. This needs size to equal maximum less minimum.
    ortho.m[12] = -(box.minimum.x + box.maximum.x) / box.size.x;
    ortho.m[13] = -(box.minimum.y + box.maximum.y) / box.size.y;
    // The offset is the same for both depth signs: with +1, z = minimum gives 0; with -1, z =
    // -minimum does.
    ortho.m[14] = -box.minimum.z / box.size.z;
    ortho.m[15] = 1.0f;
    return ortho;
}

} // namespace

void TMatrix::SetOrtho(const TBox& box)
{
    *this = OrthoOfBox(box, -1.0f);
}

void TMatrix::SetOrthoLH(const TBox& box)
{
    *this = OrthoOfBox(box, 1.0f);
}

// A positive angle turns +y towards +z: at 90 degrees row 1 becomes (0, 0, 1).
void TMatrix::SetRotationX(float degrees)
{
    const float radians = degrees * g_DegreesToRadians;
    const float c = __Cos(radians);
    const float s = __Sin(radians);
    *this = TMatrix(1.0f);
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
}

// A positive angle turns +z towards +x, hence the negated sine in row 0 and not in row 2.
void TMatrix::SetRotationY(float degrees)
{
    const float radians = degrees * g_DegreesToRadians;
    const float c = __Cos(radians);
    const float s = __Sin(radians);
    *this = TMatrix(1.0f);
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
}

// A positive angle turns +x towards +y.
void TMatrix::SetRotationZ(float degrees)
{
    const float radians = degrees * g_DegreesToRadians;
    const float c = __Cos(radians);
    const float s = __Sin(radians);
    *this = TMatrix(1.0f);
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
}

// The product of the two rotations written out, which saves a matrix multiplication. Row 2 shows
// the convention: a positive pitch tips +z towards -y, and yaw then swings it around y.
void TMatrix::SetRotationPitchYaw(float pitch, float yaw)
{
    const float cp = __Cos(pitch * g_DegreesToRadians);
    const float sp = __Sin(pitch * g_DegreesToRadians);
    const float cy = __Cos(yaw * g_DegreesToRadians);
    const float sy = __Sin(yaw * g_DegreesToRadians);
    *this = TMatrix(1.0f);
    SetRow(0, TVector(cy, 0.0f, -sy, 0.0f));
    SetRow(1, TVector(sp * sy, cp, sp * cy, 0.0f));
    SetRow(2, TVector(cp * sy, -sp, cp * cy, 0.0f));
}

void TMatrix::SetRotationXYZ(float x, float y, float z)
{
    // These start undefined; each setter below fills all 16 elements before the products read
    // them.
    TMatrix rotationX;
    TMatrix rotationY;
    TMatrix rotationZ;
    rotationX.SetRotationX(x);
    rotationY.SetRotationY(y);
    rotationZ.SetRotationZ(z);
    *this = MultiplyAffine(MultiplyAffine(rotationX, rotationY), rotationZ);
}

void TMatrix::SetBasis(const TVector& forward, const TVector& up)
{
    const TVector f = TVector::Normalized(forward);
    const TVector u = TVector::Normalized(up);
    // Forward and up must not be parallel, or this cross product is 0 and gives the first row no
    // direction.
    TVector first = TVector::Cross(u, f);
    // This is up with its forward part removed, so forward is kept exactly and up only chooses the
    // roll around it.
    TVector second = TVector::Cross(f, first);
    first = TVector::Cross(second, f);
    first.Normalize(1.0f);
    second.Normalize(1.0f);
    SetRow(0, TVector(first.x, first.y, first.z, 0.0f));
    SetRow(1, TVector(second.x, second.y, second.z, 0.0f));
    SetRow(2, TVector(f.x, f.y, f.z, 0.0f));
}

void TMatrix::OrientationSetFromDirection(int axis, const TVector& direction)
{
    constexpr float Zero = 0.00001f;
    TVector d(0.0f, 1.0f, 0.0f);
    if (std::fabs(direction.x) > Zero || std::fabs(direction.y) > Zero || std::fabs(direction.z) > Zero)
        d = TVector::Normalized(direction);
    // Exchanging the larger of x and z with y (one of them negated) gives a
    // vector perpendicular to d that is never 0: an exchange alone would
    // leave (1, 1, 1) parallel to itself.
    const TVector auxiliary =
        std::fabs(d.x) > std::fabs(d.z) ? TVector(-d.y, d.x, 0.0f) : TVector(0.0f, -d.z, d.y);
    // For a unit d this yields the auxiliary vector again, since the two are already
    // perpendicular. For d = (0, 0, 1) the auxiliary is (0, -1, 0), next is the same and last is
    // (1, 0, 0).
    TVector next = TVector::Cross(TVector::Cross(d, auxiliary), d);
    next.Normalize(1.0f);
    TVector last = TVector::Cross(d, next);
    last.Normalize(1.0f);
    *this = TMatrix(1.0f);
    assert(axis >= 0 && axis <= 2);
    // Where asserts are compiled out, an axis outside 0..2 counts as 2, which keeps SetRow within
    // the 16 elements.
    const int k = axis < 0 || axis > 2 ? 2 : axis;
    SetRow(k, TVector(d.x, d.y, d.z, 0.0f));
    // The modulo continues the cycle: with axis 2, next goes to row 0 and last to row 1.
    SetRow((k + 1) % 3, TVector(next.x, next.y, next.z, 0.0f));
    SetRow((k + 2) % 3, TVector(last.x, last.y, last.z, 0.0f));
}

// Every term is a product of two components, so q and -q give the same matrix. The diagonal uses
// all four squares, so a quaternion that is not of unit length also scales, by its squared length.
void TMatrix::SetQuaternion(const TQuaternion& q)
{
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z, ww = q.w * q.w;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    *this = TMatrix(1.0f);
    SetRow(0, TVector(ww + xx - yy - zz, 2.0f * (xy + wz), 2.0f * (xz - wy), 0.0f));
    SetRow(1, TVector(2.0f * (xy - wz), ww - xx + yy - zz, 2.0f * (yz + wx), 0.0f));
    SetRow(2, TVector(2.0f * (xz + wy), 2.0f * (yz - wx), ww - xx - yy + zz, 0.0f));
}

TVector TMatrix::TransformPoint(const TVector& p) const
{
    return TVector(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12],
                   p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                   p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
}

// Dots v with the rows, where RotateVector sums the rows weighted by v. The two undo each other
// only while the rows are orthonormal.
TVector TMatrix::TransformVector(const TVector& v) const
{
    return TVector(v.x * m[0] + v.y * m[1] + v.z * m[2],
                   v.x * m[4] + v.y * m[5] + v.z * m[6],
                   v.x * m[8] + v.y * m[9] + v.z * m[10]);
}

TVector TMatrix::RotateVector(const TVector& v) const
{
    return TVector(v.x * m[0] + v.y * m[4] + v.z * m[8],
                   v.x * m[1] + v.y * m[5] + v.z * m[9],
                   v.x * m[2] + v.y * m[6] + v.z * m[10]);
}

TVector TMatrix::InverseTransformPoint(const TVector& p) const
{
    // The translation must come off before the rotation is undone, because TransformPoint adds it
    // last.
    return TransformVector(TVector(p.x - m[12], p.y - m[13], p.z - m[14]));
}

TMatrix TMatrix::Multiply(const TMatrix& a, const TMatrix& b)
{
    TMatrix result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[row * 4 + column] = a.m[row * 4] * b.m[column] + a.m[row * 4 + 1] * b.m[4 + column] +
                                         a.m[row * 4 + 2] * b.m[8 + column] + a.m[row * 4 + 3] * b.m[12 + column];
    return result;
}

TMatrix TMatrix::MultiplyAffine(const TMatrix& a, const TMatrix& b)
{
    TMatrix result;
    for (int row = 0; row < 4; ++row)
    {
        // The fourth element of each row of a is not read; it is taken as 0 in the first three
        // rows and 1 in the last, which is why b's translation is added to row 3 alone.
        const float x = a.m[row * 4], y = a.m[row * 4 + 1], z = a.m[row * 4 + 2];
        for (int column = 0; column < 3; ++column)
            result.m[row * 4 + column] = x * b.m[column] + y * b.m[4 + column] + z * b.m[8 + column];
        result.m[row * 4 + 3] = 0.0f;
    }
    result.m[12] += b.m[12];
    result.m[13] += b.m[13];
    result.m[14] += b.m[14];
    result.m[15] = 1.0f;
    return result;
}

// Transposing inverts the block only if its rows are orthonormal, so a matrix with scale needs
// Inverse. For 90 degrees about z with translation (1, 0, 0), the new translation is (0, 1, 0),
// which brings the point (1, 0, 0) back to the origin.
TMatrix TMatrix::InvertRigid(const TMatrix& m)
{
    TMatrix result(1.0f);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            result.m[row * 4 + column] = m.m[column * 4 + row];
    const TVector t(m.m[12], m.m[13], m.m[14]);
    for (int column = 0; column < 3; ++column)
        result.m[12 + column] = -TVector::Dot(t, m.GetRow(column));
    return result;
}

TMatrix TMatrix::MultiplyInverseRigid(const TMatrix& a, const TMatrix& b)
{
    // Each row of a (its translation less b's) dotted with b's rotation rows.
    TMatrix result;
    for (int row = 0; row < 4; ++row)
    {
        TVector r = a.GetRow(row);
        // Only the last row is a position; the first three are directions, which b's translation
        // must not shift.
        if (row == 3)
            r = TVector::Subtract(r, b.GetRow(3));
        for (int column = 0; column < 3; ++column)
            result.m[row * 4 + column] = TVector::Dot(r, b.GetRow(column));
        result.m[row * 4 + 3] = row == 3 ? 1.0f : 0.0f;
    }
    return result;
}

TMatrix TMatrix::Inverse(const TMatrix& matrix)
{
    // Gauss-Jordan in place: each step takes the largest element among the
    // rows and columns not yet pivoted, moves it onto the diagonal by a row
    // exchange, and reduces its column; the inverse then stands in the
    // matrix with its columns exchanged, which the last loop undoes.
    double a[4][4];
    for (int i = 0; i < 16; ++i)
        a[i / 4][i % 4] = matrix.m[i];
    bool pivoted[4] = {false, false, false, false};
    int pivotRow[4];
    int pivotColumn[4];
    for (int step = 0; step < 4; ++step)
    {
        int row = -1;
        int column = -1;
        // Starting below 0 lets an element of 0 be chosen, so row stays -1 only when every
        // candidate is NaN. Both cases end in the identity below.
        double largest = -1.0;
        for (int j = 0; j < 4; ++j)
        {
            if (pivoted[j])
                continue;
            for (int k = 0; k < 4; ++k)
            {
                if (!pivoted[k] && std::fabs(a[j][k]) > largest)
                {
                    largest = std::fabs(a[j][k]);
                    row = j;
                    column = k;
                }
            }
        }
        if (row < 0 || a[row][column] == 0.0)
            return TMatrix(1.0f);
        // One flag serves for row and column, because the exchange puts the pivot on the diagonal.
        pivoted[column] = true;
        if (row != column)
            for (int l = 0; l < 4; ++l)
                std::swap(a[row][l], a[column][l]);
        pivotRow[step] = row;
        pivotColumn[step] = column;
        const double inverse = 1.0 / a[column][column];
        // The slot of the pivot is reused for the inverse: set to 1 and then scaled, it ends as 1
        // / pivot, so a pivot of 4 leaves 0.25.
        a[column][column] = 1.0;
        for (int l = 0; l < 4; ++l)
            a[column][l] *= inverse;
        for (int other = 0; other < 4; ++other)
        {
            if (other == column)
                continue;
            // Saved before its slot is cleared, since the slot then collects this row's part of
            // the inverse.
            const double factor = a[other][column];
            a[other][column] = 0.0;
            for (int l = 0; l < 4; ++l)
                a[other][l] -= a[column][l] * factor;
        }
    }
    // A row exchange in the matrix is a column exchange in its inverse. The exchanges may overlap,
    // so they must be undone last first.
    for (int step = 3; step >= 0; --step)
        if (pivotRow[step] != pivotColumn[step])
            for (int k = 0; k < 4; ++k)
                std::swap(a[k][pivotRow[step]], a[k][pivotColumn[step]]);
    TMatrix result;
    for (int i = 0; i < 16; ++i)
        result.m[i] = static_cast<float>(a[i / 4][i % 4]);
    return result;
}
