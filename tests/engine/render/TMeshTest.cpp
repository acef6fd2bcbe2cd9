/*
 * Checks how meshes pick a LOD, draw, queue themselves, animate their texture matrix and feed
 * shader parameters. The fixture puts a camera on a node that is never moved and builds meshes
 * along z, so a mesh's z is also its distance. The mesh data are recording doubles that write each
 * draw into a shared journal, and the tests read that journal back to learn which mesh was chosen.
 * Data, nodes and meshes are kept in creation order, so after MakeLodMesh in a fresh test data[0]
 * belongs to the mesh itself and data[1] to data[4] to its LODs.
 */
#include "engine/render/meshes/TMesh.h"

#include "RenderSceneFixture.h"
#include "core/cluster/ClassNames.h"
#include "core/system/TPluginRegistry.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/system/variables/TVariable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Keeps what is written to it.
class TRecordingParameter : public TShaderParameter
{
public:
    void SetMatrix(const TMatrix* matrix) override { this->matrix = *matrix; }
    void SetVectorArray(int count, const float* vectors) override
    {
        this->count = count;
        // The count is in vectors of four floats, so a count of 6 copies 24 floats.
        this->vectors.assign(vectors, vectors + count * 4);
    }
    // Leaves count alone, so a nonzero count can only come from SetVectorArray.
    void SetVector(const float* vector) override { this->vectors.assign(vector, vector + 4); }

    TMatrix matrix{0.0f};
    int count = 0;
    std::vector<float> vectors;
};

// Owns what the tests draw. The vectors hold unique_ptr, so the raw pointers between meshes, nodes
// and data, and the references MakeMesh returns, stay valid while the vectors grow.
class TMeshTest : public RenderSceneTest
{
protected:
    void SetUp() override
    {
        RenderSceneTest::SetUp();
        // The camera takes its place from its node, so it is attached before it becomes the main
        // camera that distances are measured from.
        eye.AddObject(&camera);
        cameras->SetMainCamera(&camera);
    }

    // A mesh on its own node at distance z from the main camera, drawing
    // recording data labelled as given; its data's diagonal is 1.
    TMesh& MakeMesh(const char* label, float z)
    {
        data.push_back(std::make_unique<TRecordingMeshData>(journal, label));
        data.back()->boundingBox.size.w = 1.0f;
        // Without this flag a mesh this small would not be drawn at the longer distances, and a
        // LOD test could not tell a culled mesh from a wrong choice. The size test overwrites it
        // with its own flags.
        data.back()->meshFlags = TMeshData::FlagNoSizeCull;
        nodes.push_back(std::make_unique<TNode>());
        nodes.back()->SetLocalTransform(Translation(0.0f, 0.0f, z), TName());
        meshList.push_back(std::make_unique<TMesh>());
        TMesh& mesh = *meshList.back();
        // The mesh only borrows the data; the data vector owns it.
        mesh.pMeshData = data.back().get();
        nodes.back()->AddObject(&mesh);
        return mesh;
    }
    // A mesh with four LODs whose data are labelled "lod1" to "lod4".
    TMesh& MakeLodMesh(float z)
    {
        TMesh& mesh = MakeMesh("mesh", z);
        mesh.lodCount = 4;
        for (int i = 0; i < 4; ++i)
        {
            mesh.aMeshLod[i] = &MakeMesh(("lod" + std::to_string(i + 1)).c_str(), z);
            // MakeMesh has just given the LOD a node of its own, which is nodes.back() here. The
            // LOD moves to the main mesh's node so that both share one transform, and moving that
            // node later moves the LODs too. The emptied node stays in the vector.
            nodes.back()->DeleteObject(mesh.aMeshLod[i]);
            mesh.pNode->AddObject(mesh.aMeshLod[i]);
        }
        return mesh;
    }
    // The label of the data drawn by Render, or "none".
    std::string Drawn(TMesh& mesh)
    {
        TRecordingShader shader(journal, "Shader");
        // Clearing just before Render leaves only this draw's calls in the journal, so an empty
        // journal means that nothing was drawn.
        journal.Clear();
        mesh.Render(&shader);
        if (journal.calls.empty())
            return "none";
        // A call such as "lod1.DrawWithShader(0,0,150,ptr,TMesh)" yields "lod1", the text before
        // the first dot. Only the first call is looked at.
        return journal.calls[0].substr(0, journal.calls[0].find('.'));
    }

    TNode eye;
    TCamera camera;
    std::vector<std::unique_ptr<TRecordingMeshData>> data;
    std::vector<std::unique_ptr<TNode>> nodes;
    std::vector<std::unique_ptr<TMesh>> meshList;
};

TEST_F(TMeshTest, ANewMeshHasTheDefaults)
{
    TMesh mesh;
    EXPECT_EQ(mesh.typeName, ClassNames::TRenderObject);
    EXPECT_EQ(mesh.kindName, ClassNames::TMesh);
    EXPECT_EQ(mesh.pMeshData, nullptr);
    EXPECT_EQ(mesh.lodCount, 0);
    EXPECT_EQ(mesh.lodDistanceScale, 1.0f);
    const TMatrix identity(1.0f);
    EXPECT_EQ(memcmp(&mesh.textureMatrix, &identity, sizeof(TMatrix)), 0);
    // Six vectors of four floats, compared bit for bit. The 1 that starts the fifth vector and the
    // 0.5 in the sixth are the values the plugin test finds again at flat positions 16 and 21.
    const float expected[6][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0.5f, 0, 0}};
    EXPECT_EQ(memcmp(mesh.settings.vectors, expected, sizeof(expected)), 0);
    EXPECT_STREQ(mesh.settings.name.asChar(), "Default");
    // With no data there is no box to give, hence null. Once data are set, the address of the
    // data's own box comes back, not a copy.
    EXPECT_EQ(mesh.GetBoundingBox(), nullptr);
    EXPECT_EQ(mesh.CastsShadow(), 0);
    EXPECT_EQ(TMesh::GetDescription().GetTypeId(), 43);
    EXPECT_EQ(TMesh::GetDescription().GetFieldCount(), 7);

    TRecordingMeshData meshData(journal, "data");
    mesh.pMeshData = &meshData;
    EXPECT_EQ(mesh.GetBoundingBox(), &meshData.boundingBox);
    // Several bits are set here, yet the expected answer is exactly 1 and not a masked flag value.
    meshData.meshFlags = 0x13;
    EXPECT_EQ(mesh.CastsShadow(), 1);
}

// The choice depends on the distance times the mesh's own scale, capped by lodCount. Only pointers
// are compared, so the LOD meshes need neither data nor nodes.
TEST_F(TMeshTest, SelectLodByScaledDistance)
{
    struct Case
    {
        int count;
        float distance;
        float scale;
        int lod; // 0: the mesh itself
    };
    // With four LODs, 99 keeps the mesh, 150 gives the first, 300 the second, 600 the third and
    // 800 the fourth. A smaller count caps the result: 900 with three LODs gives the third. The
    // last case scales 150 by 2 and so matches the case at 300.
    const Case cases[] = {
        {2, 500.0f, 1.0f, 2}, {4, 99.0f, 1.0f, 0},  {0, 5000.0f, 1.0f, 0}, {4, 150.0f, 1.0f, 1},
        {4, 300.0f, 1.0f, 2}, {4, 600.0f, 1.0f, 3}, {4, 800.0f, 1.0f, 4},  {1, 900.0f, 1.0f, 1},
        {3, 900.0f, 1.0f, 3}, {4, 150.0f, 2.0f, 2},
    };
    TMesh lods[4];
    for (const Case& c : cases)
    {
        TMesh mesh;
        mesh.lodCount = c.count;
        mesh.lodDistanceScale = c.scale;
        // The four pointers are set even when the count is lower, so a choice that ignored the
        // count would return a wrong mesh instead of null.
        for (int i = 0; i < 4; ++i)
            mesh.aMeshLod[i] = &lods[i];
        TMesh* expected = c.lod == 0 ? &mesh : &lods[c.lod - 1];
        EXPECT_EQ(TMesh::SelectLod(&mesh, c.distance), expected) << c.count << " at " << c.distance;
    }
}

TEST_F(TMeshTest, TheLodDistanceFactorScalesEveryDistance)
{
    const int index = commands->FindVariable(TName("render.mesh.loddistancefactor"));
    // Stops the test here if the variable is not found, since the index is used right away.
    ASSERT_GE(index, 0);
    TVariable* variable = commands->GetVariable(index);
    EXPECT_EQ(variable->value.type, TVariableValue::TypeFloat);
    EXPECT_EQ(variable->value.scalar.real, 1.0f);
    // The modified mark is masked out because it depends on whether the variable was set before,
    // not on how it was declared.
    EXPECT_EQ(variable->flags & ~TVariable::FlagModified, 0);
    EXPECT_STREQ(variable->helpText, "Mesh render LOD distance factor");

    TMesh& mesh = MakeLodMesh(150.0f);
    EXPECT_EQ(Drawn(mesh), "lod1");
    // The command has to reach the mesh manager's own copy of the factor as well. The mesh at 150
    // then counts as 300 away and moves from the first LOD to the second.
    Run("set render.mesh.loddistancefactor 2");
    EXPECT_EQ(meshes->lodDistanceFactor, 2.0f);
    EXPECT_EQ(Drawn(mesh), "lod2");

    // Integers are converted; other types give -1, which keeps the mesh.
    struct Case
    {
        TVariableValue value;
        float factor;
        const char* drawn;
    };
    // For the mesh at 150, factor 3 gives 450 and the third LOD, and factor 6 gives 900 and the
    // fourth. A factor of -1 makes the distance negative, below the first LOD's range, so the mesh
    // draws itself.
    const Case cases[] = {
        {TVariableValue::Int(3), 3.0f, "lod3"},
        {TVariableValue::Int64(6), 6.0f, "lod4"},
        {TVariableValue::Name(TName("far")), -1.0f, "mesh"},
        {TVariableValue::Hex(2), -1.0f, "mesh"},
    };
    for (const Case& c : cases)
    {
        variable->SetValue(c.value);
        EXPECT_EQ(meshes->lodDistanceFactor, c.factor) << c.value.type;
        EXPECT_EQ(Drawn(mesh), c.drawn) << c.value.type;
    }
    // Puts back the factor and the unmodified state that the test began with.
    variable->SetValue(TVariableValue::Float(1.0f));
    variable->ClearModified();
}

TEST_F(TMeshTest, SmallDataIsNotDrawnFarAwayUnlessFlagged)
{
    struct Case
    {
        float distance;
        uint32_t flags;
        bool drawn;
    };
    // The data's diagonal is 1: unflagged it is drawn at 150 but no longer at 250. Either 0x4 or
    // 0x10 lifts the limit, while 0x1 does not.
    const Case cases[] = {
        {250.0f, 0, false}, {250.0f, 0x4, true}, {250.0f, 0x10, true}, {250.0f, 0x1, false}, {150.0f, 0, true},
    };
    for (const Case& c : cases)
    {
        TMesh& mesh = MakeMesh("data", c.distance);
        // Replaces the no-cull flag that MakeMesh set. Each case makes a new mesh, so data.back()
        // is the one drawn next.
        data.back()->meshFlags = c.flags;
        EXPECT_EQ(Drawn(mesh) == "data", c.drawn) << c.distance << " flags " << c.flags;
    }
}

TEST_F(TMeshTest, DrawLodPublishesTheChosenMeshBeforeItsDataDraws)
{
    TMesh& mesh = MakeLodMesh(150.0f);
    TMesh* lod = mesh.aMeshLod[0];
    // Gives the LOD values that the main mesh does not have, so the checks below can tell whose
    // matrix and settings were published.
    lod->textureMatrix.m[12] = 0.75f;
    lod->settings.vectors[0] = TVector(9.0f, 8.0f, 7.0f, 6.0f);
    TRecordingShader shader(journal, "Shader");
    journal.Clear();

    TMesh::DrawLod(&mesh, mesh.pNode->worldMatrix, &shader);

    // At 150 the first LOD is chosen, and it draws with the matrix passed in, whose translation is
    // the 150 in the call.
    EXPECT_EQ(journal.calls, (Calls{"lod1.DrawWithShader(0,0,150,ptr,TMesh)"}));
    TRecordingMeshData& drawn = *data[1];
    // These are the values the recording data kept from its draw. They match the LOD and not the
    // mesh that DrawLod was called on.
    EXPECT_EQ(drawn.lastObject, lod);
    EXPECT_EQ(drawn.textureMatrix.m[12], 0.75f);
    // The settings are published by address, so they must stay alive as long as the pointer is in
    // use.
    EXPECT_EQ(drawn.settings, &lod->settings);

    // A disabled node draws nothing.
    mesh.pNode->Enable(TNode::Off, TNode::Own);
    EXPECT_EQ(Drawn(mesh), "none");
}

TEST_F(TMeshTest, RenderInstancedQueuesTheMeshOrForwardsToItsLod)
{
    // At 50 no LOD applies, so the mesh queues its own data through Draw, the call without a
    // shader.
    TMesh& mesh = MakeLodMesh(50.0f);
    mesh.textureMatrix.m[13] = 0.5f;
    journal.Clear();
    mesh.RenderInstanced();
    EXPECT_EQ(journal.calls, (Calls{"mesh.Draw(0,0,50,TMesh)"}));
    EXPECT_EQ(data[0]->lastObject, &mesh);
    EXPECT_EQ(data[0]->textureMatrix.m[13], 0.5f);
    EXPECT_EQ(data[0]->settings, &mesh.settings);

    // Far away the LOD mesh queues itself, size or not.
    mesh.pNode->SetLocalTransform(Translation(0.0f, 0.0f, 500.0f), TName());
    journal.Clear();
    mesh.RenderInstanced();
    // At 500 the third LOD is chosen. It sits on the same node, so its recorded position has moved
    // along.
    EXPECT_EQ(journal.calls, (Calls{"lod3.Draw(0,0,500,TMesh)"}));
    EXPECT_EQ(data[3]->lastObject, mesh.aMeshLod[2]);

    // Two meshes that name each other as LOD queue nothing and return.
    TMesh& other = *mesh.aMeshLod[2];
    // Each mesh now has the other as its only LOD, and at 500 each one picks it. Plain forwarding
    // would go back and forth without end; the expected result is a return with nothing in the
    // journal.
    other.lodCount = 1;
    other.aMeshLod[0] = &mesh;
    mesh.lodCount = 1;
    mesh.aMeshLod[0] = &other;
    journal.Clear();
    mesh.RenderInstanced();
    EXPECT_EQ(journal.calls, Calls{});
}

TEST_F(TMeshTest, TextureMatricesScrollAndWrap)
{
    struct Case
    {
        float limit;
        float stop;
        float offset;
        int animating;
        bool wrapped;
    };
    // One second at speed 1.2 gives a raw offset of 1.2. A limit of 1 wraps it to 0.2, and with
    // the stop flag set it goes to 0 and the animation ends. A limit of 0 means no wrapping, and a
    // limit of 1.5 is not reached yet.
    const Case cases[] = {
        {1.0f, 0.0f, 0.2f, 1, true},
        {1.0f, 1.0f, 0.0f, 0, true},
        {0.0f, 0.0f, 1.2f, 1, false},
        {1.5f, 0.0f, 1.2f, 1, false},
    };
    for (const Case& c : cases)
    {
        TMesh mesh;
        mesh.textureAnimationName = TName("scroll");
        mesh.animating = 1;
        mesh.translationSpeed = TVector(1.2f, 0.0f, 0.0f, 1.0f);
        mesh.wrapLimit[0] = c.limit;
        mesh.stopFlag = c.stop;
        // Starts empty for each case, so any content means that this update wrote the parameter.
        TRecordingParameter parameter;
        mesh.pWrapParameter = &parameter;
        meshes->AddAnimated(&mesh);

        meshes->UpdateManager(1.0f);

        EXPECT_NEAR(mesh.textureMatrix.m[12], c.offset, 1e-6f) << c.limit << " stop " << c.stop;
        EXPECT_EQ(mesh.animating, c.animating);
        if (c.wrapped)
        {
            // The parameter is written only when the offset wraps. The size is asserted first
            // because the next checks index into the vector.
            ASSERT_EQ(parameter.vectors.size(), 4u);
            EXPECT_NEAR(parameter.vectors[0], c.offset, 1e-6f);
            EXPECT_EQ(parameter.vectors[3], 1.0f);
        }
        else
            EXPECT_TRUE(parameter.vectors.empty());
        // The list links the mesh itself, which goes out of scope at the end of this case, so it
        // has to leave the list first.
        meshes->RemoveAnimated(&mesh);
    }

    // A quarter turn about z per second, with the scroll speed's w kept.
    TMesh turning;
    turning.animating = 1;
    turning.rotationSpeed[2] = 90.0f;
    turning.translationSpeed = TVector(0.0f, 0.0f, 0.0f, 1.0f);
    meshes->AddAnimated(&turning);
    // Two half-second steps at 90 degrees per second add up to a quarter turn. The first row then
    // starts with cos 90 = 0 and sin 90 = 1, which shows that rotation accumulates over updates.
    meshes->UpdateManager(0.5f);
    meshes->UpdateManager(0.5f);
    EXPECT_NEAR(turning.textureMatrix.m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(turning.textureMatrix.m[1], 1.0f, 1e-6f);
    EXPECT_EQ(turning.textureMatrix.m[15], 1.0f);
}

TEST_F(TMeshTest, TheAnimatedListFollowsEnableAndClusterLoads)
{
    // The three meshes separate the conditions: the first has an animation name and is animating,
    // the second has only the name, and the third is only animating.
    TMesh& scrolling = MakeMesh("scrolling", 10.0f);
    TMesh& still = MakeMesh("still", 10.0f);
    TMesh& plain = MakeMesh("plain", 10.0f);
    scrolling.textureAnimationName = TName("scroll");
    scrolling.animating = 1;
    still.textureAnimationName = TName("scroll");
    plain.animating = 1;
    // Follows the links that the meshes carry themselves, from the manager's first entry, so the
    // result also shows the order.
    auto listed = [&] {
        std::vector<TMesh*> found;
        for (TMesh* mesh = meshes->pAnimatedFirst; mesh; mesh = mesh->pNextAnimated)
            found.push_back(mesh);
        return found;
    };

    for (TMesh* mesh : {&scrolling, &still, &plain})
        mesh->OnEnable(1);
    // Enabling lists a mesh only when it is both named and animating.
    EXPECT_EQ(listed(), std::vector<TMesh*>{&scrolling});
    // Enabling a mesh that is already listed must not link it twice, which would corrupt the
    // chain.
    scrolling.OnEnable(1);
    EXPECT_EQ(listed(), std::vector<TMesh*>{&scrolling});
    // Here the change goes through the node, which has to pass it on to the mesh for the list to
    // follow.
    scrolling.pNode->Enable(TNode::Off, TNode::Own);
    EXPECT_EQ(listed(), std::vector<TMesh*>{});
    scrolling.pNode->Enable(TNode::On, TNode::Own);
    EXPECT_EQ(listed(), std::vector<TMesh*>{&scrolling});

    // A load takes every animating mesh, named or not; an unload empties.
    meshes->meshes = {&plain, &still, &scrolling};
    meshes->OnClusterLoad();
    // The list keeps the order of the manager's array, skipping the mesh that is not animating.
    EXPECT_EQ(listed(), (std::vector<TMesh*>{&plain, &scrolling}));
    EXPECT_EQ(meshes->pAnimatedLast, &scrolling);
    meshes->OnClusterUnload();
    EXPECT_EQ(listed(), std::vector<TMesh*>{});
    // The tail has to be cleared with the head, or the next mesh added would be linked behind a
    // stale entry.
    EXPECT_EQ(meshes->pAnimatedLast, nullptr);
}

TEST_F(TMeshTest, ThePluginsWriteTheTextureMatrixAndTheSettings)
{
    TPluginRegistry* previous = g_PluginRegistry;
    // A registry made just now has to find both plugins, so constructing it must be enough to
    // provide them.
    g_PluginRegistry = TrackedNew<TPluginRegistry>();
    auto find = [](const char* pluginName) {
        // The cast relies on the first name, the kind under which the plugin is looked up. A null
        // result stays null and is caught by the asserts below.
        return static_cast<TShaderParameterPlugin*>(
            g_PluginRegistry->Find(TName("TShaderParameterPlugin"), TName(pluginName)));
    };
    TShaderParameterPlugin* textureMatrix = find("TTextureMatrix");
    TShaderParameterPlugin* meshSettings = find("TObjectMeshSettings");
    ASSERT_NE(textureMatrix, nullptr);
    ASSERT_NE(meshSettings, nullptr);

    TMatrix published(1.0f);
    published.m[12] = 0.25f;
    TMesh::SetTextureMatrixValue(published);
    TRecordingParameter parameter;
    // The matrix comes from the value published just before, so the other arguments can be null.
    textureMatrix->SetParameter(nullptr, nullptr, &parameter, nullptr, nullptr);
    EXPECT_EQ(memcmp(&parameter.matrix, &published, sizeof(TMatrix)), 0);

    meshes->pCurrentSettings = nullptr;
    meshSettings->SetParameter(nullptr, nullptr, &parameter, nullptr, nullptr);
    // Without current settings nothing is written, and the count stays 0 instead of a null pointer
    // being read.
    EXPECT_EQ(parameter.count, 0);
    TMesh mesh;
    meshes->pCurrentSettings = &mesh.settings;
    meshSettings->SetParameter(nullptr, nullptr, &parameter, nullptr, nullptr);
    EXPECT_EQ(parameter.count, 6);
    // Position 16 is the first float of the fifth vector (4 * 4), and 21 the second float of the
    // sixth (5 * 4 + 1).
    EXPECT_EQ(parameter.vectors[16], 1.0f);
    EXPECT_EQ(parameter.vectors[21], 0.5f);
    // The settings belong to a local mesh, so the manager's pointer is cleared before that mesh
    // goes away. The published matrix returns to the identity as well.
    meshes->pCurrentSettings = nullptr;
    TMesh::SetTextureMatrixValue(TMatrix(1.0f));

    TrackedDelete(g_PluginRegistry);
    g_PluginRegistry = previous;
}

} // namespace
