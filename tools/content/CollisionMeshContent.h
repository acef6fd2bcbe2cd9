#pragma once
// Collision mesh data for the data tools: triangles cooked by the cooker's
// code (tools/physxcook/MeshCooker.h) into the bytes the engine's collision
// mesh data reads (ageia/CollisionMeshBytes.h: the cooked mesh, then one
// normal a vertex), written into a repository and described by a record the
// caller keeps and hands to the collision manager's array (the manager makes
// no mesh data of its own).
#include "tools/content/RepositoryBuilder.h"
#include "tools/content/ShaderContent.h"

#include <cstdint>
#include <string>
#include <vector>

class TNxCollisionMeshData;

struct TTriangleSource
{
    // 3 a vertex.
    std::vector<float> positions;
    std::vector<float> normals;
    // 3 a triangle.
    std::vector<uint32_t> indices;
};

// Fills `data` as the collision mesh data named `name` over the triangles,
// its bytes in the repository; false with the cooker's reason, reported
// against file and line, when the triangles do not cook.
bool BuildTriangleCollision(const std::string& name, const TTriangleSource& source, RepositoryBuilder& repository,
                            TNxCollisionMeshData& data, const std::string& file, int line, TContentError& error);
