// Drawing queues and scenes.
#include "core/math/TBox.h"
#include "core/math/TMatrix.h"
#include "core/system/TSystemLog.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/scene/TLightSet.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/scene/TRenderObject.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/renderinterfaces/TRenderSceneMethods.h"
#include "engine/render/materials/TShader.h"
#include "engine/system/nodes/TNode.h"

#include <algorithm>

namespace {

// These names are made from hashes at compile time; InternNames holds the matching texts, so a
// text changed here must be changed there as well.
constexpr TName DefineValue{NameHash("1")};
constexpr TName FeatherBlend{NameHash("Feather blend")};
constexpr TName FeatherBlendDefine{NameHash("DFeatherBlend")};
constexpr TName AlphaBlendDefine{NameHash("DAlphaBlend")};

TCamera* ActiveCamera()
{
    return g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
}

struct TSortedObject
{
    float distance;
    TRenderObject* object;
};

void FlushInstancing()
{
    if (g_MeshManager)
    {
        g_MeshManager->FlushInstancing();
        return;
    }
    // The message is logged once per program run, since this is reached for every queue drawn
    // without a mesh manager.
    static bool logged = false;
    if (!logged)
        LOG_PRINT("TRenderSceneManager::DrawQueue(): ", "no mesh manager; instancing is not flushed");
    logged = true;
}

} // namespace

int TRenderSceneManager::FrustumTest(TRenderObject* object, void* data)
{
    (void)data;
    // Overlays of a level without a camera are drawn before any camera
    // became active: nothing can be culled then.
    const TCamera* camera = ActiveCamera();
    if (!camera)
        return 1;
    const TBox* box = object->GetBoundingBox();
    if (!box)
        return 1;
    // An object without a node has no world matrix, so its box is tested as if it were already in
    // world space.
    static const TMatrix identity(1.0f);
    const TMatrix& world = object->pNode ? object->pNode->worldMatrix : identity;
    return TBox::IsInFrustum(*box, world, camera->viewProjection) != 0;
}

void TRenderSceneManager::_DrawSorted(TRenderQueue* queue, TShader* shader, TVisibilityTest test, void* testData)
{
    // Without an active camera distances are measured from the origin.
    const TCamera* camera = ActiveCamera();
    // Row 3 of the camera's world matrix holds its position, matching elements 12 to 14 read from
    // the node matrices below.
    const TVector eye = camera ? camera->world.GetRow(3) : TVector{};

    TSortedObject sorted[MaxSortedObjects];
    int count = 0;
    // The limit counts objects that passed the test, not those visited. Once 2048 are collected
    // the rest of the list is left out of this pass, however near those objects are.
    for (TRenderObject* object = queue->lObject.pFirst; object && count < MaxSortedObjects; object = object->pNext)
    {
        if (test && !test(object, testData))
            continue;
        // As a squared distance, 100000 corresponds to about 316 units, so an object without a
        // node is drawn after those nearer than that and before those farther away.
        float distance = NoNodeDistance;
        if (object->pNode)
        {
            const float* position = &object->pNode->worldMatrix.m[12];
            const float dx = position[0] - eye.x, dy = position[1] - eye.y, dz = position[2] - eye.z;
            // The square root is not needed for ordering. From an eye at (1, 0, 0), an object at
            // (4, 4, 0) gets 9 + 16 = 25.
            distance = dx * dx + dy * dy + dz * dz;
        }
        sorted[count++] = TSortedObject{distance, object};
    }
    // Objects at equal distances, such as all those without a node, may come out in any order.
    std::sort(sorted, sorted + count,
              [](const TSortedObject& a, const TSortedObject& b) { return a.distance < b.distance; });
    // Drawing runs from the sorted array rather than the list, so relinking during Render does not
    // change which objects are visited.
    for (int i = 0; i < count; ++i)
        sorted[i].object->Render(shader);
}

void TRenderSceneManager::DrawQueue(TRenderQueue* queue, TShader* shader, TVisibilityTest test, void* testData)
{
    if (!queue)
        return;
    // One copy of the flags serves the whole call, so begin and end notices, and setting and
    // removing the define, stay paired even if the queue's flags change while it draws.
    const uint32_t flags = queue->flags;
    if (flags & TRenderQueue::FlagNotify)
    {
        for (int i = 0; i < methodCount; ++i)
            aMethod[i]->OnRenderQueueBegin(queue);
    }
    if (flags & TRenderQueue::FlagDefine)
        shader->SetDefine(queue->define, DefineValue);

    if (flags & TRenderQueue::FlagSorted)
        _DrawSorted(queue, shader, test, testData);
    else
    {
        // The next object is taken first: an object may leave the queue while
        // it draws.
        TRenderObject* next = nullptr;
        for (TRenderObject* object = queue->lObject.pFirst; object; object = next)
        {
            next = object->pNext;
            if (!test || test(object, testData))
                object->Render(shader);
        }
    }
    // Flushed before the define is removed and the end notice is sent, so instances batched by
    // this queue are still drawn under its define.
    FlushInstancing();

    if (flags & TRenderQueue::FlagDefine)
        shader->RemoveDefine(queue->define);
    if (flags & TRenderQueue::FlagNotify)
    {
        for (int i = 0; i < methodCount; ++i)
            aMethod[i]->OnRenderQueueEnd(queue);
    }
}

void TRenderSceneManager::__DrawRenderQueue(TShader* shader, TRenderQueue* queue)
{
    DrawQueue(queue, shader, FrustumTest, nullptr);
    if (!queue || queue->name != FeatherBlend)
        return;
    shader->SetDefine(FeatherBlendDefine, DefineValue);
    shader->SetDefine(AlphaBlendDefine, DefineValue);
    // The second pass is a full DrawQueue call: the visibility tests run again, and listeners of a
    // notifying queue hear a second begin and end.
    DrawQueue(queue, shader, FrustumTest, nullptr);
    shader->RemoveDefine(FeatherBlendDefine);
    shader->RemoveDefine(AlphaBlendDefine);
}

void TRenderSceneManager::DrawScene(TRenderScene* scene, TShader* shader)
{
    // Activated before any queue so that the whole scene is drawn with the set's lights counted.
    // The set stays active afterwards; a scene without one keeps whatever sets are active.
    if (scene->pLightSet)
        TLightSet::Activate(scene->pLightSet);
    const int count = scene->QueueCount();
    for (int i = 0; i < count; ++i)
    {
        TRenderQueue* queue = scene->aRenderQueue[i];
        if (queue && (queue->flags & TRenderQueue::FlagSceneDraw))
            __DrawRenderQueue(shader, queue);
    }
}

void TRenderSceneManager::DrawSceneTested(TRenderScene* scene, TShader* shader, TVisibilityTest test,
                                          void* testData)
{
    if (scene->pLightSet)
        TLightSet::Activate(scene->pLightSet);
    const int count = scene->QueueCount();
    for (int i = 0; i < count; ++i)
    {
        TRenderQueue* queue = scene->aRenderQueue[i];
        // Calls DrawQueue directly, so the caller's test replaces the frustum test entirely, and a
        // null test lets every object through.
        if (queue && (queue->flags & TRenderQueue::FlagSceneDraw))
            DrawQueue(queue, shader, test, testData);
    }
}

void TRenderSceneManager::DrawAllScenes(TShader* shader)
{
    // Scenes are drawn in array order and each may activate its own light set, so an exclusive set
    // of a later scene displaces those of the earlier ones.
    for (int i = 0; i < renderScenes.Count(); ++i)
        DrawScene(&renderScenes[i], shader);
}

void TRenderSceneManager::DrawAllScenesTested(TShader* shader, TVisibilityTest test, void* testData)
{
    for (int i = 0; i < renderScenes.Count(); ++i)
        DrawSceneTested(&renderScenes[i], shader, test, testData);
}
