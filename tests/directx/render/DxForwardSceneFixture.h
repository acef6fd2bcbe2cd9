#pragma once
// A viewport of one render scene on the real back end with the shipped
// shaders: meshes ("mesh" vertex format) in its queues, the light manager's
// lights, a camera, the viewport manager with the viewport current, and the
// program's forward renderer drawing it; pixels are read back and found over
// world points.
#include "DxShippedShaderFixture.h"

#include "directx/render/meshes/TDxMeshData.h"
#include "directx/render/scene/TDxViewportManager.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/scene/TLightManager.h"
#include "engine/render/scene/TLightSet.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/scene/TRenderObject.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/render/renderers/TRenderer.h"
#include "engine/render/scene/TViewport.h"
#include "engine/system/nodes/TNode.h"
#include "platform/d3d9/D3D9Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Small vector helpers of the scene tests.
namespace ForwardScene {

inline TVector Cross(const TVector& a, const TVector& b)
{
    return TVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

inline TVector Unit(const TVector& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return TVector(v.x / length, v.y / length, v.z / length, 0.0f);
}

inline float Dot(const TVector& a, const TVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A node's world matrix at a place whose third row (the direction a light
// shines in, a camera looks in) is forward.
inline TMatrix Facing(const TVector& place, const TVector& forward)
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

} // namespace ForwardScene

using namespace ForwardScene;

// A mesh of the back end in a render queue, found by name at each draw (the
// manager's array moves as meshes are added).
class TLitMesh : public TRenderObject
{
public:
    TLitMesh(TName data, const TBox& box) : TRenderObject(TName("TLitMesh", 1)), data(data), box(box) {}
    void Render(TShader* shader) override
    {
        if (TMeshData* mesh = g_MeshManager->FindMeshData(data))
            mesh->DrawWithShader(&pNode->worldMatrix, shader, this);
    }
    void RenderInstanced() override {}
    const TBox* GetBoundingBox() override { return &box; }
    TName data;
    TBox box;
};

// One lit vertex: position, normal, texture coordinates.
struct TLitVertex
{
    float x, y, z, nx, ny, nz, u, v;
};


class DxForwardSceneTest : public DxShippedShaderTest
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

        format = ShippedFormat("mesh");
        Published("Shader_forwardrendering_light_directional");
        Published("Shader_forwardrendering_light_spot");
        // The renderers resolve their shaders again in this test's cluster.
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

    // A mesh of quads of the format at the origin, in the queue (the scene's
    // "Normal" queue unless told); each quad is four vertices, and every
    // format here starts with the position's three floats.
    void AddMesh(const char* name, const TVertexFormat& meshFormat, const void* vertices, int vertexCount,
                 TMaterial* material, TRenderQueue* into = nullptr)
    {
        auto* mesh = static_cast<TDxMeshData*>(meshes->CreateMeshData(TName(name, 1)));
        mesh->SetVertexFormat(&meshFormat);
        const int quads = vertexCount / 4;
        const TMeshSurface surface{0, 0, quads * 4, 0, quads * 2, material};
        mesh->SetGeometry(quads * 4, quads * 6, &surface, 1);
        const size_t stride = static_cast<size_t>(meshFormat.stride);
        std::memcpy(mesh->LockVertices(), vertices, static_cast<size_t>(vertexCount) * stride);
        mesh->UnlockVertices();
        auto* indices = static_cast<uint16_t*>(mesh->LockIndices());
        for (int q = 0; q < quads; ++q)
        {
            const uint16_t first = static_cast<uint16_t>(q * 4);
            const uint16_t quad[6] = {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                                      first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)};
            indices = std::copy(quad, quad + 6, indices);
        }
        mesh->UnlockIndices();
        TBox bounds{};
        for (int v = 0; v < vertexCount; ++v)
        {
            float place[3];
            std::memcpy(place, static_cast<const uint8_t*>(vertices) + v * stride, sizeof(place));
            bounds.AddPoint(TVector(place[0], place[1], place[2]));
        }
        bounds.Update();
        objects.push_back(std::make_unique<TLitMesh>(TName(name, 1), bounds));
        nodes.push_back(std::make_unique<TNode>());
        nodes.back()->AddObject(objects.back().get());
        nodes.back()->SetLocalTransform(TMatrix(1.0f), TName());
        nodes.back()->UpdateTransform(TName());
        objects.back()->SetRenderQueue(into ? into : &queue);
    }

    void AddMesh(const char* name, const std::vector<TLitVertex>& vertices, TMaterial* material)
    {
        AddMesh(name, format, vertices.data(), static_cast<int>(vertices.size()), material);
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

    // One frame: cleared to the background, then the forward renderer's
    // step 0.
    std::vector<uint32_t> Frame()
    {
        D3D9Log::ClearRecent();
        const uint32_t clear = 0xFF000000u | background;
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

    uint32_t background = 0x203040;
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
