#pragma once
// The cooker: turns a mesh description into the cooked bytes that the SDK's
// mesh creation reads back. Convex cooking computes the hull of the points;
// triangle cooking keeps the vertex and triangle order it is given.

#include "platform/physx/NxMesh.h"
#include "platform/physx/NxStream.h"

bool NxInitCooking(NxUserAllocator* allocator = nullptr, NxUserOutputStream* outputStream = nullptr);
void NxCloseCooking();
bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream);
bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream);
