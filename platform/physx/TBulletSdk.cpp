/*
 * Creates the SDK object and owns what is made through it: scenes and meshes sit in lists of
 * unique pointers, and callers get bare pointers that stay good until the matching release call or
 * the end of the SDK. A creation that fails reports why to the output stream and returns null.
 * Cooked meshes pass through ReadMesh into a local object first, so a failed read leaves the lists
 * as they were. Scenes use the meshes and the shared collision configuration, which sets the order
 * of destruction.
 */
#include "platform/physx/TBulletSdk.h"

#include "platform/physx/TBulletScene.h"
#include "platform/physx/TRefusals.h"
#include "platform/physx/TSdkReport.h"

#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

#include <algorithm>

// When errorCode is given it is written on every path, success included, so a caller need not
// clear it first. The object returned belongs to the caller until release().
NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator*, NxUserOutputStream* outputStream,
                                 const NxPhysicsSDKDesc&, NxSDKCreateError* errorCode)
{
    if (sdkVersion != NX_PHYSICS_SDK_VERSION)
    {
        SDK_REPORT(outputStream, NXE_INVALID_PARAMETER, "NxCreatePhysicsSDK: version 0x%08X is not 0x%08X",
                   sdkVersion, NX_PHYSICS_SDK_VERSION);
        if (errorCode)
            *errorCode = NXCE_WRONG_VERSION;
        return nullptr;
    }
    if (TakeRefusal(TRefusedCreation::Sdk))
    {
        SDK_REPORT(outputStream, NXE_OUT_OF_MEMORY, "NxCreatePhysicsSDK: creation refused");
        if (errorCode)
            *errorCode = NXCE_PHYSX_NOT_FOUND;
        return nullptr;
    }
    if (errorCode)
        *errorCode = NXCE_NO_ERROR;
    return new TBulletSdk(outputStream);
}

TBulletSdk::TBulletSdk(NxUserOutputStream* outputStream) : output(outputStream)
{
    parameters[NX_PENALTY_FORCE] = 0.6f;
    parameters[NX_SKIN_WIDTH] = 0.025f;
    // Both sleep thresholds are squares of a speed: 0.15 gives 0.0225 and 0.14 gives 0.0196.
    // Whoever sets or reads them deals in squared values.
    parameters[NX_DEFAULT_SLEEP_LIN_VEL_SQUARED] = 0.15f * 0.15f;
    parameters[NX_DEFAULT_SLEEP_ANG_VEL_SQUARED] = 0.14f * 0.14f;
    parameters[NX_BOUNCE_THRESHOLD] = -2;
    parameters[NX_DYN_FRICT_SCALING] = 1;
    parameters[NX_STA_FRICT_SCALING] = 1;
    parameters[NX_MAX_ANGULAR_VELOCITY] = 7;
}

TBulletSdk::~TBulletSdk()
{
    // Members are destroyed in reverse order of declaration, which would take the meshes before
    // the scenes. Shapes still alive in a scene give their mesh references back as they die, so
    // the scenes must go first.
    scenes.clear();
}

btCollisionConfiguration& TBulletSdk::CollisionConfiguration()
{
    // Made at the first call. The member is declared before the scenes, so it also outlives them
    // at destruction.
    if (!collisionConfiguration)
        collisionConfiguration = std::make_unique<btDefaultCollisionConfiguration>();
    return *collisionConfiguration;
}

void TBulletSdk::release()
{
    // The object must have come from new, as in NxCreatePhysicsSDK, and may not be touched after
    // this call.
    delete this;
}

bool TBulletSdk::setParameter(NxParameter parameter, NxReal value)
{
    if (parameter < 0 || parameter >= NX_PARAMS_NUM_VALUES)
    {
        SDK_REPORT(output, NXE_INVALID_PARAMETER, "setParameter: unknown parameter %d", int(parameter));
        return false;
    }
    // Written as a negated comparison so that a NaN is refused along with negative widths; 0 is
    // accepted.
    if (parameter == NX_SKIN_WIDTH && !(value >= 0))
    {
        SDK_REPORT(output, NXE_INVALID_PARAMETER, "setParameter: the skin width must not be negative");
        return false;
    }
    parameters[parameter] = value;
    return true;
}

NxReal TBulletSdk::getParameter(NxParameter parameter) const
{
    // An unknown parameter reads as 0 without a report, unlike in setParameter.
    return parameter >= 0 && parameter < NX_PARAMS_NUM_VALUES ? parameters[parameter] : 0;
}

NxScene* TBulletSdk::createScene(const NxSceneDesc& desc)
{
    // Tested before isValid, so a hardware description gets this warning even when it is invalid
    // in other ways.
    if (desc.simType == NX_SIMULATION_HW)
    {
        SDK_REPORT(output, NXE_DB_WARNING, "hardware scene not available");
        return nullptr;
    }
    if (!desc.isValid())
    {
        SDK_REPORT(output, NXE_INVALID_PARAMETER, "createScene: an invalid scene description");
        return nullptr;
    }
    if (TakeRefusal(TRefusedCreation::Scene))
    {
        SDK_REPORT(output, NXE_OUT_OF_MEMORY, "createScene: creation refused");
        return nullptr;
    }
    // A growing list moves the unique pointers, not the scenes, so pointers handed out earlier
    // stay good.
    scenes.push_back(std::make_unique<TBulletScene>(*this, desc));
    return scenes.back().get();
}

void TBulletSdk::releaseScene(NxScene& scene)
{
    auto found = std::find_if(scenes.begin(), scenes.end(), [&](auto& owned) { return owned.get() == &scene; });
    if (found == scenes.end())
    {
        SDK_REPORT(output, NXE_INVALID_PARAMETER, "releaseScene: the scene is not of this SDK");
        return;
    }
    // Destroys the scene and closes the gap: with A, B and C in the list, releasing A makes B the
    // scene of index 0.
    scenes.erase(found);
}

NxScene* TBulletSdk::getScene(NxU32 index)
{
    return index < scenes.size() ? scenes[index].get() : nullptr;
}

// The mesh may be used on true alone: after a wrong kind it already holds the data read.
bool TBulletSdk::ReadMesh(const NxStream& stream, TCookedMeshKind kind, TCookedMesh& mesh)
{
    const char* call = kind == TCookedMeshKind::Convex ? "createConvexMesh" : "createTriangleMesh";
    if (TakeRefusal(TRefusedCreation::Mesh))
    {
        SDK_REPORT(output, NXE_OUT_OF_MEMORY, "%s: creation refused", call);
        return false;
    }
    std::string error;
    if (!TCookedMesh::Read(stream, mesh, error))
    {
        SDK_REPORT(output, NXE_INVALID_PARAMETER, "%s: cooked mesh: %s", call, error.c_str());
        return false;
    }
    // A well-formed triangle mesh handed to createConvexMesh reads without error and is turned
    // away here.
    if (mesh.kind != kind)
    {
        SDK_REPORT(output, NXE_INVALID_PARAMETER, "%s: cooked mesh: kind %u where %u was expected", call,
                   unsigned(mesh.kind), unsigned(kind));
        return false;
    }
    return true;
}

NxConvexMesh* TBulletSdk::createConvexMesh(const NxStream& stream)
{
    TCookedMesh mesh;
    if (!ReadMesh(stream, TCookedMeshKind::Convex, mesh))
        return nullptr;
    convexMeshes.push_back(std::make_unique<TBulletConvexMesh>(std::move(mesh)));
    return convexMeshes.back().get();
}

NxTriangleMesh* TBulletSdk::createTriangleMesh(const NxStream& stream)
{
    TCookedMesh mesh;
    if (!ReadMesh(stream, TCookedMeshKind::Triangles, mesh))
        return nullptr;
    triangleMeshes.push_back(std::make_unique<TBulletTriangleMesh>(std::move(mesh)));
    return triangleMeshes.back().get();
}

template <class Mesh, class Interface>
static void ReleaseMesh(std::vector<std::unique_ptr<Mesh>>& meshes, Interface& mesh, NxUserOutputStream* output,
                        const char* call)
{
    auto found = std::find_if(meshes.begin(), meshes.end(), [&](auto& owned) { return owned.get() == &mesh; });
    if (found == meshes.end())
    {
        SDK_REPORT(output, NXE_INVALID_PARAMETER, "%s: the mesh is not of this SDK", call);
        return;
    }
    // Shapes keep a bare pointer to their mesh, so one still in use stays in the list; the caller
    // must release the shapes first and then call again.
    if (mesh.getReferenceCount() > 0)
    {
        SDK_REPORT(output, NXE_INVALID_OPERATION, "%s: the mesh is used by %u shapes", call,
                   unsigned(mesh.getReferenceCount()));
        return;
    }
    meshes.erase(found);
}

void TBulletSdk::releaseConvexMesh(NxConvexMesh& mesh)
{
    ReleaseMesh(convexMeshes, mesh, output, "releaseConvexMesh");
}

void TBulletSdk::releaseTriangleMesh(NxTriangleMesh& mesh)
{
    ReleaseMesh(triangleMeshes, mesh, output, "releaseTriangleMesh");
}
