/*
 * Checks how a texture animation turns elapsed time into a shown frame, and how a material manager
 * finds materials by name. The fixture builds the frames by hand, hangs them on the animation as
 * dependencies and gives it a parameter that records what it is sent. Each animation test then
 * steps Update and compares the frame index, the texture shown and the recorded vectors. The
 * material test stands apart: it starts no device and counts index lookups by overriding one
 * virtual method.
 */
#include "directx/render/TextureFormatCodes.h"
#include "directx/render/DxTextureFixture.h"
#include "directx/render/materials/TDxMaterialManager.h"
#include "engine/render/materials/TShaderParameter.h"

#include <array>

namespace {


class TRecordingParameter : public TShaderParameter
{
public:
    // Copies the four floats, so a test can still compare them once the caller's array is gone.
    void SetVector(const float* vector) override { vectors.push_back({vector[0], vector[1], vector[2], vector[3]}); }
    std::vector<std::array<float, 4>> vectors;
};

} // namespace

class DxTextureAnimationTest : public DxTextureTest
{
protected:
    static constexpr int FrameCount = 10;

    // An animation over ten small frames made at run time.
    TDxTextureAnimation* MakeAnimation(bool loop, int frameCount = FrameCount)
    {
        StartDevice(false);
        auto* animation = static_cast<TDxTextureAnimation*>(textures->CreateTextureAnimation(TName("flame")));
        // A count of 0 leaves the animation without frames; the count must not exceed FrameCount,
        // the length of the frames array.
        for (int i = 0; i < frameCount; ++i)
        {
            TDxTexture& frame = frames[i];
            frame.name = TName(("flame" + std::to_string(i)).c_str());
            frame.width = frame.height = 8;
            frame.depth = frame.levels = 1;
            frame.type = TTexture::Type2D;
            frame.format = A8R8G8B8;
            TResource::AddDependency(animation, &frame);
        }
        // Five frames a second, so the ten frames last two seconds.
        animation->speed = 5.0f;
        animation->loop = loop ? 1 : 0;
        animation->running = 1;
        animation->pParameter = &parameter;
        return animation;
    }

    // GetTexture has to return an object even when there are no frames; only the Direct3D texture
    // behind it may be null.
    IDirect3DBaseTexture9* Shown(TDxTextureAnimation* animation)
    {
        return static_cast<TDxTexture*>(animation->GetTexture())->pTexture;
    }

    TDxTexture frames[FrameCount];
    TRecordingParameter parameter;
};

TEST_F(DxTextureAnimationTest, ALoopShowsTheFirstFrameAgainAfterItsLength)
{
    TDxTextureAnimation* animation = MakeAnimation(true);
    animation->Update(0.0f);
    EXPECT_EQ(animation->frameIndex, 0);
    ASSERT_NE(frames[0].pTexture, nullptr);
    EXPECT_EQ(Shown(animation), frames[0].pTexture);
    // 1.5 seconds at speed 5 is position 7.5, which shows frame 7.
    animation->Update(1.5f);
    EXPECT_EQ(animation->frameIndex, 7);
    EXPECT_EQ(Shown(animation), frames[7].pTexture);
    EXPECT_TRUE(parameter.vectors.empty());
    // The total of 2 seconds reaches position 10, which wraps to frame 0 and sends the parameter
    // one zero vector.
    animation->Update(0.5f);
    EXPECT_EQ(animation->frameIndex, 0);
    EXPECT_EQ(Shown(animation), frames[0].pTexture);
    EXPECT_EQ(parameter.vectors, (std::vector<std::array<float, 4>>{{0.0f, 0.0f, 0.0f, 0.0f}}));
    EXPECT_EQ(animation->running, 1);
}

TEST_F(DxTextureAnimationTest, WithoutALoopItStopsOnTheLastFrame)
{
    TDxTextureAnimation* animation = MakeAnimation(false);
    animation->Update(3.0f);
    EXPECT_EQ(animation->running, 0);
    // The time is kept in frames, not seconds: 3.0 * 5 = 15 is held at the last index, 9.
    EXPECT_EQ(animation->time, 9.0f);
    EXPECT_EQ(animation->frameIndex, 9);
    EXPECT_EQ(Shown(animation), frames[9].pTexture);
    EXPECT_EQ(parameter.vectors, (std::vector<std::array<float, 4>>{{0.0f, 0.0f, 0.0f, 0.0f}}));
}

TEST_F(DxTextureAnimationTest, WithoutFramesNothingMoves)
{
    TDxTextureAnimation* animation = MakeAnimation(true, 0);
    animation->Update(1.0f);
    EXPECT_EQ(animation->time, 0.0f);
    EXPECT_EQ(animation->frameIndex, -1);
    EXPECT_EQ(Shown(animation), nullptr);
    EXPECT_TRUE(parameter.vectors.empty());
}

class TCountingMaterialManager : public TDxMaterialManager
{
public:
    TMaterial* GetMaterial(int index) override
    {
        ++gets;
        return TDxMaterialManager::GetMaterial(index);
    }
    int gets = 0;
};

TEST(DxMaterialManager, FindWalksTheMaterialsByName)
{
    TCountingMaterialManager materials;
    EXPECT_EQ(materials.FindMaterial(TName("stone")), nullptr);
    // With no materials the search ends before it asks for an index.
    EXPECT_EQ(materials.gets, 0);
    TMaterial* first = materials.CreateMaterial(TName("bark"));
    EXPECT_EQ(first->kind, TResource::KindMaterial);
    EXPECT_EQ(first->pShader, nullptr);
    EXPECT_EQ(first->textureMask, 0u);
    materials.CreateMaterial(TName("stone"));
    // Indices follow the order of creation: bark is 0, stone is 1.
    EXPECT_EQ(materials.FindMaterial(TName("stone")), materials.GetMaterial(1));
    EXPECT_EQ(materials.FindMaterial(TName("moss")), nullptr);
}
