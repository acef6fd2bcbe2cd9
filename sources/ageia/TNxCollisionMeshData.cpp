/*
 * Turns the bytes of a collision mesh resource into an SDK mesh and gives that mesh back on
 * unload. OnResourceLoad checks the type, has ReadCollisionMeshBytes build the mesh and keeps the
 * result in pMesh and pNormals, which the typed getters then offer to the actors. OnResourceUnload
 * first releases the static actors that use the mesh, then the mesh itself. A load that yields no
 * mesh leaves both pointers null, and users must check for that.
 */
#include "ageia/TNxCollisionMeshData.h"

#include "ageia/CollisionMeshBytes.h"
#include "ageia/TNxCollisionMesh.h"
#include "engine/dynamics/TCollisionManager.h"
#include "ageia/TNxDynamicsManager.h"
#include "core/cluster/TClassDescription.h"
#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"

namespace {

constexpr const char* LoadPrefix = "TNxCollisionMeshData::OnResourceLoad(): error: ";

NxPhysicsSDK* DynamicsSdk()
{
    auto* dynamics = static_cast<TNxDynamicsManager*>(g_DynamicsManager);
    return dynamics ? dynamics->GetSdk() : nullptr;
}

} // namespace

TClassDescription& TNxCollisionMeshData::GetDescription()
{
    static const TNxCollisionMeshData prototype;
    static TClassDescription description("TCollisionMeshData", TypeId, sizeof(TNxCollisionMeshData), &prototype, 1,
                                         {TResource::DependenciesField(), TResource::DependentsField()},
                                         TResource::ImageRules());
    return description;
}

const char* TNxCollisionMeshData::GetNameText() const
{
    const char* text = name.asChar();
    // A null or an empty name both give the placeholder, so log lines can print the result
    // directly.
    return text && *text ? text : "(unnamed)";
}

void TNxCollisionMeshData::__ClearRunTime()
{
    pMesh = nullptr;
    pNormals = nullptr;
}

int TNxCollisionMeshData::OnResourceLoad()
{
    // Stops on an unknown type before anything is read; the rest of the class handles these two
    // types alone.
    if (dataType != TypeConvex && dataType != TypeTriangles)
        ABORT("TNxCollisionMeshData::OnResourceLoad", "invalid resource data type");
    pMesh = nullptr;
    pNormals = nullptr;
    NxPhysicsSDK* sdk = DynamicsSdk();
    const uint8_t* bytes = ReadData(0, 0);
    if (!sdk)
        LOG_ERROR(LoadPrefix, "'%s': no physics SDK; no SDK mesh", GetNameText());
    else if (bytes)
    {
        TCollisionMeshRead read;
        // Zero means success; on any other answer both pointers keep the null set above.
        if (ReadCollisionMeshBytes(*sdk, dataType, bytes, size, cookedSize, GetNameText(), LoadPrefix, read) == 0)
        {
            pMesh = read.mesh;
            // Points into the resource's own bytes, so those pages have to stay in memory as long
            // as the data is loaded.
            pNormals = read.normals;
        }
    }
    // Refused bytes still count as loaded: asking again would not mend them.
    SetLoaded(TResource::Loaded, TResource::KeepPages);
    return 0;
}

int TNxCollisionMeshData::OnResourceUnload()
{
    NxPhysicsSDK* sdk = DynamicsSdk();
    // Without an SDK there is nothing to release through, and the pointers are simply dropped
    // below.
    if (sdk && pMesh)
    {
        // A cluster unload releases the resources before the collision
        // manager hears of it: the static actors over this mesh go first,
        // since the SDK keeps a mesh that a shape still uses.
        for (int i = 0; g_CollisionManager && i < g_CollisionManager->GetCollisionMeshCount(); ++i)
        {
            auto* mesh = static_cast<TNxCollisionMesh*>(g_CollisionManager->GetCollisionMesh(i));
            if (mesh->pCollisionMeshData == this)
                mesh->__ReleaseActor();
        }
        // pMesh is untyped, so dataType decides the cast and the matching release call; it must
        // not change between load and unload.
        if (dataType == TypeConvex)
            sdk->releaseConvexMesh(*static_cast<NxConvexMesh*>(pMesh));
        else if (dataType == TypeTriangles)
            sdk->releaseTriangleMesh(*static_cast<NxTriangleMesh*>(pMesh));
    }
    pMesh = nullptr;
    pNormals = nullptr;
    return 0;
}
