// Directional shadows over 10,000 shadow-casting render objects on counting
// stand-ins of the device, targets and canvas: frames from a still camera,
// which reuse every split's caster list, against frames after a camera jump,
// which walk the whole scene for every split, in the same run.
#include "core/cluster/TClassDescription.h"
#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterHandle.h"
#include "core/math/TBox.h"
#include "core/math/TMatrix.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/scene/TLightManager.h"
#include "engine/render/scene/TLightSet.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/scene/TRenderObject.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/render/renderers/TRenderTarget.h"
#include "engine/render/renderers/TRenderTargetManager.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/shadows/TShadowManager.h"
#include "engine/system/nodes/TNode.h"
#include "tests/support/FixedClusterArray.h"
#include "tests/support/TestCameras.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int ObjectCount = 10000;
// The shader description and the handles made for the shader names both carry this number, so they
// have to share the constant.
constexpr uint16_t ShaderType = 901;

class TCountingCaster : public TRenderObject
{
public:
    TCountingCaster() : TRenderObject(TName("TCountingCaster", 0))
    {
        box.AddPoint(TVector(-0.5f, -0.5f, -0.5f));
        box.AddPoint(TVector(0.5f, 0.5f, 0.5f));
        box.Update();
    }
    // Counting replaces drawing, so the measured time is the shadow manager's own work on the
    // casters rather than that of a real draw.
    void Render(TShader* shader) override
    {
        (void)shader;
        ++draws;
    }
    void RenderInstanced() override {}
    const TBox* GetBoundingBox() override { return &box; }
    int CastsShadow() override { return 1; }

    TBox box{};
    int64_t draws = 0;
};

class TIdleMeshManager : public TMeshManager
{
public:
    void FlushInstancing() override {}
};

class TBenchTarget : public TRenderTarget
{
public:
    TTexture* GetTexture() override { return nullptr; }
    // Reports success only when a depth stencil comes with the call, while ActivateMultiple
    // reports 0 for any targets.
    int Activate(TRenderTarget* depthStencil) override { return depthStencil ? 1 : 0; }
    int ActivateMultiple(TRenderTarget*, TRenderTarget*, TRenderTarget*, TRenderTarget*) override { return 0; }
    // Does nothing because TBenchTargetManager owns the target; deleting it here would free it a
    // second time when the manager's list goes.
    void ReleaseReference() override {}
};

class TBenchTargetManager : public TRenderTargetManager
{
public:
    // All arguments are ignored, so asking twice under one name gives two targets. Growing the
    // vector moves the owning pointers but not the targets, so a returned pointer stays valid
    // until this manager is destroyed.
    TRenderTarget* CreateRenderTarget(TName, int, int, int, int32_t, int, int) override
    {
        made.push_back(std::make_unique<TBenchTarget>());
        return made.back().get();
    }
    std::vector<std::unique_ptr<TBenchTarget>> made;
};

class TBenchDevice : public TDeviceManager
{
public:
    int BeginScene() override { return 0; }
    int EndScene() override { return 0; }
    int Clear(int, const uint32_t*, float, int) override { return 0; }
    int GetWidth() override { return 1280; }
    int GetHeight() override { return 800; }
    int IsInitialized() override { return 1; }
};

class TBenchCanvas : public TCanvasManager
{
public:
    void SetApertureSize(float, float, int) override {}
    void ResetAperture() override {}
    void DrawFullScreenQuad(TShader*, const TColor&) override { ++quads; }
    int64_t quads = 0;
};

// The local static is built on the first call and outlives each scene, so the shader array and the
// cluster registration refer to the same description.
TClassDescription& ShaderDescription()
{
    static TClassDescription description("TBenchShader", ShaderType, sizeof(TShader), nullptr, 0, {});
    return description;
}

struct TShadowScene
{
    TShadowScene() : nodes(new TNode[ObjectCount]), objects(new TCountingCaster[ObjectCount])
    {
        // Saved before the first global is overwritten. The values fill the struct by position, so
        // their order must match the fields of previous.
        previous = {g_Cluster, g_MeshManager, g_RenderTargetManager, g_DeviceManager, g_CanvasManager, g_CameraManager};
        cluster = std::make_unique<TCluster>();
        g_Cluster = cluster.get();
        // The shader array is added before the type table is built, so that it is already
        // registered at that point.
        g_Cluster->AddManager(&shaderArray, &ShaderDescription());
        g_Cluster->__BuildTypeTable();
        const char* ids[3] = {"Shader_shadow_buffer", "Shader_shadow_projection", "Shader_imposter_shadow"};
        // The loop index becomes the handle's index into the three-element shaderArray: the second
        // name gets Make(901, 1). A fourth name would also need a larger array.
        for (uint32_t i = 0; i < 3; ++i)
            g_Cluster->AddUserId(TName(ids[i]), TClusterHandle::Make(ShaderType, i));
        g_MeshManager = &meshes;
        g_RenderTargetManager = &targets;
        g_DeviceManager = &device;
        g_CanvasManager = &canvas;
        g_CameraManager = &cameras;

        // A field of boxes 200 x 200 units in front of the camera.
        std::mt19937 generator(1);
        // Seed 1 restarts the same number sequence for each scene, so both benchmarks in a run see
        // the same field. x falls in -100..100 and z in 0..250.
        std::uniform_real_distribution<float> across(-100.0f, 100.0f);
        std::uniform_real_distribution<float> ahead(0.0f, 250.0f);
        for (int i = 0; i < ObjectCount; ++i)
        {
            // No parent is attached here that could pass its state down, so the parent flag is set
            // by hand beside the node's own.
            nodes[i].flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
            nodes[i].SetLocalTransform(Place(across(generator), 0.0f, ahead(generator)), TName());
            objects[i].pNode = &nodes[i];
            objects[i].SetRenderQueue(&queue);
        }
        // The count and the filled slots go together: one queue, in slot 0, holds all 10,000
        // objects.
        scene.renderQueueCount = 1;
        scene.aRenderQueue[0] = &queue;
        g_RenderSceneManager->SetArray(TRenderScene::TypeId, &scene, 1);

        set.flags = TLightSet::FlagActive;
        lightNode.flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
        // Turns the light so that row 2 points straight down. Row 1 becomes (0, 0, 1) to keep the
        // rows perpendicular and the handedness unchanged: (1, 0, 0) x (0, 0, 1) = (0, -1, 0). Row
        // 3 puts the light at height 200 and z = 100.
        TMatrix down(1.0f);
        down.SetRow(1, TVector(0.0f, 0.0f, 1.0f, 0.0f));
        down.SetRow(2, TVector(0.0f, -1.0f, 0.0f, 0.0f));
        down.SetRow(3, TVector(0.0f, 200.0f, 100.0f, 1.0f));
        lightNode.SetLocalTransform(down, TName());
        light.kind = TLight::KindDirectional;
        light.castsShadow = 1;
        light.pNode = &lightNode;
        light.pLightSet = &set;
        // With four splits, a frame that rebuilds every caster list visits 4 x 10,000 = 40,000
        // objects.
        light.splitCount = 4;
        g_LightManager->SetArray(TLight::TypeId, &light, 1);

        for (int i = 0; i < 2; ++i)
        {
            TCamera& camera = cameras.cameras[i];
            cameraNodes[i].flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
            camera.pNode = &cameraNodes[i];
            camera.nearClip = 1.0f;
            camera.farClip = 1000.0f;
            camera.horizontalAngle = 90.0f;
            camera.verticalAngle = 60.0f;
            // Built from the same angles and clip distances as the fields above; change them
            // together or the camera contradicts itself.
            camera.projection = TCamera::Perspective(90.0f, 60.0f, 1.0f, 1000.0f);
        }
        MoveCamera(0.0f);
        g_ShadowManager->enabled = 1;
    }
    ~TShadowScene()
    {
        // Comes first, while the targets handed out by this scene's target manager still exist.
        g_ShadowManager->_ReleaseTargets();
        g_ShadowManager->OnClusterUnload();
        g_ShadowManager->OnClusterLoad();
        // The light and render scene managers outlive this scene, so they must drop their pointers
        // to its members before those are destroyed.
        g_LightManager->SetArray(TLight::TypeId, nullptr, 0);
        g_RenderSceneManager->SetArray(TRenderScene::TypeId, nullptr, 0);
        // Members are destroyed in reverse order of declaration, so the queue goes before the
        // objects. Each object leaves it here, while both are alive.
        for (int i = 0; i < ObjectCount; ++i)
            objects[i].SetRenderQueue(nullptr);
        // The camera nodes are declared after the cameras and so are destroyed before them;
        // clearing the pointers keeps the cameras from referring to dead nodes.
        for (TCamera& camera : cameras.cameras)
            camera.pNode = nullptr;
        // Restored last, so that the teardown calls above still run with this scene's managers
        // installed.
        g_Cluster = previous.cluster;
        g_MeshManager = previous.meshes;
        g_RenderTargetManager = previous.targets;
        g_DeviceManager = previous.device;
        g_CanvasManager = previous.canvas;
        g_CameraManager = previous.cameras;
    }

    static TMatrix Place(float x, float y, float z)
    {
        // Starts from the identity and keeps the translation in row 3, the layout the light's
        // matrix uses too.
        TMatrix m(1.0f);
        m.SetRow(3, TVector(x, y, z, 1.0f));
        return m;
    }
    // Camera 1, the viewer, stands at x along the field's front edge.
    void MoveCamera(float x)
    {
        cameraNodes[1].SetLocalTransform(Place(x, 10.0f, -10.0f), TName());
        cameras.SetActiveCamera(&cameras.cameras[1]);
    }

    struct
    {
        TCluster* cluster;
        TMeshManager* meshes;
        TRenderTargetManager* targets;
        TDeviceManager* device;
        TCanvasManager* canvas;
        TCameraManager* cameras;
    } previous{};
    std::unique_ptr<TCluster> cluster;
    TFixedClusterArray<TShader, 3> shaderArray{ShaderDescription()};
    TIdleMeshManager meshes;
    TBenchTargetManager targets;
    TBenchDevice device;
    TBenchCanvas canvas;
    TFixedCameraManager<2> cameras;
    TNode cameraNodes[2];
    std::unique_ptr<TNode[]> nodes;
    std::unique_ptr<TCountingCaster[]> objects;
    TRenderQueue queue;
    TRenderScene scene;
    TLightSet set;
    TNode lightNode;
    TLight light;
};

// Lists reused: the camera stands still.
void BM_DirectionalShadowStillCamera(benchmark::State& state)
{
    TShadowScene scene;
    // One untimed frame builds the caster lists. The gather count is read after it, so the first
    // build does not trip the check below.
    g_ShadowManager->RenderShadows();
    const int gathers = g_ShadowManager->splitGathers;
    for (auto _ : state)
        g_ShadowManager->RenderShadows();
    // Any gather during the timed loop means the lists were not reused, and the timing would then
    // measure something else.
    if (g_ShadowManager->splitGathers != gathers)
        state.SkipWithError("a still camera rebuilt its caster lists");
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_DirectionalShadowStillCamera)->Unit(benchmark::kMicrosecond);

// The baseline: the camera jumps two units every frame, so every split walks
// the whole scene again.
void BM_DirectionalShadowCameraJump(benchmark::State& state)
{
    TShadowScene scene;
    float x = 0.0f;
    for (auto _ : state)
    {
        // Goes 0, 1, -1, 1 and so on: the first move is one unit and later ones two. Swinging
        // about the centre keeps the view nearly the same, so the load does not drift with the
        // iteration count.
        x = x > 0.0f ? -1.0f : 1.0f;
        scene.MoveCamera(x);
        g_ShadowManager->RenderShadows();
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_DirectionalShadowCameraJump)->Unit(benchmark::kMicrosecond);

} // namespace
