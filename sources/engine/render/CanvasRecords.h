#pragma once
// The argument records of the canvas: vertices of its batches, corners of a
// textured quad and rectangles in aperture units.

#include <cstdint>

// 24 bytes: position, texture coordinates and a packed A8R8G8B8 colour.
// 2-D vertices have z 0, textured quads z 0.5.
struct TCanvasVertex
{
    float x;
    float y;
    float z;
    float u;
    float v;
    uint32_t color;
};

static_assert(sizeof(TCanvasVertex) == 24, "a canvas vertex is 24 bytes");

// A corner of a textured quad: position and texture coordinates.
struct TCanvasCorner
{
    float x;
    float y;
    float u;
    float v;
};

struct TCanvasRect
{
    float left;
    float top;
    float right;
    float bottom;
};
