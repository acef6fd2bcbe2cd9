/*
 * Turns the bytes of a collision mesh resource into an SDK mesh plus a pointer to its vertex
 * normals, and builds such bytes. Reading goes from cheap to costly: type and sizes, then a parse
 * of the cooked part, then the SDK's own creation through a stream that records short reads. The
 * checks after creation must release the mesh before they fail, because the caller gets it only on
 * success.
 */
#include "ageia/CollisionMeshBytes.h"

#include "ageia/TNxStream.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/TSystemLog.h"
#include "platform/physx/TCookedMesh.h"

#include <cstring>
#include <string>

namespace {

// A memory stream that remembers whether any read came up short.
class TCheckedMemoryStream : public TMemoryStream
{
public:
    // The flag is never cleared by a later full read, so one look after the SDK is done covers the
    // whole creation.
    int Read(void* data, int size) override
    {
        const int count = TMemoryStream::Read(data, size);
        if (count != size)
            shortRead = true;
        return count;
    }

    bool shortRead = false;
};

// The void pointer has lost its type, so dataType must be the value the mesh was created with.
void ReleaseMesh(NxPhysicsSDK& sdk, int32_t dataType, void* mesh)
{
    if (dataType == 1)
        sdk.releaseConvexMesh(*static_cast<NxConvexMesh*>(mesh));
    else
        sdk.releaseTriangleMesh(*static_cast<NxTriangleMesh*>(mesh));
}

} // namespace

int ReadCollisionMeshBytes(NxPhysicsSDK& sdk, int32_t dataType, const uint8_t* bytes, uint32_t size,
                           int32_t cookedSize, const char* resourceName, const char* prefix,
                           TCollisionMeshRead& read)
{
    read = TCollisionMeshRead();
    if (dataType != 1 && dataType != 2)
    {
        LOG_ERROR(prefix, "'%s': data type %d is neither a convex (1) nor a triangle mesh (2)", resourceName,
                  dataType);
        return 1;
    }
    // The sign is tested before the cast, so the unsigned comparison only sees positive sizes.
    if (!bytes || cookedSize <= 0 || uint32_t(cookedSize) > size)
    {
        LOG_ERROR(prefix, "'%s': cooked size %d lies outside the %u bytes of the resource; no SDK mesh",
                  resourceName, cookedSize, bytes ? size : 0u);
        return 1;
    }
    // The cooked mesh must fill exactly its cooked size: a header announcing
    // more would have the SDK build a mesh of bytes that are not there.
    TCookedMesh cookedMesh;
    std::string error;
    if (!TCookedMesh::Parse(bytes, uint32_t(cookedSize), cookedMesh, error))
    {
        LOG_ERROR(prefix, "'%s': the %d cooked bytes hold no mesh (%s); no SDK mesh", resourceName, cookedSize,
                  error.c_str());
        return 1;
    }
    TCheckedMemoryStream memory;
    memory.Open(const_cast<uint8_t*>(bytes), cookedSize);
    TNxStream stream(&memory);
    void* mesh = dataType == 1 ? static_cast<void*>(sdk.createConvexMesh(stream))
                               : static_cast<void*>(sdk.createTriangleMesh(stream));
    // The position is taken before the stream is closed; it tells how many bytes the SDK consumed.
    const int taken = memory.GetPosition();
    memory.Close();
    if (!mesh)
    {
        LOG_ERROR(prefix, "'%s': the SDK refused the cooked mesh; no SDK mesh", resourceName);
        return 1;
    }
    if (memory.shortRead || taken != cookedSize)
    {
        LOG_ERROR(prefix, "'%s': the cooked mesh takes %s, not its cooked size of %d; no SDK mesh", resourceName,
                  memory.shortRead ? "more bytes" : "fewer bytes", cookedSize);
        ReleaseMesh(sdk, dataType, mesh);
        return 1;
    }
    if (dataType == 2)
    {
        const NxU32 vertices = static_cast<NxTriangleMesh*>(mesh)->getCount(0, NX_ARRAY_VERTICES);
        // Twelve bytes a vertex, computed in 64 bits: 100 vertices need 1200 bytes, while 400
        // million would overflow 32 bits and pass the check.
        const uint64_t needed = uint64_t(vertices) * 12;
        const uint64_t following = uint64_t(size) - uint64_t(cookedSize);
        if (following < needed)
        {
            LOG_ERROR(prefix, "'%s': %u vertex normals need %llu bytes, %llu follow the cooked mesh; no SDK mesh",
                      resourceName, unsigned(vertices), static_cast<unsigned long long>(needed),
                      static_cast<unsigned long long>(following));
            ReleaseMesh(sdk, dataType, mesh);
            return 1;
        }
        // Points into the caller's bytes, which must therefore outlive the use of the normals.
        read.normals = bytes + cookedSize;
    }
    read.mesh = mesh;
    return 0;
}

TVector ReadCollisionNormal(const uint8_t* normals, uint32_t vertex)
{
    float value[3];
    // Copying avoids an unaligned float access.
    memcpy(value, normals + size_t(vertex) * 12, sizeof(value));
    return TVector(value[0], value[1], value[2], 0.0f);
}

std::vector<uint8_t> WriteCollisionMeshBytes(const std::vector<uint8_t>& cooked, const std::vector<float>& normals)
{
    std::vector<uint8_t> bytes(cooked);
    for (float value : normals)
    {
        // The bit pattern goes out lowest byte first: 1.0f (0x3F800000) becomes 00 00 80 3F.
        uint32_t bits;
        memcpy(&bits, &value, 4);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(bits >> (8 * i)));
    }
    return bytes;
}
