/*
 * Turns a mesh into a flat block of bytes and back. The block is a header, the positions, the
 * indices and, if flagged, one 16-bit material per triangle padded to four bytes. Read takes the
 * header from a stream first, works out the body's size from it, fetches the body and hands the
 * whole block to Parse, which checks everything before the mesh may be used. The memory stream at
 * the end keeps a read position and remembers whether a read ever ran short.
 */
#include "platform/physx/TCookedMesh.h"

#include <cinttypes>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr char Magic[4] = {'Q', 'M', 'S', 'H'};

// Lowest byte first, whatever the machine's own order; GetU32 is the reverse.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

uint32_t GetU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[160];
    va_list arguments;
    va_start(arguments, format);
    // Longer messages are cut to 159 characters and the closing zero.
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}

uint64_t MaterialBytes(uint32_t triangles)
{
    // Rounds two bytes per triangle up to a multiple of four: 3 triangles give (6 + 3) / 4 * 4 =
    // 8, 4 triangles give 8 as well.
    return (uint64_t(triangles) * 2 + 3) / 4 * 4;
}

// Counted in 64 bits, so that large counts from a header cannot wrap. With 4 vertices, 3 triangles
// and materials it is 48 + 36 + 8 = 92.
uint64_t BodySize(uint32_t vertices, uint32_t triangles, uint32_t flags)
{
    uint64_t size = uint64_t(vertices) * 12 + uint64_t(triangles) * 12;
    if (flags & TCookedMesh::MaterialsFlag)
        size += MaterialBytes(triangles);
    return size;
}

// Checks the header; on success gives the counts and flags.
bool ParseHeader(const uint8_t* bytes, uint32_t& kind, uint32_t& vertices, uint32_t& triangles, uint32_t& flags,
                 std::string& error)
{
    // The fields reach up to byte 23, so the caller must have at least 24 bytes.
    if (memcmp(bytes, Magic, 4) != 0)
    {
        error = "bad magic";
        return false;
    }
    uint32_t version = GetU32(bytes + 4);
    kind = GetU32(bytes + 8);
    vertices = GetU32(bytes + 12);
    triangles = GetU32(bytes + 16);
    flags = GetU32(bytes + 20);
    if (version != TCookedMesh::Version)
        error = Format("unsupported version %" PRIu32, version);
    else if (kind != uint32_t(TCookedMeshKind::Convex) && kind != uint32_t(TCookedMeshKind::Triangles))
        error = Format("unknown kind %" PRIu32, kind);
    else if (flags & ~TCookedMesh::MaterialsFlag)
        error = Format("unknown flags 0x%" PRIx32, flags);
    else if (triangles == 0)
        error = "no triangles";
    else if (vertices > TCookedMesh::MaxCount || triangles > TCookedMesh::MaxCount)
        error = Format("%" PRIu32 " vertices and %" PRIu32 " triangles are too many", vertices, triangles);
    // The result rests on the error text alone, so callers must clear it before the call.
    return error.empty();
}

}  // namespace

std::vector<uint8_t> TCookedMesh::Write() const
{
    std::vector<uint8_t> out(Magic, Magic + 4);
    uint32_t triangles = TriangleCount();
    bool withMaterials = !materials.empty();
    PutU32(out, Version);
    PutU32(out, uint32_t(kind));
    PutU32(out, VertexCount());
    PutU32(out, triangles);
    PutU32(out, withMaterials ? MaterialsFlag : 0);
    for (float value : positions)
    {
        uint32_t bits;
        // Copies the float's bit pattern, so the value comes back exactly.
        memcpy(&bits, &value, 4);
        PutU32(out, bits);
    }
    for (uint32_t index : indices)
        PutU32(out, index);
    if (withMaterials)
    {
        for (uint16_t material : materials)
        {
            out.push_back(uint8_t(material));
            out.push_back(uint8_t(material >> 8));
        }
        // The padding is worked out from the triangle count, so materials must hold one entry per
        // triangle: 3 of them take 6 bytes and 2 zeros follow.
        out.resize(out.size() + (MaterialBytes(triangles) - uint64_t(triangles) * 2), 0);
    }
    return out;
}

void TCookedMesh::Write(NxStream& stream) const
{
    std::vector<uint8_t> bytes = Write();
    stream.storeBuffer(bytes.data(), NxU32(bytes.size()));
}

bool TCookedMesh::Parse(const uint8_t* bytes, size_t size, TCookedMesh& mesh, std::string& error)
{
    error.clear();
    if (size < HeaderSize)
    {
        error = Format("%zu bytes are too short for a header", size);
        return false;
    }
    uint32_t kind, vertices, triangles, flags;
    if (!ParseHeader(bytes, kind, vertices, triangles, flags, error))
        return false;
    uint64_t expected = HeaderSize + BodySize(vertices, triangles, flags);
    // The size must match exactly: trailing bytes are refused just as missing ones are.
    if (size != expected)
    {
        error = Format("%" PRIu64 " bytes expected, %zu given", expected, size);
        return false;
    }
    const uint8_t* at = bytes + HeaderSize;
    // From here on the mesh is being filled, so after a failure below it holds partial data and
    // must not be used.
    mesh.kind = TCookedMeshKind(kind);
    mesh.positions.resize(size_t(vertices) * 3);
    // No bytes to copy for an empty array, whose data pointer may be null.
    if (!mesh.positions.empty())
        memcpy(mesh.positions.data(), at, mesh.positions.size() * 4);
    at += mesh.positions.size() * 4;
    for (uint32_t i = 0; i < vertices * 3; ++i)
        if (!std::isfinite(mesh.positions[i]))
        {
            // Three floats make a vertex: a bad value at i = 7 is reported as vertex 2.
            error = Format("vertex %" PRIu32 " is not finite", i / 3);
            return false;
        }
    mesh.indices.resize(size_t(triangles) * 3);
    if (!mesh.indices.empty())
        memcpy(mesh.indices.data(), at, mesh.indices.size() * 4);
    at += mesh.indices.size() * 4;
    // Later code can then index the positions without checking. A mesh without vertices fails here
    // too, since it has at least one triangle and no index is below 0.
    for (uint32_t i = 0; i < triangles * 3; ++i)
        if (mesh.indices[i] >= vertices)
        {
            error = Format("triangle %" PRIu32 " uses vertex %" PRIu32 " of %" PRIu32, i / 3, mesh.indices[i],
                           vertices);
            return false;
        }
    mesh.materials.clear();
    if (flags & MaterialsFlag)
    {
        mesh.materials.resize(triangles);
        if (!mesh.materials.empty())
            memcpy(mesh.materials.data(), at, size_t(triangles) * 2);
        // Only an odd triangle count leaves padding, two bytes of it.
        for (const uint8_t* pad = at + size_t(triangles) * 2; pad < bytes + size; ++pad)
            if (*pad != 0)
            {
                error = "nonzero padding";
                return false;
            }
    }
    return true;
}

bool TCookedMesh::Read(const NxStream& stream, TCookedMesh& mesh, std::string& error)
{
    std::vector<uint8_t> bytes(HeaderSize);
    stream.readBuffer(bytes.data(), HeaderSize);
    uint32_t kind, vertices, triangles, flags;
    error.clear();
    if (!ParseHeader(bytes.data(), kind, vertices, triangles, flags, error))
        return false;
    uint64_t body = BodySize(vertices, triangles, flags);
    // Only a memory stream can tell how much it holds; for other kinds the length checks here are
    // skipped.
    auto* memory = dynamic_cast<const TMemoryNxStream*>(&stream);
    // A header may announce a hundred megabytes: bytes the stream does not
    // hold are not made room for.
    if (memory && memory->Remaining() < body)
    {
        error = Format("%" PRIu64 " bytes expected, the stream ended early", HeaderSize + body);
        return false;
    }
    // Resizing keeps the header in front, so Parse sees the whole block as Write made it.
    bytes.resize(HeaderSize + body);
    stream.readBuffer(bytes.data() + HeaderSize, NxU32(body));
    if (memory)
    {
        if (memory->ReadPastEnd())
        {
            error = Format("%" PRIu64 " bytes expected, the stream ended early", HeaderSize + body);
            return false;
        }
        // The mesh must be the last thing in a memory stream.
        if (memory->Remaining() != 0)
        {
            error = Format("%zu bytes follow the mesh", memory->Remaining());
            return false;
        }
    }
    return Parse(bytes.data(), bytes.size(), mesh, error);
}

// A read past the end gives what is left and fills the rest with zeros: with 2 bytes left, a read
// of 4 gives those 2 and 2 zeros. The flag is not cleared by later reads, so a caller can check
// once after several. The position stops at the end of the data.
void TMemoryNxStream::readBuffer(void* buffer, NxU32 size) const
{
    size_t available = data.size() - position;
    size_t count = size < available ? size : available;
    if (count)
        memcpy(buffer, data.data() + position, count);
    if (count < size)
    {
        memset(static_cast<uint8_t*>(buffer) + count, 0, size - count);
        pastEnd = true;
    }
    position += count;
}

NxU8 TMemoryNxStream::readByte() const { return ReadValue<NxU8>(); }
NxU16 TMemoryNxStream::readWord() const { return ReadValue<NxU16>(); }
NxU32 TMemoryNxStream::readDword() const { return ReadValue<NxU32>(); }
NxF32 TMemoryNxStream::readFloat() const { return ReadValue<NxF32>(); }
NxF64 TMemoryNxStream::readDouble() const { return ReadValue<NxF64>(); }

NxStream& TMemoryNxStream::storeBuffer(const void* buffer, NxU32 size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    // Appends at the end and leaves the read position alone.
    data.insert(data.end(), bytes, bytes + size);
    return *this;
}

// The typed writes store the value's bytes in the machine's own order, unlike PutU32.
NxStream& TMemoryNxStream::storeByte(NxU8 value) { return storeBuffer(&value, sizeof(value)); }
NxStream& TMemoryNxStream::storeWord(NxU16 value) { return storeBuffer(&value, sizeof(value)); }
NxStream& TMemoryNxStream::storeDword(NxU32 value) { return storeBuffer(&value, sizeof(value)); }
NxStream& TMemoryNxStream::storeFloat(NxF32 value) { return storeBuffer(&value, sizeof(value)); }
NxStream& TMemoryNxStream::storeDouble(NxF64 value) { return storeBuffer(&value, sizeof(value)); }
