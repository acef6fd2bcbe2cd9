#pragma once
// Procedural geometry of a level, in the engine's "mesh" vertex layout
// (position, normal, texture coordinates: 32 bytes a vertex) with 16-bit
// triangle indices: boxes, cylinders, cones and the noise heightfield.
#include <cstdint>
#include <vector>

struct TMeshVertex
{
    float position[3];
    float normal[3];
    float uv[2];
};
static_assert(sizeof(TMeshVertex) == 32, "the mesh vertex is 32 bytes");

struct TLevelGeometry
{
    std::vector<TMeshVertex> vertices;
    std::vector<uint16_t> indices;

    // A box of the three full sizes whose bottom face lies at y = 0, centred
    // on x and z.
    void AddBox(const float size[3], const float offset[3]);
    // An upright cylinder of radius and height from y = base, with its caps.
    void AddCylinder(float radius, float height, float base, int sides);
    // An upright cone from a base ring of radius at y = base to its tip.
    void AddCone(float radius, float height, float base, int sides);
    // The vertex bytes then the index bytes, as mesh data holds them.
    std::vector<uint8_t> Bytes() const;
};

// The geometry turned a quarter about z: what stood along +y lies along +x.
TLevelGeometry Laid(TLevelGeometry geometry);

// A square noise heightfield centred on the origin: cells x cells quads over
// size x size, heights from the fractal noise. Deterministic in its inputs.
class TTerrainField
{
public:
    TTerrainField() = default;
    TTerrainField(float size, int cells, float height, int seed, int octaves, float frequency);

    bool IsEmpty() const { return cells == 0; }
    // The height at grid vertex (i, j), i along x, j along z.
    float At(int i, int j) const { return heights[j * (cells + 1) + i]; }
    // The height under a point, on the triangles the mesh draws; 0 off the
    // field.
    float HeightAt(float x, float z) const;
    float Size() const { return size; }
    int Cells() const { return cells; }
    // The drawn mesh, its texture repeated every `tile` units.
    TLevelGeometry Mesh(float tile) const;

private:
    float size = 0.0f;
    int cells = 0;
    std::vector<float> heights;
};
