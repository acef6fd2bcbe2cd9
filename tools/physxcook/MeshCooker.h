#pragma once
// The cooker: a convex hull of points, or triangles with their materials,
// cooked into the SDK's mesh format through the SDK's cooking interface.
// The physxcook tool and the content library's collision meshes share it.
#include <cstdint>
#include <string>
#include <vector>

// The cooked bytes; false with the cooker's reason (without its "cooking: "
// prefix) in `error`.
bool CookConvexMesh(const std::vector<float>& positions, std::vector<uint8_t>& cooked, std::string& error);
// positions: 3 a vertex; indices: 3 a triangle; materials: one a triangle
// (empty: material 0 everywhere).
bool CookTriangleMesh(const std::vector<float>& positions, const std::vector<uint32_t>& indices,
                      const std::vector<uint16_t>& materials, std::vector<uint8_t>& cooked, std::string& error);
