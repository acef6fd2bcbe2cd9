/*
 * Lets a test read back what the ballistics manager drew: vertices go through a recording mesh
 * instead of a device. SetUp swaps the mesh and camera globals, fills the cluster and only then
 * begins the manager, while TearDown unloads it before putting the globals back. The trail texture
 * and material are in the cluster from the start but get their names through OfferTrailObjects, so
 * a test chooses whether a lookup by name can succeed. The results collect in meshes.mesh.draws.
 */
#pragma once
// The trail tests' fixture: the ballistics fixture with a dynamic mesh
// manager whose one mesh records its draws (and can refuse its locks), a
// camera manager with the active camera at (0, 10, 0), and the level's
// trail texture and material under "TrailTexture" and "TrailShader".
#include "BallisticsFixture.h"
#include "FixedClusterArray.h"
#include "TestCameras.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/meshes/TDynamicMeshManager.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/state/TStateManager.h"

#include <vector>

// Records every draw: its vertices and the texture in the material's first
// slot at the time.
class TTrailRecordingMesh : public TDynamicMeshData
{
public:
    struct TDraw
    {
        int count;
        TTexture* texture;
        std::vector<TPosTexColorVertex> vertices;
    };
    void SetFormat(int vertexCapacity, int, const TVertexFormat*, TShader* shader) override
    {
        storage.resize(static_cast<size_t>(vertexCapacity));
        pShader = shader;
    }
    // Writers fill storage directly, from its start whatever the argument. The null return plays a
    // failed lock.
    void* LockVertices(int) override { return refuseLocks ? nullptr : storage.data(); }
    void Unlock() override {}
    void Reset() override {}
    void Draw(int count, int, int) override
    {
        // The vertices are copied because the next lock hands out the same storage again. The
        // count must not exceed the capacity given to SetFormat, or the range would run past the
        // end.
        draws.push_back({count, pMaterial ? pMaterial->aTexture[0] : nullptr,
                         std::vector<TPosTexColorVertex>(storage.begin(), storage.begin() + count)});
    }
    std::vector<TPosTexColorVertex> storage;
    std::vector<TDraw> draws;
    bool refuseLocks = false;
};

class TTrailRecordingMeshManager : public TDynamicMeshManager
{
public:
    // Each request gets the same mesh, so a second SetFormat would resize the storage of the
    // first.
    TDynamicMeshData* CreateMeshData(const TDynamicMeshDescription*) override { return &mesh; }
    TTrailRecordingMesh mesh;
};

class TTrailTestShader : public TShader
{
};

class TrailTest : public BallisticsTest
{
protected:
    void SetUp() override
    {
        BallisticsTest::SetUp();
        previousMeshes = g_DynamicMeshManager;
        g_DynamicMeshManager = &meshes;
        previousCameras = g_CameraManager;
        g_CameraManager = &cameras;
        // Cleared before the transform is set below, so that the move is told to the camera at
        // once and not queued.
        cameraNode.flags &= ~TNode::FlagDeferred;
        AttachSquareCamera(cameraNode, cameras.cameras[0]);
        TMatrix at(1.0f);
        at.SetRow(3, TVector(0.0f, 10.0f, 0.0f, 1.0f));
        cameraNode.SetLocalTransform(at, TName());
        cameras.SetActiveCamera(&cameras.cameras[0]);
        g_Cluster->AddManager(&textures, &TextureDescription());
        g_Cluster->AddManager(&trailMaterials, &MaterialDescription());
        // Comes after both AddManager calls, so that the table is built with the texture and
        // material arrays present.
        g_Cluster->__BuildTypeTable();
        trailMaterials.records[0].pShader = &shader;
        // Deliberately not texture 0: the texture recorded with a draw then tells whether the
        // trail's own was put into the slot.
        trailMaterials.records[0].aTexture[0] = &textures.records[1];
        trailMaterials.records[0].UpdateTextureMask();
        // The program's resource and state managers outlive this manager:
        // it joins only the test's cluster.
        TResourceManager* resources = g_ResourceManager;
        TStateManager* states = g_StateManager;
        g_ResourceManager = nullptr;
        g_StateManager = nullptr;
        ballistics->BeginManager();
        g_ResourceManager = resources;
        g_StateManager = states;
    }
    void TearDown() override
    {
        // Runs while the test's meshes and cameras are still installed, since the manager was
        // begun with them.
        ballistics->OnClusterUnload();
        g_CameraManager = previousCameras;
        g_DynamicMeshManager = previousMeshes;
        BallisticsTest::TearDown();
    }
    // SetUp has already begun the manager when a test body calls this, so the names appear only
    // after BeginManager.
    void OfferTrailObjects()
    {
        g_Cluster->AddUserId(TName("TrailTexture"), TClusterHandle::Make(TTexture::TypeId, 0));
        g_Cluster->AddUserId(TName("TrailShader"), TClusterHandle::Make(TMaterial::TypeId, 0));
    }
    static TClassDescription& TextureDescription()
    {
        // Static, so the array's initializer and the AddManager call refer to one description that
        // outlives the fixture.
        static TClassDescription description("TTrailTestTexture", TTexture::TypeId, sizeof(TTexture), nullptr, 0, {});
        return description;
    }
    static TClassDescription& MaterialDescription()
    {
        static TClassDescription description("TTrailTestMaterial", TMaterial::TypeId, sizeof(TMaterial), nullptr, 0,
                                             {});
        return description;
    }

    TTrailRecordingMeshManager meshes;
    TFixedCameraManager<1> cameras;
    TNode cameraNode;
    TTrailTestShader shader;
    // Texture 0 is the trail's, texture 1 the material's own.
    TFixedClusterArray<TTexture, 2> textures{TextureDescription()};
    TFixedClusterArray<TMaterial, 1> trailMaterials{MaterialDescription()};

private:
    TDynamicMeshManager* previousMeshes = nullptr;
    TCameraManager* previousCameras = nullptr;
};
