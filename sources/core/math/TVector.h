#pragma once
// TVector: four floats x, y, z, w, stored as they stand in files, cluster
// images and messages. Points carry w = 1. The operations work on x, y and z;
// those that build a new vector write w = 1 unless they say otherwise.
//
// Packed normals are four signed 16-bit values, each component x 32,767
// rounded and held within -32,767..32,767 (__PackShort4).

#include <cstdint>
#include <type_traits>

class TVector
{
public:
    // The default leaves the components undefined, so that vectors in arrays
    // and images cost nothing to make; TVector{} is all zeros.
    TVector() = default;
    constexpr TVector(float x, float y, float z, float w = 1.0f) : x(x), y(y), z(z), w(w) {}

    // Copies all four components.
    void Assign(const TVector& v) { *this = v; }

    static TVector Add(const TVector& a, const TVector& b);
    static TVector Subtract(const TVector& a, const TVector& b);
    // Adds v's x, y and z to this vector's; w is left as it is.
    TVector& AddInPlace(const TVector& v);
    // x, y and z times f; w is copied.
    static TVector Multiply(const TVector& v, float f);
    // x, y and z times f in place; w is left as it is.
    TVector& Scale(float f);

    static float Dot(const TVector& a, const TVector& b);
    static TVector Cross(const TVector& a, const TVector& b);
    static float Length(const TVector& v);
    static float Distance(const TVector& a, const TVector& b);

    // Scales x, y and z to the given length. A vector shorter than 1e-30 is
    // left unchanged.
    TVector& Normalize(float length = 1.0f);
    // A copy of v scaled to length 1, with the same guard.
    static TVector Normalized(const TVector& v);

    // The angles of a direction in degrees: x = pitch = 90 - acos(y / length),
    // y = yaw = atan2(x, z), z = roll = 0; w = 1. A direction shorter than
    // 1e-30 gives all angles 0.
    static TVector ToAngles(const TVector& direction);

    float x;
    float y;
    float z;
    float w;
};

static_assert(sizeof(TVector) == 16, "a vector is four floats");
static_assert(std::is_standard_layout_v<TVector> && std::is_trivially_copyable_v<TVector>,
              "vectors are stored in images and files as they stand");

// Copies min(capacity, count) vectors and returns that number.
int __CopyVectors(TVector* destination, int capacity, const TVector* source, int count);

// Packs four floats in -1..1 into four signed 16-bit values: floor(f x 32,767
// + 0.5), held within -32,767..32,767. A NaN packs as 0.
void __PackShort4(int16_t* destination, float x, float y, float z, float w);
