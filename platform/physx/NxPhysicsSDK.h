/*
 * Declares the abstract root object from which an application makes scenes and cooked meshes, and
 * the free function that makes that object. Scenes and meshes come out as pointers and go back by
 * reference through the matching release call, not through delete. Meshes are built from an
 * NxStream and belong to this object rather than to a scene.
 */
#pragma once
// The SDK object: parameters, scenes and cooked meshes. NxCreatePhysicsSDK
// answers null for any version but NX_PHYSICS_SDK_VERSION; refusals are
// reported to the output stream given at creation.

#include "platform/physx/NxCooking.h"
#include "platform/physx/NxScene.h"

enum NxParameter
{
    NX_PENALTY_FORCE = 0,
    NX_SKIN_WIDTH = 1,
    NX_DEFAULT_SLEEP_LIN_VEL_SQUARED = 2,
    NX_DEFAULT_SLEEP_ANG_VEL_SQUARED = 3,
    NX_BOUNCE_THRESHOLD = 4,
    NX_DYN_FRICT_SCALING = 5,
    NX_STA_FRICT_SCALING = 6,
    NX_MAX_ANGULAR_VELOCITY = 7,
    // The count of the values above, not a parameter: they run from 0 to 7, so this is 8. A new
    // parameter has to go before it and raise it by one.
    NX_PARAMS_NUM_VALUES = 8,
};

enum NxSDKCreateError
{
    NXCE_NO_ERROR = 0,
    NXCE_PHYSX_NOT_FOUND = 1,
    NXCE_WRONG_VERSION = 2,
    NXCE_DESCRIPTOR_INVALID = 3,
    NXCE_CONNECTION_ERROR = 4,
    NXCE_RESET_ERROR = 5,
    NXCE_IN_USE_ERROR = 6,
    NXCE_BUNDLE_ERROR = 7,
};

enum NxSDKCreationFlag
{
    NX_SDKF_NO_HARDWARE = 1 << 4,
};

class NxPhysicsSDKDesc
{
public:
    NxU32 hwPageSize = 65536;
    NxU32 hwPageMax = 256;
    NxU32 hwConvexMax = 2048;
    NxU32 cookerThreadMask = 0;
    NxU32 flags = 0;

    // Assigning a fresh object keeps the defaults in one place, the initialisers above, so a new
    // field is reset here without further change.
    void setToDefault() { *this = NxPhysicsSDKDesc(); }
};

class NxPhysicsSDK
{
public:
    virtual ~NxPhysicsSDK() = default;
    virtual void release() = 0;
    virtual bool setParameter(NxParameter parameter, NxReal value) = 0;
    virtual NxReal getParameter(NxParameter parameter) const = 0;

    virtual NxScene* createScene(const NxSceneDesc& desc) = 0;
    virtual void releaseScene(NxScene& scene) = 0;
    virtual NxU32 getNbScenes() const = 0;
    virtual NxScene* getScene(NxU32 index) = 0;

    virtual NxConvexMesh* createConvexMesh(const NxStream& stream) = 0;
    virtual void releaseConvexMesh(NxConvexMesh& mesh) = 0;
    virtual NxTriangleMesh* createTriangleMesh(const NxStream& stream) = 0;
    virtual void releaseTriangleMesh(NxTriangleMesh& mesh) = 0;
    virtual NxU32 getNbConvexMeshes() const = 0;
    virtual NxU32 getNbTriangleMeshes() const = 0;

    virtual NxUserOutputStream* getOutputStream() const = 0;
};

// The default desc is a temporary that dies at the end of the calling expression, so the
// implementation has to copy what it needs and not keep the reference.
NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator* allocator = nullptr,
                                 NxUserOutputStream* outputStream = nullptr,
                                 const NxPhysicsSDKDesc& desc = NxPhysicsSDKDesc(),
                                 NxSDKCreateError* errorCode = nullptr);
