#pragma once
// The lens-flare fixture: the frame fixture with a device whose occlusion
// queries answer a pixel count the test sets, a canvas that hands out the
// three blend shaders by kind and journals the test squares, a recording
// dynamic mesh manager, the "OcclusionQuery" shader, a camera at the origin
// looking down +z, a frame timer stepped by hand and a fresh flare manager
// over flares that the test places.
#include "engine/render/FrameFixture.h"
#include "engine/render/TRecordingDeviceManager.h"
#include "engine/render/device/TRenderQuery.h"
#include "qfx/TRecordingDynamicMesh.h"
#include "core/system/TTimer.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "qgame/effects/TLensFlare.h"
#include "qgame/effects/TLensFlareManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <vector>

// An occlusion query that answers the device's pixel count once issued.
class TFlareQuery : public TRenderQuery
{
public:
    explicit TFlareQuery(const uint32_t& pixels) : pixels(pixels) {}
    int GetState() override { return state; }
    int NeedsBegin() override { return 1; }
    int IsCreated() override { return 1; }
    int Begin() override
    {
        state = StateBegun;
        return 0;
    }
    int End() override
    {
        state = StateIssued;
        ++issued;
        return 0;
    }
    int GetDataSize() override { return 4; }
    int GetData(void* data, int size, int flush) override
    {
        (void)flush;
        if (state != StateIssued || size < 4)
            return 1;
        memcpy(data, &pixels, 4);
        state = StateIdle;
        return 0;
    }

    const uint32_t& pixels;
    int state = StateIdle;
    int issued = 0;
};

class TFlareDevice : public TRecordingDeviceManager
{
public:
    using TRecordingDeviceManager::TRecordingDeviceManager;
    TRenderQuery* CreateRenderQuery(int type, int begin) override
    {
        journal.Add("Device", "CreateRenderQuery", type, begin);
        queries.push_back(std::make_unique<TFlareQuery>(pixels));
        ++live;
        return queries.back().get();
    }
    void DeleteRenderQuery(TRenderQuery* query) override
    {
        journal.Add("Device", "DeleteRenderQuery", query);
        --live;
    }

    // Many pixels: whatever the square's area, fully visible.
    uint32_t pixels = 1u << 30;
    int live = 0;
    std::vector<std::unique_ptr<TFlareQuery>> queries;
};

class TFlareCanvas : public TFrameCanvas
{
public:
    using TFrameCanvas::TFrameCanvas;
    TShader* GetShader(int kind) override
    {
        auto found = kinds.find(kind);
        return found == kinds.end() ? nullptr : found->second;
    }
    void DrawTexturedVertices(int count, const TCanvasVertex* vertices, TShader* shader) override
    {
        journal.Add("Canvas", "DrawTexturedVertices", count, shader ? shader->name.asChar() : "null");
        squares.emplace_back(vertices, vertices + count);
    }

    std::map<int, TShader*> kinds;
    std::vector<std::vector<TCanvasVertex>> squares;
};

class LensFlareTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        previousDevice = g_DeviceManager;
        g_DeviceManager = &flareDevice;
        previousCanvas = g_CanvasManager;
        g_CanvasManager = &flareCanvas;
        previousMeshes = g_DynamicMeshManager;
        g_DynamicMeshManager = &dynamicMeshes;
        previousTimer = g_Timer;
        g_Timer = &timer;
        // Fills the timer's smoothing history, so that every frame is 1/60 s.
        for (int i = 0; i < TTimer::SmoothingFrames; ++i)
            StepTimer();

        occlusion = &AddShader("OcclusionQuery", "occlusion");
        flareCanvas.kinds[8] = &AddShader("Shader_test_kind8", "kind8");
        flareCanvas.kinds[10] = &AddShader("Shader_test_kind10", "kind10");
        flareCanvas.kinds[11] = &AddShader("Shader_test_kind11", "kind11");
        ownTexture.name = TName("own");
        for (auto& [kind, shader] : flareCanvas.kinds)
            shader->SetTexture(0, &ownTexture);

        cameraNode.name = TName("camera");
        ActivateCamera(camera, cameraNode);
        cameraNode.worldMatrix = TMatrix(1.0f);
        camera.UpdateMatrices();

        manager = TrackedNew<TLensFlareManager>();
        TLensFlareManager::GetEnableVariable().SetInt(1);
    }
    void TearDown() override
    {
        TLensFlareManager::GetEnableVariable().SetInt(1);
        TrackedDelete(manager);
        g_Timer = previousTimer;
        g_DynamicMeshManager = previousMeshes;
        g_CanvasManager = previousCanvas;
        g_DeviceManager = previousDevice;
        FrameTest::TearDown();
    }

    static int64_t Clock() { return s_Now; }
    void StepTimer()
    {
        s_Now += 1000000000 / 60;
        timer.Update();
    }

    // A flare of test size 0 on an enabled node at the point, facing back
    // at the camera (its axis 2 along -z).
    TLensFlare& AddFlare(const TVector& at, float testSize = 0.0f)
    {
        TNode& node = nodes.emplace_back();
        TMatrix world(1.0f);
        world.m[8] = 0.0f;
        world.m[10] = -1.0f;
        world.m[12] = at.x;
        world.m[13] = at.y;
        world.m[14] = at.z;
        node.worldMatrix = world;
        node.flags |= TNode::FlagEnabled | TNode::FlagParentEnabled;
        TLensFlare& flare = flares.emplace_back();
        flare.pNode = &node;
        flare.testSize = testSize;
        return flare;
    }

    // Hands the flares to the manager as a loaded array would.
    void Load()
    {
        manager->SetArray(TLensFlare::TypeId, flares.empty() ? nullptr : &flares[0],
                          static_cast<int32_t>(flares.size()));
        manager->OnClusterLoad();
    }

    void Frame()
    {
        StepTimer();
        manager->RenderManager();
    }

    TRecordingDynamicMesh& Mesh() { return *dynamicMeshes.meshes.at(0); }

    static inline int64_t s_Now = 0;
    TFlareDevice flareDevice{journal};
    TFlareCanvas flareCanvas{journal};
    TRecordingDynamicMeshManager dynamicMeshes{journal};
    TTimer timer{&Clock};
    TRecordingShader* occlusion = nullptr;
    TRecordingTexture ownTexture{"own"};
    TNode cameraNode;
    TCamera camera;
    std::deque<TNode> nodes;
    // Flares lie in one array, as in an image.
    std::vector<TLensFlare> flares;
    TLensFlareManager* manager = nullptr;

private:
    TDeviceManager* previousDevice = nullptr;
    TCanvasManager* previousCanvas = nullptr;
    TDynamicMeshManager* previousMeshes = nullptr;
    TTimer* previousTimer = nullptr;
};
