// The overlay queues on the real back end with the shipped overlay shaders:
// the viewport manager's overlay step draws the meshes of "Overlay blend",
// "Overlay add" and "Overlay mul" over the frame, each the way its name
// says.
#include "DxForwardSceneFixture.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

class TDxOverlayDrawTest : public DxForwardSceneTest
{
protected:
    void SetUp() override
    {
        DxForwardSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* name : {"Shader_overlayblend", "Shader_overlayadd", "Shader_overlaymul"})
            Published(name);
        const char* names[3] = {"Overlay blend", "Overlay add", "Overlay mul"};
        for (int i = 0; i < 3; ++i)
        {
            overlays[i].name = TName(names[i], 1);
            scene.aRenderQueue[scene.renderQueueCount++] = &overlays[i];
        }
    }

    // A 2 x 2 quad facing the camera at (x, y), in the queue, with a
    // material of one colour (texture) or none.
    void AddQuad(const char* name, float x, float y, uint32_t color, TRenderQueue* queue)
    {
        auto material = std::make_unique<TMaterial>();
        if (color != 0)
            material->aTexture[0] = Texture(color);
        material->UpdateTextureMask();
        const std::vector<TLitVertex> quad = {{x - 1, y - 1, 0, 0, 0, -1, 0, 1}, {x + 1, y - 1, 0, 0, 0, -1, 1, 1},
                                              {x + 1, y + 1, 0, 0, 0, -1, 1, 0}, {x - 1, y + 1, 0, 0, 0, -1, 0, 0}};
        AddMesh(name, format, quad.data(), 4, material.get(), queue);
        materials.push_back(std::move(material));
    }

    // The frame cleared to the background, then the overlay step.
    std::vector<uint32_t> DrawOverlays()
    {
        D3D9Log::ClearRecent();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u | background, 1.0f, 0);
        viewports->__RenderStep(2);
        if (render.sceneOpen)
            device->EndScene();
        render.sceneOpen = 0;
        EXPECT_EQ(D3D9Log::Recent(), std::vector<std::string>{});
        return Pixels();
    }

    TRenderQueue overlays[3];
    std::vector<std::unique_ptr<TMaterial>> materials;
};

// Over grey, a quad whose colour texture holds c and alpha a blends
// (c a + d (1 - a)), adds (d + c a) or multiplies (d (1 - a + c a)); a quad
// without a texture is opaque white.
TEST_F(TDxOverlayDrawTest, EachOverlayQueueDrawsOverTheFrameAsItsNameSays)
{
    background = 0x808080;
    Look(TVector(0.0f, 0.0f, -5.0f), TVector(0.0f, 0.0f, 0.0f));
    // Colour (0.8, 0.4, 0.2), alpha 0.5.
    const uint32_t color = 0x80CC6633;
    AddQuad("MeshData_overlay_blend", -3.0f, 0.0f, color, &overlays[0]);
    AddQuad("MeshData_overlay_add", 0.0f, 0.0f, color, &overlays[1]);
    AddQuad("MeshData_overlay_mul", 3.0f, 0.0f, color, &overlays[2]);
    AddQuad("MeshData_overlay_white", 0.0f, 2.5f, 0, &overlays[0]);
    const std::vector<uint32_t> pixels = DrawOverlays();

    const float d = 128.0f / 255.0f, a = 128.0f / 255.0f;
    const std::array<float, 3> c = {0.8f, 0.4f, 0.2f};
    struct Case
    {
        const char* what;
        float x;
        float (*blend)(float d, float c, float a);
    };
    const Case cases[] = {
        {"overlay blend", -3.0f, [](float d, float c, float a) { return c * a + d * (1.0f - a); }},
        {"overlay add", 0.0f, [](float d, float c, float a) { return d + c * a; }},
        {"overlay mul", 3.0f, [](float d, float c, float a) { return d * (1.0f - a + c * a); }},
    };
    for (const Case& test : cases)
    {
        const uint32_t pixel = At(pixels, TVector(test.x, 0.0f, 0.0f));
        ExpectColour(pixel, test.blend(d, c[0], a), test.blend(d, c[1], a), test.blend(d, c[2], a), test.what);
    }
    ExpectColour(At(pixels, TVector(0.0f, 2.5f, 0.0f)), 1.0f, 1.0f, 1.0f, "without a texture");
    EXPECT_EQ(pixels[0], background);
}

} // namespace
