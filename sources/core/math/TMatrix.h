#pragma once
// TMatrix: 16 floats, row by row, used with row vectors: a point p
// transforms as p x M. The rotation is the upper 3 x 3 block, the translation
// is the fourth row (elements 12, 13, 14), and a rigid transform's last
// column is (0, 0, 0, 1). Composition reads left to right: local x parent
// gives world, the first factor applied first.
//
// Rigid means a rotation plus a translation; the operations named Rigid or
// Affine rely on that and ignore the last column of their operands.

#include "core/math/TQuaternion.h"
#include "core/math/TVector.h"

#include <type_traits>

class TBox;

class TMatrix
{
public:
    // The default leaves the elements undefined; TMatrix(1) is the identity.
    TMatrix() = default;
    // All elements 0 but the diagonal.
    explicit TMatrix(float diagonal);

    // Rotations about one axis by an angle in degrees; translation 0.
    void SetRotationX(float degrees);
    void SetRotationY(float degrees);
    void SetRotationZ(float degrees);
    // Rotation X (pitch) x rotation Y (yaw).
    void SetRotationPitchYaw(float pitch, float yaw);
    // Rotation X x rotation Y x rotation Z.
    void SetRotationXYZ(float x, float y, float z);
    // Rows from a forward and an up direction: third row = forward, first =
    // up x forward, second = forward x first, then the first again as second
    // x forward; the three rows unit length (the two given directions are
    // normalised first). The last column's upper three elements become 0;
    // the fourth row is left as it was.
    void SetBasis(const TVector& forward, const TVector& up);
    // The orientation whose row `axis` (0, 1 or 2) is the normalised
    // direction; the other two rows are unit vectors from cross products with
    // an auxiliary vector perpendicular to the direction (two of its
    // components exchanged, one negated, the third 0), in the cyclic order
    // that keeps the rows right-handed. A direction whose components all lie
    // within 0.00001 of 0 has no orientation and stands for (0, 1, 0).
    // Translation 0, last column (0, 0, 0, 1).
    void OrientationSetFromDirection(int axis, const TVector& direction);
    // The rotation of a unit quaternion; no translation.
    void SetQuaternion(const TQuaternion& q);
    // The orthographic projection of a box (its size and corners): x and y
    // of the box map to -1..1 and depth to 0..1. SetOrthoLH looks down +z
    // (z = minimum z maps to depth 0, maximum z to 1); SetOrtho looks down -z
    // (z = -minimum z maps to 0, -maximum z to 1). The box's size must not
    // be 0 on any axis.
    void SetOrtho(const TBox& box);
    void SetOrthoLH(const TBox& box);

    // p x M with the translation; w = 1.
    TVector TransformPoint(const TVector& p) const;
    // The 3 x 3 block times the column v: a world direction turned into the
    // matrix's local frame (the inverse rotation of an orthonormal M); w = 1.
    TVector TransformVector(const TVector& v) const;
    // v x the 3 x 3 block: a direction in the local frame turned into the
    // world; w = 1.
    TVector RotateVector(const TVector& v) const;
    // A world point in the local frame of a rigid M: TransformVector of
    // p - translation; p's w is ignored; w = 1.
    TVector InverseTransformPoint(const TVector& p) const;

    // The full 4 x 4 product a x b.
    static TMatrix Multiply(const TMatrix& a, const TMatrix& b);
    // a x b for rigid (or any affine) matrices; last column (0, 0, 0, 1).
    static TMatrix MultiplyAffine(const TMatrix& a, const TMatrix& b);
    // The inverse of a rigid matrix: transposed block, translation -(t x
    // transposed block).
    static TMatrix InvertRigid(const TMatrix& m);
    // a x the inverse of the rigid b, without building the inverse.
    static TMatrix MultiplyInverseRigid(const TMatrix& a, const TMatrix& b);
    // The general inverse, by Gauss-Jordan elimination with full pivoting in
    // double precision; a singular matrix gives the identity.
    static TMatrix Inverse(const TMatrix& m);

    // Rows as vectors, all four elements.
    TVector GetRow(int row) const { return TVector(m[row * 4], m[row * 4 + 1], m[row * 4 + 2], m[row * 4 + 3]); }
    void SetRow(int row, const TVector& v);

    float m[16];
};

static_assert(sizeof(TMatrix) == 64, "a matrix is 16 floats");
static_assert(std::is_standard_layout_v<TMatrix> && std::is_trivially_copyable_v<TMatrix>,
              "matrices are stored in images and files as they stand");
