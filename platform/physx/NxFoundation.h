/*
 * Supplies the value types and callback interfaces that the other SDK headers build on. Vectors,
 * matrices and poses are plain values whose operators return new objects, apart from the few
 * members that change them in place. NxMat34 combines an NxMat33 with an NxVec3, and its products
 * and inverse are built from theirs. Default construction gives a zero vector, an identity matrix
 * and an identity pose, and the resets and identity tests rely on that.
 */
#pragma once
// Base types of the rigid-body SDK: numbers, vectors, rotations, poses, the
// error codes and the output stream through which the SDK reports problems.
// Matrices are row-major: M(row, column); a pose maps a local point p to
// M * p + t.

#include <cmath>
#include <cstdint>

using NxReal = float;
using NxF32 = float;
using NxF64 = double;
using NxU8 = uint8_t;
using NxU16 = uint16_t;
using NxU32 = uint32_t;
using NxI32 = int32_t;

constexpr NxU32 NX_PHYSICS_SDK_VERSION = 0x02080100;

class NxVec3
{
public:
    NxReal x = 0, y = 0, z = 0;

    NxVec3() = default;
    NxVec3(NxReal ax, NxReal ay, NxReal az) : x(ax), y(ay), z(az) {}

    NxVec3 operator+(const NxVec3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    NxVec3 operator-(const NxVec3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    NxVec3 operator-() const { return {-x, -y, -z}; }
    NxVec3 operator*(NxReal s) const { return {x * s, y * s, z * s}; }
    NxVec3& operator+=(const NxVec3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    // Exact comparison without tolerance: values that differ by rounding are unequal, and a NaN
    // component makes a vector unequal even to itself.
    bool operator==(const NxVec3& v) const { return x == v.x && y == v.y && z == v.z; }
    NxReal dot(const NxVec3& v) const { return x * v.x + y * v.y + z * v.z; }
    // The order of operands matters: (1,0,0) cross (0,1,0) is (0,0,1), and swapping them negates
    // the result.
    NxVec3 cross(const NxVec3& v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
    NxReal magnitude() const { return std::sqrt(dot(*this)); }
    // Saves the square root when lengths are only compared, provided the other side is squared
    // too.
    NxReal magnitudeSquared() const { return dot(*this); }
    void set(NxReal ax, NxReal ay, NxReal az) { x = ax; y = ay; z = az; }
    void zero() { x = y = z = 0; }
    bool isZero() const { return x == 0 && y == 0 && z == 0; }
};

class NxMat33
{
public:
    // These initialisers define the identity that id() and isIdentity() use, so changing them
    // changes both.
    NxReal m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    NxReal& operator()(int row, int column) { return m[row][column]; }
    NxReal operator()(int row, int column) const { return m[row][column]; }
    void id() { *this = NxMat33(); }
    void zero() { for (auto& row : m) row[0] = row[1] = row[2] = 0; }
    bool isIdentity() const { return *this == NxMat33(); }
    NxVec3 getRow(int row) const { return {m[row][0], m[row][1], m[row][2]}; }
    NxVec3 getColumn(int column) const { return {m[0][column], m[1][column], m[2][column]}; }
    void setRow(int row, const NxVec3& v) { m[row][0] = v.x; m[row][1] = v.y; m[row][2] = v.z; }
    void setColumn(int column, const NxVec3& v) { m[0][column] = v.x; m[1][column] = v.y; m[2][column] = v.z; }
    NxVec3 operator*(const NxVec3& v) const { return {getRow(0).dot(v), getRow(1).dot(v), getRow(2).dot(v)}; }
    NxMat33 operator*(const NxMat33& b) const
    {
        // The result is built in a separate matrix, so a statement such as a = a * a still reads
        // unchanged operands. In a product the right-hand matrix acts on a vector first.
        NxMat33 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
        return r;
    }
    // For a pure rotation this is also the inverse, which inverseRigid depends on.
    NxMat33 transposed() const
    {
        NxMat33 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[j][i];
        return r;
    }
    // Compares exactly, so a rotation multiplied by its transpose may fail isIdentity through
    // rounding.
    bool operator==(const NxMat33& b) const
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (m[i][j] != b.m[i][j])
                    return false;
        return true;
    }
};

class NxMat34
{
public:
    NxMat33 M;
    NxVec3 t;

    NxMat34() = default;
    NxMat34(const NxMat33& rotation, const NxVec3& translation) : M(rotation), t(translation) {}

    void id() { M.id(); t.zero(); }
    bool isIdentity() const { return M.isIdentity() && t.isZero(); }
    NxVec3 operator*(const NxVec3& p) const { return M * p + t; }
    // Applies b first and then this pose: M * (b.M * p + b.t) + t, multiplied out.
    NxMat34 operator*(const NxMat34& b) const { return {M * b.M, M * b.t + t}; }
    // The inverse of a rigid pose.
    NxMat34 inverseRigid() const
    {
        // Solves q = M * p + t for p, which holds only if M is a pure rotation; scale or shear
        // would give a wrong result. For a quarter turn about z that takes x to y, with t =
        // (1,0,0), r * t is (0,-1,0) and the inverse translation is (0,1,0).
        NxMat33 r = M.transposed();
        return {r, -(r * t)};
    }
    bool operator==(const NxMat34& b) const { return M == b.M && t == b.t; }
};

// The values are fixed explicitly and have gaps, so a code can't serve directly as an index into a
// dense table.
enum NxErrorCode
{
    NXE_NO_ERROR = 0,
    NXE_INVALID_PARAMETER = 1,
    NXE_INVALID_OPERATION = 2,
    NXE_OUT_OF_MEMORY = 3,
    NXE_INTERNAL_ERROR = 4,
    NXE_ASSERTION = 107,
    NXE_DB_INFO = 205,
    NXE_DB_WARNING = 206,
    NXE_DB_PRINT = 208,
};

// The answer an output stream gives from reportAssertViolation.
enum NxAssertResponse
{
    NX_AR_CONTINUE = 0,
    NX_AR_IGNORE = 1,
    NX_AR_BREAKPOINT = 2,
};

// Receives the SDK's errors, warnings and notes. Called on the thread that
// made the failing call.
class NxUserOutputStream
{
public:
    // Virtual so that an implementation can be destroyed through this base.
    virtual ~NxUserOutputStream() = default;
    virtual void reportError(NxErrorCode code, const char* message, const char* file, int line) = 0;
    virtual NxAssertResponse reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;
};

// Memory hooks an application may hand to the SDK; this SDK allocates with
// the C++ heap and only keeps the pointer.
class NxUserAllocator
{
public:
    virtual ~NxUserAllocator() = default;
    virtual void* malloc(size_t size) = 0;
    virtual void* realloc(void* memory, size_t size) = 0;
    virtual void free(void* memory) = 0;
};
