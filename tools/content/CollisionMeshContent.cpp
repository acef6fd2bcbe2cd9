/*
 * Cooks a triangle source, joins the result with its normals, stores the bytes in the repository
 * and fills the record that locates them. The checks that can fail come before the repository or
 * the record is touched, so a false return leaves both as they were.
 */
#include "tools/content/CollisionMeshContent.h"

#include "ageia/CollisionMeshBytes.h"
#include "ageia/TNxCollisionMeshData.h"
#include "core/cluster/TCluster.h"
#include "engine/dynamics/TCollisionMeshData.h"
#include "tools/physxcook/MeshCooker.h"

bool BuildTriangleCollision(const std::string& name, const TTriangleSource& source, RepositoryBuilder& repository,
                            TNxCollisionMeshData& data, const std::string& file, int line, TContentError& error)
{
    // Both arrays hold three floats a vertex, so equal sizes mean one normal a vertex.
    if (source.normals.size() != source.positions.size())
        return FailContent(error, file, line, "collision mesh '" + name + "' needs one normal a vertex");
    std::vector<uint8_t> cooked;
    std::string reason;
    if (!CookTriangleMesh(source.positions, source.indices, {}, cooked, reason))
        return FailContent(error, file, line, "collision mesh '" + name + "': " + reason);
    const std::vector<uint8_t> bytes = WriteCollisionMeshBytes(cooked, source.normals);
    data.name = TName(name.c_str(), 1);
    data.repositoryId = repository.header.id;
    data.offset = repository.AddBytes(bytes);
    data.size = static_cast<uint32_t>(bytes.size());
    // The layout the reader needs.
    data.dataType = TCollisionMeshData::TypeTriangles;
    // The size above covers mesh and normals together; this one covers the cooked mesh alone,
    // which lets a reader tell the two apart.
    data.cookedSize = static_cast<int32_t>(cooked.size());
    return true;
}
