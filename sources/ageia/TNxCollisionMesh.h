#pragma once
// TNxCollisionMesh: a collision mesh over the physics SDK (class type 65).
// While its node is enabled (or always, with its collision switched off,
// when made through the cluster and state listeners) it is one static actor
// of the dynamics manager's scene with a single convex or triangle-mesh
// shape, tagged {3, this}. A mesh that became a geometry of a dynamics body
// (body-owned) never gets an actor of its own.
//
// Actors are made and released on the main thread only. A mesh without
// node, without mesh data, or whose data holds no SDK mesh gets no actor
// (one log line naming it).

#include "ageia/TNxUserTag.h"
#include "engine/dynamics/TCollisionMesh.h"

#include <cstdint>

class NxActor;
class NxScene;
class NxShape;
class TClassDescription;
class TNxCollisionMeshData;

class TNxCollisionMesh : public TCollisionMesh
{
public:
    void OnEnable(int flag) override;
    void OnTransform(TName cause) override;
    void SetGroupsMask(uint32_t mask) override;
    uint32_t GetGroupsMask() override { return groupsMask; }
    void SetGroup(uint16_t value) override;
    uint16_t GetGroup() override { return group; }
    void SetGeometry(TDynamicsGeometry* geometry) override { pGeometry = geometry; }
    TDynamicsGeometry* GetGeometry() override { return pGeometry; }

    // Makes the static actor in the dynamics manager's scene unless there is
    // one already or the mesh is body-owned.
    void __CreateActor();
    // Releases the static actor, if any, through its scene.
    void __ReleaseActor();
    // Forgets what a loaded image's record may carry: no actor, no shape,
    // not body-owned, the tag of this record.
    void __ClearRunTime();

    static TClassDescription& GetDescription();

    uint16_t materialIndex = 0;
    TNxCollisionMeshData* pCollisionMeshData = nullptr;
    TDynamicsGeometry* pGeometry = nullptr;
    int32_t reserved = 0;
    uint32_t groupsMask = 0;
    uint16_t group = 0;
    NxActor* actor = nullptr;
    NxShape* shape = nullptr;
    int32_t bodyOwned = 0;
    TNxUserTag tag;
};
