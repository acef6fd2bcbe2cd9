#pragma once
// TRenderSceneManager: the manager "RenderScene". It owns the render queue
// (class type 58) and render scene (type 59) arrays that arrive in cluster
// images, the render-scene listeners, and the frame's twelve draw counters:
// the back end adds to the current counters as it draws; the manager system's
// render walk clears them before each manager's RenderManager and sums them
// into that manager's statistics, then stores the frame totals into both
// records.
//
// Drawing a queue walks its list and draws every object that passes the
// visibility test (by default the active camera's frustum), nearest first for
// sorted queues, and then flushes the mesh manager's instancing batches.

#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TRenderObject;
class TRenderSceneMethods;
class TShader;

// Nonzero when the object is to be drawn; data is the caller's.
using TVisibilityTest = int (*)(TRenderObject* object, void* data);

class TRenderSceneManager : public TManager
{
public:
    static constexpr int MaxMethods = 32;
    // At most this many objects of a sorted queue are drawn in one pass.
    static constexpr int MaxSortedObjects = 2048;
    // The squared distance of an object without a node.
    static constexpr float NoNodeDistance = 100000.0f;

    // Registers the queue and scene arrays with the cluster registry.
    TRenderSceneManager();
    ~TRenderSceneManager() override;

    // Interns the names the drawing sets as defines.
    static void InternNames();

    // Hands the draw counters to the manager system.
    int InitializeManager() override;
    // Empties the listener list and takes the counters back.
    void FinalizeManager() override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    // A scene whose queue count lies outside 0..16 is cut to the range with a
    // log line.
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    // Adds a listener once; a 33rd is fatal ("count too big").
    void AddMethod(TRenderSceneMethods* listener);
    int GetMethodCount() const { return methodCount; }

    int GetRenderQueueCount() const { return renderQueues.Count(); }
    TRenderQueue* GetRenderQueue(int index) { return &renderQueues[index]; }
    int GetRenderSceneCount() const { return renderScenes.Count(); }
    TRenderScene* GetRenderScene(int index) { return &renderScenes[index]; }

    // Draws one queue with the test (null: every object passes).
    void DrawQueue(TRenderQueue* queue, TShader* shader, TVisibilityTest test, void* testData);
    // The queue with the frustum test; "Feather blend" is drawn a second
    // time under the defines "DFeatherBlend" and "DAlphaBlend".
    void __DrawRenderQueue(TShader* shader, TRenderQueue* queue);
    // Activates the scene's light set, then draws its queues with flag 1 in
    // order.
    void DrawScene(TRenderScene* scene, TShader* shader);
    // The same with the caller's test, without the second pass.
    void DrawSceneTested(TRenderScene* scene, TShader* shader, TVisibilityTest test, void* testData);
    void DrawAllScenes(TShader* shader);
    void DrawAllScenesTested(TShader* shader, TVisibilityTest test, void* testData);

    // The default visibility test: the object's box under its node's world
    // matrix against the active camera's view-projection; every object
    // passes while no camera is active.
    static int FrustumTest(TRenderObject* object, void* data);

    // Vertices, faces and batches of static meshes; the same of dynamic
    // meshes; render-target switches; shader and constant changes; texture
    // changes.
    TManagerStatistics counters{};
    TManagerStatistics frameCounters{};

private:
    void _DrawSorted(TRenderQueue* queue, TShader* shader, TVisibilityTest test, void* testData);

    DArray<TRenderQueue, 0> renderQueues;
    DArray<TRenderScene, 0> renderScenes;
    int32_t methodCount = 0;
    TRenderSceneMethods* aMethod[MaxMethods] = {};
};

// The program's render scene manager.
extern TRenderSceneManager* g_RenderSceneManager;
