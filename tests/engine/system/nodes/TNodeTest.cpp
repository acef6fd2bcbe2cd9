/*
 * Checks the node tree: how matrices, enabled flags and velocities travel from a node to its
 * subtree, and how parents, children and objects are linked and released. Many tests build the
 * fixture's scene, with a and b under root and a1 under a, change it and compare the journal,
 * where recording objects on the nodes write down each notification; this checks order and silence
 * as well as state. Expected matrices come from separate reference math. Table-driven tests reset
 * and rebuild the scene for each case, and nodes local to a test are taken out of longer-lived
 * parents before they are destroyed.
 */
#include "engine/system/nodes/TNode.h"

#include "FatalMatcher.h"
#include "engine/system/NodeFixture.h"
#include "core/cluster/ClassNames.h"
#include "core/math/MathReference.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using TNodeTest = NodeTest;
using TNodeDeath = NodeTest;

// A tolerance of 0.0 asks for equal values, for matrices that must be stored or copied without any
// arithmetic.
void ExpectMatrixEq(const TMatrix& actual, const TMatrix& expected, double tolerance = 1e-5)
{
    ExpectMatrixNear(actual, RefFromMatrix(expected), tolerance);
}

// A rigid transform with a turn about an axis (degrees) and a translation.
TMatrix Turned(const TRef3& axis, double degrees, float x, float y, float z)
{
    const TRef4x4 r = RefRotation(axis, degrees * g_Pi / 180.0);
    TMatrix m;
    // The flat index runs row by row: entry 7 is row 1, column 3. The last row, 12 to 15, is
    // replaced by the translation below.
    for (int i = 0; i < 16; ++i)
        m.m[i] = static_cast<float>(r[i / 4][i % 4]);
    m.SetRow(3, TVector(x, y, z, 1.0f));
    return m;
}

// Translations sit in row 3, so vectors are rows and the left factor is applied first. A world
// matrix is therefore Product(local, parent's world), not the other way round.
TMatrix Product(const TMatrix& first, const TMatrix& second)
{
    const TRef4x4 r = RefMultiply(RefFromMatrix(first), RefFromMatrix(second));
    TMatrix m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = static_cast<float>(r[i / 4][i % 4]);
    return m;
}

TEST_F(TNodeTest, ANewNodeIsAnEnabledDeferredIdentityRootWithoutObjects)
{
    const TNode node;
    // The three lowest bits: the node's own enabled flag, the one inherited from its parent, and
    // the deferred flag. A root has no parent to inherit from, so that flag starts out set.
    EXPECT_EQ(node.flags, 7u);
    EXPECT_TRUE(node.IsEnabled());
    EXPECT_TRUE(node.name.IsEmpty());
    EXPECT_EQ(node.pParent, nullptr);
    EXPECT_EQ(node.GetChildCount(), 0);
    EXPECT_EQ(node.GetObjectCount(), 0);
    ExpectMatrixEq(node.localMatrix, TMatrix(1.0f), 0.0);
    ExpectMatrixEq(node.worldMatrix, TMatrix(1.0f), 0.0);
    ExpectVectorNear(node.velocity, TVector(0.0f, 0.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ(node.pNextMoved, nullptr);
    EXPECT_EQ(node.word, 0);
    EXPECT_EQ(node.userDataWord, 0);
}

// The edge cases of enabling, deferred and ignored notifications, re-parenting
// and paths, each acting on the scene of the fixture.
TEST_F(TNodeTest, EdgeCases)
{
    // journal holds the complete expected list of notifications in order; an empty one means that
    // nobody may be told.
    struct TCase
    {
        const char* name;
        std::function<void(TNodeTest&)> act;
        std::vector<std::string> journal;
    };
    const TCase cases[] = {
        {"disabling a parent silences every enabled descendant",
         [](TNodeTest& t) { t.root.Enable(TNode::Off, TNode::Own); },
         {"root.enable 0", "a.enable 0", "a1.enable 0"}},
        {"re-enabling restores them; a child with its own flag clear stays silent",
         [](TNodeTest& t) {
             // The first call is only preparation, so its entries are cleared and the journal
             // shows the enabling alone.
             t.root.Enable(TNode::Off, TNode::Own);
             t.journal.clear();
             t.root.Enable(TNode::On, TNode::Own);
             // b gets its inherited flag back, but its own flag is clear in this scene. A node is
             // enabled only with both flags set, so its state does not change and nothing is
             // reported.
             EXPECT_FALSE(t.b.IsEnabled());
             EXPECT_EQ(t.b.flags & TNode::FlagParentEnabled, TNode::FlagParentEnabled);
         },
         {"root.enable 1", "a.enable 1", "a1.enable 1"}},
        {"enabling with the state the flag has does nothing",
         [](TNodeTest& t) {
             // Each call asks for the value its flag already has: root and a are on, b's own flag
             // is off.
             t.root.Enable(TNode::On, TNode::Own);
             t.b.Enable(TNode::Off, TNode::Own);
             t.a.Enable(TNode::On, TNode::Inherited);
         },
         {}},
        {"a flag change that leaves the enabled state changes only the flag",
         [](TNodeTest& t) {
             // b is already disabled by its own flag. Clearing the inherited one as well leaves it
             // disabled, so there is no change to report.
             t.b.Enable(TNode::Off, TNode::Inherited);
             EXPECT_EQ(t.b.flags & TNode::FlagParentEnabled, 0u);
         },
         {}},
        {"a deferred node moved twice before the update is queued once and told once",
         [](TNodeTest& t) {
             t.a1.flags |= TNode::FlagDeferred;
             t.a1.SetLocalTransform(Translation(1.0f, 0.0f, 0.0f), TName());
             t.a1.SetLocalTransform(Translation(2.0f, 0.0f, 0.0f), TName());
             EXPECT_TRUE(t.journal.empty());
             EXPECT_EQ(t.manager->GetMovedHead(), &t.a1);
             // Head and tail are the same node, so the second move made no second entry.
             EXPECT_EQ(t.manager->GetMovedTail(), &t.a1);
             t.manager->UpdateManager(0.0f);
             EXPECT_EQ(t.manager->GetMovedHead(), nullptr);
             // Another update finds the list empty; a second "a1.transform" would show that the
             // first had not emptied it.
             t.manager->UpdateManager(0.0f);
         },
         {"a1.transform"}},
        {"IgnoreNodeObjectUpdate updates the subtree's world matrices and tells nobody",
         [](TNodeTest& t) {
             // The cause works as a switch here: with this name the walk still computes every
             // world matrix of the subtree but leaves the objects out.
             t.root.SetLocalTransform(Translation(5.0f, 6.0f, 7.0f), ClassNames::IgnoreNodeObjectUpdate);
             ExpectVectorNear(t.a1.worldMatrix.GetRow(3), TVector(5.0f, 6.0f, 7.0f), 0.0f);
             ExpectVectorNear(t.b.worldMatrix.GetRow(3), TVector(5.0f, 6.0f, 7.0f), 0.0f);
         },
         {}},
        {"SetParent to the current parent changes nothing",
         [](TNodeTest& t) {
             t.a.SetParent(&t.root);
             ASSERT_EQ(t.root.GetChildCount(), 2);
             // The order matters: taking a out and adding it again would give b, a, because the
             // last child fills a gap and new children go to the end.
             EXPECT_EQ(t.root.GetChild(0), &t.a);
             EXPECT_EQ(t.root.GetChild(1), &t.b);
         },
         {}},
        {"the path of a root is its own name; a child's runs from the root",
         [](TNodeTest& t) {
             EXPECT_STREQ(t.root.GetPath(), "root");
             EXPECT_STREQ(t.a1.GetPath(), "root/a/a1");
         },
         {}},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh scene per case.
        objects.clear();
        // Assigning a new node clears parent, children, flags and list link, so nothing from the
        // case before reaches the next scene.
        for (TNode* node : {&root, &a, &a1, &b})
            *node = TNode();
        // The journal is compared as a whole after each case, which relies on BuildScene leaving
        // it empty.
        BuildScene();
        c.act(*this);
        EXPECT_EQ(journal, c.journal);
    }
}

// World = local x parent world, top-down, and every node's objects hear of it
// in child order.
TEST_F(TNodeTest, WorldMatricesComposeTopDownInChildOrder)
{
    BuildScene();
    const TMatrix rootLocal = Turned({0.0, 1.0, 0.0}, 30.0, 1.0f, 2.0f, 3.0f);
    const TMatrix aLocal = Turned({1.0, 0.0, 1.0}, -45.0, 0.0f, 4.0f, 0.0f);
    const TMatrix a1Local = Turned({0.3, 0.2, 1.0}, 70.0, -2.0f, 0.5f, 9.0f);
    const TMatrix bLocal = Translation(0.0f, 0.0f, -8.0f);
    // Writing the fields runs no update, so the world matrices below root are out of date until
    // the one SetLocalTransform on root recomputes the whole tree.
    a.localMatrix = aLocal;
    a1.localMatrix = a1Local;
    b.localMatrix = bLocal;
    root.SetLocalTransform(rootLocal, TName("test.cause"));

    ExpectMatrixEq(root.worldMatrix, rootLocal);
    ExpectMatrixEq(a.worldMatrix, Product(aLocal, rootLocal));
    // a1 needs a's new world matrix, which is why a parent has to be finished before its children.
    ExpectMatrixEq(a1.worldMatrix, Product(a1Local, Product(aLocal, rootLocal)));
    ExpectMatrixEq(b.worldMatrix, Product(bLocal, rootLocal));
    // The walk is depth first: a1 comes before its uncle b. The cause given to root reaches every
    // node, and b is told although it is disabled, since transforms do not depend on the enabled
    // state.
    EXPECT_EQ(journal, (std::vector<std::string>{"root.transform test.cause", "a.transform test.cause",
                                                 "a1.transform test.cause", "b.transform test.cause"}));
}

TEST_F(TNodeTest, SetWorldTransformUnderAParentStoresTheMatrixTimesTheParentsInverse)
{
    BuildScene();
    root.SetLocalTransform(Turned({1.0, 2.0, 0.5}, 40.0, 3.0f, -1.0f, 2.0f), TName());
    TMatrix scaled = Turned({0.0, 0.0, 1.0}, 15.0, 1.0f, 1.0f, 1.0f);
    // Doubles the first row, so a's world matrix is no longer rigid. An inverse that merely
    // transposes the rotation would fail here.
    for (int i = 0; i < 3; ++i)
        scaled.m[i] *= 2.0f;
    a.SetLocalTransform(scaled, TName());
    const TMatrix target = Turned({0.0, 1.0, 1.0}, -60.0, 10.0f, 20.0f, 30.0f);

    a1.SetWorldTransform(target, TName());

    // From world = local x parent's world follows local = target x inverse of the parent's world.
    // The tolerance is wider because the float inverse and translations of up to 30 add rounding
    // errors.
    ExpectMatrixNear(a1.localMatrix, RefMultiply(RefFromMatrix(target), RefInverse(RefFromMatrix(a.worldMatrix))),
                     1e-4);
    ExpectMatrixEq(a1.worldMatrix, target, 1e-4);
    // At a root the matrix is the local matrix.
    root.SetWorldTransform(target, TName());
    // Without a parent there is no inverse to multiply by, so the matrix has to arrive unchanged.
    ExpectMatrixEq(root.localMatrix, target, 0.0);
}

TEST_F(TNodeTest, SetParentKeepsTheLocalMatrixAndTakesTheEnabledStateSilently)
{
    BuildScene();
    TNode other;
    other.name = TName("other");
    // Without the deferred flag, so moves of this stack node do not wait in the manager's list.
    other.flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
    TNode c;
    // A third child makes the way a gap is closed visible: removing a from a, b, c gives c, b if
    // the last one moves up, but b, c if the rest shifted.
    c.SetParent(&root);
    other.SetLocalTransform(Translation(100.0f, 0.0f, 0.0f), TName());
    other.Enable(TNode::Off, TNode::Own);
    a.SetLocalTransform(Translation(0.0f, 1.0f, 0.0f), TName());
    journal.clear();

    a.SetParent(&other);

    // root's last child takes a's place.
    ASSERT_EQ(root.GetChildCount(), 2);
    EXPECT_EQ(root.GetChild(0), &c);
    EXPECT_EQ(root.GetChild(1), &b);
    ASSERT_EQ(other.GetChildCount(), 1);
    EXPECT_EQ(other.GetChild(0), &a);
    EXPECT_EQ(a.pParent, &other);
    ExpectVectorNear(a.localMatrix.GetRow(3), TVector(0.0f, 1.0f, 0.0f), 0.0f);
    // The local translation (0, 1, 0) is kept and other adds 100 in x, so a moves in the world
    // although its own matrix did not change.
    ExpectVectorNear(a.worldMatrix.GetRow(3), TVector(100.0f, 1.0f, 0.0f), 0.0f);
    ExpectVectorNear(a1.worldMatrix.GetRow(3), TVector(100.0f, 1.0f, 0.0f), 0.0f);
    // The subtree was updated with an empty cause; the disabled parent's
    // state arrives without OnEnable.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.transform", "a1.transform"}));
    EXPECT_EQ(a.flags & TNode::FlagParentEnabled, 0u);
    EXPECT_FALSE(a.IsEnabled());

    // Leaving every parent makes a root with its inherited flag set.
    a.SetParent(nullptr);
    EXPECT_EQ(a.pParent, nullptr);
    EXPECT_EQ(other.GetChildCount(), 0);
    // a's own flag was never cleared; it was disabled through its parent alone, so setting the
    // inherited flag enables it again.
    EXPECT_TRUE(a.IsEnabled());
}

TEST_F(TNodeTest, SetLinkPutsTheNodeIntoTheFirstChildEntry)
{
    // prepare runs before the journal is cleared, so its notifications do not count; check sees
    // what SetLink itself caused.
    struct TCase
    {
        const char* name;
        std::function<void(TNodeTest&, TNode& link, TNode& node)> prepare;
        std::function<void(TNodeTest&, TNode& link, TNode& node)> check;
    };
    const TCase cases[] = {
        {"the node already there changes nothing",
         [](TNodeTest&, TNode& link, TNode& node) { TNode::SetLink(&link, &node); },
         [](TNodeTest& t, TNode& link, TNode& node) {
             ASSERT_EQ(link.GetChildCount(), 1);
             EXPECT_EQ(link.GetChild(0), &node);
             EXPECT_TRUE(t.journal.empty());
         }},
        {"the former first child loses its parent; the count stays",
         [](TNodeTest& t, TNode& link, TNode&) {
             // The link node's children are a, b. SetLink replaces the first entry, giving node,
             // b, and a is left without a parent instead of moving to the end.
             t.a.SetParent(&link);
             t.b.SetParent(&link);
         },
         [](TNodeTest& t, TNode& link, TNode& node) {
             ASSERT_EQ(link.GetChildCount(), 2);
             EXPECT_EQ(link.GetChild(0), &node);
             EXPECT_EQ(link.GetChild(1), &t.b);
             EXPECT_EQ(t.a.pParent, nullptr);
             EXPECT_EQ(node.pParent, &link);
         }},
        {"the node leaves its former parent",
         [](TNodeTest& t, TNode& link, TNode& node) {
             link.SetParent(nullptr);
             t.b.SetParent(&link);
             // node starts as a child of root, so SetLink has to remove it there too; otherwise it
             // would be listed under two parents.
             node.SetParent(&t.root);
         },
         [](TNodeTest& t, TNode& link, TNode& node) {
             EXPECT_EQ(link.GetChild(0), &node);
             EXPECT_EQ(t.b.pParent, nullptr);
             for (int i = 0; i < t.root.GetChildCount(); ++i)
                 EXPECT_NE(t.root.GetChild(i), &node);
         }},
        {"an empty link node gets the node as its first and only child",
         [](TNodeTest&, TNode&, TNode&) {},
         [](TNodeTest&, TNode& link, TNode& node) {
             ASSERT_EQ(link.GetChildCount(), 1);
             EXPECT_EQ(link.GetChild(0), &node);
             EXPECT_EQ(node.pParent, &link);
         }},
        {"the node is updated under the link node and takes its enabled state",
         [](TNodeTest&, TNode& link, TNode&) {
             // The link node is moved and disabled while it has no children, so node can get the
             // position and the state only by being linked.
             link.SetLocalTransform(Translation(0.0f, 0.0f, 3.0f), TName());
             link.Enable(TNode::Off, TNode::Own);
         },
         [](TNodeTest& t, TNode&, TNode& node) {
             ExpectVectorNear(node.worldMatrix.GetRow(3), TVector(0.0f, 0.0f, 3.0f), 0.0f);
             EXPECT_FALSE(node.IsEnabled());
             // The single entry shows that the disabled state was taken over without an enable
             // notification, just as with SetParent.
             EXPECT_EQ(t.journal, std::vector<std::string>{"node.transform"});
         }},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        objects.clear();
        for (TNode* n : {&root, &a, &a1, &b})
            *n = TNode();
        BuildScene();
        TNode link;
        TNode node;
        // Both nodes are made non-deferred, so the update that SetLink runs is in the journal at
        // once and no stack node waits in the moved list.
        link.flags = node.flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
        c.prepare(*this, link, node);
        Attach(node, "node");
        journal.clear();
        TNode::SetLink(&link, &node);
        c.check(*this, link, node);
        // Nodes on the stack leave the scene's nodes before they go.
        for (TNode* n : {&a, &b, &node})
            n->SetParent(nullptr);
        link.SetParent(nullptr);
    }
}

TEST_F(TNodeTest, ANodeNeverBecomesItsOwnAncestor)
{
    // Each case would close a circle in the tree, and the walks over parents and children would
    // then have no end. The refused call has to leave every link as it was.
    struct TCase
    {
        const char* name;
        std::function<void(TNodeTest&)> act;
        const char* logged;
    };
    const TCase cases[] = {
        {"SetParent to itself", [](TNodeTest& t) { t.a.SetParent(&t.a); },
         "TNode::SetParent(): error: 'root/a' cannot become a child of 'root/a', its own descendant"},
        {"SetParent to a grandchild", [](TNodeTest& t) { t.root.SetParent(&t.a1); },
         "TNode::SetParent(): error: 'root' cannot become a child of 'root/a/a1', its own descendant"},
        {"SetLink into a descendant", [](TNodeTest& t) { TNode::SetLink(&t.a1, &t.a); },
         "TNode::SetLink(): error: 'root/a' cannot become a child of 'root/a/a1', its own descendant"},
        {"SetLink into itself", [](TNodeTest& t) { TNode::SetLink(&t.b, &t.b); },
         "TNode::SetLink(): error: 'root/b' cannot become a child of 'root/b', its own descendant"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        objects.clear();
        for (TNode* n : {&root, &a, &a1, &b})
            *n = TNode();
        BuildScene();
        c.act(*this);
        EXPECT_TRUE(LogHas(c.logged));
        EXPECT_EQ(root.pParent, nullptr);
        EXPECT_EQ(a.pParent, &root);
        EXPECT_EQ(a1.pParent, &a);
        EXPECT_EQ(b.pParent, &root);
        EXPECT_EQ(root.GetChildCount(), 2);
        EXPECT_EQ(a.GetChildCount(), 1);
        EXPECT_EQ(a1.GetChildCount(), 0);
        EXPECT_EQ(b.GetChildCount(), 0);
        // The refusal comes before any update, so not even a notification gets out.
        EXPECT_TRUE(journal.empty());
    }
    // Searches the parents of the first node for the second. A node does not count as its own
    // ancestor, so a caller that must refuse the node itself has to test for that separately.
    EXPECT_EQ(TNode::IsAncestor(&a1, &root), 1);
    EXPECT_EQ(TNode::IsAncestor(&a1, &a1), 0);
    EXPECT_EQ(TNode::IsAncestor(&root, &a), 0);
}

TEST_F(TNodeTest, ObjectsMoveBetweenNodesAndTheLastFillsAGap)
{
    BuildScene();
    TRecordingObject* second = Attach(a, "second");
    TRecordingObject* third = Attach(a, "third");
    // The object that BuildScene attached; a now holds first, second, third in this order.
    TNodeObject* first = a.GetObject(0);

    // Attaching to b takes first off a; third fills its place.
    b.AddObject(first);
    EXPECT_EQ(first->pNode, &b);
    ASSERT_EQ(a.GetObjectCount(), 2);
    EXPECT_EQ(a.GetObject(0), third);
    EXPECT_EQ(a.GetObject(1), second);
    // The slot behind the new count is cleared, so it does not keep a pointer to an object that
    // has moved away.
    EXPECT_EQ(a.aObject[2], nullptr);
    ASSERT_EQ(b.GetObjectCount(), 2);
    EXPECT_EQ(b.GetObject(1), first);

    // third now sits in slot 0, so second moves from slot 1 into its place. The object forgets its
    // node but is not destroyed, as the next line still reads it.
    a.DeleteObject(third);
    EXPECT_EQ(third->pNode, nullptr);
    ASSERT_EQ(a.GetObjectCount(), 1);
    EXPECT_EQ(a.GetObject(0), second);
    // An object the node does not hold changes nothing.
    a.DeleteObject(third);
    EXPECT_EQ(a.GetObjectCount(), 1);
}

TEST_F(TNodeTest, FindObjectAndGetNodeOrRoot)
{
    // Declared before the objects and therefore destroyed after them, so the node is still there
    // while they go.
    TNode node;
    TRecordingObject mesh("mesh", &journal, TName("TMesh"));
    TRecordingObject light("light", &journal, ClassNames::TLight);
    TRecordingObject light2("light2", &journal, ClassNames::TLight);
    // An object without a node gets the shared empty node instead of null, so callers can use the
    // result without a check.
    EXPECT_EQ(light.GetNodeOrRoot(), TNode::GetEmptyNode());
    node.AddObject(&mesh);
    node.AddObject(&light);
    node.AddObject(&light2);
    // Two lights are attached; the search goes by class name and returns the one in the lower
    // slot.
    EXPECT_EQ(node.FindObject(ClassNames::TLight), &light);
    EXPECT_EQ(node.FindObject(TName("TMesh")), &mesh);
    EXPECT_EQ(node.FindObject(ClassNames::TCamera), nullptr);
    EXPECT_EQ(light.GetNodeOrRoot(), &node);
    // The empty node is shared, so it must stay without objects even after one of its users has
    // been attached elsewhere.
    EXPECT_EQ(TNode::GetEmptyNode()->GetObjectCount(), 0);
}

TEST_F(TNodeDeath, AttachingWhileLockedAndAnEighthObjectAreFatal)
{
    TNode node;
    TRecordingObject object("o", &journal);
    EXPECT_FATAL(
        {
            system->Finalize();
            node.AddObject(&object);
        },
        "TNode::AddObject", "manager system 'initialize' is locked");
    // Succeeds although the block above locked the system: what happens inside EXPECT_FATAL does
    // not last beyond it. The object must be attached here so that DeleteObject has something to
    // remove.
    node.AddObject(&object);
    EXPECT_FATAL(
        {
            system->Finalize();
            node.DeleteObject(&object);
        },
        "TNode::DeleteObject", "manager system 'initialize' is locked");
    // The system is not locked in this block, so the full node is the cause. It already holds one
    // object; six more fill it to 7, and the seventh round adds the eighth, which is fatal.
    EXPECT_FATAL(
        {
            std::vector<std::unique_ptr<TRecordingObject>> more;
            for (int i = 0; i < TNode::MaxObjects; ++i)
            {
                more.push_back(std::make_unique<TRecordingObject>("more", &journal));
                node.AddObject(more.back().get());
            }
        },
        "TNode::AddObject", "count too big");
}

// What the physics bodies do after each step: the world pose through the
// local matrix, an update with an empty cause, the velocity on the subtree.
TEST_F(TNodeTest, PhysicsWriteBack)
{
    BuildScene();
    root.SetLocalTransform(Turned({0.0, 1.0, 0.0}, 90.0, 0.0f, 0.0f, 10.0f), TName());
    journal.clear();
    const TMatrix pose = Turned({1.0, 0.0, 0.0}, 20.0, 4.0f, 5.0f, 6.0f);

    // The same formula as in SetWorldTransform, written into the field directly; world matrices
    // stay out of date until UpdateTransform runs on the next line.
    a.localMatrix = TMatrix::Multiply(pose, TMatrix::Inverse(root.worldMatrix));
    a.UpdateTransform(TName());
    a.SetVelocity(TVector(1.0f, 2.0f, 3.0f, 4.0f));

    ExpectMatrixEq(a.worldMatrix, pose, 1e-5);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.transform", "a1.transform"}));
    ExpectVectorNear(a.velocity, TVector(1.0f, 2.0f, 3.0f, 4.0f), 0.0f);
    // The velocity goes down unchanged to a1 and is not turned by any matrix; root and the sibling
    // b keep zero.
    ExpectVectorNear(a1.velocity, TVector(1.0f, 2.0f, 3.0f, 4.0f), 0.0f);
    ExpectVectorNear(root.velocity, TVector(0.0f, 0.0f, 0.0f, 0.0f), 0.0f);
    ExpectVectorNear(b.velocity, TVector(0.0f, 0.0f, 0.0f, 0.0f), 0.0f);
}

TEST_F(TNodeTest, PathsAreCutAtTheBufferAndUnknownNamesAreEmpty)
{
    // 40 levels of 60-character names: 2,439 characters in full.
    const std::string long60(60, 'n');
    // Sized in full before linking, because the nodes keep each other's addresses.
    std::vector<TNode> chain(40);
    for (size_t i = 0; i < chain.size(); ++i)
    {
        chain[i].name = TName(long60.c_str());
        if (i > 0)
            chain[i].SetParent(&chain[i - 1]);
    }
    const std::string path = chain.back().GetPath();
    // 40 names and 39 slashes give 2,439 characters, of which 2,047 remain. The front is kept, so
    // a cut path still begins at the root and loses the node's own name.
    EXPECT_EQ(path.size(), 2047u);
    // 122 is two names of 60 characters, each with its slash.
    EXPECT_EQ(path.substr(0, 122), long60 + "/" + long60 + "/");

    TNode unknown;
    // This name has no text to look up. It adds nothing to the path, but its slash stays, so the
    // result "/child" still shows that there is a parent.
    unknown.name = TName("never interned", 0);
    TNode child;
    child.name = TName("child");
    child.SetParent(&unknown);
    EXPECT_STREQ(child.GetPath(), "/child");
    // Runs from index 39 down to 1, since the test sees i before it is lowered; index 0 is the
    // root. Starting at the end means each node has no children left when it leaves.
    for (size_t i = chain.size(); i-- > 1;)
        chain[i].SetParent(nullptr);
    child.SetParent(nullptr);
}

TEST_F(TNodeTest, UserDataIsThereOnlyWithItsWord)
{
    TNode node;
    node.userData.Add(TUserData{{1, 2, 3, 4}});
    // The array holds an entry, but userDataWord is still 0, and that word alone decides whether
    // the data is handed out.
    EXPECT_EQ(node.GetUserData(), nullptr);
    node.userDataWord = 1;
    ASSERT_EQ(node.GetUserData(), &node.userData);
    EXPECT_EQ((*node.GetUserData())[0].words[3], 4u);

    // A copy carries everything, with arrays of its own.
    node.word = 9;
    const TNode copy(node);
    EXPECT_EQ(copy.word, 9);
    EXPECT_EQ(copy.userDataWord, 1);
    ASSERT_EQ(copy.userData.Count(), 1);
    // Different addresses show that the array was copied and not shared, so either node can change
    // or go without affecting the other.
    EXPECT_NE(copy.userData.Data(), node.userData.Data());
}

} // namespace
