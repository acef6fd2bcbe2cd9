// The skinning plug-in TAnimationSkeleton and the boxes of skinned meshes.
#include "SkeletonFixture.h"
#include "core/system/TPluginRegistry.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/meshes/TMeshData.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"

namespace {

// Each call replaces written but adds to calls. A skipped call therefore leaves the last matrices
// in place, and only the call count shows that nothing was written.
class TMatrixArrayParameter : public TShaderParameter
{
public:
    void SetMatrixArray(int count, const TMatrix* matrices) override
    {
        ++calls;
        written.assign(matrices, matrices + count);
    }
    int calls = 0;
    std::vector<TMatrix> written;
};

// 25 root bones: bone e is bound at (e, 0, 0) with the inverse bind matrix a
// move by (0, 0, -e), so its skinning matrix moves by (e, 0, -e).
class AnimationSkeletonPluginTest : public SkeletonTest
{
protected:
    void SetUp() override
    {
        SkeletonTest::SetUp();
        previousRegistry = g_PluginRegistry;
        // The plug-in is looked up in this new registry at the end of SetUp(), so the registry has
        // to be installed first. TearDown() deletes it before the program's own comes back.
        g_PluginRegistry = TrackedNew<TPluginRegistry>();
        std::vector<TBoneSetup> bones;
        for (int e = 0; e < 25; ++e)
            bones.push_back({-1, TVector(static_cast<float>(e), 0.0f, 0.0f)});
        Bones(bones);
        for (int e = 0; e < 25; ++e)
            data->bones[e].inverseBind = Translation(0.0f, 0.0f, static_cast<float>(-e));
        Frame();
        // The mesh's own box is the cube from -1 to 1, so an expected box further down is a bone
        // shift plus or minus 1.
        meshData.boundingBox.AddPoint(TVector(-1, -1, -1));
        meshData.boundingBox.AddPoint(TVector(1, 1, 1));
        meshData.boundingBox.Update();
        mesh.pNode = &meshNode;
        mesh.pMeshData = &meshData;
        mesh.pSkeleton = &Skeleton();
        plugin = static_cast<TShaderParameterPlugin*>(
            g_PluginRegistry->Find(TName("TShaderParameterPlugin"), TName("TAnimationSkeleton")));
    }
    void TearDown() override
    {
        // The manager works on the fixture's binding array itself, as pLastSkeleton appearing
        // there shows. The array is withdrawn while the manager still exists, because the base
        // TearDown() comes after it.
        skeletons->SetArray(TSkeletonMeshData::TypeId, nullptr, 0);
        TrackedDelete(g_PluginRegistry);
        g_PluginRegistry = previousRegistry;
        SkeletonTest::TearDown();
    }

    // Binds mesh bone k to skeleton bone map(k) for count bones.
    void Bind(int count, int (*map)(int))
    {
        binding[0].pMeshData = &meshData;
        binding[0].pSkeletonData = data.get();
        binding[0].meshBoneCount = count;
        // Only 60 map entries are written, but meshBoneCount keeps the full count. A call with 70
        // thus hands SetArray() a count past the limit without writing beyond entry 59 here.
        for (int k = 0; k < count && k < 60; ++k)
            binding[0].boneMap[k] = static_cast<uint8_t>(map(k));
        skeletons->SetArray(TSkeletonMeshData::TypeId, binding, 1);
    }

    TShaderParameterPlugin* plugin = nullptr;
    TMeshData meshData;
    TNode meshNode;
    TMesh mesh;
    TSkeletonMeshData binding[1];
    TPluginRegistry* previousRegistry = nullptr;
};

TEST_F(AnimationSkeletonPluginTest, AllSixtyMatricesPassAndEntriesPastTheBonesStay)
{
    ASSERT_NE(plugin, nullptr);
    TMatrixArrayParameter parameter;
    Bind(24, [](int k) { return k; });
    plugin->SetParameter(&mesh, nullptr, &parameter, nullptr, nullptr);
    EXPECT_EQ(binding[0].pLastSkeleton, &Skeleton());
    // The second binding covers fewer bones than the first, and in reverse. Entries 0 to 19 must
    // change, while 20 to 23 must still hold what the 24-bone call wrote.
    Bind(20, [](int k) { return 24 - k; });
    plugin->SetParameter(&mesh, nullptr, &parameter, nullptr, nullptr);
    ASSERT_EQ(parameter.written.size(), 60u);
    for (int k = 0; k < 24; ++k)
    {
        // For k = 5 the map gives bone 19, so the shift is (19, 0, -19). Entry 22 is outside the
        // second binding and keeps bone 22 from the first.
        const float e = static_cast<float>(k < 20 ? 24 - k : k);
        EXPECT_TRUE(Near(At(parameter.written[k]), TVector(e, 0.0f, -e))) << k;
    }

    // A mesh bone bound past the skeleton's bones keeps its entry.
    Bind(1, [](int) { return 40; });
    plugin->SetParameter(&mesh, nullptr, &parameter, nullptr, nullptr);
    // Bone 40 does not exist among the 25, so entry 0 still shows bone 24, written by the reversed
    // binding as 24 - 0.
    EXPECT_TRUE(Near(At(parameter.written[0]), TVector(24.0f, 0.0f, -24.0f)));

    // A mesh bone count past 60 is limited.
    Bind(70, [](int k) { return k % 25; });
    EXPECT_EQ(LogLines("TSkeletonManager::SetArray(): error: skeleton mesh data 0: 70 bones, 60 used").size(), 1u);
    plugin->SetParameter(&mesh, nullptr, &parameter, nullptr, nullptr);
    ASSERT_EQ(parameter.written.size(), 60u);
    // Entry 59 is the last one that fits, and 59 % 25 selects bone 9.
    EXPECT_TRUE(Near(At(parameter.written[59]), TVector(9.0f, 0.0f, -9.0f)));

    // A pose without matrices writes nothing.
    Pose().Release();
    Pose().boneCount = 0;
    // The earlier calls are cleared from the count, so any write after the pose is released would
    // show as 1.
    parameter.calls = 0;
    plugin->SetParameter(&mesh, nullptr, &parameter, nullptr, nullptr);
    EXPECT_EQ(parameter.calls, 0);
}

TEST_F(AnimationSkeletonPluginTest, RelativeSkinningTurnsIntoTheMeshNodesFrame)
{
    TMatrixArrayParameter parameter;
    Bind(3, [](int k) { return k; });
    TMatrix turn;
    turn.SetRotationZ(90.0f);
    node.SetLocalTransform(turn, TName());
    Skeleton().flags = TSkeleton::FlagRelativeSkinning;
    plugin->SetParameter(&mesh, nullptr, &parameter, nullptr, nullptr);
    for (int k = 0; k < 3; ++k)
    {
        const float e = static_cast<float>(k);
        // The quarter turn about z carries x onto y: bone 2's shift (2, 0, -2) becomes (0, 2, -2).
        // Row 0 stays the x axis, since only the shift turns and the matrix gains no rotation.
        EXPECT_TRUE(Near(At(parameter.written[k]), TVector(0.0f, e, -e))) << k;
        EXPECT_TRUE(Near(parameter.written[k].GetRow(0), TVector(1, 0, 0)));
    }
}

TEST_F(AnimationSkeletonPluginTest, SkinnedMeshesTakeTheirBoxFromTheBones)
{
    TMatrix turn;
    turn.SetRotationZ(90.0f);
    meshNode.localMatrix = turn;
    struct
    {
        // With one bone the whole skinning matrix counts: bone 2 shifts by (2, 0, -2), which
        // turned back is (0, -2, -2). With several, the expected box spans the bones' positions
        // widened by 1, so bones 1 to 3 give x from 0 to 4, without the bind shift or the node's
        // turn.
        int count, first;
        TVector minimum, maximum;
    } cases[] = {
        {0, 0, TVector(-1, -1, -1), TVector(1, 1, 1)},
        // L x I x M x inverse(L) moves the box by (2, 0, -2) turned back.
        {1, 2, TVector(-1, -3, -3), TVector(1, -1, -1)},
        {3, 1, TVector(0, -1, -1), TVector(4, 1, 1)},
        // A binding past the bones is held to them.
        {5, 23, TVector(22, -1, -1), TVector(25, 1, 1)},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.count);
        mesh.boneCount = static_cast<uint8_t>(entry.count);
        // This is the first bone of the mesh's range. Starting at 23 with a count of 5 would reach
        // bone 27, but only 23 and 24 exist, hence x from 22 to 25.
        mesh.boneIndex = static_cast<uint8_t>(entry.first);
        const TBox* box = mesh.GetBoundingBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(Near(box->minimum, entry.minimum));
        EXPECT_TRUE(Near(box->maximum, entry.maximum));
    }
}

} // namespace
