// The bytes of a collision mesh resource read as the mesh data reads them:
// the input is {int32 data type, int32 cooked size} and then the resource's
// bytes. A mesh that is made has every triangle's corners and vertex normals
// read, so that anything pointing outside the bytes is found. Data types
// other than 1 and 2 stop the program on purpose and are skipped.
#include "FuzzEnvironment.h"

#include "ageia/CollisionMeshBytes.h"

#include <cstring>
#include <vector>

namespace {

NxPhysicsSDK* s_Sdk = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzInitialize(argc, argv);
    s_Sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    NxPhysicsSDK* sdk = s_Sdk;
    if (!sdk || size < 8)
        return 0;
    int32_t header[2];
    memcpy(header, data, sizeof(header));
    const int32_t dataType = header[0];
    if (dataType != 1 && dataType != 2)
        return 0;
    // A copy of exactly the resource's bytes, so that reading past them is
    // reported.
    const std::vector<uint8_t> bytes(data + 8, data + size);
    TCollisionMeshRead read;
    if (ReadCollisionMeshBytes(*sdk, dataType, bytes.data(), uint32_t(bytes.size()), header[1], "fuzz",
                               "collision_mesh: ", read) != 0)
        return 0;
    volatile float sum = 0.0f;
    if (dataType == 1)
    {
        auto* mesh = static_cast<NxConvexMesh*>(read.mesh);
        sdk->releaseConvexMesh(*mesh);
        return 0;
    }
    auto* mesh = static_cast<NxTriangleMesh*>(read.mesh);
    const NxU32 triangles = mesh->getCount(0, NX_ARRAY_TRIANGLES);
    const auto* indices = static_cast<const NxU32*>(mesh->getBase(0, NX_ARRAY_TRIANGLES));
    const auto* points = static_cast<const NxF32*>(mesh->getBase(0, NX_ARRAY_VERTICES));
    for (NxU32 i = 0; i < triangles * 3; ++i)
    {
        sum = sum + points[size_t(indices[i]) * 3] + ReadCollisionNormal(read.normals, indices[i]).x;
        sum = sum + float(mesh->getTriangleMaterial(i / 3));
    }
    sdk->releaseTriangleMesh(*mesh);
    return 0;
}
