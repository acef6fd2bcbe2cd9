#pragma once
// The bytes of a collision mesh resource: the cooked SDK mesh (cooked size
// bytes), then, for a triangle mesh, one normal per mesh vertex in the mesh's
// vertex order, three little-endian floats each. The normals may follow at
// any byte offset, so they are read with ReadCollisionNormal, never through a
// float pointer.
//
// The reader checks every size against the bytes it was given: the cooked
// size lies inside them, the cooked bytes hold exactly one mesh of the SDK's
// format (checked before the SDK builds anything of them), the SDK reads
// exactly those bytes, and the normals of every vertex follow. Refused bytes give no SDK mesh and one log
// line naming the resource.

#include "core/math/TVector.h"
#include "platform/physx/NxPhysicsSDK.h"

#include <cstdint>
#include <vector>

struct TCollisionMeshRead
{
    // The convex mesh (data type 1) or the triangle mesh (data type 2).
    void* mesh = nullptr;
    // The normals of a triangle mesh, inside the bytes read.
    const uint8_t* normals = nullptr;
};

// Makes the SDK mesh of the resource's bytes; 0, or 1 with a log line under
// the function's prefix naming the resource. Data types other than 1 and 2
// are refused too.
int ReadCollisionMeshBytes(NxPhysicsSDK& sdk, int32_t dataType, const uint8_t* bytes, uint32_t size,
                           int32_t cookedSize, const char* resourceName, const char* prefix,
                           TCollisionMeshRead& read);

// The normal of a vertex (w = 0).
TVector ReadCollisionNormal(const uint8_t* normals, uint32_t vertex);

// The resource's bytes of a cooked mesh and its vertex normals (three floats
// a vertex; none for a convex mesh).
std::vector<uint8_t> WriteCollisionMeshBytes(const std::vector<uint8_t>& cooked, const std::vector<float>& normals);
