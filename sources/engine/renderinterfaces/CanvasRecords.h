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

// The geometry of the canvas's unit rectangle, the mesh data
// "MeshData__canvas_unit_rect" (canvas vertex format, one surface of two
// triangles) that images are drawn with: -0.5 to 0.5 on x and y, y up,
// texture coordinates (0, 0) at the top left, white. The screen-matrix
// vectors move and scale it.
namespace CanvasUnitRect {

constexpr TCanvasVertex Vertices[4] = {{-0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0xFFFFFFFFu},
                                       {0.5f, 0.5f, 0.0f, 1.0f, 0.0f, 0xFFFFFFFFu},
                                       {0.5f, -0.5f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu},
                                       {-0.5f, -0.5f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu}};
constexpr uint16_t Indices[6] = {0, 1, 2, 0, 2, 3};

} // namespace CanvasUnitRect
