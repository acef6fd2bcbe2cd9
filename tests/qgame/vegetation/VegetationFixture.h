#pragma once
// The vegetation tests' fixture: over the engine core, a fresh cluster
// registry, a frame timer stepped by hand, a camera manager whose one camera
// (main and active) sits on cameraNode, an imposter manager and a vegetation
// manager of the test's own, all installed as the program's. Areas and
// their nodes, clusters, proxies and prop-data records are made by the
// helpers and handed to the manager as a cluster load would.
//
// VegetationGroundTest adds a dynamics scene whose collision world is one
// square of ground (side 100, centred on the origin) at height GroundHeight,
// in the ground collision group (128).
#include "EngineCoreFixture.h"
#include "FlatGround.h"
#include "TestCameras.h"
#include "ageia/TNxCollisionManager.h"
#include "ageia/TNxDynamicsManager.h"
#include "core/cluster/TCluster.h"
#include "core/system/TTimer.h"
#include "engine/render/imposters/ImposterQuad.h"
#include "engine/render/imposters/TImposterManager.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/meshes/TMeshData.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/resources/TRepositoryHeader.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/variables/TVariable.h"
#include "qgame/vegetation/TVegetationManager.h"
#include "tools/content/RepositoryBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

// Mesh data that records the world matrix and the mesh colour of each draw.
class TVegetationTestMeshData : public TMeshData
{
public:
    struct TDraw
    {
        TMatrix world;
        TVector color;
    };
    TVegetationTestMeshData() { meshFlags = FlagNoSizeCull; }
    void DrawWithShader(const TMatrix* world, TShader*, TRenderObject* object) override
    {
        draws.push_back({*world, static_cast<TMesh*>(object)->settings.vectors[4]});
    }
    std::vector<TDraw> draws;
};

class VegetationTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        InstallEngineCore(nullptr, {"Normal"});
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        g_Cluster->__BuildTypeTable();
        previousTimer = g_Timer;
        g_Timer = &timer;
        previousCameras = g_CameraManager;
        g_CameraManager = &cameras;
        cameraNode.flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
        cameras.cameras[0].pNode = &cameraNode;
        cameras.SetMainCamera(&cameras.cameras[0]);
        cameras.pActiveCamera = &cameras.cameras[0];
        PlaceCamera(TVector(0.0f, 0.0f, 0.0f));
        previousImposters = g_ImposterManager;
        imposters = TrackedNew<TImposterManager>();
        g_ImposterManager = imposters;
        previousVegetation = g_VegetationManager;
        vegetation = TrackedNew<TVegetationManager>();
        g_VegetationManager = vegetation;
        TVegetationManager::GetRangeVariable().value = TVariableValue::Int(40);
        vegetation->ApplyRange(TVegetationManager::StartRange);
    }
    void TearDown() override
    {
        for (TVegetationCluster& cluster : clusters)
            cluster.OnResourceUnload();
        vegetation->SetArray(TVegetationArea::TypeId, nullptr, 0);
        vegetation->SetArray(TVegetationCluster::TypeId, nullptr, 0);
        vegetation->SetArray(TPropDataRender::TypeId, nullptr, 0);
        TrackedDelete(vegetation);
        g_VegetationManager = previousVegetation;
        TrackedDelete(imposters);
        g_ImposterManager = previousImposters;
        g_CameraManager = previousCameras;
        g_Timer = previousTimer;
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    void PlaceCamera(const TVector& at)
    {
        TMatrix world(1.0f);
        world.SetRow(3, TVector(at.x, at.y, at.z, 1.0f));
        cameraNode.localMatrix = cameraNode.worldMatrix = world;
    }
    // The next frame of the timer.
    void NextFrame()
    {
        s_VegetationNow += 16'666'667;
        timer.Update();
    }

    // n areas, each on an enabled root node of its own, handed to the manager.
    void MakeAreas(int n)
    {
        areaNodes = std::make_unique<TNode[]>(static_cast<size_t>(n));
        areas = std::vector<TVegetationArea>(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
        {
            areaNodes[i].flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
            areas[i].pNode = &areaNodes[i];
        }
        vegetation->SetArray(TVegetationArea::TypeId, areas.data(), n);
    }

    // A packed instance at the point (position scale 1) naming the record.
    static TImposterQuad Instance(const TVector& at, int record, uint32_t color = 0xFF204060u)
    {
        TImposterQuad quad{};
        TImposterVertex& vertex = quad.vertices[0];
        vertex.position[0] = static_cast<int16_t>(at.x);
        vertex.position[1] = static_cast<int16_t>(at.y);
        vertex.position[2] = static_cast<int16_t>(at.z);
        vertex.scale = 50;
        vertex.dataIndex = static_cast<uint8_t>(record);
        memcpy(vertex.color, &color, sizeof(color));
        for (int k = 1; k < TImposterQuad::VertexCount; ++k)
            quad.vertices[k] = vertex;
        return quad;
    }

    // A loaded cluster of the instances, its boxes around the origin with
    // the diagonal of box B, handed to the manager with the others.
    TVegetationCluster& AddCluster(const std::vector<TImposterQuad>& instances, float diagonal = 0.0f)
    {
        TVegetationCluster& cluster = clusters.emplace_back();
        cluster.boxA.centre = TVector(0.0f, 0.0f, 0.0f, 0.0f);
        cluster.boxB.size = TVector(0.0f, 0.0f, 0.0f, diagonal);
        cluster.instanceCount = static_cast<int32_t>(instances.size());
        cluster.instances.pointer = static_cast<TImposterQuad*>(
            TrackedMalloc(instances.size() * sizeof(TImposterQuad) + sizeof(TImposterQuad)));
        memcpy(static_cast<void*>(cluster.instances.pointer), instances.data(),
               instances.size() * sizeof(TImposterQuad));
        cluster.instances.count = cluster.instances.capacity = static_cast<int32_t>(instances.size());
        cluster.state = TResource::StateLoaded;
        return cluster;
    }

    // A prop-data record of the meshes (their data the recording one), each
    // at the identity placement, in the queue.
    TPropDataRender& AddRecord(int meshCount, TRenderQueue* queue)
    {
        records.reserve(MaxRecords);
        TPropDataRender& record = records.emplace_back();
        record.meshCount = meshCount;
        for (int i = 0; i < meshCount && i < TPropDataRender::MaxMeshes; ++i)
        {
            TMesh& mesh = meshes.emplace_back();
            mesh.pMeshData = &meshData;
            mesh.pRenderQueue = queue;
            record.aMesh[i] = &mesh;
            record.aMatrix[i] = TMatrix(1.0f);
        }
        return record;
    }
    void AttachRecords() { vegetation->SetArray(TPropDataRender::TypeId, &records[0], int32_t(records.size())); }

    static constexpr size_t MaxRecords = 8;
    static int64_t Clock() { return s_VegetationNow; }
    static inline int64_t s_VegetationNow = 0;

    TTimer timer{&Clock};
    TFixedCameraManager<1> cameras;
    TNode cameraNode;
    TImposterManager* imposters = nullptr;
    TVegetationManager* vegetation = nullptr;
    std::unique_ptr<TNode[]> areaNodes;
    std::vector<TVegetationArea> areas;
    std::deque<TVegetationCluster> clusters;
    std::deque<TMesh> meshes;
    // Contiguous, as the manager's array is; room for every test's records.
    std::vector<TPropDataRender> records = std::vector<TPropDataRender>();
    TVegetationTestMeshData meshData;
    TRenderQueue queue;
    TRenderQueue otherQueue;

private:
    TCluster* previousCluster = nullptr;
    TTimer* previousTimer = nullptr;
    TCameraManager* previousCameras = nullptr;
    TImposterManager* previousImposters = nullptr;
    TVegetationManager* previousVegetation = nullptr;
};

class VegetationGroundTest : public VegetationTest
{
protected:
    static constexpr float GroundHeight = 3.7f;
    static constexpr float GroundHalf = 50.0f;

    void SetUp() override
    {
        VegetationTest::SetUp();
        previousDynamics = g_DynamicsManager;
        dynamics = TrackedNew<TNxDynamicsManager>();
        g_DynamicsManager = dynamics;
        ASSERT_EQ(dynamics->InitializeManager(), 0);
        previousCollision = g_CollisionManager;
        collision = TrackedNew<TNxCollisionManager>();
        g_CollisionManager = collision;
        ASSERT_NE(ground.Make(*dynamics, *collision, GroundHeight, GroundHalf, TVegetationManager::GroundFilter), nullptr);
    }
    void TearDown() override
    {
        collision->EndManager();
        ground.Release(*dynamics);
        g_CollisionManager = previousCollision;
        TrackedDelete(collision);
        TrackedDelete(dynamics);
        g_DynamicsManager = previousDynamics;
        VegetationTest::TearDown();
    }

    TNxDynamicsManager* dynamics = nullptr;
    TNxCollisionManager* collision = nullptr;

    TFlatGround ground;
    TDynamicsManager* previousDynamics = nullptr;
    TCollisionManager* previousCollision = nullptr;
};

// Clusters whose instances are the bytes of a repository of the test's own,
// loaded through a resource manager of the test's own.
class VegetationLoadTest : public VegetationTest
{
protected:
    void SetUp() override
    {
        VegetationTest::SetUp();
        Unlock();
        previousResources = g_ResourceManager;
        resources = TrackedNew<TResourceManager>();
        g_ResourceManager = resources;
    }
    void TearDown() override
    {
        for (TVegetationCluster* cluster : loaded)
            cluster->Release();
        g_ResourceManager = previousResources;
        TrackedDelete(resources);
        VegetationTest::TearDown();
    }
    // Writes the instances as the cluster's bytes (declaring count of them)
    // and requests it: the request's answer (0 loaded).
    int Load(TVegetationCluster& cluster, const std::vector<TImposterQuad>& instances, int32_t count)
    {
        constexpr int32_t Id = 0x3A0;
        RepositoryBuilder builder(Id, TRepositoryHeader::FlagResident);
        bytes.assign(reinterpret_cast<const uint8_t*>(instances.data()),
                     reinterpret_cast<const uint8_t*>(instances.data() + instances.size()));
        cluster.offset = builder.AddBytes(bytes);
        cluster.size = static_cast<uint32_t>(bytes.size());
        cluster.repositoryId = Id;
        cluster.instanceCount = count;
        cluster.name = TName("Field");
        EXPECT_TRUE(builder.Write("vegetation.data"));
        EXPECT_EQ(resources->LoadRepository("vegetation.data", 0), 0);
        loaded.push_back(&cluster);
        return cluster.Request();
    }

    TResourceManager* resources = nullptr;
    std::vector<uint8_t> bytes;
    std::vector<TVegetationCluster*> loaded;

private:
    TResourceManager* previousResources = nullptr;
};
