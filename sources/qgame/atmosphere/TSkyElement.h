#pragma once
// The sprites of a dynamic sky. TSkyElement (class type 126) is one sprite:
// the sun, a star, a cloud or another sky element, drawn from one template of
// the vertex pool. TSkyElementTemplate (class type 127) names the vertices of
// one sprite in the pool: its first vertex and its vertex count.

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"

#include <cstdint>

class TClassDescription;

struct TSkyElement
{
    static constexpr uint16_t TypeId = 126;

    TSkyElement();

    static TClassDescription& GetDescription();

    // Into the pool's template table.
    int16_t templateIndex = 0;
    uint16_t reserved = 0;
    // Its translation is the sprite's position, moved by the update.
    TMatrix placement;
    TVector basePosition{0.0f, 0.0f, 0.0f, 1.0f};
    // The matrix the sprite is drawn with, where the update builds one.
    TMatrix drawing;
    uint8_t visible = 1;
    uint8_t reserved2[3] = {};
};

struct TSkyElementTemplate
{
    static constexpr uint16_t TypeId = 127;

    static TClassDescription& GetDescription();

    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
};

static_assert(sizeof(TSkyElementTemplate) == 8, "a template is two 32-bit words in the pool's data");
