#pragma once
// The cooked mesh format, little-endian:
//   "QMSH", u32 version 1, u32 kind (1 convex, 2 triangle mesh),
//   u32 vertex count V, u32 triangle count T, u32 flags (bit 0: materials),
//   V x 3 f32 positions, T x 3 u32 indices,
//   with bit 0: T u16 materials, zero-padded to a multiple of 4 bytes.
// Nothing follows. A convex mesh holds its hull, triangles counter-clockwise
// seen from outside.

#include "platform/physx/NxStream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class TCookedMeshKind : uint32_t
{
    Convex = 1,
    Triangles = 2,
};

struct TCookedMesh
{
    static constexpr uint32_t Version = 1;
    static constexpr uint32_t HeaderSize = 24;
    static constexpr uint32_t MaterialsFlag = 1;
    // Counts above this are refused before anything is allocated.
    static constexpr uint32_t MaxCount = 1u << 22;

    TCookedMeshKind kind = TCookedMeshKind::Triangles;
    std::vector<float> positions;   // 3 a vertex
    std::vector<uint32_t> indices;  // 3 a triangle
    std::vector<uint16_t> materials;  // empty, or one a triangle

    uint32_t VertexCount() const { return uint32_t(positions.size() / 3); }
    uint32_t TriangleCount() const { return uint32_t(indices.size() / 3); }

    // The bytes of the format.
    std::vector<uint8_t> Write() const;
    void Write(NxStream& stream) const;

    // Reads and checks a whole file; false with the reason in `error`.
    static bool Parse(const uint8_t* bytes, size_t size, TCookedMesh& mesh, std::string& error);
    // Reads one mesh from a stream: the header first, then as many bytes as
    // it announces. A stream that can tell its length (TMemoryNxStream) must
    // hold exactly the mesh.
    static bool Read(const NxStream& stream, TCookedMesh& mesh, std::string& error);
};

// An NxStream over bytes in memory; reading past the end gives zeros and is
// remembered.
class TMemoryNxStream : public NxStream
{
public:
    TMemoryNxStream() = default;
    explicit TMemoryNxStream(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}

    const std::vector<uint8_t>& Bytes() const { return data; }
    size_t Remaining() const { return data.size() - position; }
    bool ReadPastEnd() const { return pastEnd; }

    NxU8 readByte() const override;
    NxU16 readWord() const override;
    NxU32 readDword() const override;
    NxF32 readFloat() const override;
    NxF64 readDouble() const override;
    void readBuffer(void* buffer, NxU32 size) const override;
    NxStream& storeByte(NxU8 value) override;
    NxStream& storeWord(NxU16 value) override;
    NxStream& storeDword(NxU32 value) override;
    NxStream& storeFloat(NxF32 value) override;
    NxStream& storeDouble(NxF64 value) override;
    NxStream& storeBuffer(const void* buffer, NxU32 size) override;

private:
    template <class T>
    T ReadValue() const
    {
        T value{};
        readBuffer(&value, sizeof(T));
        return value;
    }

    std::vector<uint8_t> data;
    mutable size_t position = 0;
    mutable bool pastEnd = false;
};
