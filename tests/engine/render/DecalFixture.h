/*
 * Lets decal code run against scripted collision and a recorded mesh, with no physics or graphics
 * device behind them. A test adds ground shapes, then places the vehicle through Start() and
 * Move(), which call the track decal's hooks directly. Box queries through the global collision
 * manager are answered from the scripted shapes by callback, and vertices locked in the dynamic
 * mesh are kept as bytes and journaled when drawn. SetUp() swaps the program's globals for the
 * fixture's objects, and TearDown() puts them back in reverse order.
 */
#pragma once
// The decal tests' fixture: over the scene fixture, a fresh decal manager,
// a scripted collision manager (shapes of triangles handed to the box query
// as the collision service does), a recording dynamic mesh, a recording
// renderer made current, the material "Decals_normal" in a cluster array of
// the test's own, and a resource manager for static pools' repositories.
#include "FixedClusterArray.h"
#include "RecordingBackEnd.h"
#include "ResourceSceneFixture.h"
#include "core/cluster/TClassDescription.h"
#include "core/cluster/TClusterHandle.h"
#include "engine/dynamics/TCollisionManager.h"
#include "engine/dynamics/TCollisionMesh.h"
#include "engine/render/decals/TDecalManager.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/meshes/TDynamicMeshManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/system/resources/TRepositoryHeader.h"

#include <array>
#include <deque>
#include <string>
#include <vector>

// Appends what is locked, draws into a journal of draw sizes.
class TDecalRecordingMesh : public TDynamicMeshData
{
public:
    // The mesh counts as loaded from the start, so it can be used without a resource request.
    explicit TDecalRecordingMesh(TRenderJournal& journal) : journal(journal) { state = StateLoaded; }

    int IsCreated() override { return 1; }
    void SetFormat(int vertexCapacity, int indexCapacity, const TVertexFormat* newFormat, TShader* shader) override
    {
        capacity = vertexCapacity;
        (void)indexCapacity;
        format = *newFormat;
        pShader = shader;
        // Bytes held so far were laid out with the old stride, so a new format starts from an
        // empty buffer.
        bytes.clear();
    }
    void* LockVertices(int count) override
    {
        const size_t stride = static_cast<size_t>(format.stride);
        // Capacity is counted in vertices. With room for 100 and 96 held, a lock of 4 succeeds and
        // a lock of 5 returns null and leaves the buffer as it was. SetFormat() must come first,
        // since its stride divides here.
        if (static_cast<int>(bytes.size() / stride) + count > capacity)
            return nullptr;
        bytes.resize(bytes.size() + stride * static_cast<size_t>(count));
        // Points at the first of the newly added vertices. The pointer holds only until the next
        // lock, because growing the vector can move its storage.
        return bytes.data() + bytes.size() - stride * static_cast<size_t>(count);
    }
    void Unlock() override {}
    void Reset() override { bytes.clear(); }
    void Draw(int vertexCount, int indexCount, int reset) override
    {
        journal.Add("DynamicMesh", "Draw", vertexCount, indexCount, reset);
        draws.push_back(vertexCount);
        // The whole buffer is appended, whatever vertexCount says. After a draw with reset 0 the
        // same bytes remain and are appended again by the next draw.
        drawnBytes.insert(drawnBytes.end(), bytes.begin(), bytes.end());
        materials.push_back(pMaterial);
        if (reset)
            bytes.clear();
    }

    TRenderJournal& journal;
    int capacity = 0;
    TVertexFormat format;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> drawnBytes;
    std::vector<int> draws;
    std::vector<TMaterial*> materials;
};

// Every description gets the same mesh, which stays a member of this manager. Callers therefore
// share one buffer, and created tells how often a mesh was asked for.
class TDecalMeshManager : public TDynamicMeshManager
{
public:
    explicit TDecalMeshManager(TRenderJournal& journal) : mesh(journal) {}
    TDynamicMeshData* CreateMeshData(const TDynamicMeshDescription* description) override
    {
        (void)description;
        ++created;
        return &mesh;
    }
    TDecalRecordingMesh mesh;
    int created = 0;
};

// A collision mesh of the test: only its game material name is read.
class TSurfaceMesh : public TCollisionMesh
{
public:
    void SetGroupsMask(uint32_t) override {}
    uint32_t GetGroupsMask() override { return 0; }
    void SetGroup(uint16_t) override {}
    uint16_t GetGroup() override { return 0; }
    void SetGeometry(TDynamicsGeometry*) override {}
    TDynamicsGeometry* GetGeometry() override { return nullptr; }
};

// Scripted shapes of triangles (corners in the shape's local space).
class TScriptedCollision : public TCollisionManager
{
public:
    struct TShape
    {
        TNode* node = nullptr;
        intptr_t kind = 3;
        const void* object = nullptr;
        // These bits are tested against the query's mask, and a shape that shares none of them is
        // passed over without a callback.
        uint32_t groups = 32;
        std::vector<std::array<TVector, 3>> triangles;
    };

    // Plays the shapes through the callback in two stages: one call per shape with its triangle
    // count, node, kind and object, then one per triangle with its index and a null node. The box
    // is recorded but not tested against the triangles, so a test has to script only shapes the
    // query should meet.
    bool OverlapBox(const TMatrix* matrix, TBox box, uint32_t mask, TOverlapTriangleCallback callback,
                    void* user) override
    {
        (void)matrix;
        boxes.push_back(box);
        masks.push_back(mask);
        // The counts start again with each query and describe only the latest one, whereas boxes
        // and masks keep growing over all queries.
        acceptedTriangles.assign(shapes.size(), 0);
        for (size_t s = 0; s < shapes.size(); ++s)
        {
            TShape& shape = shapes[s];
            if ((shape.groups & mask) == 0)
                continue;
            // A nonzero answer to the shape call refuses the whole shape; its triangles are not
            // offered and its count stays 0.
            if (callback(static_cast<int32_t>(shape.triangles.size()), shape.node, shape.kind, shape.object, 0,
                         user) != 0)
                continue;
            for (size_t t = 0; t < shape.triangles.size(); ++t)
            {
                const TVector normals[3] = {TVector(0, 1, 0, 0), TVector(0, 1, 0, 0), TVector(0, 1, 0, 0)};
                // The corners travel as an integer holding the address of three vectors in the
                // shape. A nonzero answer ends this shape only, and the next shape is still
                // offered.
                if (callback(static_cast<int32_t>(t), nullptr, reinterpret_cast<intptr_t>(shape.triangles[t].data()),
                             normals, 0, user) != 0)
                    break;
                // Reached only when the callback returned 0. If it stops at the second triangle of
                // a ground square, the count is 1.
                ++acceptedTriangles[s];
            }
        }
        // Reports whether any shape is scripted at all, even if the mask or the callback turned
        // every one down.
        return !shapes.empty();
    }

    // Two triangles covering the square -half..half in x and z at height y.
    static std::vector<std::array<TVector, 3>> Ground(float half, float y = 0.0f)
    {
        const TVector a(-half, y, -half, 0), b(half, y, -half, 0), c(half, y, half, 0), d(-half, y, half, 0);
        // Both triangles share the diagonal from a to c and are wound alike: for each, the cross
        // product of its first two edges from a points to +y, matching the normals handed to the
        // callback.
        return {{a, d, c}, {a, c, b}};
    }

    // The remaining queries answer as an empty world does, with 0, null or false, so OverlapBox()
    // is the only one that finds anything.
    int GetCollisionMeshDataCount() override { return 0; }
    TCollisionMeshData* GetCollisionMeshData(int) override { return nullptr; }
    TCollisionMeshData* CreateCollisionMeshData() override { return nullptr; }
    int GetCollisionMeshCount() override { return 0; }
    TCollisionMesh* GetCollisionMesh(int) override { return nullptr; }
    TCollisionMesh* CreateCollisionMesh(TNode*, TCollisionMeshData*, int) override { return nullptr; }
    void EnableMeshPairCollision(TCollisionMesh*, TCollisionMesh*, int) override {}
    void SetGroupCollision(uint16_t, uint16_t, int) override {}
    int RaycastExcludingNodes(const TCollisionRay*, TCollisionResult*, TNode**) override { return 0; }
    int RaycastExcludingNode(const TCollisionRay*, TCollisionResult*, TNode*) override { return 0; }
    int Raycast(const TCollisionRay*, TCollisionResult*, TCollisionFilter*) override { return 0; }
    int RaycastClosest(const TCollisionRay*, TCollisionResult*) override { return 0; }
    int Sphere() override { return 0; }
    int FindSphereShape(const TVector*, float, TCollisionResult*) override { return 0; }
    int FindBoxShapeExcludingNodes(const TMatrix*, TBox, TCollisionResult*, TNode**) override { return 0; }
    int FindBoxShapeExcludingNode(const TMatrix*, TBox, TCollisionResult*, TNode*) override { return 0; }
    int FindBoxShapeFiltered(const TMatrix*, TBox, TCollisionResult*, TCollisionFilter*) override { return 0; }
    int FindBoxShape(const TMatrix*, TBox, TCollisionResult*) override { return 0; }
    int Capsule() override { return 0; }
    int FindCapsuleShape(const TCollisionCapsule*, TCollisionResult*) override { return 0; }
    int QueueRaycast(const TCollisionRay*, TCollisionResult*) override { return 0; }
    void ExecuteQueries() override {}
    bool FinishQueries(int) override { return true; }
    bool CheckSphere(const TVector*, float, uint32_t) override { return false; }
    bool CheckBox(const TMatrix*, TBox, uint32_t) override { return false; }
    bool CheckCapsule(const TCollisionCapsule*, uint32_t) override { return false; }

    // A deque, because AddGround() returns references into it and a later emplace_back() must not
    // move the earlier shapes.
    std::deque<TShape> shapes;
    std::vector<TBox> boxes;
    std::vector<uint32_t> masks;
    std::vector<int> acceptedTriangles;
};

// The test's materials are a cluster array of their own type.
constexpr uint16_t DecalMaterialType = 901;

inline TClassDescription& DecalMaterialDescription()
{
    // One static object serves every test, so the material array and the cluster registration
    // refer to the same description.
    static TClassDescription description("TDecalTestMaterial", DecalMaterialType, sizeof(TMaterial), nullptr, 0, {});
    return description;
}

class DecalTest : public ResourceSceneTest
{
protected:
    void SetUp() override
    {
        ResourceSceneTest::SetUp();
        previousDecals = g_DecalManager;
        decals = TrackedNew<TDecalManager>();
        g_DecalManager = decals;
        previousCollision = g_CollisionManager;
        // Collision, meshes and renderer are fixture members, so only their addresses are
        // installed. TearDown() must take these out of the globals before the fixture is
        // destroyed.
        g_CollisionManager = &collision;
        previousMeshes = g_DynamicMeshManager;
        g_DynamicMeshManager = &meshes;
        previousRenderer = g_RenderManager->pCurrentRenderer;
        g_RenderManager->pCurrentRenderer = &renderer;
        g_Cluster->AddManager(&materialArray, &DecalMaterialDescription());
        g_Cluster->__BuildTypeTable();
        materialArray.records[0].pShader = &shader;
        // The handle names record 0 of the test's material type. The array, the type table, the
        // shader and this id are all in place before OnClusterLoad() runs.
        g_Cluster->AddUserId(TName("Decals_normal"), TClusterHandle::Make(DecalMaterialType, 0));
        decals->currentStep = 0;
        decals->OnClusterLoad();

        // One decal type: u from 0.25 to 0.5, surfaces Grass, Sand, Mud.
        data.types.SetCount(1);
        TDecalType& type = data.types[0];
        const float uStart = 0.25f, uEnd = 0.5f;
        // Copies the float's bits unchanged: 0.25 is stored as 0x3E800000, where a conversion to
        // an integer would give 0.
        memcpy(&type.aWord[1], &uStart, 4);
        memcpy(&type.aWord[3], &uEnd, 4);
        type.aSurface[0] = TName("Grass");
        type.aSurface[1] = TName("Sand");
        type.aSurface[2] = TName("Mud");
        data.pTextureColor = &colorTexture;
        decal.pDecalData = &data;
        decal.typeIndex = 0;

        track.pNode = &vehicle;
        track.pDecal = &decal;
        // The centre has w = 1 and the size w = 0, so a matrix's translation row moves the first
        // and leaves the second alone.
        track.stampBox.centre = TVector(0, 0, 0, 1);
        track.stampBox.size = TVector(0.4f, 1.0f, 0.2f, 0);
    }
    void TearDown() override
    {
        // Loaded resources go first, while the managers they were loaded under are still
        // installed.
        ReleaseLoaded();
        g_RenderManager->pCurrentRenderer = previousRenderer;
        g_DynamicMeshManager = previousMeshes;
        g_CollisionManager = previousCollision;
        g_DecalManager = previousDecals;
        TrackedDelete(decals);
        ResourceSceneTest::TearDown();
    }

    // A ground shape of the scripted collision, on a node of its own.
    TScriptedCollision::TShape& AddGround(float half = 10.0f, const char* surface = nullptr)
    {
        TScriptedCollision::TShape& shape = collision.shapes.emplace_back();
        shape.node = &groundNodes.emplace_back();
        TSurfaceMesh& mesh = surfaces.emplace_back();
        // Without a surface name the mesh keeps its default material name. Grass, Sand and Mud are
        // the names the fixture's decal type lists.
        if (surface)
            mesh.materialName = TName(surface);
        shape.object = &mesh;
        shape.triangles = TScriptedCollision::Ground(half);
        return shape;
    }
    // Places the vehicle and tells its track decal.
    void Move(const TMatrix& world)
    {
        vehicle.worldMatrix = world;
        // Writing worldMatrix directly notifies nobody, so the hook is called by hand, after the
        // matrix it may read has been set.
        track.OnTransform(TName());
    }
    void Start(const TMatrix& world)
    {
        // The place is set before enabling, so the track begins where the vehicle stands and not
        // at its previous position.
        vehicle.worldMatrix = world;
        track.OnEnable(1);
    }
    // The vertices of a dynamic pool.
    std::vector<TDecalVertex> PoolVertices(int index)
    {
        TDecalPool* pool = decals->GetPool(index);
        // Returns a copy of the first validCount vertices, which a test can compare with a later
        // state of the pool. The index must name an existing pool, as the pointer is used
        // unchecked.
        return std::vector<TDecalVertex>(pool->Vertices(), pool->Vertices() + pool->validCount);
    }

    TDecalManager* decals = nullptr;
    TScriptedCollision collision;
    TDecalMeshManager meshes{journal};
    TRecordingRenderer renderer{journal, "Forward"};
    TRecordingShader shader{journal, "DecalShader"};
    TRecordingTexture colorTexture{"DecalColor"};
    TFixedClusterArray<TMaterial, 1> materialArray{DecalMaterialDescription()};
    TDecalData data;
    TDecal decal;
    TNode vehicle;
    TTrackDecal track;
    // Shapes store the addresses of these nodes and of the surfaces below, so both need a
    // container that leaves its elements in place as it grows.
    std::deque<TNode> groundNodes;
    std::deque<TSurfaceMesh> surfaces;

private:
    TDecalManager* previousDecals = nullptr;
    TCollisionManager* previousCollision = nullptr;
    TDynamicMeshManager* previousMeshes = nullptr;
    TRenderer* previousRenderer = nullptr;
};

inline TMatrix RotationY(float degrees, float x, float y, float z)
{
    TMatrix m(1.0f);
    m.SetRotationY(degrees);
    // Row 3 holds the position and is written last, so it stands whatever the rotation call leaves
    // there. The origin ends up at (x, y, z) for any angle.
    m.SetRow(3, TVector(x, y, z, 1.0f));
    return m;
}

inline TMatrix RotationZ(float degrees, float x, float y, float z)
{
    TMatrix m(1.0f);
    // A turn about z tips the vehicle sideways: at 90 degrees its x axis points along +y and its
    // up axis lies level.
    m.SetRotationZ(degrees);
    m.SetRow(3, TVector(x, y, z, 1.0f));
    return m;
}
