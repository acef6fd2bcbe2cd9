#pragma once
// TPosTexColorVertex: the 24-byte vertex of the particle batch, the lens
// flares and other caller-made sprites: position, texture coordinates and an
// A8R8G8B8 colour (TColor::ToARGB). Its layout is the vertex format of
// TVertexFormat::SetPosTexCoordColor, so the buffer bytes are the vertices as
// they stand.

#include "core/math/TVector.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct TPosTexColorVertex
{
    void Set(const TVector& position, float u, float v, uint32_t color)
    {
        x = position.x;
        y = position.y;
        z = position.z;
        this->u = u;
        this->v = v;
        this->color = color;
    }

    float x;
    float y;
    float z;
    float u;
    float v;
    uint32_t color;
};

static_assert(sizeof(TPosTexColorVertex) == 24, "position, texture coordinates and colour in 24 bytes");
static_assert(offsetof(TPosTexColorVertex, u) == 12 && offsetof(TPosTexColorVertex, color) == 20,
              "the fields lie where the vertex format's elements say");
static_assert(std::is_trivially_copyable_v<TPosTexColorVertex>, "vertices are copied into buffers as bytes");
