#pragma once
// TMeshSurface: one part of a mesh data drawn with one material (cluster
// record type 40): a range of indices into the mesh data's buffers.

#include <cstdint>

class TMaterial;

struct TMeshSurface
{
    static constexpr uint16_t TypeId = 40;

    int32_t minVertexIndex = 0;
    int32_t baseVertexIndex = 0;
    int32_t vertexCount = 0;
    int32_t startIndex = 0;
    int32_t primitiveCount = 0;
    TMaterial* pMaterial = nullptr;
};
