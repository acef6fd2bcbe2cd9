/*
 * Google Test cases that run the decal manager against a mesh that records its draws instead of
 * showing them. Most rendering cases get a pool for a node, write numbered vertices into it, call
 * RenderManager and compare the recorded vertex counts, bytes or material. Other cases check pool
 * lookup and its limit, the console variables and command, the cluster arrays and the locked
 * start. The manager, mesh, material and default decal come from the base fixture, so a case that
 * changes one sees the change in its later steps.
 */
#include "engine/render/decals/TDecalManager.h"

#include "DecalFixture.h"
#include "core/system/TSystemLog.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/variables/TVariable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class DecalManagerTest : public DecalTest
{
protected:
    // Gives null for an unregistered name, so a case can assert on the pointer before it reads the
    // value.
    TVariable* Variable(const char* name)
    {
        const int index = commands->FindVariable(TName(name));
        return index >= 0 ? commands->GetVariable(index) : nullptr;
    }
    // A dynamic pool of the node holding count vertices, each numbered in x.
    TDecalPool* FillPool(TNode* node, int count)
    {
        // The lookup uses the fixture's one decal, so filling the same node again reaches the same
        // pool while the manager still knows it.
        TDecalPool* pool = decals->FindPool(node, &decal);
        std::vector<TDecalVertex> vertices(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            vertices[static_cast<size_t>(i)].position[0] = static_cast<float>(i);
        pool->Write(vertices.data(), count);
        return pool;
    }
    // A reference to the mesh's own record, one vertex count per draw, so a case can also clear it
    // between renders.
    std::vector<int>& Draws() { return meshes.mesh.draws; }
};

TEST_F(DecalManagerTest, ClusterLoadMakesTheSharedMeshOfDecalVertices)
{
    EXPECT_EQ(meshes.created, 1);
    // The fixture has already had the mesh made once; a further cluster load must reuse it, so the
    // count stays at 1.
    decals->OnClusterLoad();
    EXPECT_EQ(meshes.created, 1);
    const TDecalRecordingMesh& mesh = meshes.mesh;
    EXPECT_EQ(mesh.capacity, 7500);
    EXPECT_EQ(mesh.primitiveKind, 3);
    EXPECT_EQ(mesh.format.stride, 64);
    ASSERT_EQ(mesh.format.count, 8);
    // Each row is usage, type and usage index, in the order the elements must have in the format.
    const int expected[8][3] = {{1, 3, 0}, {4, 16, 0}, {4, 16, 1}, {4, 16, 2},
                                {6, 2, 0}, {6, 2, 1},  {6, 2, 2},  {11, 5, 0}};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(mesh.format.aElement[i].usage, expected[i][0]) << i;
        EXPECT_EQ(mesh.format.aElement[i].type, expected[i][1]) << i;
        EXPECT_EQ(mesh.format.aElement[i].usageIndex, expected[i][2]) << i;
    }
}

TEST_F(DecalManagerTest, ConsoleIdentifiersHaveTheirDefaultsAndTexts)
{
    TVariable* tracks = Variable("effect.trackdecals");
    TVariable* amount = Variable("effect.trackdecals.amount");
    ASSERT_NE(tracks, nullptr);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(tracks->GetValue().ToInt(), 1);
    EXPECT_STREQ(tracks->helpText, "Track decals.");
    EXPECT_EQ(amount->GetValue().ToInt(), 10);
    EXPECT_STREQ(amount->helpText, "Track decals amount.");
    const int index = commands->FindCommand(TName("effect.decals.clear"));
    ASSERT_GE(index, 0);
    EXPECT_STREQ(commands->GetCommand(index)->shortHelp, "clear decals");
    EXPECT_STREQ(commands->GetCommand(index)->longHelp, "Clear all decals.");
}

TEST_F(DecalManagerTest, PoolsDrawOnlyAtStepZeroOfAnOpenFrameWhileTracksAreOn)
{
    TNode ground;
    FillPool(&ground, 30);
    // The pool already holds 30 vertices, so an empty record here and in the next two checks comes
    // from the step, the missing renderer or the variable, not from a lack of decals.
    decals->currentStep = 1;
    decals->RenderManager();
    EXPECT_TRUE(Draws().empty());

    decals->currentStep = 0;
    g_RenderManager->pCurrentRenderer = nullptr;
    decals->RenderManager();
    EXPECT_TRUE(Draws().empty());

    g_RenderManager->pCurrentRenderer = &renderer;
    TVariable* tracks = Variable("effect.trackdecals");
    tracks->SetInt(0);
    decals->RenderManager();
    tracks->SetInt(1);
    EXPECT_TRUE(Draws().empty());

    // The same pool draws once all three conditions hold, which also shows that the refused
    // renders did not empty it.
    decals->RenderManager();
    EXPECT_EQ(Draws(), std::vector<int>({30}));
    // The mesh draws with the cached material and its shader.
    EXPECT_EQ(meshes.mesh.materials.back(), &materialArray.records[0]);
    EXPECT_EQ(meshes.mesh.pShader, &shader);
    // The vertices go as they stand.
    ASSERT_EQ(meshes.mesh.drawnBytes.size(), 30u * 64u);
    EXPECT_EQ(memcmp(meshes.mesh.drawnBytes.data(), decals->GetPool(0)->Vertices(), 30 * 64), 0);
}

TEST_F(DecalManagerTest, MaterialTakesTheDataTexturesWithTheirFlagBits)
{
    TNode ground;
    FillPool(&ground, 3);
    TMaterial& material = materialArray.records[0];
    // Stale state from an earlier use: mask 0xE and a texture in slot 2. The decal has only a
    // colour texture, so drawing must null slot 2, drop bits 0x4 and 0x8 and add 0x1, leaving 0x3.
    material.textureMask = 0x2 | 0x4 | 0x8;
    material.aTexture[2] = &colorTexture;
    decals->RenderManager();
    EXPECT_EQ(material.aTexture[0], &colorTexture);
    EXPECT_EQ(material.aTexture[2], nullptr);
    EXPECT_EQ(material.aTexture[3], nullptr);
    // Bit 0x2 belongs to no decal texture and stays.
    EXPECT_EQ(material.textureMask, 0x1u | 0x2u);

    TRecordingTexture normal("DecalNormal");
    TRecordingTexture mask("DecalMask");
    data.pTextureNormal = &normal;
    data.pTextureMask = &mask;
    decals->RenderManager();
    EXPECT_EQ(material.aTexture[2], &normal);
    EXPECT_EQ(material.aTexture[3], &mask);
    EXPECT_EQ(material.textureMask, 0x1u | 0x2u | 0x4u | 0x8u);
}

TEST_F(DecalManagerTest, MoreVerticesThanTheMeshHoldsGoInSeveralDraws)
{
    TNode ground;
    // 16000 vertices fill a pool to its capacity and exceed the mesh's 7500, giving draws of 7500,
    // 7500 and 1000. The other node's 10 get their own draw, although the third one had room left.
    FillPool(&ground, 16000);
    TNode other;
    FillPool(&other, 10);
    decals->RenderManager();
    EXPECT_EQ(Draws(), std::vector<int>({7500, 7500, 1000, 10}));
    ASSERT_EQ(meshes.mesh.drawnBytes.size(), 16010u * 64u);
    float x;
    // Vertex 15999 is the last of the first pool. Its x is the first float of its 64 bytes and
    // equals its index, so a wrong offset in a later batch would show here.
    memcpy(&x, &meshes.mesh.drawnBytes[15999u * 64u], 4);
    EXPECT_EQ(x, 15999.0f);
}

TEST_F(DecalManagerTest, PoolsAreEmptiedByClearDecalsTheCommandAndClusterLoads)
{
    TNode ground;
    TDecalPool* pool = FillPool(&ground, 30);
    decals->ClearDecals();
    EXPECT_EQ(pool->validCount, 0);
    EXPECT_EQ(pool->writePosition, 0);
    // Clearing empties the pool but keeps it registered, which is why the pointer stays usable for
    // the checks after the next fill.
    EXPECT_EQ(decals->GetPoolCount(), 1);

    FillPool(&ground, 30);
    Run("effect.decals.clear");
    EXPECT_EQ(pool->validCount, 0);
    decals->RenderManager();
    EXPECT_TRUE(Draws().empty());

    FillPool(&ground, 30);
    // Unlike a clear, a cluster load drops the pools and their keys, so the pool pointer is not
    // used from here on.
    decals->OnClusterLoad();
    EXPECT_EQ(decals->GetPoolCount(), 0);
    EXPECT_EQ(decals->GetKeyCount(), 0);

    // An unload forgets the pools of the cluster that goes too.
    FillPool(&ground, 30);
    decals->OnClusterUnload();
    EXPECT_EQ(decals->GetPoolCount(), 0);
    EXPECT_EQ(decals->GetKeyCount(), 0);
    decals->RenderManager();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(DecalManagerTest, OnePoolPerSurfaceNodeAndDecalData)
{
    TNode a, b;
    TDecalData otherData;
    TDecal otherDecal;
    otherDecal.pDecalData = &otherData;
    // A different decal with another type index but the same data must find the first pool: the
    // key is the node and the data, not the decal object.
    TDecal sameData;
    sameData.pDecalData = &data;
    sameData.typeIndex = 3;
    TDecalPool* first = decals->FindPool(&a, &decal);
    EXPECT_EQ(decals->FindPool(&a, &sameData), first);
    EXPECT_NE(decals->FindPool(&a, &otherDecal), first);
    EXPECT_NE(decals->FindPool(&b, &decal), first);
    // The three keys are a with data, a with otherData, and b with data.
    EXPECT_EQ(decals->GetPoolCount(), 3);
    EXPECT_EQ(decals->GetKeyCount(), 3);
    EXPECT_EQ(first->pKeyNode, &a);
    EXPECT_EQ(first->pDecalData, &data);
    EXPECT_EQ(first->capacity, 16000);
    // 16000 vertices of 64 bytes make 1024000 bytes.
    EXPECT_EQ(first->buffer.Count(), 1024000);
}

TEST_F(DecalManagerTest, SixtyFifthPoolIsRefusedWithOneErrorPerClusterLoad)
{
    std::vector<TNode> nodes(67);
    for (int i = 0; i < 64; ++i)
        ASSERT_NE(decals->FindPool(&nodes[i], &decal), nullptr);
    EXPECT_EQ(decals->FindPool(&nodes[64], &decal), nullptr);
    // A second refusal must add no second log line.
    EXPECT_EQ(decals->FindPool(&nodes[65], &decal), nullptr);
    // Known keys still answer.
    EXPECT_NE(decals->FindPool(&nodes[3], &decal), nullptr);
    const std::string error = "TDecalManager::FindPool(): error: 64 decal pools in use";
    EXPECT_EQ(LogLines(error).size(), 1u);
    // The load frees the 64 places and lets the error be logged again. Of the 65 lookups that
    // follow only the last is refused, so the total rises from 1 to 2.
    decals->OnClusterLoad();
    for (int i = 0; i < 65; ++i)
        decals->FindPool(&nodes[i], &decal);
    EXPECT_EQ(LogLines(error).size(), 2u);
}

TEST_F(DecalManagerTest, StaticPoolsOfEnabledNodesDrawFirstAndNoMoreThanTheirBytes)
{
    std::vector<TStaticDecalPool> pools(2);
    TNode shown, hidden;
    hidden.flags &= ~TNode::FlagEnabled;
    std::vector<uint8_t> bytes(5 * 64);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    pools[0].pNode = &shown;
    pools[0].pDecalData = &data;
    // Claims 9 vertices while the 320 bytes loaded below hold 5, so the load must log the mismatch
    // and the draw must stop at 5.
    pools[0].vertexCount = 9;
    pools[0].name = TName("StaticPool");
    pools[1].pNode = &hidden;
    pools[1].vertexCount = 5;
    EXPECT_EQ(LoadBytes(pools[0], bytes), 0);
    EXPECT_EQ(LoadBytes(pools[1], bytes), 0);
    // Loading a repository takes the cluster arrays back: hand them after.
    decals->SetArray(TStaticDecalPool::TypeId, pools.data(), 2);
    EXPECT_EQ(LogLines("TStaticDecalPool::OnResourceLoad(): error: 'StaticPool': 9 vertices, the resource holds 5")
                  .size(),
              1u);
    TNode ground;
    FillPool(&ground, 4);

    decals->RenderManager();
    // The static pool's 5 come before the dynamic pool's 4; the hidden node's 5 are absent.
    EXPECT_EQ(Draws(), std::vector<int>({5, 4}));
    EXPECT_TRUE(meshes.mesh.drawnBytes.size() >= bytes.size() &&
                memcmp(meshes.mesh.drawnBytes.data(), bytes.data(), bytes.size()) == 0);

    // Tracks off hides the static decals as well.
    Draws().clear();
    Variable("effect.trackdecals")->SetInt(0);
    decals->RenderManager();
    Variable("effect.trackdecals")->SetInt(1);
    EXPECT_TRUE(Draws().empty());

    pools[0].Release();
    EXPECT_EQ(pools[0].pVertices, nullptr);
    loaded.clear();
    pools[1].Release();
    // The array is local to this test body and is destroyed before the fixture is torn down, so
    // the manager must let go of it first.
    decals->SetArray(TStaticDecalPool::TypeId, nullptr, 0);
}

TEST_F(DecalManagerTest, ArraysAnswerTheirFourTypesOnly)
{
    for (uint32_t type : {91u, 92u, 93u, 94u})
    {
        // Base and count start with values that are neither null nor 0, so the checks below pass
        // only if GetArray really writes both.
        void* base = &type;
        int32_t count = -1;
        TClassDescription* description = nullptr;
        EXPECT_EQ(decals->GetArray(type, &base, &count, &description), 0) << type;
        EXPECT_EQ(base, nullptr);
        EXPECT_EQ(count, 0);
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->GetTypeId(), type);
    }
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    // Types 95 and 90 lie just outside the accepted range of 91 to 94; the result 1 means refused,
    // 0 accepted.
    EXPECT_EQ(decals->GetArray(95, &base, &count, &description), 1);
    EXPECT_EQ(decals->SetArray(90, nullptr, 0), 1);
}

TEST_F(DecalManagerTest, BeginManagerWhileLockedIsFatal)
{
    system->Finalize();
    // The death test runs the call in a child process, so the abort does not end this one; the
    // text is matched against the child's error output.
    EXPECT_DEATH(decals->BeginManager(), "manager system 'initialize' is locked");
}

} // namespace
