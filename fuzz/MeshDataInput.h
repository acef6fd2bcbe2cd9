#pragma once
// The input of the mesh-data target: the fields a mesh data record brings
// from a cluster image, then the resource bytes its repository holds.
//
//   int32 vertex count, int32 index count, uint32 resource size as the record
//   claims it, int32 stride, uint8 element count n, n x (uint8 usage, uint8
//   type), uint8 surface count s, s x 5 int32 (minimum vertex index, base
//   vertex index, vertex count, start index, primitive count), then the bytes.
//
// Little-endian; the seed writer and the target share this layout.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

struct TMeshDataInput
{
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    uint32_t claimedSize = 0;
    int32_t stride = 0;
    std::vector<std::pair<uint8_t, uint8_t>> elements;
    std::vector<std::array<int32_t, 5>> surfaces;
    std::vector<uint8_t> bytes;
};

namespace MeshDataInput {

template <class T> bool Take(const uint8_t*& at, const uint8_t* end, T* value)
{
    if (static_cast<size_t>(end - at) < sizeof(T))
        return false;
    std::memcpy(value, at, sizeof(T));
    at += sizeof(T);
    return true;
}

// False when the input ends inside the fields.
inline bool Parse(const uint8_t* data, size_t size, TMeshDataInput* input)
{
    const uint8_t* at = data;
    const uint8_t* end = data + size;
    uint8_t count = 0;
    if (!Take(at, end, &input->vertexCount) || !Take(at, end, &input->indexCount) ||
        !Take(at, end, &input->claimedSize) || !Take(at, end, &input->stride) || !Take(at, end, &count))
        return false;
    input->elements.resize(count);
    for (auto& [usage, type] : input->elements)
        if (!Take(at, end, &usage) || !Take(at, end, &type))
            return false;
    if (!Take(at, end, &count))
        return false;
    input->surfaces.resize(count);
    for (auto& surface : input->surfaces)
        for (int32_t& field : surface)
            if (!Take(at, end, &field))
                return false;
    input->bytes.assign(at, end);
    return true;
}

template <class T> void Put(std::vector<uint8_t>& out, T value)
{
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

inline std::vector<uint8_t> Write(const TMeshDataInput& input)
{
    std::vector<uint8_t> out;
    Put(out, input.vertexCount);
    Put(out, input.indexCount);
    Put(out, input.claimedSize);
    Put(out, input.stride);
    Put(out, static_cast<uint8_t>(input.elements.size()));
    for (const auto& [usage, type] : input.elements)
    {
        Put(out, usage);
        Put(out, type);
    }
    Put(out, static_cast<uint8_t>(input.surfaces.size()));
    for (const auto& surface : input.surfaces)
        for (int32_t field : surface)
            Put(out, field);
    out.insert(out.end(), input.bytes.begin(), input.bytes.end());
    return out;
}

} // namespace MeshDataInput
