/*
 * Describes caller-owned arrays to the PhysX cooking library and collects the result in memory.
 * Each entry point hands CookWith a lambda that fills its descriptor; CookWith opens the library,
 * runs the lambda, closes the library, and returns either the bytes or the last reported error.
 */
#include "tools/physxcook/MeshCooker.h"

#include "platform/physx/NxCooking.h"
#include "platform/physx/TCookedMesh.h"

namespace {

// Keeps the cooker's refusal text for the error.
class TCookerOutput : public NxUserOutputStream
{
public:
    std::string last;

    void reportError(NxErrorCode, const char* message, const char*, int) override { last = message; }
    NxAssertResponse reportAssertViolation(const char*, const char*, int) override { return NX_AR_CONTINUE; }
    void print(const char*) override {}
};

template <class Cook>
bool CookWith(Cook cook, std::vector<uint8_t>& cooked, std::string& error)
{
    TCookerOutput report;
    // The library reports through this pointer, so `report` has to outlive the NxCloseCooking
    // call.
    NxInitCooking(nullptr, &report);
    TMemoryNxStream stream;
    const bool done = cook(stream);
    NxCloseCooking();
    if (!done)
    {
        // "cooking: bad mesh" would become "bad mesh"; text without the prefix passes unchanged.
        // `cooked` is left untouched on failure.
        error = report.last.rfind("cooking: ", 0) == 0 ? report.last.substr(9) : report.last;
        return false;
    }
    cooked = stream.Bytes();
    return true;
}

} // namespace

bool CookConvexMesh(const std::vector<float>& positions, std::vector<uint8_t>& cooked, std::string& error)
{
    return CookWith(
        [&positions](TMemoryNxStream& stream) {
            NxConvexMeshDesc desc;
            desc.numVertices = uint32_t(positions.size() / 3);
            // Three packed 4-byte floats a vertex, so 9 floats give 3 vertices.
            desc.pointStrideBytes = 12;
            desc.points = positions.data();
            // Only points are supplied, so the library has to work out the hull's faces.
            desc.flags = NX_CF_COMPUTE_CONVEX;
            return NxCookConvexMesh(desc, stream);
        },
        cooked, error);
}

bool CookTriangleMesh(const std::vector<float>& positions, const std::vector<uint32_t>& indices,
                      const std::vector<uint16_t>& materials, std::vector<uint8_t>& cooked, std::string& error)
{
    return CookWith(
        [&](TMemoryNxStream& stream) {
            NxTriangleMeshDesc desc;
            desc.numVertices = uint32_t(positions.size() / 3);
            desc.numTriangles = uint32_t(indices.size() / 3);
            desc.pointStrideBytes = 12;
            desc.triangleStrideBytes = 12;
            desc.points = positions.data();
            desc.triangles = indices.data();
            // Without materials the descriptor keeps its defaults; otherwise the stride is one
            // 2-byte entry a triangle.
            if (!materials.empty())
            {
                desc.materialIndexStride = 2;
                desc.materialIndices = materials.data();
            }
            return NxCookTriangleMesh(desc, stream);
        },
        cooked, error);
}
