// Shadows drawn on the real back end: a box over a plane, lit by a spot and
// then by a directional light. The shipped shadow shaders and global effect
// are compiled and loaded on the device, the canvas draws the projection
// pass, and the box is a mesh of the back end. "Position" holds the camera
// view-space position of the box or plane under each pixel (ray-cast here,
// as the G-buffer pass would write it); the shadow manager's own frame then
// fills "Shadow Mask 0", read back through a lock.
#include "DxLitSceneFixture.h"

#include <utility>
#include <vector>

namespace {

class TDxShadowRenderTest : public DxLitSceneTest
{
protected:
    void SetUp() override
    {
        DxLitSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        FillPosition();
    }

    void TearDown() override
    {
        if (device)
        {
            if (position)
                position->ReleaseReference();
            render.aPipeline[TShadowManager::EntryPosition] = nullptr;
        }
        DxLitSceneTest::TearDown();
    }

    // The view-space ray through the pixel's centre (z 1).
    static TVector PixelRay(int x, int y)
    {
        return TVector((x + 0.5f) / Width * 2.0f - 1.0f, (1.0f - (y + 0.5f) / Height * 2.0f) * Height / Width, 1.0f,
                       0.0f);
    }

    // The nearest of box and plane along the ray from the camera; 0 if none.
    float Hit(const TVector& origin, const TVector& direction) const
    {
        float nearest = 0.0f;
        auto take = [&](float t) {
            if (t > 0.0f && (nearest == 0.0f || t < nearest))
                nearest = t;
        };
        const float lo[3] = {-BoxHalf, 0.0f, -BoxHalf};
        const float hi[3] = {BoxHalf, BoxHeight, BoxHalf};
        const float o[3] = {origin.x, origin.y, origin.z};
        const float d[3] = {direction.x, direction.y, direction.z};
        float enter = -1e9f, leave = 1e9f;
        for (int axis = 0; axis < 3; ++axis)
        {
            if (std::fabs(d[axis]) < 1e-9f)
            {
                if (o[axis] < lo[axis] || o[axis] > hi[axis])
                    enter = 1e9f;
                continue;
            }
            const float a = (lo[axis] - o[axis]) / d[axis], b = (hi[axis] - o[axis]) / d[axis];
            enter = std::max(enter, std::min(a, b));
            leave = std::min(leave, std::max(a, b));
        }
        if (enter <= leave)
            take(enter);
        if (std::fabs(direction.y) > 1e-9f)
        {
            const float t = -origin.y / direction.y;
            const float x = origin.x + t * direction.x, z = origin.z + t * direction.z;
            if (std::fabs(x) <= 20.0f && std::fabs(z) <= 20.0f)
                take(t);
        }
        return nearest;
    }

    // "Position" (A32B32G32R32F): x, y, z in the camera's view space and w 1
    // where the box or the plane is under the pixel.
    void FillPosition()
    {
        position = targets->CreateRenderTarget(TName("Position", 1), Width, Height, 0x503, 0, 1, 0);
        ASSERT_NE(position, nullptr);
        const TCamera& camera = cameras.cameras[1];
        const TVector origin = camera.world.GetRow(3);
        IDirect3DSurface9* memory = nullptr;
        ASSERT_EQ(device->CreateOffscreenPlainSurface(Width, Height, D3DFMT_A32B32G32R32F, D3DPOOL_SYSTEMMEM, &memory,
                                                      nullptr),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(memory->LockRect(&locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < Height; ++y)
        {
            auto* row = reinterpret_cast<float*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < Width; ++x)
            {
                const TVector ray = PixelRay(x, y);
                const float t = Hit(origin, camera.world.RotateVector(ray));
                const float place[4] = {ray.x * t, ray.y * t, t, t > 0.0f ? 1.0f : 0.0f};
                std::memcpy(row + x * 4, place, sizeof(place));
            }
        }
        memory->UnlockRect();
        EXPECT_EQ(device->UpdateSurface(memory, nullptr, static_cast<TDxRenderTarget*>(position)->GetSurface(), nullptr),
                  D3D_OK);
        memory->Release();
        render.aPipeline[TShadowManager::EntryPosition] = position;
    }

    // The red channel of mask 0 at the pixels over the world points.
    std::vector<int> MaskRed(std::initializer_list<TVector> points)
    {
        auto* mask = static_cast<TDxRenderTarget*>(shadow.GetTarget(0));
        std::vector<int> reds;
        int size = 0;
        const auto* pixels = mask ? static_cast<const uint32_t*>(mask->Lock(&size, 0)) : nullptr;
        if (!pixels || size < Width * Height * 4)
            return reds;
        for (const TVector& point : points)
        {
            const auto [x, y] = PixelOf(cameras.cameras[1], point);
            reds.push_back(static_cast<int>((pixels[y * Width + x] >> 16) & 0xFF));
        }
        mask->Unlock();
        return reds;
    }

    TRenderTarget* position = nullptr;
};

// Mask 0's red channel holds the first light's shadow: set on the plane left
// of the box (away from the light), clear on the lit plane and the box's top.
TEST_F(TDxShadowRenderTest, ASpotLightShadowsThePlaneBehindTheBox)
{
    TLight& spot = AddLight(TLight::KindSpot, DownFrom(3.0f, 6.0f, 0.0f));
    spot.cone[0] = 0.018f;
    shadow.RenderShadows();
    ASSERT_EQ(shadow.created, 1);
    EXPECT_EQ(shadow.shadowCount, 1);
    EXPECT_EQ(MaskRed({TVector(-2.0f, 0.0f, 0.0f), TVector(5.0f, 0.0f, 0.0f), TVector(0.0f, BoxHeight, 0.0f),
                       TVector(-2.0f, 0.0f, 4.0f)}),
              (std::vector<int>{255, 0, 0, 0}));

    // shadow_enable 0 releases the four targets.
    EnableVariable()->SetValue(TVariableValue::Int(0));
    EXPECT_EQ(shadow.created, 0);
    for (int index : {-2, -1, 0, 1})
        EXPECT_EQ(shadow.GetTarget(index), nullptr) << index;
}

TEST_F(TDxShadowRenderTest, ADirectionalLightShadowsThePlaneBehindTheBox)
{
    // From the upper right (+x), 45 degrees down: the shadow falls on x in
    // [-3, -1].
    const float s = std::sqrt(0.5f);
    TMatrix place(1.0f);
    place.SetRow(0, TVector(0.0f, 0.0f, 1.0f, 0.0f));
    place.SetRow(1, TVector(-s, s, 0.0f, 0.0f));
    place.SetRow(2, TVector(-s, -s, 0.0f, 0.0f));
    place.SetRow(3, TVector(10.0f, 10.0f, 0.0f, 1.0f));
    TLight& sun = AddLight(TLight::KindDirectional, place);
    sun.splitCount = 1;
    sun.shadowDistance = 20.0f;
    sun.fadeFraction = 0.9f;
    shadow.RenderShadows();
    ASSERT_EQ(shadow.created, 1);
    EXPECT_EQ(shadow.splitGathers, 1);
    // The map covers the caster's footprint only; the plane beside it and
    // further down the light's path is in the open.
    EXPECT_EQ(MaskRed({TVector(-2.0f, 0.0f, 0.0f), TVector(4.0f, 0.0f, 0.0f), TVector(0.0f, BoxHeight, 0.0f),
                       TVector(-2.0f, 0.0f, 1.5f), TVector(-6.0f, 0.0f, 0.0f)}),
              (std::vector<int>{255, 0, 0, 0, 0}));
}

} // namespace
