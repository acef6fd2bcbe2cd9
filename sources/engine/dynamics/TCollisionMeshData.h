#pragma once
// TCollisionMeshData: the resource of one cooked collision mesh (class type
// 64), a convex mesh or a triangle mesh; a triangle mesh also carries one
// normal per vertex. The physics back end reads the bytes into its own mesh
// objects when the resource loads.

#include "engine/system/resources/TResource.h"

#include <cstdint>

class TCollisionMeshData : public TResource
{
public:
    static constexpr uint16_t TypeId = 64;
    // Data types.
    static constexpr int32_t TypeConvex = 1;
    static constexpr int32_t TypeTriangles = 2;
};
