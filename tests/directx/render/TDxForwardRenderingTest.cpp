// The forward renderer on the real back end with the shipped light shaders:
// the program's renderer draws a viewport of one render scene whose meshes
// (lit vertex format) are lit by the light manager's lights, and the frame
// is read back.
#include "DxShippedShaderFixture.h"

#include "directx/render/TDxMeshData.h"
#include "directx/render/TDxViewportManager.h"
#include "engine/render/TCamera.h"
#include "engine/render/TCameraManager.h"
#include "engine/render/TLight.h"
#include "engine/render/TLightManager.h"
#include "engine/render/TLightSet.h"
#include "engine/render/TMaterial.h"
#include "engine/render/TRenderObject.h"
#include "engine/render/TRenderQueue.h"
#include "engine/render/TRenderScene.h"
#include "engine/render/TRenderSceneManager.h"
#include "engine/render/TRenderer.h"
#include "engine/render/TViewport.h"
#include "engine/system/TNode.h"
#include "platform/d3d9/D3D9Log.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

TVector Cross(const TVector& a, const TVector& b)
{
    return TVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

TVector Unit(const TVector& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return TVector(v.x / length, v.y / length, v.z / length, 0.0f);
}

float Dot(const TVector& a, const TVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A node's world matrix at a place whose third row (the direction a light
// shines in, a camera looks in) is forward.
TMatrix Facing(const TVector& place, const TVector& forward)
{
    const TVector f = Unit(forward);
    const TVector helper = std::fabs(f.y) > 0.9f ? TVector(0.0f, 0.0f, 1.0f, 0.0f) : TVector(0.0f, 1.0f, 0.0f, 0.0f);
    const TVector right = Unit(Cross(helper, f));
    const TVector up = Cross(f, right);
    TMatrix m(1.0f);
    m.SetRow(0, right);
    m.SetRow(1, up);
    m.SetRow(2, f);
    m.SetRow(3, TVector(place.x, place.y, place.z, 1.0f));
    return m;
}

// A mesh of the back end in a render queue.
class TLitMesh : public TRenderObject
{
public:
    TLitMesh(TMeshData* data, const TBox& box) : TRenderObject(TName("TLitMesh", 1)), data(data), box(box) {}
    void Render(TShader* shader) override { data->DrawWithShader(&pNode->worldMatrix, shader, this); }
    void RenderInstanced() override {}
    const TBox* GetBoundingBox() override { return &box; }
    TMeshData* data;
    TBox box;
};

// One lit vertex: position, normal, texture coordinates.
struct TLitVertex
{
    float x, y, z, nx, ny, nz, u, v;
};

constexpr uint32_t Background = 0x203040;

class TDxForwardRenderingTest : public DxShippedShaderTest
{
protected:
    void SetUp() override
    {
        DxShippedShaderTest::SetUp();
        if (HasFatalFailure())
            return;
        previousScenes = g_RenderSceneManager;
        previousLights = g_LightManager;
        previousCameras = g_CameraManager;
        previousViewports = g_ViewportManager;
        g_RenderSceneManager = &sceneManager;
        g_LightManager = &lightManager;
        g_CameraManager = &cameras;
        viewports = std::make_unique<TDxViewportManager>();
        g_ViewportManager = viewports.get();
        viewports->pCurrentViewport = &viewport;

        format = ShippedFormat("lit");
        Published("Shader_forwardrendering_light_directional");
        Published("Shader_forwardrendering_light_spot");
        // The renderer resolves its shaders again in this test's cluster.
        g_ForwardRenderer->RefreshResources();

        queue.name = TName("Normal", 1);
        queue.flags = TRenderQueue::FlagSceneDraw;
        scene.renderQueueCount = 1;
        scene.aRenderQueue[0] = &queue;
        scene.pLightSet = &lightSet;
        sceneManager.SetArray(TRenderScene::TypeId, &scene, 1);
        lightSet.flags = TLightSet::FlagActive;
        viewport.flags = TViewport::FlagDrawScenes;
        viewport.renderSceneCount = 1;
        viewport.aRenderScene[0] = &scene;
        viewport.pCamera = &camera;
        // No scene is open before the frame's first bind.
        render.sceneOpen = 0;
    }

    void TearDown() override
    {
        if (device)
        {
            objects.clear();
            g_ForwardRenderer->RefreshResources();
            lightManager.SetArray(TLight::TypeId, nullptr, 0);
            sceneManager.SetArray(TRenderScene::TypeId, nullptr, 0);
            camera.pNode = nullptr;
            g_RenderSceneManager = previousScenes;
            g_LightManager = previousLights;
            g_CameraManager = previousCameras;
            g_ViewportManager = previousViewports;
            viewports->pCurrentViewport = nullptr;
            viewports.reset();
        }
        DxShippedShaderTest::TearDown();
    }

    // A mesh of quads in the scene's queue at the origin; each quad is four
    // corners sharing the normal.
    void AddMesh(const char* name, const std::vector<TLitVertex>& vertices, TMaterial* material)
    {
        auto* mesh = static_cast<TDxMeshData*>(meshes->CreateMeshData(TName(name, 1)));
        mesh->SetVertexFormat(&format);
        const int quads = static_cast<int>(vertices.size()) / 4;
        const TMeshSurface surface{0, 0, quads * 4, 0, quads * 2, material};
        mesh->SetGeometry(quads * 4, quads * 6, &surface, 1);
        std::memcpy(mesh->LockVertices(), vertices.data(), vertices.size() * sizeof(TLitVertex));
        mesh->UnlockVertices();
        auto* indices = static_cast<uint16_t*>(mesh->LockIndices());
        TBox bounds{};
        for (int q = 0; q < quads; ++q)
        {
            const uint16_t first = static_cast<uint16_t>(q * 4);
            const uint16_t quad[6] = {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                                      first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)};
            indices = std::copy(quad, quad + 6, indices);
        }
        mesh->UnlockIndices();
        for (const TLitVertex& v : vertices)
            bounds.AddPoint(TVector(v.x, v.y, v.z));
        bounds.Update();
        objects.push_back(std::make_unique<TLitMesh>(mesh, bounds));
        nodes.push_back(std::make_unique<TNode>());
        nodes.back()->AddObject(objects.back().get());
        nodes.back()->SetLocalTransform(TMatrix(1.0f), TName());
        nodes.back()->UpdateTransform(TName());
        objects.back()->SetRenderQueue(&queue);
    }

    // The box [-1, 1] cubed: six faces with their outward normals.
    static std::vector<TLitVertex> Box()
    {
        std::vector<TLitVertex> vertices;
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-1.0f, 1.0f})
            {
                const int a = (axis + 1) % 3, b = (axis + 2) % 3;
                const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                for (const auto& c : corners)
                {
                    float p[3] = {}, n[3] = {};
                    p[axis] = side;
                    p[a] = c[0];
                    p[b] = c[1];
                    n[axis] = side;
                    vertices.push_back({p[0], p[1], p[2], n[0], n[1], n[2], c[0] * 0.5f + 0.5f, c[1] * 0.5f + 0.5f});
                }
            }
        return vertices;
    }

    void Look(const TVector& eye, const TVector& at)
    {
        cameraNode.worldMatrix = Facing(eye, TVector(at.x - eye.x, at.y - eye.y, at.z - eye.z, 0.0f));
        camera.pNode = &cameraNode;
        camera.projection = TCamera::Perspective(90.0f, 2.0f * std::atan(0.75f) * 57.2957795f, 0.5f, 100.0f);
        camera.UpdateMatrices();
        cameras.pActiveCamera = &camera;
    }

    TLight& AddLight(int32_t kind, const TMatrix& place, const TVector& colour)
    {
        auto node = std::make_unique<TNode>();
        node->SetLocalTransform(place, TName());
        node->UpdateTransform(TName());
        TLight& light = lights[lightCount++];
        light.kind = kind;
        light.pNode = node.get();
        light.pLightSet = &lightSet;
        TLight::SetColor(colour, &light);
        lightNodes.push_back(std::move(node));
        lightManager.SetArray(TLight::TypeId, lights, lightCount);
        return light;
    }

    // One frame: cleared to the background, then the renderer's step 0.
    std::vector<uint32_t> Frame()
    {
        D3D9Log::ClearRecent();
        const uint32_t clear = 0xFF000000u | Background;
        g_ForwardRenderer->ClearFrame(TDeviceManager::ClearColor | TDeviceManager::ClearDepth, &clear);
        g_ForwardRenderer->Render(&viewport, 0);
        if (render.sceneOpen)
            device->EndScene();
        render.sceneOpen = 0;
        // Every draw lay inside a scene, and no scene nested in another.
        EXPECT_EQ(D3D9Log::Recent(), std::vector<std::string>{});
        return Pixels();
    }

    // The pixel over a world point.
    std::pair<int, int> PixelOf(const TVector& point) const
    {
        const float* m = camera.viewProjection.m;
        float clip[4];
        for (int c = 0; c < 4; ++c)
            clip[c] = point.x * m[c] + point.y * m[4 + c] + point.z * m[8 + c] + m[12 + c];
        return {static_cast<int>((clip[0] / clip[3] + 1.0f) * 0.5f * Width),
                static_cast<int>((1.0f - clip[1] / clip[3]) * 0.5f * Height)};
    }

    uint32_t At(const std::vector<uint32_t>& pixels, const TVector& point) const
    {
        const auto [x, y] = PixelOf(point);
        EXPECT_TRUE(x >= 0 && x < Width && y >= 0 && y < Height) << x << ", " << y;
        return pixels[std::clamp(y, 0, Height - 1) * Width + std::clamp(x, 0, Width - 1)];
    }

    // Expects each channel of the pixel within 2 of (r, g, b) in 0..1.
    static void ExpectColour(uint32_t pixel, float r, float g, float b, const char* what)
    {
        const float expected[3] = {r, g, b};
        for (int c = 0; c < 3; ++c)
        {
            const int channel = static_cast<int>((pixel >> (16 - 8 * c)) & 0xFF);
            EXPECT_NEAR(channel, std::clamp(expected[c], 0.0f, 1.0f) * 255.0f, 2.0f)
                << what << " channel " << c << " of " << std::hex << pixel;
        }
    }

    TVertexFormat format;
    std::unique_ptr<TDxViewportManager> viewports;
    TRenderSceneManager sceneManager;
    TRenderScene scene;
    TRenderQueue queue;
    TLightManager lightManager;
    TLightSet lightSet;
    TLight lights[2];
    int lightCount = 0;
    std::vector<std::unique_ptr<TNode>> lightNodes;
    TCameraManager cameras;
    TCamera camera;
    TNode cameraNode;
    TViewport viewport;
    std::vector<std::unique_ptr<TLitMesh>> objects;
    std::vector<std::unique_ptr<TNode>> nodes;

private:
    TRenderSceneManager* previousScenes = nullptr;
    TLightManager* previousLights = nullptr;
    TCameraManager* previousCameras = nullptr;
    TViewportManager* previousViewports = nullptr;
};

// Seen from above the +x, +z corner: the face towards the light is lit by
// N.L times its colour texture, the face away from it stays black, the
// background keeps the clear colour; a second light adds onto the first.
TEST_F(TDxForwardRenderingTest, ADirectionalLightLightsTheFacesTurnedTowardsIt)
{
    TMaterial material;
    material.aTexture[0] = Texture(0xFFFF8040);
    material.UpdateTextureMask();
    AddMesh("MeshData_forward_box", Box(), &material);
    Look(TVector(3.0f, 2.5f, 3.5f), TVector(0.0f, 0.0f, 0.0f));
    const TVector texture(1.0f, 128.0f / 255.0f, 64.0f / 255.0f);

    // Towards the light: (1, 0, -1); the +x face is turned to it by 45
    // degrees, the +z face away from it.
    const TVector towards = Unit(TVector(1.0f, 0.0f, -1.0f, 0.0f));
    AddLight(TLight::KindDirectional, Facing(TVector(5.0f, 0.0f, -5.0f), TVector(-towards.x, 0.0f, -towards.z)),
             TVector(1.0f, 1.0f, 1.0f, 1.0f));
    std::vector<uint32_t> pixels = Frame();
    const float lambert = Dot(towards, TVector(1.0f, 0.0f, 0.0f));
    ExpectColour(At(pixels, TVector(1.0f, -0.2f, 0.2f)), lambert * texture.x, lambert * texture.y,
                 lambert * texture.z, "the face towards the light");
    ExpectColour(At(pixels, TVector(0.2f, -0.2f, 1.0f)), 0.0f, 0.0f, 0.0f, "the face away from the light");
    ExpectColour(At(pixels, TVector(0.2f, 1.0f, 0.2f)), 0.0f, 0.0f, 0.0f, "the face along the light");
    EXPECT_EQ(pixels[0], Background);
    EXPECT_EQ(pixels[Width - 1], Background);

    // A green light from +z at half strength adds onto the +z face only.
    TLight& second = AddLight(TLight::KindDirectional, Facing(TVector(0.0f, 0.0f, 5.0f), TVector(0.0f, 0.0f, -1.0f)),
                              TVector(0.0f, 1.0f, 0.0f, 1.0f));
    second.multiplier = 0.5f;
    pixels = Frame();
    ExpectColour(At(pixels, TVector(1.0f, -0.2f, 0.2f)), lambert * texture.x, lambert * texture.y,
                 lambert * texture.z, "the face lit by the first light");
    ExpectColour(At(pixels, TVector(0.2f, -0.2f, 1.0f)), 0.0f, 0.5f * texture.y, 0.0f, "the face lit by the second");
    EXPECT_EQ(pixels[0], Background);
}

// A spot light over a floor that a dim sun lights from straight above: the
// floor inside the spot's cone gets the spot's light on top of the sun's,
// falling off with N.L and distance; outside it, the sun's alone.
TEST_F(TDxForwardRenderingTest, ASpotLightLightsTheFloorInsideItsConeOnly)
{
    std::vector<TLitVertex> floor = {{-5, 0, -5, 0, 1, 0, 0, 0}, {5, 0, -5, 0, 1, 0, 1, 0},
                                     {5, 0, 5, 0, 1, 0, 1, 1},   {-5, 0, 5, 0, 1, 0, 0, 1}};
    AddMesh("MeshData_forward_floor", floor, nullptr);
    Look(TVector(0.0f, 6.0f, -0.5f), TVector(0.0f, 0.0f, 0.0f));
    const float sun = 0.2f;
    AddLight(TLight::KindDirectional, Facing(TVector(0.0f, 10.0f, 0.0f), TVector(0.0f, -1.0f, 0.0f)),
             TVector(sun, sun, sun, 1.0f));
    const float height = 4.0f, reach = 20.0f;
    const float halfAngle = 30.0f * 3.14159265f / 180.0f;
    TLight& spot = AddLight(TLight::KindSpot, Facing(TVector(0.0f, height, 0.0f), TVector(0.0f, -1.0f, 0.0f)),
                            TVector(1.0f, 0.5f, 0.0f, 1.0f));
    spot.shadowDistance = reach;
    spot.cone[0] = spot.cone[1] = 30.0f;
    // A hard edge at 30 degrees.
    spot.lighting[0] = TVector(std::cos(halfAngle), std::cos(halfAngle), 0.0f, 0.0f);
    const std::vector<uint32_t> pixels = Frame();

    // The light falls on a point x along the floor at cos = h / d, from
    // d = sqrt(h^2 + x^2), with the range factor (1 - (d / reach)^2)^2.
    for (float x : {0.0f, 1.5f})
    {
        const float d = std::sqrt(height * height + x * x);
        const float range = (1.0f - (d / reach) * (d / reach)) * (1.0f - (d / reach) * (d / reach));
        const float light = height / d * range;
        ExpectColour(At(pixels, TVector(x, 0.0f, 0.0f)), sun + light, sun + 0.5f * light, sun, "inside the cone");
    }
    // tan 30 x 4 = 2.3: these lie outside.
    for (const TVector& outside : {TVector(3.2f, 0.0f, 0.0f), TVector(-2.2f, 0.0f, 2.2f)})
        ExpectColour(At(pixels, outside), sun, sun, sun, "outside the cone");
}

} // namespace
