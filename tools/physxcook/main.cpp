// physxcook convex|triangles <input.obj> <output>
// Cooks the mesh of an OBJ file into the SDK's cooked mesh format: the
// convex hull of its vertices, or its triangles in file order with their
// materials.
#include "tools/physxcook/MeshCooker.h"
#include "tools/physxcook/TObjReader.h"
#include "tools/ToolErrors.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4 || (strcmp(argv[1], "convex") != 0 && strcmp(argv[1], "triangles") != 0))
    {
        fprintf(stderr, "usage: physxcook convex|triangles <input.obj> <output>\n");
        return 1;
    }
    const std::string input = argv[2], output = argv[3];
    std::ifstream file(input, std::ios::binary);
    std::stringstream text;
    if (!file || !(text << file.rdbuf()))
        return Fail(input, 0, "cannot read the file");

    TObjMesh mesh;
    std::string error;
    int line = 0;
    if (!ReadObj(text.str(), mesh, error, line))
        return Fail(input, line, error);

    std::vector<uint8_t> cooked;
    std::string reason;
    const bool done = strcmp(argv[1], "convex") == 0
                          ? CookConvexMesh(mesh.positions, cooked, reason)
                          : CookTriangleMesh(mesh.positions, mesh.indices, mesh.materials, cooked, reason);
    if (!done)
        return Fail(input, 0, reason);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(cooked.data()), std::streamsize(cooked.size()));
    out.close();
    if (!out)
        return Fail(output, 0, "cannot write the file");
    return 0;
}
