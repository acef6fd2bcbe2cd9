// The shadow manager's targets on the real back end: names, sizes and
// formats as the device makes them, the masks cleared by a frame and read
// back, and every target gone after shadow_enable 0.
#include "DxTargetsFixture.h"
#include "FixedClusterArray.h"

#include "core/cluster/TClassDescription.h"
#include "core/cluster/TClusterHandle.h"
#include "directx/render/renderers/TDxRenderTarget.h"
#include "engine/render/scene/TLightManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/renderers/TRenderer.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/shadows/TShadowManager.h"
#include "engine/system/variables/TVariable.h"

#include <cstring>
#include <memory>

namespace {

// The same id goes into the description below and into the handles SetUp registers; if the two
// differed, the shader names would lead to a type that has no manager here.
constexpr uint16_t ShaderType = 902;

// Built on the first call and kept until the program ends, so the array member and AddManager are
// given the same object.
TClassDescription& ShaderDescription()
{
    static TClassDescription description("TShadowTestShader", ShaderType, sizeof(TShader), nullptr, 0, {});
    return description;
}

class TDxShadowTargetsTest : public DxTargetsTest
{
protected:
    void SetUp() override
    {
        DxTargetsTest::SetUp();
        g_Cluster->AddManager(&shaderArray, &ShaderDescription());
        g_Cluster->__BuildTypeTable();
        // The position in this list becomes the record index in shaderArray:
        // "Shader_shadow_projection" is record 1, the one whose texture slot the test looks at.
        const char* ids[3] = {"Shader_shadow_buffer", "Shader_shadow_projection", "Shader_imposter_shadow"};
        for (uint32_t i = 0; i < 3; ++i)
            g_Cluster->AddUserId(TName(ids[i], 1), TClusterHandle::Make(ShaderType, i));
        for (const char* name : {"Shadow RT", "Shadow BB", "Shadow Mask 0", "Shadow Mask 1"})
            TName(name, 1);
        // With no light manager a frame has no lights to project, so the masks hold just what a
        // clear or the test itself put there.
        previousShadow = g_ShadowManager;
        g_ShadowManager = &shadow;
        previousLights = g_LightManager;
        g_LightManager = nullptr;
        // Sets the size the test expects of "Shadow RT" and "Shadow BB"; the masks take Width and
        // Height instead.
        shadow.mapWidth = 256.0f;
        shadow.mapHeight = 256.0f;
    }
    // The targets go first, while the base fixture's device is still up. The global is null while
    // the variable returns to 1, so the change cannot reach either shadow manager through it; only
    // then is the previous one put back.
    void TearDown() override
    {
        shadow._ReleaseTargets();
        g_LightManager = previousLights;
        g_ShadowManager = nullptr;
        if (TVariable* variable = Variable("shadow.enable"))
            variable->SetValue(TVariableValue::Int(1));
        g_ShadowManager = previousShadow;
        DxTargetsTest::TearDown();
    }

    TVariable* Variable(const char* name)
    {
        const int index = commands->FindVariable(TName(name));
        return index >= 0 ? commands->GetVariable(index) : nullptr;
    }
    // A null target stays null through the cast, so callers can still test the result.
    TDxRenderTarget* Target(int index) { return static_cast<TDxRenderTarget*>(shadow.GetTarget(index)); }

    // Whether every pixel of an A8R8G8B8 target holds the value.
    bool AllPixels(TDxRenderTarget* target, uint32_t value)
    {
        // Four bytes per pixel, read as one run without padding between rows: a 256 x 256 target
        // would need 262,144 bytes. A failed or short lock counts as a mismatch.
        int size = 0;
        const auto* pixels = static_cast<const uint32_t*>(target->Lock(&size, 0));
        if (!pixels || size < target->width * target->height * 4)
            return false;
        // A mismatch does not leave the loop early, so the Unlock below is reached either way.
        bool all = true;
        for (int i = 0; i < target->width * target->height; ++i)
            all = all && pixels[i] == value;
        target->Unlock();
        return all;
    }

    // The three shadow shaders as plain shader records; only their texture
    // slots are used here.
    TFixedClusterArray<TShader, 3> shaderArray{ShaderDescription()};
    TShadowManager shadow;

private:
    TShadowManager* previousShadow = nullptr;
    TLightManager* previousLights = nullptr;
};

TEST_F(TDxShadowTargetsTest, TheFourTargetsAreMadeClearedOnceDrawnAndGoneWhenShadowsAreOff)
{
    shadow.RenderShadows();
    ASSERT_EQ(shadow.created, 1);
    struct TExpected
    {
        int index;
        const char* name;
        int width, height, format;
    };
    const TExpected expected[] = {
        {0, "Shadow Mask 0", Width, Height, 0x102},
        {1, "Shadow Mask 1", Width, Height, 0x102},
        {-1, "Shadow RT", 256, 256, 0x501},
        {-2, "Shadow BB", 256, 256, 0x205},
    };
    for (const TExpected& e : expected)
    {
        TDxRenderTarget* target = Target(e.index);
        ASSERT_NE(target, nullptr) << e.name;
        EXPECT_STREQ(target->name.asChar(), e.name);
        EXPECT_EQ(target->width, e.width) << e.name;
        EXPECT_EQ(target->height, e.height) << e.name;
        EXPECT_EQ(target->engineFormat, e.format) << e.name;
        EXPECT_NE(target->GetSurface(), nullptr) << e.name;
    }
    // Together with the four entries checked above, the exact count shows that nothing else was
    // created.
    EXPECT_EQ(targets->GetRenderTargetCount(), 4);
    EXPECT_EQ(shaderArray.records[1].aTexture[TShadowManager::SlotMap], Target(-1)->GetTexture());

    // The new masks' first frame cleared them. Masks a projection drew into
    // (painted red here) are cleared to 0 in every channel by the next frame;
    // masks nothing drew into since are left as they are.
    EXPECT_TRUE(AllPixels(Target(0), 0u));
    EXPECT_TRUE(AllPixels(Target(1), 0u));
    // The clear goes to the target just activated. An ASSERT in the lambda leaves the lambda
    // alone, not the test.
    const auto paintMasks = [this] {
        for (int mask : {0, 1})
        {
            Target(mask)->Activate(nullptr);
            const uint32_t red = 0xFFFF0000u;
            manager->Clear(TDeviceManager::ClearColor, &red, 1.0f, 0);
            ASSERT_TRUE(AllPixels(Target(mask), 0xFFFF0000u));
        }
    };
    paintMasks();
    // Set by hand because no light draws here. The frame after the second painting does not set it
    // again, so the red that stays also shows that the clearing frame reset the flag.
    shadow.masksDrawn = 1;
    shadow.RenderShadows();
    EXPECT_TRUE(AllPixels(Target(0), 0u));
    EXPECT_TRUE(AllPixels(Target(1), 0u));
    paintMasks();
    shadow.RenderShadows();
    EXPECT_TRUE(AllPixels(Target(0), 0xFFFF0000u)) << "no projection drew, no clear is needed";

    // No frame runs after this: setting the variable is by itself enough to release the targets.
    Variable("shadow.enable")->SetValue(TVariableValue::Int(0));
    EXPECT_EQ(shadow.created, 0);
    for (int index : {-2, -1, 0, 1})
        EXPECT_EQ(shadow.GetTarget(index), nullptr);
    EXPECT_TRUE(LogHas("TDxRenderTargetManager::DeleteRenderTarget(): delete 'Shadow RT'"));
    // The shader record must let go of the texture too, or it would keep a pointer to a deleted
    // target's texture.
    EXPECT_EQ(shaderArray.records[1].aTexture[TShadowManager::SlotMap], nullptr);
}

} // namespace
