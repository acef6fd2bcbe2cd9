/*
 * Checks how render objects enter and leave the doubly linked list of a TRenderQueue, and how a
 * scene looks up a queue by name. An object without a node is linked as soon as SetRenderQueue
 * gives it a queue, while one on a disabled node waits until the node is enabled. ListOf walks the
 * list forwards and compares the back links on the way, so comparing its labels with an expected
 * list covers both directions.
 */
#include "engine/render/scene/TRenderObject.h"

#include "RenderSceneFixture.h"
#include "core/cluster/ClassNames.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using TRenderObjectTest = RenderSceneTest;

// The labels of the queue's list, first to last, checking the back links.
std::vector<std::string> ListOf(const TRenderQueue& queue)
{
    std::vector<std::string> labels;
    const TRenderObject* previous = nullptr;
    for (const TRenderObject* object = queue.lObject.pFirst; object; object = object->pNext)
    {
        EXPECT_EQ(object->pPrev, previous);
        // The cast holds because the tests here put only TTestRenderObject instances into queues.
        labels.push_back(static_cast<const TTestRenderObject*>(object)->label);
        previous = object;
    }
    // After the walk, previous is the last object visited, or null for an empty list, so this also
    // checks that both ends are null together.
    EXPECT_EQ(queue.lObject.pLast, previous);
    return labels;
}

TEST_F(TRenderObjectTest, ARenderObjectIsANodeObjectOfItsKind)
{
    TTestRenderObject object(journal, "a");
    EXPECT_EQ(object.typeName, ClassNames::TRenderObject);
    EXPECT_EQ(object.kindName, TName("TTestRenderObject"));
    EXPECT_EQ(object.pRenderQueue, nullptr);
    EXPECT_EQ(object.CastsShadow(), 0);
    EXPECT_EQ(TRenderObject::GetDescription().GetTypeId(), 57);
    EXPECT_EQ(TRenderObject::GetDescription().GetFieldCount(), 4);
}

TEST_F(TRenderObjectTest, LinkingTheOnlyObjectTwiceKeepsItAlone)
{
    TRenderQueue queue;
    TTestRenderObject object(journal, "a");
    object.SetRenderQueue(&queue);
    // SetRenderQueue has already linked the object, so this is the second link. Appending it again
    // blindly would make the object its own neighbour.
    object.Link();
    EXPECT_EQ(queue.lObject.pFirst, &object);
    EXPECT_EQ(queue.lObject.pLast, &object);
    EXPECT_EQ(object.pPrev, nullptr);
    EXPECT_EQ(object.pNext, nullptr);
}

// Takes objects out of the middle, the front and the back in turn, then removes the sole remaining
// one, since each position changes different pointers.
TEST_F(TRenderObjectTest, UnlinkingJoinsTheNeighboursAndMovesTheEnds)
{
    TRenderQueue queue;
    std::vector<std::unique_ptr<TTestRenderObject>> objects;
    for (const char* label : {"a", "b", "c", "d"})
    {
        objects.push_back(std::make_unique<TTestRenderObject>(journal, label));
        objects.back()->SetRenderQueue(&queue);
    }
    EXPECT_EQ(ListOf(queue), (std::vector<std::string>{"a", "b", "c", "d"}));

    objects[1]->Unlink();
    EXPECT_EQ(ListOf(queue), (std::vector<std::string>{"a", "c", "d"}));
    // The removed object must drop its own links too, or it would still point at neighbours that
    // no longer know it.
    EXPECT_EQ(objects[1]->pPrev, nullptr);
    EXPECT_EQ(objects[1]->pNext, nullptr);
    objects[0]->Unlink();
    EXPECT_EQ(ListOf(queue), (std::vector<std::string>{"c", "d"}));
    objects[3]->Unlink();
    EXPECT_EQ(ListOf(queue), (std::vector<std::string>{"c"}));
    // An unlinked object unlinks as nothing.
    objects[3]->Unlink();
    objects[2]->Unlink();
    EXPECT_EQ(ListOf(queue), (std::vector<std::string>{}));

    // Without a queue nothing happens.
    TTestRenderObject loose(journal, "loose");
    loose.Unlink();
    loose.Link();
    EXPECT_FALSE(loose.IsLinked());
}

TEST_F(TRenderObjectTest, ANodeDecidesWhenTheObjectJoinsItsQueue)
{
    TRenderQueue first;
    TRenderQueue second;
    TNode node;
    TTestRenderObject object(journal, "a");
    node.AddObject(&object);
    node.Enable(TNode::Off, TNode::Own);

    // A disabled node: the object waits for OnEnable (1).
    object.SetRenderQueue(&first);
    // The queue pointer is already stored at this point; only the linking is put off.
    EXPECT_EQ(first.lObject.pFirst, nullptr);
    node.Enable(TNode::On, TNode::Own);
    EXPECT_EQ(ListOf(first), (std::vector<std::string>{"a"}));
    node.Enable(TNode::Off, TNode::Own);
    EXPECT_EQ(first.lObject.pFirst, nullptr);
    node.Enable(TNode::On, TNode::Own);

    // An enabled node: the object moves at once.
    object.SetRenderQueue(&second);
    EXPECT_EQ(ListOf(first), (std::vector<std::string>{}));
    EXPECT_EQ(ListOf(second), (std::vector<std::string>{"a"}));
    object.SetRenderQueue(nullptr);
    EXPECT_EQ(ListOf(second), (std::vector<std::string>{}));
    // The node is still enabled but the object has no queue any more, so the enable event must
    // leave it unlinked.
    object.OnEnable(1);
    EXPECT_FALSE(object.IsLinked());
}

TEST_F(TRenderObjectTest, FindRenderQueueTakesTheFirstOfTheName)
{
    TRenderScene scene;
    EXPECT_EQ(TRenderScene::FindRenderQueue(TName("Alpha blend"), &scene), nullptr);
    EXPECT_EQ(TRenderScene::FindRenderQueue(TName("Alpha blend"), nullptr), nullptr);

    TRenderQueue queues[3];
    queues[0].name = TName("Opaque");
    queues[1].name = TName("Alpha blend");
    queues[2].name = TName("Alpha blend");
    for (TRenderQueue& queue : queues)
        scene.aRenderQueue[scene.renderQueueCount++] = &queue;
    // Entries 1 and 2 share the name; the lower index wins.
    EXPECT_EQ(TRenderScene::FindRenderQueue(TName("Alpha blend"), &scene), &queues[1]);
    EXPECT_EQ(TRenderScene::FindRenderQueue(TName("Overlay blend"), &scene), nullptr);
}

} // namespace
