#pragma once
// The shadow manager's fixture: over the deferred renderer's fixture, a
// shadow manager of the test's own held as the program's, the three shadow
// shaders, a timer on a counter the test moves, a camera manager with two
// cameras (camera 0, the spare camera, is also the active one unless a test
// chooses camera 1) and a scene of shadow-casting objects. The deferred
// renderer's targets are published, so shadows may be enabled.
#include "DeferredFixture.h"
#include "TestCameras.h"
#include "core/system/TTimer.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/scene/TLightSet.h"
#include "engine/render/shadows/TShadowManager.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

// A test object that casts shadows.
class TCasterObject : public TTestRenderObject
{
public:
    using TTestRenderObject::TTestRenderObject;
    int CastsShadow() override { return 1; }
};

inline int64_t s_ShadowClock = 0;

class ShadowTest : public DeferredTest
{
protected:
    void SetUp() override
    {
        DeferredTest::SetUp();
        Intern({"Buffer", "Projection", "ImposterShadow", "Caster", "Shadow RT", "Shadow BB", "Shadow Mask 0",
                "Shadow Mask 1", "Directional shadow projection"});
        for (int i = 0; i < 4; ++i)
            Intern({("Directional shadow buffer (split " + std::to_string(i) + ")").c_str()});
        shaderArray.shaders.reserve(16);
        AddShaders();
        buffer = &AddShader("Shader_shadow_buffer", "Buffer");
        projection = &AddShader("Shader_shadow_projection", "Projection");
        imposterShadow = &AddShader("Shader_imposter_shadow", "ImposterShadow");
        AddScene(false);
        deferred.CreateResources();
        deferred.BeginFrame();

        previousShadow = g_ShadowManager;
        g_ShadowManager = &shadow;
        shadow.mapWidth = 512.0f;
        shadow.mapHeight = 512.0f;
        s_ShadowClock = 0;
        previousTimer = g_Timer;
        g_Timer = &timer;
        timer.Update();
        previousCameras = g_CameraManager;
        g_CameraManager = &cameraManager;
        for (int i = 0; i < 2; ++i)
            AttachSquareCamera(cameraNodes[i], cameraManager.cameras[i]);
        cameraNodes[0].SetLocalTransform(Translation(0.0f, 5.0f, -20.0f), TName());
        cameraNodes[1].SetLocalTransform(Translation(0.0f, 5.0f, -20.0f), TName());
        cameraManager.SetActiveCamera(&cameraManager.cameras[0]);
        lights.reserve(16);
        activeSet.flags = TLightSet::FlagActive;
        journal.Clear();
    }
    void TearDown() override
    {
        for (auto& object : objects)
            object->SetRenderQueue(nullptr);
        shadow._ReleaseTargets();
        // The variables' handlers reach no manager while they are reset.
        g_ShadowManager = nullptr;
        ResetVariable("shadow.enable", TVariableValue::Int(1));
        ResetVariable("shadow.map.size", TVariableValue::Float4(512.0f, 512.0f, 0.0f, 1.0f));
        ResetVariable("shadow.distance.factor", TVariableValue::Float(1.0f));
        ResetVariable("shadow.map.splits", TVariableValue::Int(0));
        ResetVariable("shadow.map.splitweight", TVariableValue::Float(0.8f));
        g_ShadowManager = previousShadow;
        g_CameraManager = previousCameras;
        g_Timer = previousTimer;
        for (TCamera& camera : cameraManager.cameras)
            camera.pNode = nullptr;
        DeferredTest::TearDown();
    }

    void ResetVariable(const char* name, const TVariableValue& value)
    {
        if (TVariable* variable = Variable(name))
            variable->SetValue(value);
    }

    // A shadow-casting object in "Solid" at the place.
    TCasterObject& AddCaster(float x, float y, float z, const char* label = "Caster")
    {
        nodes.emplace_back();
        nodes.back().SetLocalTransform(Translation(x, y, z), TName());
        objects.push_back(std::make_unique<TCasterObject>(journal, label));
        nodes.back().AddObject(objects.back().get());
        objects.back()->SetRenderQueue(&solid);
        return *objects.back();
    }
    // A light of the kind at the place, looking along the matrix's third row.
    TLight& AddLight(int32_t kind, const TMatrix& place)
    {
        nodes.emplace_back();
        nodes.back().SetLocalTransform(place, TName());
        lights.emplace_back();
        TLight& light = lights.back();
        light.kind = kind;
        light.castsShadow = 1;
        light.pNode = &nodes.back();
        light.pLightSet = &activeSet;
        light.cone[0] = 0.01f;
        return light;
    }
    // Looking along +z from the point.
    static TMatrix At(float x, float y, float z) { return Translation(x, y, z); }
    // Looking straight down from the point.
    static TMatrix DownFrom(float x, float y, float z)
    {
        TMatrix m(1.0f);
        m.SetRow(1, TVector(0.0f, 0.0f, 1.0f, 0.0f));
        m.SetRow(2, TVector(0.0f, -1.0f, 0.0f, 0.0f));
        m.SetRow(3, TVector(x, y, z, 1.0f));
        return m;
    }
    void PublishLights()
    {
        lightManager->SetArray(TLight::TypeId, lights.data(), static_cast<int32_t>(lights.size()));
    }
    // One frame of shadows; the journal holds it alone, without the device's
    // size and state questions.
    std::vector<std::string> Frame()
    {
        journal.Clear();
        shadow.RenderShadows();
        std::vector<std::string> calls;
        for (const std::string& call : journal.calls)
        {
            if (call.rfind("Device.Get", 0) != 0 && call.rfind("Device.IsInitialized", 0) != 0)
                calls.push_back(call);
        }
        return calls;
    }
    static void AdvanceClock(double seconds) { s_ShadowClock += static_cast<int64_t>(seconds * 1e9); }

    TShadowManager shadow;
    TTimer timer{[] { return s_ShadowClock; }};
    TFixedCameraManager<2> cameraManager;
    TNode cameraNodes[2];
    TRecordingShader* buffer = nullptr;
    TRecordingShader* projection = nullptr;
    TRecordingShader* imposterShadow = nullptr;
    TLightSet activeSet;
    std::deque<TNode> nodes;
    std::vector<TLight> lights;
    std::vector<std::unique_ptr<TCasterObject>> objects;

private:
    TShadowManager* previousShadow = nullptr;
    TTimer* previousTimer = nullptr;
    TCameraManager* previousCameras = nullptr;
};
