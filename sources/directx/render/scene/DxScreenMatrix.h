#pragma once
// The three screen-matrix vectors that the canvas writes and its shaders
// read through the shader-parameter plug-in "TScreenMatrix":
// - 0, rectangle mapping: (scale x, offset x, scale y, offset y) of the unit
//   rectangle (-0.5..0.5 on both axes, y up) into half clip space;
// - 1, texture mapping: (scale u, offset u, scale v, offset v);
// - 2, aperture mapping: (1 / width, -0.5, -1 / height, 0.5), aperture units
//   into half clip space.

namespace DxScreenMatrix {

constexpr int RectangleMapping = 0;
constexpr int TextureMapping = 1;
constexpr int ApertureMapping = 2;
constexpr int Count = 3;

// Count vectors of four floats, one after the other.
float* Vectors();
void Set(int index, float x, float y, float z, float w);

} // namespace DxScreenMatrix
