#pragma once
// TQuaternion: a rotation as four floats x, y, z, w (w last). q and -q are
// the same rotation; SetMatrix gives the one whose w is not positive when the
// trace is positive (the negation of the usual choice).

#include <type_traits>

class TMatrix;

class TQuaternion
{
public:
    TQuaternion() = default;
    constexpr TQuaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    // The rotation of the matrix's 3 x 3 block, which must be a rotation.
    void SetMatrix(const TMatrix& m);

    // Spherical interpolation along the shorter arc; the result is not
    // renormalised. t may lie outside 0..1 (extrapolation).
    static TQuaternion Slerp(const TQuaternion& a, const TQuaternion& b, float t);

    float x;
    float y;
    float z;
    float w;
};

static_assert(sizeof(TQuaternion) == 16, "a quaternion is four floats");
static_assert(std::is_standard_layout_v<TQuaternion> && std::is_trivially_copyable_v<TQuaternion>,
              "quaternions are stored in images and files as they stand");
