// Shadows drawn on the real back end: a box over a plane, lit by a spot and
// then by a directional light. The shipped shadow shaders and global effect
// are compiled and loaded on the device, the canvas draws the projection
// pass, and the box is a mesh of the back end. "Position" holds the camera
// view-space position of the box or plane under each pixel (ray-cast here,
// as the G-buffer pass would write it); the shadow manager's own frame then
// fills "Shadow Mask 0", read back through a lock.
#include "DxShippedShaderFixture.h"

#include "directx/render/TDxCanvasManager.h"
#include "directx/render/TDxMeshData.h"
#include "directx/render/TDxRenderTarget.h"
#include "directx/render/TDxRenderTargetManager.h"
#include "engine/render/CanvasRecords.h"
#include "engine/render/TCamera.h"
#include "engine/render/TCameraManager.h"
#include "engine/render/TLight.h"
#include "engine/render/TLightManager.h"
#include "engine/render/TLightSet.h"
#include "engine/render/TRenderObject.h"
#include "engine/render/TRenderQueue.h"
#include "engine/render/TRenderScene.h"
#include "engine/render/TRenderSceneManager.h"
#include "engine/render/TShadowManager.h"
#include "engine/system/TNode.h"
#include "engine/system/TVariable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class TShadowCameras : public TCameraManager
{
public:
    TCamera* GetCameras() override { return cameras; }
    int GetCameraCount() override { return 2; }
    TCamera* GetCamera(int index) override { return &cameras[index]; }
    TCamera cameras[2];
};

// A shadow-casting mesh of the back end.
class TMeshCaster : public TRenderObject
{
public:
    TMeshCaster(TMeshData* data, const TBox& box) : TRenderObject(TName("TMeshCaster", 1)), data(data), box(box) {}
    void Render(TShader* shader) override { data->DrawWithShader(&pNode->worldMatrix, shader, this); }
    void RenderInstanced() override {}
    const TBox* GetBoundingBox() override { return &box; }
    int CastsShadow() override { return 1; }
    TMeshData* data;
    TBox box;
};

// The plane y = 0 (40 x 40) and the box [-1, 1] x [0, 2] x [-1, 1].
constexpr float BoxHalf = 1.0f;
constexpr float BoxHeight = 2.0f;

class TDxShadowRenderTest : public DxShippedShaderTest
{
protected:
    void SetUp() override
    {
        DxShippedShaderTest::SetUp();
        if (HasFatalFailure())
            return;
        previous = {g_CameraManager, g_LightManager, g_RenderSceneManager, g_ShadowManager, g_CanvasManager,
                    g_RenderTargetManager};
        g_RenderSceneManager = &sceneManager;
        render.sceneOpen = 1;
        targets = std::make_unique<TDxRenderTargetManager>();
        g_RenderTargetManager = targets.get();
        targets->BeginManager();

        LoadShaders();
        UnitRect();
        canvas = std::make_unique<TDxCanvasManager>();
        g_CanvasManager = canvas.get();
        canvas->BeginManager();
        canvas->SetApertureSize(static_cast<float>(Width), static_cast<float>(Height), 0);
        canvas->OnClusterLoad();

        BuildScene();
        FillPosition();
        g_ShadowManager = &shadow;
        shadow.mapWidth = 256.0f;
        shadow.mapHeight = 256.0f;
    }

    void TearDown() override
    {
        if (device)
        {
            box.reset();
            shadow._ReleaseTargets();
            g_ShadowManager = nullptr;
            if (TVariable* enable = EnableVariable())
                enable->SetValue(TVariableValue::Int(1));
            if (position)
                position->ReleaseReference();
            render.aPipeline[TShadowManager::EntryPosition] = nullptr;
            lightManager.SetArray(TLight::TypeId, nullptr, 0);
            sceneManager.SetArray(TRenderScene::TypeId, nullptr, 0);
            canvas->OnClusterUnload();
            canvas->EndManager();
            canvas.reset();
            targets->EndManager();
            targets.reset();
            g_CameraManager = previous.cameras;
            g_LightManager = previous.lights;
            g_RenderSceneManager = previous.scenes;
            g_ShadowManager = previous.shadow;
            g_CanvasManager = previous.canvas;
            g_RenderTargetManager = previous.targets;
            for (TCamera& camera : cameras.cameras)
                camera.pNode = nullptr;
        }
        DxShippedShaderTest::TearDown();
    }

    static TVariable* EnableVariable()
    {
        for (TVariable* variable = TVariable::First(); variable; variable = variable->next)
            if (std::strcmp(variable->identifier, "shadow_enable") == 0)
                return variable;
        return nullptr;
    }

    // The canvas shaders and the three shadow shaders; the box's format
    // takes the default format's variants.
    void LoadShaders()
    {
        format = MeshFormat({{1, 3}});
        format.key = boxFormat;
        for (const char* name : {"Shader_canvas", "Shader_canvasalpha", "Shader_canvasadd", "Shader_canvasmul",
                                 "Shader_canvas2d", "Shader_canvas2dline", "Shader_canvas3d", "Shader_canvas3dAlpha",
                                 "Shader_canvas3dline", "Shader_canvas3dAdd", "Shader_canvas3dMul"})
            Shader(name, boxFormat);
        for (const char* name : {"Shader_shadow_buffer", "Shader_shadow_projection", "Shader_imposter_shadow"})
            Published(name, boxFormat);
    }

    void UnitRect()
    {
        auto* rect = static_cast<TDxMeshData*>(meshes->CreateMeshData(TName("MeshData__canvas_unit_rect", 1)));
        rect->SetVertexFormat(&TDxCanvasManager::GetVertexFormat());
        const TMeshSurface surface{0, 0, 4, 0, 2, nullptr};
        rect->SetGeometry(4, 6, &surface, 1);
        std::memcpy(rect->LockVertices(), CanvasUnitRect::Vertices, sizeof(CanvasUnitRect::Vertices));
        rect->UnlockVertices();
        std::memcpy(rect->LockIndices(), CanvasUnitRect::Indices, sizeof(CanvasUnitRect::Indices));
        rect->UnlockIndices();
    }

    // The box mesh in the "Solid" queue of one render scene, the cameras
    // and the lights' manager.
    void BuildScene()
    {
        auto* mesh = static_cast<TDxMeshData*>(meshes->CreateMeshData(TName("MeshData_shadow_box", 1)));
        mesh->SetVertexFormat(&format);
        const TMeshSurface surface{0, 0, 8, 0, 12, nullptr};
        mesh->SetGeometry(8, 36, &surface, 1);
        auto* vertices = static_cast<float*>(mesh->LockVertices());
        for (int i = 0; i < 8; ++i)
        {
            vertices[i * 3 + 0] = (i & 1) ? BoxHalf : -BoxHalf;
            vertices[i * 3 + 1] = (i & 2) ? BoxHeight : 0.0f;
            vertices[i * 3 + 2] = (i & 4) ? BoxHalf : -BoxHalf;
        }
        mesh->UnlockVertices();
        const uint16_t faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        auto* indices = static_cast<uint16_t*>(mesh->LockIndices());
        for (const auto& f : faces)
        {
            const uint16_t quad[6] = {f[0], f[1], f[2], f[0], f[2], f[3]};
            indices = std::copy(quad, quad + 6, indices);
        }
        mesh->UnlockIndices();
        TBox bounds{};
        bounds.AddPoint(TVector(-BoxHalf, 0.0f, -BoxHalf));
        bounds.AddPoint(TVector(BoxHalf, BoxHeight, BoxHalf));
        bounds.Update();
        box = std::make_unique<TMeshCaster>(mesh, bounds);
        boxNode.AddObject(box.get());
        boxNode.SetLocalTransform(TMatrix(1.0f), TName());
        solid.name = TName("Solid", 1);
        solid.flags = TRenderQueue::FlagSceneDraw;
        scene.renderQueueCount = 1;
        scene.aRenderQueue[0] = &solid;
        box->SetRenderQueue(&solid);
        sceneManager.SetArray(TRenderScene::TypeId, &scene, 1);
        g_LightManager = &lightManager;

        // Looking down at the plane from 10 units up, tilted a little
        // forward (a camera looking straight down has no right vector).
        g_CameraManager = &cameras;
        const float forwardY = -5.0f / std::sqrt(26.0f), forwardZ = 1.0f / std::sqrt(26.0f);
        TMatrix place(1.0f);
        place.SetRow(1, TVector(0.0f, forwardZ, -forwardY, 0.0f));
        place.SetRow(2, TVector(0.0f, forwardY, forwardZ, 0.0f));
        place.SetRow(3, TVector(0.0f, 10.0f, -2.0f, 1.0f));
        for (int i = 0; i < 2; ++i)
        {
            TCamera& camera = cameras.cameras[i];
            cameraNodes[i].AddObject(&camera);
            camera.nearClip = 1.0f;
            camera.farClip = 1000.0f;
            camera.horizontalAngle = 90.0f;
            camera.verticalAngle = 90.0f;
            camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 1000.0f);
            cameraNodes[i].SetLocalTransform(place, TName());
            cameraNodes[i].UpdateTransform(TName());
            camera.UpdateMatrices();
        }
        // Camera 0 is the spare camera the directional path moves.
        cameras.SetActiveCamera(&cameras.cameras[1]);
        activeSet.flags = TLightSet::FlagActive;
    }

    // Rows: right, up, forward (looking straight down), place.
    static TMatrix DownFrom(float x, float y, float z)
    {
        TMatrix m(1.0f);
        m.SetRow(1, TVector(0.0f, 0.0f, 1.0f, 0.0f));
        m.SetRow(2, TVector(0.0f, -1.0f, 0.0f, 0.0f));
        m.SetRow(3, TVector(x, y, z, 1.0f));
        return m;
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

    // The pixel over a point of the plane or the box.
    static std::pair<int, int> PixelOf(const TCamera& camera, const TVector& world)
    {
        const TVector view = camera.view.TransformPoint(TVector(world.x, world.y, world.z, 1.0f));
        const float x = view.x / view.z, y = view.y / view.z * Width / Height;
        return {static_cast<int>((x + 1.0f) * 0.5f * Width), static_cast<int>((1.0f - y) * 0.5f * Height)};
    }

    TLight& AddLight(int32_t kind, const TMatrix& place)
    {
        lightNode.SetLocalTransform(place, TName());
        lightNode.UpdateTransform(TName());
        light.kind = kind;
        light.castsShadow = 1;
        light.pNode = &lightNode;
        light.pLightSet = &activeSet;
        light.depthBiasStep = 0.002f;
        light.filterWidth = 1.0f;
        light.shadowRange = 50.0f;
        lightManager.SetArray(TLight::TypeId, &light, 1);
        return light;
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

    struct
    {
        TCameraManager* cameras;
        TLightManager* lights;
        TRenderSceneManager* scenes;
        TShadowManager* shadow;
        TCanvasManager* canvas;
        TRenderTargetManager* targets;
    } previous{};
    std::unique_ptr<TDxRenderTargetManager> targets;
    std::unique_ptr<TDxCanvasManager> canvas;
    const TName boxFormat{"ShadowBoxFormat", 1};
    TRenderTarget* position = nullptr;
    std::unique_ptr<TMeshCaster> box;
    TNode boxNode;
    TRenderQueue solid;
    TRenderScene scene;
    TRenderSceneManager sceneManager;
    TLightManager lightManager;
    TLightSet activeSet;
    TNode lightNode;
    TLight light;
    TShadowCameras cameras;
    TNode cameraNodes[2];
    TShadowManager shadow;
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
