/*
 * Builds indexed triangle meshes from boxes, cylinders, cones and a noise heightfield. A solid
 * appends its vertices and then indices counted from those just added, so several solids can share
 * one geometry. Their quads share no vertices, which lets each keep its own normals and texture
 * coordinates. The terrain field works out its heights once, in its constructor; the mesh and the
 * height query both read that grid and split a cell along the same diagonal.
 */
#include "tools/level-builder/LevelGeometry.h"

#include "core/math/TPerlinNoise.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float Pi = 3.14159265358979f;

void Push(TLevelGeometry& geometry, float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    geometry.vertices.push_back({{x, y, z}, {nx, ny, nz}, {u, v}});
}

// Two triangles over the last four vertices, in the order pushed.
void Quad(TLevelGeometry& geometry)
{
    // Must run right after the four pushes. Indices have 16 bits, so one geometry can address at
    // most 65536 vertices.
    const auto first = static_cast<uint16_t>(geometry.vertices.size() - 4);
    for (int corner : {0, 1, 2, 0, 2, 3})
        geometry.indices.push_back(static_cast<uint16_t>(first + corner));
}

} // namespace

void TLevelGeometry::AddBox(const float size[3], const float offset[3])
{
    const float hx = size[0] * 0.5f, hz = size[2] * 0.5f, h = size[1];
    const float ox = offset[0], oy = offset[1], oz = offset[2];
    // Each face: its normal and its four corners.
    const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& n : faces)
    {
        // Two axes across the face.
        const float a[3] = {n[1] != 0 || n[2] != 0 ? 1.0f : 0.0f, 0.0f, n[0] != 0 ? 1.0f : 0.0f};
        // For these axis normals b is n x a: n = (1, 0, 0) gives a = (0, 0, 1) and b = (0, -1, 0),
        // and a x b is n again.
        const float b[3] = {n[1] * n[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
        // The centre's y is h for the top face, 0 for the bottom one and h / 2 for the four sides.
        const float centre[3] = {n[0] * hx, h * 0.5f + n[1] * h * 0.5f, n[2] * hz};
        const float ext[3] = {hx, h * 0.5f, hz};
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            float p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = centre[k] + (a[k] * c[0] + b[k] * c[1]) * ext[k];
            Push(*this, p[0] + ox, p[1] + oy, p[2] + oz, n[0], n[1], n[2], (c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f);
        }
        // Counter-clockwise seen from outside when a x b points along n.
        const float cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const bool outward = cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2] > 0;
        const auto first = static_cast<uint16_t>(vertices.size() - 4);
        const int order[2][6] = {{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}};
        for (int corner : order[outward ? 0 : 1])
            indices.push_back(static_cast<uint16_t>(first + corner));
    }
}

// Each side adds 12 vertices and 18 indices, so 12 sides make 144 and 216.
void TLevelGeometry::AddCylinder(float radius, float height, float base, int sides)
{
    for (int s = 0; s < sides; ++s)
    {
        const float a0 = 2 * Pi * s / sides, a1 = 2 * Pi * (s + 1) / sides;
        const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        const float u0 = static_cast<float>(s) / sides, u1 = static_cast<float>(s + 1) / sides;
        Push(*this, radius * c0, base, radius * s0, c0, 0, s0, u0, 1);
        Push(*this, radius * c0, base + height, radius * s0, c0, 0, s0, u0, 0);
        Push(*this, radius * c1, base + height, radius * s1, c1, 0, s1, u1, 0);
        Push(*this, radius * c1, base, radius * s1, c1, 0, s1, u1, 1);
        Quad(*this);
        // The caps as fans of thin quads meeting at the axis.
        Push(*this, 0, base + height, 0, 0, 1, 0, 0.5f, 0.5f);
        // The centre is pushed twice so that Quad can serve: its first triangle has no area, and
        // the second, centre to c1 to c0, faces up. The bottom cap takes the rim the other way
        // round to face down.
        Push(*this, 0, base + height, 0, 0, 1, 0, 0.5f, 0.5f);
        Push(*this, radius * c1, base + height, radius * s1, 0, 1, 0, 0.5f + 0.5f * c1, 0.5f + 0.5f * s1);
        Push(*this, radius * c0, base + height, radius * s0, 0, 1, 0, 0.5f + 0.5f * c0, 0.5f + 0.5f * s0);
        Quad(*this);
        Push(*this, 0, base, 0, 0, -1, 0, 0.5f, 0.5f);
        Push(*this, 0, base, 0, 0, -1, 0, 0.5f, 0.5f);
        Push(*this, radius * c0, base, radius * s0, 0, -1, 0, 0.5f + 0.5f * c0, 0.5f + 0.5f * s0);
        Push(*this, radius * c1, base, radius * s1, 0, -1, 0, 0.5f + 0.5f * c1, 0.5f + 0.5f * s1);
        Quad(*this);
    }
}

void TLevelGeometry::AddCone(float radius, float height, float base, int sides)
{
    const float slope = radius / height;
    // The normal stands at right angles to the sloping side: radius 3 and height 4 give slope
    // 0.75, ny 0.6 and nr 0.8, and 0.8 * -3 + 0.6 * 4 = 0. The height must not be 0.
    const float ny = slope / std::sqrt(1 + slope * slope), nr = 1 / std::sqrt(1 + slope * slope);
    for (int s = 0; s < sides; ++s)
    {
        const float a0 = 2 * Pi * s / sides, a1 = 2 * Pi * (s + 1) / sides, am = (a0 + a1) * 0.5f;
        const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        Push(*this, radius * c0, base, radius * s0, nr * c0, ny, nr * s0, 0, 1);
        // The tip has no single normal, so each side uses the one at its middle angle.
        Push(*this, 0, base + height, 0, nr * std::cos(am), ny, nr * std::sin(am), 0.5f, 0);
        Push(*this, 0, base + height, 0, nr * std::cos(am), ny, nr * std::sin(am), 0.5f, 0);
        Push(*this, radius * c1, base, radius * s1, nr * c1, ny, nr * s1, 1, 1);
        Quad(*this);
        Push(*this, 0, base, 0, 0, -1, 0, 0.5f, 0.5f);
        Push(*this, 0, base, 0, 0, -1, 0, 0.5f, 0.5f);
        Push(*this, radius * c0, base, radius * s0, 0, -1, 0, 0, 0);
        Push(*this, radius * c1, base, radius * s1, 0, -1, 0, 1, 0);
        Quad(*this);
    }
}

// A lone box gives 24 * 32 + 36 * 2 = 840 bytes, its indices starting at byte 768.
std::vector<uint8_t> TLevelGeometry::Bytes() const
{
    const size_t vertexBytes = vertices.size() * sizeof(TMeshVertex);
    std::vector<uint8_t> bytes(vertexBytes + indices.size() * sizeof(uint16_t));
    std::memcpy(bytes.data(), vertices.data(), vertexBytes);
    std::memcpy(bytes.data() + vertexBytes, indices.data(), indices.size() * sizeof(uint16_t));
    return bytes;
}

TTerrainField::TTerrainField(float size, int cells, float height, int seed, int octaves, float frequency)
    : size(size), cells(cells), heights(static_cast<size_t>((cells + 1) * (cells + 1)))
{
    // The seed moves the sample window through the noise's plane.
    const float shift = static_cast<float>(seed % 10007) * 17.31f;
    // The remainder bounds the shift, so seeds 1 and 10008 give the same field. Heights are stored
    // row by row along x, the order At reads.
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
        {
            const float x = (static_cast<float>(i) / cells - 0.5f) * size;
            const float z = (static_cast<float>(j) / cells - 0.5f) * size;
            heights[j * (cells + 1) + i] =
                height * TPerlinNoise::Fractal2D(x * frequency + shift, z * frequency + shift, 2.0f, 2.0f, octaves);
        }
}

float TTerrainField::HeightAt(float x, float z) const
{
    if (cells == 0)
        return 0.0f;
    const float step = size / cells;
    const float fx = (x + size * 0.5f) / step, fz = (z + size * 0.5f) / step;
    // The test is negated so that a NaN coordinate also gives 0.
    if (!(fx >= 0 && fz >= 0 && fx <= cells && fz <= cells))
        return 0.0f;
    // On the far edge fx equals cells; the last cell is then used with u = 1, which keeps i + 1
    // inside the grid.
    const int i = std::min(static_cast<int>(fx), cells - 1), j = std::min(static_cast<int>(fz), cells - 1);
    const float u = fx - i, v = fz - j;
    // The quad's diagonal runs from (i, j) to (i + 1, j + 1), as Mesh cuts it.
    const float h00 = At(i, j), h10 = At(i + 1, j), h01 = At(i, j + 1), h11 = At(i + 1, j + 1);
    // With u >= v the point lies in the triangle of h00, h10 and h11: heights 0, 1 and 3 at u =
    // 0.5, v = 0.25 give 0 + 0.5 * 1 + 0.25 * 2 = 1.
    if (u >= v)
        return h00 + u * (h10 - h00) + v * (h11 - h10);
    return h00 + v * (h01 - h00) + u * (h11 - h01);
}

// Needs at least one cell, since the step divides by cells, and at most 255 a side: 256 * 256
// vertices are all that 16-bit indices reach.
TLevelGeometry TTerrainField::Mesh(float tile) const
{
    TLevelGeometry geometry;
    const float step = size / cells;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
        {
            const float x = i * step - size * 0.5f, z = j * step - size * 0.5f;
            // The slope is taken between the neighbours on both sides; at an edge the vertex
            // itself stands in for the absent one, and the span drops from two steps to one.
            const float dx = At(std::min(i + 1, cells), j) - At(std::max(i - 1, 0), j);
            const float dz = At(i, std::min(j + 1, cells)) - At(i, std::max(j - 1, 0));
            const float spanX = (std::min(i + 1, cells) - std::max(i - 1, 0)) * step;
            const float spanZ = (std::min(j + 1, cells) - std::max(j - 1, 0)) * step;
            float n[3] = {-dx / spanX, 1.0f, -dz / spanZ};
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            Push(geometry, x, At(i, j), z, n[0] / length, n[1] / length, n[2] / length, x / tile, z / tile);
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i)
        {
            const auto a = static_cast<uint16_t>(j * (cells + 1) + i);
            const auto b = static_cast<uint16_t>(a + 1), c = static_cast<uint16_t>(a + cells + 1),
                       d = static_cast<uint16_t>(a + cells + 2);
            // Upward faces, counter-clockwise seen from above with y up.
            for (uint16_t index : {a, d, b, a, c, d})
                geometry.indices.push_back(index);
        }
    return geometry;
}

// (x, y) becomes (y, -x), so a cylinder from y = 0 to 4 ends up from x = 0 to 4. This is a pure
// rotation, so the triangles keep their winding.
TLevelGeometry Laid(TLevelGeometry geometry)
{
    for (TMeshVertex& vertex : geometry.vertices)
    {
        const float px = vertex.position[0], nx = vertex.normal[0];
        vertex.position[0] = vertex.position[1];
        vertex.position[1] = -px;
        vertex.normal[0] = vertex.normal[1];
        vertex.normal[1] = -nx;
    }
    return geometry;
}
