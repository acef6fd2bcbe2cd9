// The ground vegetation of the content library: the shipped description
// built into the managers (block, plants and patches, areas, records,
// clusters and their proxies), and faulty descriptions refused with their
// lines.
#include "EngineCoreFixture.h"
#include "TemporaryFolder.h"
#include "core/cluster/TCluster.h"
#include "core/system/TNameManager.h"
#include "directx/render/materials/TDxMaterialManager.h"
#include "directx/render/meshes/TDxMeshManager.h"
#include "directx/render/materials/TDxTextureManager.h"
#include "engine/render/imposters/TImposterManager.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/meshes/TMeshData.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/vegetation/TVegetationManager.h"
#include "tools/content/TextureContent.h"
#include "tools/content/VegetationContent.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

// Runs BuildVegetation on description files and checks what arrives in the managers, or which
// error comes back. SetUp replaces the global cluster registry and managers with fresh ones and
// prepares what descriptions refer to: vertex formats, a texture and two materials. A build takes
// nodes, ground height, queue and vertex format from place, and leaves its records in content, to
// which the vegetation manager then points. TearDown therefore detaches those arrays first and
// restores the globals in reverse order.
class VegetationContentTest : public EngineCoreTest
{
protected:
    // Enough for the 225 areas, which take a node each, and the other nodes of a build. nodeCount
    // is not reset between builds, so all builds of one test share this supply.
    static constexpr int MaxTestNodes = 300;

    void SetUp() override
    {
        PlatformTest::SetUp();
        InstallEngineCore(nullptr, {"Normal"});
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        // The name manager comes with the engine core and is older than this registry, so it is
        // added by hand.
        g_Cluster->AddMemoryManager(g_NameManager, TNameManager::ClusterKey);
        // The managers are made after the new registry is in place, since TVegetationManager
        // enters itself in g_Cluster when constructed.
        Swap<TDxTextureManager>(g_TextureManager, textures, previousTextures);
        Swap<TDxMaterialManager>(g_MaterialManager, materials, previousMaterials);
        Swap<TDxMeshManager>(g_MeshManager, meshes, previousMeshes);
        Swap<TImposterManager>(g_ImposterManager, imposters, previousImposters);
        Swap<TVegetationManager>(g_VegetationManager, vegetation, previousVegetation);
        g_Cluster->__BuildTypeTable();
        TContentError error;
        // A failure from here on skips the test's body but not TearDown; the registry and managers
        // that TearDown deletes have all been made by now.
        ASSERT_TRUE(ReadVertexFormats(std::string(QUELLARY_ENGINE_CONTENT) + "/vertex-formats.txt", formats, error))
            << error.Format();
        const std::string pictures = (folder->Path() / "pictures.txt").string();
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // BuildTextures reads it.
        std::ofstream(pictures) << "texture level.leaves 4 4\nrect 0 0 4 4 0xFF2E5A26\n";
        ASSERT_TRUE(BuildTextures(pictures, repository, error)) << error.Format();
        // Plants refer to materials by name, and a name that is not found refuses the whole
        // description, so these must exist before a build.
        for (const char* name : {"Material_level_grass", "Material_level_leaves"})
            materials->CreateMaterial(TName(name, 1));
        // Hands out nodes from the fixed array, so the pointers kept by areas and records stay
        // valid; returns null once all 300 are used.
        place.addNode = [this](const std::string& name) -> TNode* {
            if (nodeCount == MaxTestNodes)
                return nullptr;
            nodes[nodeCount].name = TName(name.c_str(), 1);
            return &nodes[nodeCount++];
        };
        // A tilted plane in place of real terrain: at x = -40, z = -45 the height is -0.4 - 0.9 =
        // -1.3.
        place.groundHeight = [](float x, float z) { return 0.01f * x + 0.02f * z; };
        place.queue = &queue;
        place.format = &formats.at("mesh");
    }
    void TearDown() override
    {
        // The manager only points at these arrays, so it lets go of them before anything is
        // destroyed.
        for (uint32_t type : {TVegetationArea::TypeId, TVegetationCluster::TypeId, TVegetationClusterProxy::TypeId,
                              TPropDataRender::TypeId})
            vegetation->SetArray(type, nullptr, 0);
        g_Cluster->__ClearStaticArrays();
        Restore(g_VegetationManager, vegetation, previousVegetation);
        Restore(g_ImposterManager, imposters, previousImposters);
        Restore(g_MeshManager, meshes, previousMeshes);
        Restore(g_MaterialManager, materials, previousMaterials);
        Restore(g_TextureManager, textures, previousTextures);
        // Deleted after the managers, so the registry they were entered in outlives them.
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    // T is the concrete class to create and G the type of the global, often its base, as with
    // TDxTextureManager and TTextureManager. The old pointer is saved before the global is
    // overwritten.
    template <class T, class G>
    static void Swap(G*& global, T*& mine, G*& previous)
    {
        previous = global;
        mine = TrackedNew<T>();
        global = mine;
    }
    template <class T, class G>
    static void Restore(G*& global, T*& mine, G* previous)
    {
        // The global is put back before the delete, so it does not point at a manager being
        // destroyed.
        global = previous;
        TrackedDelete(mine);
    }

    // A description of the lines in a file of the test's folder.
    std::string Description(const std::string& lines)
    {
        // Each call overwrites the same file, so a description has to be built before the next one
        // is written. The path also begins the error texts.
        const std::string path = (folder->Path() / "vegetation.txt").string();
        std::ofstream(path) << lines;
        return path;
    }

    TCluster* previousCluster = nullptr;
    TDxTextureManager* textures = nullptr;
    TTextureManager* previousTextures = nullptr;
    TDxMaterialManager* materials = nullptr;
    TMaterialManager* previousMaterials = nullptr;
    TDxMeshManager* meshes = nullptr;
    TMeshManager* previousMeshes = nullptr;
    TImposterManager* imposters = nullptr;
    TImposterManager* previousImposters = nullptr;
    TVegetationManager* vegetation = nullptr;
    TVegetationManager* previousVegetation = nullptr;
    TVertexFormats formats;
    RepositoryBuilder repository{0x3B0, 0};
    std::unique_ptr<TNode[]> nodes = std::make_unique<TNode[]>(MaxTestNodes);
    int nodeCount = 0;
    TRenderQueue queue;
    TVegetationPlace place;
    // Declared last and so destroyed first, while the nodes and the queue its records point to
    // still exist.
    TVegetationContent content;
};

// Follows the shipped description from the block through areas and fields to a record. The ASSERT
// lines guard the pointers and indexes used right after them.
TEST_F(VegetationContentTest, TheShippedDescriptionFillsTheManager)
{
    TContentError error;
    const std::string path = std::string(QUELLARY_VEGETATION_CONTENT) + "/meadow.txt";
    ASSERT_TRUE(BuildVegetation(path, place, repository, content, error)) << error.Format();

    const TVegetationBlock& block = vegetation->GetBlock();
    // The block holds a cluster handle, not a pointer, so the texture is looked up by name and
    // turned into its handle for the comparison.
    EXPECT_EQ(block.texture, g_Cluster->GetHandle(textures->FindTexture(TName("level.leaves"))));
    EXPECT_EQ(block.materialCount, 0);
    // Instance positions are packed into 16-bit integers in steps of this scale: x = -40 becomes
    // -4000, and the reach is 32767 * 0.01, about 327.
    EXPECT_FLOAT_EQ(block.positionScale, 0.01f);
    EXPECT_FLOAT_EQ(imposters->positionScale, 0.01f);
    EXPECT_FLOAT_EQ(block.GetVector1().y, 0.6f);

    // 225 areas, hidden on nodes of their own, each drawing the two patches.
    ASSERT_EQ(vegetation->GetAreaCount(), 225);
    const TVegetationArea& area = vegetation->GetArea(0);
    ASSERT_NE(area.pNode, nullptr);
    EXPECT_FALSE(area.pNode->IsEnabled());
    // The area must also be attached to its node, found there under the render object's type name,
    // besides pointing at the node itself.
    EXPECT_EQ(area.pNode->FindObject(TName("TRenderObject")), &area);
    EXPECT_EQ(area.pRenderQueue, &queue);
    ASSERT_EQ(area.meshCount, 2);
    EXPECT_EQ(area.aMesh[0]->pMeshData, meshes->FindMeshData(TName("MeshData_vegetation_patch0")));
    EXPECT_EQ(area.aMesh[1]->pMeshData, meshes->FindMeshData(TName("MeshData_vegetation_patch1")));
    EXPECT_FALSE(area.box.IsEmpty());

    // Two fields, each a cluster of its instances drawn by a proxy.
    ASSERT_EQ(vegetation->GetClusterCount(), 2);
    const TVegetationCluster& field = content.clusters[0];
    EXPECT_EQ(field.instanceCount, 900);
    EXPECT_EQ(field.size, 900u * sizeof(TImposterQuad));
    EXPECT_EQ(field.kind, TResource::KindUser2);
    // The box encloses the instances as they were placed, so its centre is only near the field's,
    // hence the tolerance of 3.
    EXPECT_NEAR(field.boxA.centre.x, -40.0f, 3.0f);
    EXPECT_NEAR(field.boxA.centre.z, -45.0f, 3.0f);
    // The w of a box's size is its diagonal, so box B has to be the larger of the two.
    EXPECT_GT(field.boxB.size.w, field.boxA.size.w);
    const TVegetationClusterProxy& proxy = content.proxies[0];
    EXPECT_EQ(proxy.pCluster, &content.clusters[0]);
    EXPECT_TRUE(proxy.IsLinked());

    // The clump: a fern and a grass tuft side by side, in the queue but
    // never linked (their node is hidden).
    const TPropDataRender& clump = content.records[1];
    ASSERT_EQ(clump.meshCount, 2);
    EXPECT_EQ(clump.aMesh[0]->pMeshData, meshes->FindMeshData(TName("MeshData_vegetation_fern")));
    EXPECT_EQ(clump.aMesh[1]->pMeshData, meshes->FindMeshData(TName("MeshData_vegetation_grass")));
    EXPECT_EQ(clump.aMesh[0]->pRenderQueue, &queue);
    EXPECT_FALSE(clump.aMesh[0]->IsLinked());
    // Element 12 is the x of the translation: the fern stands at a smaller x than the grass.
    EXPECT_LT(clump.aMatrix[0].m[12], clump.aMatrix[1].m[12]);
    ASSERT_NE(clump.pRoot, nullptr);
    EXPECT_FALSE(clump.pRoot->IsEnabled());
}

// Builds one file twice, into separate contents and repositories, and compares box edges exactly:
// a tolerance would hide placement that varies between builds.
TEST_F(VegetationContentTest, TheSameDescriptionGivesTheSameInstances)
{
    const std::string path = Description("texture level.leaves\nscale 0.05\nplant a Material_level_grass 1 1\n"
                                         "record r a\nfield r 1 2 10 50 4\n");
    TContentError error;
    ASSERT_TRUE(BuildVegetation(path, place, repository, content, error)) << error.Format();
    TVegetationContent again;
    // A builder with an id of its own keeps the second build's bytes apart from the first's.
    RepositoryBuilder second{0x3B1, 0};
    ASSERT_TRUE(BuildVegetation(path, place, second, again, error)) << error.Format();
    EXPECT_EQ(content.clusters[0].boxA.minimum.x, again.clusters[0].boxA.minimum.x);
    EXPECT_EQ(content.clusters[0].boxA.maximum.z, again.clusters[0].boxA.maximum.z);
    // The manager lets go of the second build's records before they go.
    for (uint32_t type : {TVegetationArea::TypeId, TVegetationCluster::TypeId, TVegetationClusterProxy::TypeId,
                          TPropDataRender::TypeId})
        vegetation->SetArray(type, nullptr, 0);
}

// Lines after the head (a texture and a plant "a") or, without it, alone.
struct TFaultCase
{
    bool withHead;
    const char* lines;
    const char* expected;
};

// Each case writes one faulty file and compares the whole error text: the path, the line number in
// brackets, then the message.
TEST_F(VegetationContentTest, FaultyDescriptionsAreRefusedWithTheirLines)
{
    const std::string head = "texture level.leaves\nplant a Material_level_grass 1 1\n";
    // Material 'm' does not exist, yet its cases expect other errors: value count, values and
    // duplicate names are checked before the material is looked up. In the last case, scale 0.05
    // reaches 32767 * 0.05, about 1638, which is short of 2000.
    const TFaultCase cases[] = {
        {false, "plant a Material_level_grass 1 1\n", "(0): error: missing line 'texture'"},
        {false, "texture level.nothing\n", "(1): error: no texture 'level.nothing'"},
        {true, "plant b Material_none 1 1\n", "(3): error: no material 'Material_none'"},
        {true, "shrub a\n", "(3): error: unknown line 'shrub'"},
        {true, "plant b m 0 1\n", "(3): error: bad value '0' for 'plant'"},
        {true, "plant b m 1\n", "(3): error: 'plant' takes 4 values"},
        {true, "plant a m 1 1\n", "(3): error: duplicate name 'a'"},
        {true, "record r b\n", "(3): error: unknown plant 'b'"},
        {true, "areas 226\n", "(3): error: bad value '226' for 'areas'"},
        {true, "areas 9\n", "(3): error: areas need a patch"},
        {true, "patch a 1 1\npatch a 1 1\npatch a 1 1\npatch a 1 1\npatch a 1 1\n", "(7): error: more than 4 patches"},
        {true, "record r a\nfield s 0 0 1 1 1\n", "(4): error: unknown record 's'"},
        {true, "record r a\nscale 0.05\nfield r 2000 0 10 1 1\n",
         "(5): error: a field reaches beyond what the scale can pack"},
    };
    for (const TFaultCase& c : cases)
    {
        const std::string lines = (c.withHead ? head : std::string()) + c.lines;
        const std::string path = Description(lines);
        TContentError error;
        // Error and content are new for each case, while the managers and the repository carry
        // over from the refused builds before it.
        TVegetationContent refused;
        EXPECT_FALSE(BuildVegetation(path, place, repository, refused, error)) << lines;
        EXPECT_EQ(error.Format(), path + c.expected) << lines;
    }
}

} // namespace
