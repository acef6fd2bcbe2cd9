#pragma once
// The unit spheres the canvas draws as wire spheres: detail level k is the
// octahedron (equator points (+-0.70710677, +-0.70710677, 0), poles
// (0, 0, +-1)) with every triangle split k times into four at its edge
// midpoints pushed out to unit length: 8, 32 and 128 triangles. Each level
// is built on first use and kept until the program ends.

#include "core/math/TVector.h"

namespace DxCanvasSphere {

constexpr int LevelCount = 3;

struct TTriangle
{
    TVector a;
    TVector b;
    TVector c;
};

// The triangles of a level (0 to 2) and their count.
const TTriangle* Triangles(int level, int* count);

} // namespace DxCanvasSphere
