#pragma once
// The SDK object: its parameters, scenes and meshes.

#include "platform/physx/NxPhysicsSDK.h"
#include "platform/physx/TBulletMeshes.h"

#include <memory>
#include <vector>

class TBulletScene;
class btCollisionConfiguration;

class TBulletSdk : public NxPhysicsSDK
{
public:
    explicit TBulletSdk(NxUserOutputStream* outputStream);
    ~TBulletSdk() override;

    void release() override;
    bool setParameter(NxParameter parameter, NxReal value) override;
    NxReal getParameter(NxParameter parameter) const override;

    NxScene* createScene(const NxSceneDesc& desc) override;
    void releaseScene(NxScene& scene) override;
    NxU32 getNbScenes() const override { return NxU32(scenes.size()); }
    NxScene* getScene(NxU32 index) override;

    NxConvexMesh* createConvexMesh(const NxStream& stream) override;
    void releaseConvexMesh(NxConvexMesh& mesh) override;
    NxTriangleMesh* createTriangleMesh(const NxStream& stream) override;
    void releaseTriangleMesh(NxTriangleMesh& mesh) override;
    NxU32 getNbConvexMeshes() const override { return NxU32(convexMeshes.size()); }
    NxU32 getNbTriangleMeshes() const override { return NxU32(triangleMeshes.size()); }

    NxUserOutputStream* getOutputStream() const override { return output; }

    // The collision configuration every scene of the SDK uses: its pools of
    // contacts and pair algorithms (megabytes, cleared when made) are made
    // once, not at every scene creation (every level load makes a scene). A
    // scene gives back what it took from them when it is released.
    btCollisionConfiguration& CollisionConfiguration();

private:
    bool ReadMesh(const NxStream& stream, TCookedMeshKind kind, TCookedMesh& mesh);

    NxUserOutputStream* output;
    NxReal parameters[NX_PARAMS_NUM_VALUES];
    std::unique_ptr<btCollisionConfiguration> collisionConfiguration;
    std::vector<std::unique_ptr<TBulletScene>> scenes;
    std::vector<std::unique_ptr<TBulletConvexMesh>> convexMeshes;
    std::vector<std::unique_ptr<TBulletTriangleMesh>> triangleMeshes;
};
