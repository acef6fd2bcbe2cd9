// The manager's registration, its block, the range and the cluster load.
#include "VegetationFixture.h"

#include "FixedClusterArray.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/materials/TTexture.h"

#include <cmath>

namespace {

// Drives TVegetationManager through its public calls and reads back its state and log lines. Areas
// come in through MakeAreas and a block through SetBlock; the range is then applied by ApplyRange,
// by setting the range variable, or by OnClusterLoad. The range variable is static and outlives
// each test, so the fixture puts it back to the integer 40 before each one. The cluster load tests
// also register texture and material arrays, which the block's handles are resolved against.
TEST_F(VegetationTest, TheManagerStepsEveryFrameOnAWorkerAndOwnsItsFourClassesAndBlock)
{
    EXPECT_EQ(vegetation->tier, 0);
    EXPECT_GT(vegetation->workerPreference, 0);
    EXPECT_EQ(vegetation->flags & TManager::FlagSkipIdle, 0);
    EXPECT_EQ(vegetation->GetBlockCount(), 1);
    EXPECT_EQ(vegetation->GetDataSize(), 152);
    void* base = nullptr;
    // Starts at -1, so the 0 expected below has to be written by GetArray.
    int32_t count = -1;
    TClassDescription* description = nullptr;
    for (uint32_t type : {122u, 123u, 124u, 125u})
    {
        EXPECT_EQ(vegetation->GetArray(type, &base, &count, &description), 0) << type;
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->GetTypeId(), type);
        EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(vegetation->GetArray(126, &base, &count, &description), 1);
    // The fixture makes the manager but adds it nowhere, so this entry in g_Cluster comes from
    // constructing it.
    EXPECT_EQ(g_Cluster->GetType(123).manager, vegetation);

    const TVegetationCluster& prototype =
        *static_cast<const TVegetationCluster*>(TVegetationCluster::GetDescription().GetPrototype());
    EXPECT_EQ(prototype.frameStamp, -1);
    EXPECT_EQ(prototype.kind, 20);
    EXPECT_EQ(TVegetationCluster::GetDescription().GetFlag(), 2);
    EXPECT_EQ(TPropDataRender::GetDescription().GetPrototype(), nullptr);

    const TVariable& range = TVegetationManager::GetRangeVariable();
    EXPECT_STREQ(range.identifier, "vegetation_range");
    EXPECT_STREQ(range.helpText, "vegetation range");
    // FlagModified is masked out: it may be set or clear here, while no other flag may be set.
    EXPECT_EQ(range.flags & ~TVariable::FlagModified, 0);
}

TEST_F(VegetationTest, TheSecondDrawEntryOfAnAreaIsFatal)
{
    TVegetationArea area;
    // The call runs in a child process that is expected to die, and the pattern is matched against
    // what that process wrote to stderr.
    EXPECT_DEATH(area.RenderInstanced(), "TVegetationArea::Render.*unimplemented");
}

TEST_F(VegetationTest, ABlockHandsItsPositionScaleToTheImposterManager)
{
    TVegetationBlock block;
    block.positionScale = 0.25f;
    block.vectorZ = 7.0f;
    // One accepted block has two effects: its scale goes on to the imposter manager, and GetBlock
    // then hands back the stored fields.
    EXPECT_EQ(vegetation->SetBlock(0, &block, TVegetationBlock::Size), 0);
    EXPECT_EQ(imposters->positionScale, 0.25f);
    const void* data = nullptr;
    int32_t size = 0;
    ASSERT_EQ(vegetation->GetBlock(0, &data, &size), 0);
    EXPECT_EQ(size, 152);
    EXPECT_EQ(static_cast<const TVegetationBlock*>(data)->vectorZ, 7.0f);
}

TEST_F(VegetationTest, ABlockOfAnotherSizeIsRefused)
{
    // Longer than both the 100 bytes announced and the 152 expected, so the refusal rests on the
    // size argument alone.
    uint8_t bytes[200] = {};
    EXPECT_EQ(vegetation->SetBlock(0, bytes, 100), 1);
    // The refused block's scale of 0 has not reached the imposter manager.
    EXPECT_EQ(imposters->positionScale, 1.0f);
    EXPECT_EQ(LogLinesHolding("TVegetationManager::SetBlock(): error: block size 100 (152 expected)").size(), 1u);
}

// Range value -> vegetation enabled, R, the variable's value after a level
// load, parameter vector 0's x and y.
struct TRangeCase
{
    float value;
    bool enabled;
    int range;
    float variable;
};

// Each case sets the variable only; the manager reacts to SetFloat by itself. A range of 0 or less
// turns vegetation off and reads back as 0, yet R stays 1, so the vector keeps a usable size.
TEST_F(VegetationTest, TheRangeIsAppliedAsATableSays)
{
    // Without a level (no areas) vegetation stays off and the variable keeps
    // its value.
    EXPECT_TRUE(TVegetationManager::IsDisabled());
    // Applying a range with areas present writes a float back, so a type that is still int shows
    // the fixture's ApplyRange left the variable alone.
    EXPECT_EQ(TVegetationManager::GetRangeVariable().value.type, TVariableValue::TypeInt);
    EXPECT_EQ(TVegetationManager::GetRangeVariable().value.ToInt(), 40);

    TVegetationBlock block;
    block.vectorZ = 0.5f;
    vegetation->SetBlock(0, &block, TVegetationBlock::Size);
    // 225 areas are a 15 x 15 grid, and 15 = 2 * 7 + 1, so R stops at 7: a request for 1000 reads
    // back as 7 * 20 = 140.
    MakeAreas(225);
    const TRangeCase cases[] = {
        {0.0f, false, 1, 0.0f},    {-5.0f, false, 1, 0.0f}, {10.0f, true, 1, 20.0f},
        {40.0f, true, 2, 40.0f},   {60.0f, true, 3, 60.0f}, {1000.0f, true, 7, 140.0f},
    };
    for (const TRangeCase& c : cases)
    {
        TVegetationManager::GetRangeVariable().SetFloat(c.value);
        EXPECT_EQ(!TVegetationManager::IsDisabled(), c.enabled) << c.value;
        EXPECT_EQ(vegetation->GetRange(), c.range) << c.value;
        const TVariableValue& value = TVegetationManager::GetRangeVariable().value;
        EXPECT_EQ(value.type, TVariableValue::TypeFloat);
        EXPECT_EQ(value.ToFloat(), c.variable) << c.value;
        // For the request of 60, R is 3 and the vector is (30, 60, 0.5, 1), its z taken from the
        // block's vectorZ.
        const TVector& vector0 = vegetation->GetParameter0();
        EXPECT_EQ(vector0.x, c.range * 10.0f);
        EXPECT_EQ(vector0.y, c.range * 20.0f);
        EXPECT_EQ(vector0.z, 0.5f);
        EXPECT_EQ(vector0.w, 1.0f);
    }
}

TEST_F(VegetationTest, ApplyingTheRangeDisablesEveryAreaAndAsksForANewGrid)
{
    // MakeAreas enables the nodes, so finding them disabled afterwards is the work of ApplyRange.
    // Nine areas are the 3 x 3 grid of R = 1.
    MakeAreas(9);
    vegetation->ApplyRange(20.0f);
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(areaNodes[i].IsEnabled()) << i;
    EXPECT_EQ(vegetation->GetComputedCells(), 0);
    EXPECT_TRUE(LogLinesHolding("vegetation areas for").empty());
}

// Adds a texture and a material array to the fixture's registry so that block handles can be
// resolved, and runs a load as SetBlock followed by OnClusterLoad.
class VegetationClusterLoadTest : public VegetationTest
{
protected:
    void SetUp() override
    {
        // Has to come first: it creates the g_Cluster that the two arrays are added to.
        VegetationTest::SetUp();
        g_Cluster->AddManager(&textures, &TextureDescription());
        g_Cluster->AddManager(&materials, &MaterialDescription());
    }
    static TClassDescription& TextureDescription()
    {
        // A local static, because the array members ask for the description during construction,
        // before SetUp runs, and SetUp must register the same object.
        static TClassDescription description("TVegetationTestTexture", TTexture::TypeId, sizeof(TTexture), nullptr,
                                             0, {});
        return description;
    }
    static TClassDescription& MaterialDescription()
    {
        static TClassDescription description("TVegetationTestMaterial", TMaterial::TypeId, sizeof(TMaterial), nullptr,
                                             0, {});
        return description;
    }
    void Load(const TVegetationBlock& block)
    {
        // A failed ASSERT leaves only this helper, so a refused block is not followed by
        // OnClusterLoad, but the calling test goes on.
        ASSERT_EQ(vegetation->SetBlock(0, &block, TVegetationBlock::Size), 0);
        vegetation->OnClusterLoad();
    }

    TFixedClusterArray<TTexture, 2> textures{TextureDescription()};
    // One more than the 8 materials a block can list, so the last shows whether a load went past
    // the limit.
    TFixedClusterArray<TMaterial, 9> materials{MaterialDescription()};
};

TEST_F(VegetationClusterLoadTest, TheTextureGoesIntoSlot9OfTheListedMaterialsAndTheRangeIsAppliedAgain)
{
    MakeAreas(25);
    // Material 1 starts with slot 0 filled and bit 0 in its mask, to show that the load adds slot
    // 9 and keeps what was there: 0x200 | 1 = 0x201.
    materials.records[1].aTexture[0] = &textures.records[1];
    materials.records[1].UpdateTextureMask();
    TVegetationBlock block;
    block.materialCount = 2;
    block.aMaterial[0] = TClusterHandle::Make(TMaterial::TypeId, 0);
    block.aMaterial[1] = TClusterHandle::Make(TMaterial::TypeId, 1);
    block.texture = TClusterHandle::Make(TTexture::TypeId, 0);
    Load(block);
    EXPECT_EQ(materials.records[0].aTexture[9], &textures.records[0]);
    EXPECT_EQ(materials.records[0].textureMask, 1u << 9);
    EXPECT_EQ(materials.records[1].textureMask, (1u << 9) | 1u);
    // Material 2 lies beyond the count of 2 and stays untouched.
    EXPECT_EQ(materials.records[2].aTexture[9], nullptr);
    // vegetation_range 40 gives R = 2 and reads 40.
    EXPECT_FALSE(TVegetationManager::IsDisabled());
    EXPECT_EQ(vegetation->GetRange(), 2);
    EXPECT_EQ(TVegetationManager::GetRangeVariable().value.ToFloat(), 40.0f);
}

TEST_F(VegetationClusterLoadTest, AMaterialCountAbove8IsCutAndLoggedOnce)
{
    TVegetationBlock block;
    // Far above the 8 handles that fit; reading on by this count would run past the end of
    // aMaterial.
    block.materialCount = 1000;
    for (int i = 0; i < TVegetationBlock::MaxMaterials; ++i)
        block.aMaterial[i] = TClusterHandle::Make(TMaterial::TypeId, static_cast<uint32_t>(i));
    block.texture = TClusterHandle::Make(TTexture::TypeId, 0);
    Load(block);
    // The second load meets the same count again, yet the log must still hold a single line about
    // it.
    vegetation->OnClusterLoad();
    for (int i = 0; i < TVegetationBlock::MaxMaterials; ++i)
        EXPECT_EQ(materials.records[i].aTexture[9], &textures.records[0]) << i;
    EXPECT_EQ(materials.records[8].aTexture[9], nullptr);
    EXPECT_EQ(LogLinesHolding("error: 1000 materials in the block; the first 8 are used").size(), 1u);
}

// A handle carries its class in the upper 16 bits and its index in the lower: 0x00270000 is class
// 0x27 = 39, index 0, and 0x00240000 is class 0x24 = 36, index 0.
TEST_F(VegetationClusterLoadTest, HandlesOfTheWrongClassResolveToNothing)
{
    TVegetationBlock block;
    block.materialCount = 1;
    // A material handle where the texture belongs, a texture where a
    // material belongs.
    block.texture = TClusterHandle::Make(TMaterial::TypeId, 0);
    block.aMaterial[0] = TClusterHandle::Make(TTexture::TypeId, 0);
    Load(block);
    EXPECT_EQ(vegetation->ResolveTexture(), nullptr);
    EXPECT_EQ(LogLinesHolding("the block's texture handle 0x00270000 names class 39, not 36").size(), 1u);
    // Both wrong handles have index 0, so a lookup that ignored the class would have reached this
    // material.
    EXPECT_EQ(materials.records[0].aTexture[9], nullptr);

    // With the texture handle now good, the material handle is the one fault left, and it alone
    // must keep slot 9 empty.
    block.texture = TClusterHandle::Make(TTexture::TypeId, 1);
    Load(block);
    EXPECT_EQ(materials.records[0].aTexture[9], nullptr);
    EXPECT_EQ(LogLinesHolding("the block's material handle 0x00240000 names class 36, not 39").size(), 1u);
}

} // namespace
