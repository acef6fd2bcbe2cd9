// physxcook convex|triangles <input.obj> <output>
// Cooks the mesh of an OBJ file into the SDK's cooked mesh format: the
// convex hull of its vertices, or its triangles in file order with their
// materials.
#include "platform/physx/NxCooking.h"
#include "platform/physx/TCookedMesh.h"
#include "tools/physxcook/TObjReader.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

int Fail(const std::string& file, int line, const std::string& text)
{
    if (line > 0)
        fprintf(stderr, "%s(%d): error: %s\n", file.c_str(), line, text.c_str());
    else
        fprintf(stderr, "%s: error: %s\n", file.c_str(), text.c_str());
    return 1;
}

// Keeps the cooker's refusal text for the error line.
class CookerOutput : public NxUserOutputStream
{
public:
    std::string last;

    void reportError(NxErrorCode, const char* message, const char*, int) override { last = message; }
    NxAssertResponse reportAssertViolation(const char*, const char*, int) override { return NX_AR_CONTINUE; }
    void print(const char*) override {}
};

}  // namespace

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

    CookerOutput report;
    NxInitCooking(nullptr, &report);
    TMemoryNxStream cooked;
    bool done;
    if (strcmp(argv[1], "convex") == 0)
    {
        NxConvexMeshDesc desc;
        desc.numVertices = uint32_t(mesh.positions.size() / 3);
        desc.pointStrideBytes = 12;
        desc.points = mesh.positions.data();
        desc.flags = NX_CF_COMPUTE_CONVEX;
        done = NxCookConvexMesh(desc, cooked);
    }
    else
    {
        NxTriangleMeshDesc desc;
        desc.numVertices = uint32_t(mesh.positions.size() / 3);
        desc.numTriangles = uint32_t(mesh.indices.size() / 3);
        desc.pointStrideBytes = 12;
        desc.triangleStrideBytes = 12;
        desc.points = mesh.positions.data();
        desc.triangles = mesh.indices.data();
        desc.materialIndexStride = 2;
        desc.materialIndices = mesh.materials.data();
        done = NxCookTriangleMesh(desc, cooked);
    }
    NxCloseCooking();
    if (!done)
    {
        std::string reason = report.last.rfind("cooking: ", 0) == 0 ? report.last.substr(9) : report.last;
        return Fail(input, 0, reason);
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(cooked.Bytes().data()), std::streamsize(cooked.Bytes().size()));
    out.close();
    if (!out)
        return Fail(output, 0, "cannot write the file");
    return 0;
}
