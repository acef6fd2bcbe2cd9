#pragma once
// Reads the parts of a Wavefront OBJ file that make a collision mesh: "v"
// positions, "f" faces (polygons fanned around their first corner; 1-based
// or negative indices; "a/b/c" corners use their first number) and
// "usemtl <n>", whose decimal name is the material of the faces that follow
// (any other name is material 0). Other lines are skipped.

#include <cstdint>
#include <string>
#include <vector>

struct TObjMesh
{
    std::vector<float> positions;   // 3 a vertex
    std::vector<uint32_t> indices;  // 3 a triangle
    std::vector<uint16_t> materials;  // one a triangle
};

// False with "LINE: TEXT" style details in `error` and the line in
// `errorLine` (0 when the error is about the whole file).
bool ReadObj(const std::string& text, TObjMesh& mesh, std::string& error, int& errorLine);
