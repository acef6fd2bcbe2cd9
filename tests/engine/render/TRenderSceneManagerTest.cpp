/*
 * Checks how the scene manager draws queues and scenes, by comparing the journal that shaders,
 * objects and listeners write to with an expected list of calls. DrawQueue filters objects through
 * a callback, sorts them if the queue asks for it, and ends with one instancing flush.
 * __DrawRenderQueue adds the camera test and the second feather pass, and DrawScene runs it over a
 * scene's queues. Further tests cover the listener limit, loading through a cluster image and the
 * frame counters. Most tests link their objects first and clear the journal just before the draw
 * under test.
 */
#include "engine/render/scene/TRenderSceneManager.h"

#include "FatalMatcher.h"
#include "RenderSceneFixture.h"
#include "core/stream/TMemoryStream.h"
#include "engine/render/scene/TLightSet.h"
#include "engine/renderinterfaces/TRenderSceneMethods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Notes both notifications in the shared journal as label, event and queue name, for example
// "First.Begin(Water)", so the order between listeners and objects can be compared.
class TRecordingSceneListener : public TRenderSceneMethods
{
public:
    TRecordingSceneListener(TRenderJournal& journal, const char* label) : journal(journal), label(label) {}
    void OnRenderQueueBegin(TRenderQueue* queue) override { journal.Add(label, "Begin", queue->name.asChar()); }
    void OnRenderQueueEnd(TRenderQueue* queue) override { journal.Add(label, "End", queue->name.asChar()); }

    // Held by reference, so the journal has to outlive the listener.
    TRenderJournal& journal;
    std::string label;
};

// Lets each object through, so what is drawn depends on the queue alone.
int EveryObject(TRenderObject* object, void* data)
{
    (void)object, (void)data;
    return 1;
}

// Passes the objects whose label the data names.
int OnlyNamed(TRenderObject* object, void* data)
{
    // The data has to point to a std::string and the object has to be a TTestRenderObject; neither
    // cast is checked at run time.
    return static_cast<TTestRenderObject*>(object)->label == *static_cast<std::string*>(data);
}

class TRenderSceneManagerTest : public RenderSceneTest
{
protected:
    // An object on a node at (x, y, z), linked into the queue.
    TTestRenderObject& Place(TRenderQueue& queue, const std::string& label, float x, float y, float z)
    {
        nodes.emplace_back();
        nodes.back().SetLocalTransform(Translation(x, y, z), TName());
        objects.push_back(std::make_unique<TTestRenderObject>(journal, label));
        // The object joins its node before it gets the queue, so SetRenderQueue links it through
        // the enabled node.
        nodes.back().AddObject(objects.back().get());
        objects.back()->SetRenderQueue(&queue);
        return *objects.back();
    }
    // The queue is returned by value and its objects keep its address, so link objects only after
    // the result has been stored in its final variable.
    TRenderQueue MakeQueue(const char* queueName, uint32_t flags, const char* define = "")
    {
        TRenderQueue queue;
        queue.name = TName(queueName);
        queue.define = TName(define);
        queue.flags = flags;
        return queue;
    }

    // A deque keeps earlier elements at their addresses when it grows at the end. A vector could
    // move the nodes while objects are attached to them.
    std::deque<TNode> nodes;
    // The list links point at the objects themselves, so each is allocated separately and stays
    // put when this vector grows. Being declared after the nodes, the objects are destroyed before
    // them.
    std::vector<std::unique_ptr<TTestRenderObject>> objects;
};

TEST_F(TRenderSceneManagerTest, TheProgramsManagerIsRegisteredAsRenderScene)
{
    // Looks in previousSystem, not at the manager the other tests use, to check the one the
    // program registered itself.
    TManager* registered = previousSystem->FindManager(TName("RenderScene"));
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->implementationName, TName("RenderScene"));
    EXPECT_EQ(TRenderQueue::GetDescription().GetTypeId(), 58);
    EXPECT_EQ(TRenderScene::GetDescription().GetTypeId(), 59);
}

TEST_F(TRenderSceneManagerTest, ListenersHearOfNotifyingQueuesAndDefinesFrameTheDraw)
{
    TRecordingShader shader(journal, "Shader");
    TRecordingSceneListener first(journal, "First"), second(journal, "Second");
    scenes->AddMethod(&first);
    scenes->AddMethod(&second);
    // Adding a listener that is already there changes nothing: the count stays 2, and each
    // listener is called once per event below.
    scenes->AddMethod(&first);
    EXPECT_EQ(scenes->GetMethodCount(), 2);

    // Each case uses the same queue name and define, so the flags alone decide the calls. With
    // flags 0 the define "DWater" is set on the queue yet never reaches the shader.
    struct Case
    {
        uint32_t flags;
        Calls calls;
    };
    const Case cases[] = {
        {0, {"a.Render", "Mesh.FlushInstancing"}},
        {TRenderQueue::FlagNotify,
         {"First.Begin(Water)", "Second.Begin(Water)", "a.Render", "Mesh.FlushInstancing", "First.End(Water)",
          "Second.End(Water)"}},
        {TRenderQueue::FlagDefine,
         {"Shader.SetDefine(DWater,1)", "a.Render", "Mesh.FlushInstancing", "Shader.RemoveDefine(DWater)"}},
    };
    for (const Case& c : cases)
    {
        TRenderQueue queue = MakeQueue("Water", c.flags, "DWater");
        TTestRenderObject object(journal, "a");
        object.SetRenderQueue(&queue);
        journal.Clear();
        scenes->DrawQueue(&queue, &shader, EveryObject, nullptr);
        EXPECT_EQ(journal.calls, c.calls) << "flags " << c.flags;
        // A define set for the draw must be gone afterwards, or it would leak into whatever is
        // drawn next with this shader.
        EXPECT_EQ(shader.defineCount, 0);
    }

    // Finalizing drops the listeners, which are locals of this test and end with it.
    scenes->FinalizeManager();
    EXPECT_EQ(scenes->GetMethodCount(), 0);
}

TEST_F(TRenderSceneManagerTest, TheThirtyThirdListenerIsFatal)
{
    std::vector<std::unique_ptr<TRecordingSceneListener>> listeners;
    // Makes one listener more than fits. They must be distinct objects, because a repeated one
    // would not raise the count and the limit would not be reached.
    for (int i = 0; i < TRenderSceneManager::MaxMethods + 1; ++i)
        listeners.push_back(std::make_unique<TRecordingSceneListener>(journal, "L"));
    for (int i = 0; i < TRenderSceneManager::MaxMethods; ++i)
        scenes->AddMethod(listeners[i].get());
    EXPECT_FATAL(scenes->AddMethod(listeners.back().get()), "TRenderSceneManager::AddMethod", "count too big");
    // While the manager system is locked no listener is added at all.
    EXPECT_FATAL(
        {
            g_ManagerManager = TrackedNew<TManagerManager>();
            scenes->AddMethod(listeners.back().get());
        },
        "TRenderSceneManager::AddMethod", "manager system 'initialize' is locked");
}

// 3,000 objects at distances 1 to 3,000 in a scrambled order: the first
// 2,048 in list order are drawn, nearest first.
TEST_F(TRenderSceneManagerTest, ASortedQueueDrawsTheFirst2048NearestFirst)
{
    TRecordingShader shader(journal, "Shader");
    TRenderQueue queue = MakeQueue("Sorted", TRenderQueue::FlagSorted);
    std::vector<int> distances(3000);
    for (int i = 0; i < 3000; ++i)
    {
        // 7919 and 3000 have no common factor, so the remainders run through 0 to 2999 once each
        // and no two distances tie. Object 0 stands at 1, object 1 at 1919 + 1 = 1920, object 2 at
        // 838 + 1 = 839.
        distances[i] = (i * 7919) % 3000 + 1;
        Place(queue, std::to_string(i), 0.0f, 0.0f, static_cast<float>(distances[i]));
    }
    // The cut comes before the sort: only indices 0 to 2047 compete. Object 2999 stands at 1082,
    // nearer than object 1 at 1920, and is still not drawn.
    std::vector<int> expected(TRenderSceneManager::MaxSortedObjects);
    std::iota(expected.begin(), expected.end(), 0);
    std::sort(expected.begin(), expected.end(), [&](int a, int b) { return distances[a] < distances[b]; });
    Calls calls;
    for (int index : expected)
        calls.push_back(std::to_string(index) + ".Render");
    calls.push_back("Mesh.FlushInstancing");

    journal.Clear();
    scenes->DrawQueue(&queue, &shader, EveryObject, nullptr);
    EXPECT_EQ(journal.calls, calls);
}

// Distances run from the active camera, or from the origin without one; an
// object without a node stands at 100000 (squared).
TEST_F(TRenderSceneManagerTest, SortedDistancesRunFromTheCamera)
{
    TRecordingShader shader(journal, "Shader");
    TRenderQueue queue = MakeQueue("Sorted", TRenderQueue::FlagSorted);
    // Has no node and therefore no position, yet it is linked and sorted among the others.
    TTestRenderObject loose(journal, "loose");
    loose.SetRenderQueue(&queue);
    Place(queue, "far", 0.0f, 0.0f, 400.0f);
    Place(queue, "middle", 0.0f, 0.0f, 300.0f);
    Place(queue, "near", 0.0f, 0.0f, 10.0f);

    journal.Clear();
    scenes->DrawQueue(&queue, &shader, EveryObject, nullptr);
    // Squared distances from the origin: near 100, middle 90000, loose 100000, far 160000. The
    // positions are chosen so that the fixed value falls between two placed objects.
    EXPECT_EQ(journal.calls, (Calls{"near.Render", "middle.Render", "loose.Render", "far.Render",
                                    "Mesh.FlushInstancing"}));

    TNode eye;
    eye.SetLocalTransform(Translation(0.0f, 0.0f, 450.0f), TName());
    TCamera camera;
    ActivateCamera(camera, eye);
    journal.Clear();
    scenes->DrawQueue(&queue, &shader, EveryObject, nullptr);
    // Seen from z = 450 the squares are far 2500, middle 22500, loose 100000 and near 193600, so
    // the placed objects swap order while the loose one keeps its value.
    EXPECT_EQ(journal.calls, (Calls{"far.Render", "middle.Render", "loose.Render", "near.Render",
                                    "Mesh.FlushInstancing"}));
}

// Leaves its queue when it draws, as an object whose node a draw disables.
class TLeavingObject : public TTestRenderObject
{
public:
    using TTestRenderObject::TTestRenderObject;
    // Unlink sets pNext to null, so a draw loop that read it after Render would stop here and skip
    // the rest of the queue. The loop has to fetch the next object first.
    void Render(TShader* shader) override
    {
        TTestRenderObject::Render(shader);
        Unlink();
    }
};

TEST_F(TRenderSceneManagerTest, AnObjectMayLeaveTheQueueWhileItDraws)
{
    TRecordingShader shader(journal, "Shader");
    TRenderQueue queue = MakeQueue("Opaque", 0);
    TLeavingObject leaving(journal, "leaving");
    TTestRenderObject staying(journal, "staying");
    leaving.SetRenderQueue(&queue);
    staying.SetRenderQueue(&queue);
    scenes->DrawQueue(&queue, &shader, EveryObject, nullptr);
    EXPECT_EQ(journal.calls, (Calls{"leaving.Render", "staying.Render", "Mesh.FlushInstancing"}));
    // The object is really out of the list after the draw, and the one behind it has become the
    // first.
    EXPECT_EQ(queue.lObject.pFirst, &staying);
}

TEST_F(TRenderSceneManagerTest, TheFrustumTestCullsAgainstTheActiveCamera)
{
    TRecordingShader shader(journal, "Shader");
    TRenderQueue queue = MakeQueue("Opaque", TRenderQueue::FlagSceneDraw);
    Place(queue, "ahead", 0.0f, 0.0f, 10.0f);
    Place(queue, "behind", 0.0f, 0.0f, -10.0f);
    Place(queue, "beyond", 0.0f, 0.0f, 2000.0f);

    // Before any camera is active nothing is culled.
    scenes->__DrawRenderQueue(&shader, &queue);
    // Three renders and one flush.
    EXPECT_EQ(journal.Matching("").size(), 4u);

    TNode eye;
    TCamera camera;
    // The eye node keeps its default transform, so the camera looks from the origin along positive
    // z. The object at 10 passes, while those at -10 and 2000 are culled.
    ActivateCamera(camera, eye);
    journal.Clear();
    scenes->__DrawRenderQueue(&shader, &queue);
    EXPECT_EQ(journal.calls, (Calls{"ahead.Render", "Mesh.FlushInstancing"}));
}

// The name picks this queue out: with the same flag, the "Opaque" queue in the frustum test gets a
// single pass. The first pass runs without defines, the second with both set, and they are removed
// before the call returns.
TEST_F(TRenderSceneManagerTest, FeatherBlendIsDrawnAgainUnderTwoDefines)
{
    TRecordingShader shader(journal, "Shader");
    TRenderQueue feather = MakeQueue("Feather blend", TRenderQueue::FlagSceneDraw);
    Place(feather, "leaf", 0.0f, 0.0f, 10.0f);

    scenes->__DrawRenderQueue(&shader, &feather);
    EXPECT_EQ(journal.calls,
              (Calls{"leaf.Render", "Mesh.FlushInstancing", "Shader.SetDefine(DFeatherBlend,1)",
                     "Shader.SetDefine(DAlphaBlend,1)", "leaf.Render", "Mesh.FlushInstancing",
                     "Shader.RemoveDefine(DFeatherBlend)", "Shader.RemoveDefine(DAlphaBlend)"}));
    EXPECT_EQ(shader.FindDefine("DFeatherBlend"), nullptr);
    EXPECT_EQ(shader.FindDefine("DAlphaBlend"), nullptr);
}

TEST_F(TRenderSceneManagerTest, ScenesActivateTheirLightSetAndDrawTheirSceneQueues)
{
    TRecordingShader shader(journal, "Shader");
    TRenderQueue opaque = MakeQueue("Opaque", TRenderQueue::FlagSceneDraw);
    TRenderQueue hidden = MakeQueue("Hidden", 0);
    TRenderQueue feather = MakeQueue("Feather blend", TRenderQueue::FlagSceneDraw);
    Place(opaque, "rock", 0.0f, 0.0f, 10.0f);
    Place(hidden, "ghost", 0.0f, 0.0f, 10.0f);
    Place(feather, "leaf", 0.0f, 0.0f, 10.0f);
    std::vector<TLightSet> sets(1);
    lightManager->SetArray(TLightSet::TypeId, sets.data(), 1);
    std::vector<TRenderScene> scenesArray(2);
    scenesArray[0].pLightSet = &sets[0];
    // The feather queue comes first in the array although it blends, so the test can tell array
    // order from any sorting by name or kind.
    for (TRenderQueue* queue : {&feather, &hidden, &opaque})
        scenesArray[0].aRenderQueue[scenesArray[0].renderQueueCount++] = queue;
    // Both scenes share the opaque queue, so its rock is drawn once for each scene.
    scenesArray[1].aRenderQueue[scenesArray[1].renderQueueCount++] = &opaque;
    ASSERT_EQ(scenes->SetArray(TRenderScene::TypeId, scenesArray.data(), 2), 0);

    scenes->DrawScene(&scenesArray[0], &shader);
    EXPECT_TRUE(sets[0].IsActive());
    // Two entries because of the second feather pass. The ghost has none, as its queue lacks
    // FlagSceneDraw.
    EXPECT_EQ(journal.Matching("leaf").size(), 2u);
    EXPECT_EQ(journal.Matching("ghost").size(), 0u);
    // The rock may render only after the last feather define is gone, which shows that one queue
    // is finished before the next begins.
    EXPECT_GT(journal.IndexOf("rock.Render"), journal.IndexOf("Shader.RemoveDefine(DAlphaBlend)"));

    // The caller's test, without the second pass, over every scene in order.
    journal.Clear();
    std::string passing = "leaf";
    scenes->DrawAllScenesTested(&shader, OnlyNamed, &passing);
    // One leaf render means no second pass. The three flushes belong to feather and opaque in the
    // first scene and opaque in the second: a queue flushes even when no object passes the test.
    EXPECT_EQ(journal.calls, (Calls{"leaf.Render", "Mesh.FlushInstancing", "Mesh.FlushInstancing",
                                    "Mesh.FlushInstancing"}));
    journal.Clear();
    scenes->DrawAllScenes(&shader);
    EXPECT_EQ(journal.Matching("rock.Render").size(), 2u);
    // The managers were given pointers into local vectors, so the arrays are taken away before
    // those vectors are destroyed.
    scenes->SetArray(TRenderScene::TypeId, nullptr, 0);
    lightManager->SetArray(TLightSet::TypeId, nullptr, 0);
}

// Queues and scenes saved as an image and loaded: the scene's queue pointers
// and light set point into the loaded arrays, and a count past 16 is cut.
TEST_F(TRenderSceneManagerTest, QueuesAndScenesArriveThroughAnImage)
{
    std::vector<TLightSet> sets(2);
    std::vector<TRenderQueue> queues(3);
    queues[0].name = TName("Opaque");
    queues[1].name = TName("Alpha blend");
    queues[2].name = TName("Feather blend");
    std::vector<TRenderScene> sceneArray(2);
    sceneArray[0].name = TName("main");
    sceneArray[0].pLightSet = &sets[1];
    for (TRenderQueue& queue : queues)
        sceneArray[0].aRenderQueue[sceneArray[0].renderQueueCount++] = &queue;
    sceneArray[1].name = TName("broken");
    // Only the count is wrong: 20 is more than the 16 a scene can hold, and it goes into the image
    // as it stands.
    sceneArray[1].renderQueueCount = 20;
    lightManager->SetArray(TLightSet::TypeId, sets.data(), 2);
    scenes->SetArray(TRenderQueue::TypeId, queues.data(), 3);
    scenes->SetArray(TRenderScene::TypeId, sceneArray.data(), 2);
    TMemoryStream stream;
    ASSERT_EQ(g_Cluster->__SaveManagers(&stream, {lightManager, scenes}), 0);
    std::vector<uint8_t> image(stream.GetSize());
    memcpy(image.data(), stream.GetBuffer(0), image.size());
    // Empties the managers before loading, so what is found afterwards can only come from the
    // image.
    for (uint32_t type : {TLightSet::TypeId, TRenderQueue::TypeId, TRenderScene::TypeId})
        g_Cluster->GetType(type).manager->SetArray(type, nullptr, 0);

    ASSERT_EQ(Load(image), 0);

    ASSERT_EQ(scenes->GetRenderQueueCount(), 3);
    ASSERT_EQ(scenes->GetRenderSceneCount(), 2);
    TRenderScene* loaded = scenes->GetRenderScene(0);
    EXPECT_EQ(loaded->renderQueueCount, 3);
    // Pointers keep their index across the image: slot 1 of the scene leads to loaded queue 1, and
    // the light set, saved as element 1, to loaded set 1.
    EXPECT_EQ(loaded->aRenderQueue[1], scenes->GetRenderQueue(1));
    EXPECT_EQ(loaded->pLightSet, lightManager->GetLightSet(1));
    EXPECT_EQ(TRenderScene::FindRenderQueue(TName("Feather blend"), loaded), scenes->GetRenderQueue(2));
    EXPECT_EQ(scenes->GetRenderScene(1)->renderQueueCount, 16);
    EXPECT_EQ(LogLines("TRenderSceneManager::SetArray(): error: scene 'broken' has 20 queues; cut to 16").size(), 1u);
    // Unloading takes the arrays back out of the manager.
    g_Cluster->__Unload();
    EXPECT_EQ(scenes->GetRenderSceneCount(), 0);
}

// Draws as the back end does: adds to the current counters.
class TDrawingManager : public TManager
{
public:
    // Adds without resetting, so a manager's own share can only be told from how the counters
    // change around its call.
    void RenderManager() override
    {
        g_RenderSceneManager->counters.vertices += 300;
        g_RenderSceneManager->counters.batches += 1;
    }
};

TEST_F(TRenderSceneManagerTest, AFramesCountersReachTheManagerStatistics)
{
    ASSERT_EQ(scenes->InitializeManager(), 0);
    TDrawingManager first, second;
    system->AddRenderManager(&first, 0);
    system->AddRenderManager(&second, 0);
    // The second manager is added under 0 and under 1, so it renders twice in one frame.
    system->AddRenderManager(&second, 1);

    system->Render();

    // Three calls run in total. The first manager is credited with 1 x 300 vertices and the second
    // with 2 x 300 vertices and 2 batches, which adds up to the frame's 900 vertices and 3
    // batches.
    EXPECT_EQ(first.statistics->vertices, 300);
    EXPECT_EQ(second.statistics->vertices, 600);
    EXPECT_EQ(second.statistics->batches, 2);
    EXPECT_EQ(scenes->frameCounters.vertices, 900);
    EXPECT_EQ(scenes->counters.batches, 3);
    scenes->FinalizeManager();
}

} // namespace
