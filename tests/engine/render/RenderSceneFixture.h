#pragma once
// The scene fixture with drawing: a render scene manager, the recording mesh
// manager and a camera manager of the test's own, installed as the program's
// ones; render objects that journal their draws.
#include "RecordingBackEnd.h"
#include "SceneFixture.h"
#include "core/cluster/ClassNames.h"
#include "core/math/TBox.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/scene/TRenderObject.h"
#include "engine/render/scene/TRenderSceneManager.h"

#include <string>

// Journals "<label>.Render" and "<label>.RenderInstanced"; its box is the
// unit cube around the node unless a test changes it.
class TTestRenderObject : public TRenderObject
{
public:
    TTestRenderObject(TRenderJournal& journal, std::string label)
        : TRenderObject(TName("TTestRenderObject")), journal(journal), label(std::move(label))
    {
        box.AddPoint(TVector(-0.5f, -0.5f, -0.5f));
        box.AddPoint(TVector(0.5f, 0.5f, 0.5f));
        box.Update();
    }

    void Render(TShader* shader) override
    {
        (void)shader;
        journal.Add(label, "Render");
    }
    void RenderInstanced() override { journal.Add(label, "RenderInstanced"); }
    const TBox* GetBoundingBox() override { return &box; }

    TRenderJournal& journal;
    std::string label;
    TBox box{};
};

class RenderSceneTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        TRenderSceneManager::InternNames();
        ClassNames::InternClassNames();
        previousScenes = g_RenderSceneManager;
        scenes = TrackedNew<TRenderSceneManager>();
        g_RenderSceneManager = scenes;
        previousMeshes = g_MeshManager;
        meshes = TrackedNew<TRecordingMeshManager>(journal);
        g_MeshManager = meshes;
        previousCameras = g_CameraManager;
        cameras = TrackedNew<TCameraManager>();
        g_CameraManager = cameras;
    }
    void TearDown() override
    {
        g_CameraManager = previousCameras;
        TrackedDelete(cameras);
        g_MeshManager = previousMeshes;
        TrackedDelete(meshes);
        g_RenderSceneManager = previousScenes;
        TrackedDelete(scenes);
        SceneTest::TearDown();
    }

    // Looks down +z from the node's place with a 90-degree view from 1 to
    // 1,000 units, and makes the camera the active one.
    void ActivateCamera(TCamera& camera, TNode& node)
    {
        node.AddObject(&camera);
        camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 1000.0f);
        cameras->SetActiveCamera(&camera);
    }

    TRenderSceneManager* scenes = nullptr;
    TRecordingMeshManager* meshes = nullptr;
    TCameraManager* cameras = nullptr;

private:
    TRenderSceneManager* previousScenes = nullptr;
    TMeshManager* previousMeshes = nullptr;
    TCameraManager* previousCameras = nullptr;
};
