#pragma once
// A lit scene on the real back end: a box over a plane, meshes of the back end
// in the shipped "mesh" vertex format, one render scene, two cameras looking
// down at it, a light manager with one light and a shadow manager. The
// shipped global effect and canvas shaders are loaded, and the shipped
// shaders the test names are found by user id in the cluster, as the
// renderers and the shadow manager look them up. The device manager is a
// thin one over the fixture's device.
#include "CanvasShippedContent.h"
#include "DxShippedShaderFixture.h"
#include "TestCameras.h"

#include "tools/content/ShaderContent.h"

#include "directx/render/materials/DxNativeTexture.h"
#include "directx/render/device/DxState.h"
#include "directx/render/text/TDxCanvasManager.h"
#include "directx/render/meshes/TDxDynamicMeshManager.h"
#include "directx/render/meshes/TDxMeshData.h"
#include "directx/render/meshes/TDxMeshManager.h"
#include "directx/render/renderers/TDxRenderTarget.h"
#include "directx/render/renderers/TDxRenderTargetManager.h"
#include "directx/render/materials/TDxTexture.h"
#include "core/cluster/TClassDescription.h"
#include "core/cluster/TClusterHandle.h"
#include "engine/renderinterfaces/CanvasRecords.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/renderinterfaces/TFontManager.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/scene/TLightManager.h"
#include "engine/render/scene/TLightSet.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/scene/TRenderObject.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/render/shadows/TShadowManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/nodes/TNodeManager.h"
#include "engine/system/variables/TVariable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A mesh of the back end drawn at its node; the box casts a shadow, the
// plane does not.
class TLitSceneMesh : public TRenderObject
{
public:
    TLitSceneMesh(TMeshData* data, const TBox& box, int casts)
        : TRenderObject(TName("TLitSceneMesh", 1)), data(data), box(box), casts(casts)
    {
    }
    void Render(TShader* shader) override { data->DrawWithShader(&pNode->worldMatrix, shader, this); }
    void RenderInstanced() override {}
    const TBox* GetBoundingBox() override { return &box; }
    int CastsShadow() override { return casts; }
    TMeshData* data;
    TBox box;
    int casts;
};

// The plane y = 0 (PlaneHalf each side of the origin) and the box
// [-1, 1] x [0, 2] x [-1, 1].
constexpr float BoxHalf = 1.0f;
constexpr float BoxHeight = 2.0f;
constexpr float PlaneHalf = 6.0f;

class DxLitSceneTest : public DxShippedShaderTest
{
protected:
    void SetUp() override
    {
        DxShippedShaderTest::SetUp();
        if (HasFatalFailure())
            return;
        previousScene = {g_RenderTargetManager, g_CameraManager, g_LightManager, g_RenderSceneManager, g_ShadowManager,
                         g_CanvasManager};
        g_RenderSceneManager = &sceneManager;
        targets = std::make_unique<TDxRenderTargetManager>();
        g_RenderTargetManager = targets.get();
        targets->BeginManager();

        LoadShaders();
        MakeCanvasUnitRect(*meshes);
        canvas = std::make_unique<TDxCanvasManager>();
        g_CanvasManager = canvas.get();
        canvas->BeginManager();
        canvas->SetApertureSize(static_cast<float>(Width), static_cast<float>(Height), 0);
        canvas->OnClusterLoad();

        BuildScene();
        g_ShadowManager = &shadow;
        shadow.mapWidth = 256.0f;
        shadow.mapHeight = 256.0f;
    }

    void TearDown() override
    {
        if (device)
        {
            for (auto& mesh : sceneMeshes)
                mesh.reset();
            shadow._ReleaseTargets();
            g_ShadowManager = nullptr;
            if (TVariable* enable = EnableVariable())
                enable->SetValue(TVariableValue::Int(1));
            lightManager.SetArray(TLight::TypeId, nullptr, 0);
            sceneManager.SetArray(TRenderScene::TypeId, nullptr, 0);
            canvas->OnClusterUnload();
            canvas->EndManager();
            canvas.reset();
            targets->EndManager();
            targets.reset();
            g_RenderTargetManager = previousScene.targets;
            g_CameraManager = previousScene.cameras;
            g_LightManager = previousScene.lights;
            g_RenderSceneManager = previousScene.scenes;
            g_ShadowManager = previousScene.shadow;
            g_CanvasManager = previousScene.canvas;
            for (TCamera& camera : cameras.cameras)
                camera.pNode = nullptr;
        }
        DxShippedShaderTest::TearDown();
    }

    std::unique_ptr<TLitSceneDevice> MakeDeviceManager() override
    {
        return std::make_unique<TLitSceneDevice>(device, Width, Height);
    }

    static TVariable* EnableVariable()
    {
        for (TVariable* variable = TVariable::First(); variable; variable = variable->next)
            if (std::strcmp(variable->identifier, "shadow_enable") == 0)
                return variable;
        return nullptr;
    }

    // The shaders found by user id besides the shadow manager's three.
    virtual std::vector<const char*> SceneShaders() const { return {}; }

    // The canvas shaders, and the shadow shaders with the scene's own
    // published under their names.
    void LoadShaders()
    {
        ASSERT_EQ(formats.count("mesh"), 1u);
        for (const char* name : CanvasShaderNames)
            Shader(name);
        std::vector<const char*> ids = {"Shader_shadow_buffer", "Shader_shadow_projection", "Shader_imposter_shadow"};
        for (const char* id : SceneShaders())
            ids.push_back(id);
        ASSERT_LE(ids.size(), static_cast<size_t>(TClusterShaders::MaxShaders));
        for (const char* id : ids)
            Published(id);
    }

    // A mesh of quads in the "mesh" format: per quad four corners and its
    // normal; texture coordinates are 0.
    TMeshData* QuadMesh(const char* name, const std::vector<std::array<TVector, 5>>& quads)
    {
        auto* mesh = static_cast<TDxMeshData*>(meshes->CreateMeshData(TName(name, 1)));
        mesh->SetVertexFormat(&formats["mesh"]);
        const int vertexCount = static_cast<int>(quads.size()) * 4;
        const TMeshSurface surface{0, 0, vertexCount, 0, static_cast<int>(quads.size()) * 2, nullptr};
        mesh->SetGeometry(vertexCount, static_cast<int>(quads.size()) * 6, &surface, 1);
        auto* vertices = static_cast<float*>(mesh->LockVertices());
        for (const auto& quad : quads)
        {
            for (int corner = 0; corner < 4; ++corner)
            {
                const float vertex[8] = {quad[corner].x, quad[corner].y, quad[corner].z, quad[4].x, quad[4].y,
                                         quad[4].z,      0.0f,           0.0f};
                vertices = std::copy(vertex, vertex + 8, vertices);
            }
        }
        mesh->UnlockVertices();
        auto* indices = static_cast<uint16_t*>(mesh->LockIndices());
        for (uint16_t q = 0; q < quads.size(); ++q)
        {
            const uint16_t base = static_cast<uint16_t>(q * 4);
            const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                      base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
            indices = std::copy(quad, quad + 6, indices);
        }
        mesh->UnlockIndices();
        return mesh;
    }

    // The box and the plane in the "Normal" queue of one render scene, the
    // cameras and the lights' manager.
    void BuildScene()
    {
        const float h = BoxHalf, t = BoxHeight, p = PlaneHalf;
        auto point = [](float x, float y, float z) { return TVector(x, y, z, 1.0f); };
        auto normal = [](float x, float y, float z) { return TVector(x, y, z, 0.0f); };
        TMeshData* boxData = QuadMesh(
            "MeshData_lit_box",
            {{point(-h, t, -h), point(h, t, -h), point(h, t, h), point(-h, t, h), normal(0, 1, 0)},
             {point(-h, 0, -h), point(h, 0, -h), point(h, 0, h), point(-h, 0, h), normal(0, -1, 0)},
             {point(-h, 0, -h), point(h, 0, -h), point(h, t, -h), point(-h, t, -h), normal(0, 0, -1)},
             {point(-h, 0, h), point(h, 0, h), point(h, t, h), point(-h, t, h), normal(0, 0, 1)},
             {point(-h, 0, -h), point(-h, 0, h), point(-h, t, h), point(-h, t, -h), normal(-1, 0, 0)},
             {point(h, 0, -h), point(h, 0, h), point(h, t, h), point(h, t, -h), normal(1, 0, 0)}});
        TMeshData* planeData = QuadMesh(
            "MeshData_lit_plane", {{point(-p, 0, -p), point(p, 0, -p), point(p, 0, p), point(-p, 0, p), normal(0, 1, 0)}});
        TBox boxBounds{};
        boxBounds.AddPoint(TVector(-h, 0.0f, -h));
        boxBounds.AddPoint(TVector(h, t, h));
        boxBounds.Update();
        TBox planeBounds{};
        planeBounds.AddPoint(TVector(-p, 0.0f, -p));
        planeBounds.AddPoint(TVector(p, 0.0f, p));
        planeBounds.Update();
        sceneMeshes[0] = std::make_unique<TLitSceneMesh>(boxData, boxBounds, 1);
        sceneMeshes[1] = std::make_unique<TLitSceneMesh>(planeData, planeBounds, 0);
        solid.name = TName("Normal", 1);
        solid.flags = TRenderQueue::FlagSceneDraw;
        scene.renderQueueCount = 1;
        scene.aRenderQueue[0] = &solid;
        for (int i = 0; i < 2; ++i)
        {
            meshNodes[i].AddObject(sceneMeshes[i].get());
            meshNodes[i].SetLocalTransform(TMatrix(1.0f), TName());
            sceneMeshes[i]->SetRenderQueue(&solid);
        }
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
            AttachSquareCamera(cameraNodes[i], camera);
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

    struct
    {
        TRenderTargetManager* targets;
        TCameraManager* cameras;
        TLightManager* lights;
        TRenderSceneManager* scenes;
        TShadowManager* shadow;
        TCanvasManager* canvas;
    } previousScene{};
    std::unique_ptr<TDxRenderTargetManager> targets;
    std::unique_ptr<TDxCanvasManager> canvas;
    // The box (0) and the plane (1).
    std::unique_ptr<TLitSceneMesh> sceneMeshes[2];
    TNode meshNodes[2];
    TRenderQueue solid;
    TRenderScene scene;
    TRenderSceneManager sceneManager;
    TLightManager lightManager;
    TLightSet activeSet;
    TNode lightNode;
    TLight light;
    TFixedCameraManager<2> cameras;
    TNode cameraNodes[2];
    TShadowManager shadow;
};
