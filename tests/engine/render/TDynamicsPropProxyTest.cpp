/*
 * Checks how a prop's dynamics state survives while pooled node instances pass from one prop to
 * another. Initialize records which nodes below a root carry bodies or joints, as byte offsets, so
 * the same record fits every instance of the same layout. Releasing an instance captures what has
 * slept, moved or broken, and taking an instance applies it again. The tests take a chosen
 * instance with LendNext, disturb it, release it and then look at the state, the nodes and the
 * recorded body calls.
 */
#include "PropFixture.h"
#include "PropTestDynamics.h"
#include "engine/render/props/TDynamicsPropProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

class TDynamicsPropProxyTest : public PropTest
{
protected:
    // The bodies and joints belong to vectors of this class, which are destroyed before the base
    // fixture's nodes. The nodes are emptied first so that they hold no pointers to dead objects.
    void TearDown() override
    {
        for (TNode& node : nodes)
        {
            while (node.GetObjectCount() > 0)
                node.DeleteObject(node.GetObject(0));
        }
        PropTest::TearDown();
    }

    // propCount props of one pool, the first with the proxy and the second
    // with the next one, and instanceCount instances of pieces nodes below
    // their roots, each piece a child of the root in order.
    void Build(int instanceCount, int pieces, int propCount = 1)
    {
        BuildProps(propCount, instanceCount, true, pieces);
        // The nodes of an instance lie one behind the other, with the root first and piece j at
        // root[j]. The byte offsets in the state rely on this layout.
        for (int k = 0; k < instanceCount; ++k)
        {
            TNode* root = instances[k].pNode;
            for (int j = 1; j <= pieces; ++j)
                root[j].SetParent(root);
        }
        // Prop and proxy point at each other, and both links are needed: the prop calls its proxy
        // when instances change hands, and the proxy reaches the instance through its prop.
        proxy.pProp = &Prop(0);
        Prop(0).pProxy = &proxy;
        // The prop stands at z = 20, which shows up later in world matrices.
        Place(0, 20.0f);
        if (propCount > 1)
        {
            next.pProp = &Prop(1);
            Prop(1).pProxy = &next;
            Place(1, 20.0f, 5.0f);
        }
    }
    // The label goes in front of each event the body records. The body is held by pointer, so its
    // address stays valid when the vector grows.
    TPropTestBody& AddBody(TNode& node, const std::string& label)
    {
        bodies.push_back(std::make_unique<TPropTestBody>(events, label));
        node.AddObject(bodies.back().get());
        return *bodies.back();
    }
    TPropTestJoint& AddJoint(TNode& node)
    {
        joints.push_back(std::make_unique<TPropTestJoint>());
        node.AddObject(joints.back().get());
        return *joints.back();
    }
    // Lends the free instance index to the prop, moving it to the top of
    // the free stack first.
    void LendNext(int index, int prop = 0)
    {
        // The free indices form a stack whose top is at freeCount - 1.
        int32_t* free = Pool().aFree;
        int32_t* top = free + Pool().freeCount - 1;
        // An index that is not free would make the swap below write past the top of the stack.
        ASSERT_NE(std::find(free, top + 1, index), top + 1);
        // With free indices 0, 1 and a wish for 0, the swap gives 1, 0, so that 0 is the one taken
        // next.
        std::iter_swap(std::find(free, top + 1, index), top);
        ASSERT_EQ(Prop(prop).__CreateInstance(), 0);
        // Confirms that the prop really got the requested instance, since every later check looks
        // at that one.
        ASSERT_EQ(Prop(prop).pPropData, &instances[index]);
    }
    TEvents Calls(const std::string& label)
    {
        TEvents found;
        for (const std::string& event : events)
        {
            // The dot is part of the prefix, so that "B1" does not also collect the events of
            // "B10" to "B19".
            if (event.rfind(label + ".", 0) == 0)
                found.push_back(event);
        }
        return found;
    }

    TDynamicsPropProxy proxy;
    TDynamicsPropProxy next;
    std::vector<std::unique_ptr<TPropTestBody>> bodies;
    std::vector<std::unique_ptr<TPropTestJoint>> joints;
};

TEST_F(TDynamicsPropProxyTest, TwentyBodiesRecordTheFirstSixteenDepthFirst)
{
    BuildProps(1, 1, true, 22);
    TNode* root = instances[0].pNode;
    // root -> 1 -> 2 (a body below a body), then 3 .. 21 as children of the
    // root in reverse order, all bodies; a joint on 22.
    root[1].SetParent(root);
    root[2].SetParent(&root[1]);
    // The children are attached from 21 down to 3, so the traversal order differs from memory
    // order and the offsets show which one is used.
    for (int j = 21; j >= 3; --j)
        root[j].SetParent(root);
    root[22].SetParent(root);
    for (int j = 1; j <= 21; ++j)
        AddBody(root[j], "B" + std::to_string(j));
    AddJoint(root[22]);
    TDynamicsStateSave state;
    TDynamicsStateSave::Initialize(state, root);
    // Of the 21 bodies 16 are recorded, and the joint still gets an entry after them: 16 + 1 = 17.
    EXPECT_EQ(state.entryCount, 17);
    // Bits 0 to 15 mark the body entries; bit 16 stays clear because that entry is the joint.
    EXPECT_EQ(state.bodyMask, 0xFFFFu);
    const int64_t size = sizeof(TNode);
    // Node 1 comes first, then its child 2, then the root's children from 21 downwards. Two
    // entries are used up, so 14 more bodies fit, which are 21 to 8, and 7 to 3 are left out.
    std::vector<int64_t> expected = {1 * size, 2 * size};
    for (int j = 21; j >= 8; --j)
        expected.push_back(j * size);
    expected.push_back(22 * size);
    EXPECT_EQ(std::vector<int64_t>(state.aNodeOffset, state.aNodeOffset + 17), expected);

    TDynamicsStateSave::Capture(state, root);
    EXPECT_EQ(Calls("B1"), (TEvents{"B1.SetAngularVelocity", "B1.SetLinearVelocity"}));
    // Bodies without an entry are not touched by Capture, so they keep their velocities.
    EXPECT_TRUE(Calls("B7").empty());
    EXPECT_TRUE(Calls("B3").empty());
    EXPECT_EQ(bodies[0]->linear.w, 1.0f);
}

TEST_F(TDynamicsPropProxyTest, ABrokenJointStaysDisabledOnAnyInstance)
{
    Build(2, 1);
    AddJoint(instances[0].pNode[1]);
    TPropTestJoint& other = AddJoint(instances[1].pNode[1]);
    // The state is made from instance 0 only and is used on instance 1 below; the offsets count
    // from the root and fit both.
    TDynamicsStateSave::Initialize(proxy.state, instances[0].pNode);
    ASSERT_EQ(proxy.state.entryCount, 1);

    LendNext(0);
    joints[0]->broken = 1;
    Prop(0).__ReleaseInstance();
    // The joint is entry 0, so its break sets bit 0.
    EXPECT_EQ(proxy.state.stateMask, 1u);

    LendNext(1);
    // The joint object of the second instance is not marked as broken. The break is carried over
    // by disabling its node, while the root stays enabled.
    EXPECT_EQ(other.broken, 0);
    EXPECT_TRUE(instances[1].pNode->IsEnabled());
    EXPECT_FALSE(instances[1].pNode[1].IsEnabled());
    EXPECT_TRUE(proxy.state.stateFlags & TDynamicsStateSave::FlagRestored);
}

TEST_F(TDynamicsPropProxyTest, ASleepingBodySleepsAgainAndAMovedOneKeepsItsMatrixAtRest)
{
    Build(1, 2);
    TPropTestBody& sleeper = AddBody(instances[0].pNode[1], "Sleeper");
    TPropTestBody& mover = AddBody(instances[0].pNode[2], "Mover");
    TDynamicsStateSave::Initialize(proxy.state, instances[0].pNode);

    LendNext(0);
    sleeper.sleeping = true;
    instances[0].pNode[2].SetLocalTransform(At(3.0f, 4.0f, 5.0f), TName());
    events.clear();
    Prop(0).__ReleaseInstance();
    // A sleeping body is only noted as asleep. The body that moved has its velocities set to zero,
    // so it does not drift while the instance is free.
    EXPECT_TRUE(Calls("Sleeper").empty());
    EXPECT_EQ(Calls("Mover"), (TEvents{"Mover.SetAngularVelocity", "Mover.SetLinearVelocity"}));
    EXPECT_EQ(mover.linear.x, 0.0f);
    EXPECT_EQ(mover.angular.y, 0.0f);

    sleeper.sleeping = false;
    // The matrix is spoilt while nobody holds the instance, so the 3 and 5 expected below can only
    // come from the saved state.
    instances[0].pNode[2].SetLocalTransform(At(9.0f, 9.0f, 9.0f), TName());
    events.clear();
    LendNext(0);
    // The velocities are set before the body is put to sleep. The mover gets no body call at all;
    // only its node matrix is written back.
    EXPECT_EQ(Calls("Sleeper"),
              (TEvents{"Sleeper.SetAngularVelocity", "Sleeper.SetLinearVelocity", "Sleeper.PutToSleep 0"}));
    EXPECT_TRUE(Calls("Mover").empty());
    EXPECT_TRUE(sleeper.sleeping);
    EXPECT_EQ(instances[0].pNode[2].localMatrix.GetRow(3).x, 3.0f);
    EXPECT_EQ(instances[0].pNode[2].localMatrix.GetRow(3).z, 5.0f);
}

TEST_F(TDynamicsPropProxyTest, GetMatrixGivesTheFirstBodyOrTheIdentity)
{
    Build(1, 1);
    AddBody(instances[0].pNode[1], "Body");
    LendNext(0);
    TMatrix matrix;
    proxy.GetMatrix(matrix);
    // The state has no entries yet, so the identity is given although the prop holds an instance.
    EXPECT_EQ(matrix.GetRow(3).z, 0.0f);
    EXPECT_EQ(matrix.GetRow(0).x, 1.0f);

    TDynamicsStateSave::Initialize(proxy.state, instances[0].pNode);
    instances[0].pNode[1].SetLocalTransform(At(1.0f, 2.0f, 3.0f), TName());
    proxy.GetMatrix(matrix);
    EXPECT_EQ(matrix.GetRow(3).x, 1.0f);
    // The result is a world position: 20 from the prop plus 3 from the node.
    EXPECT_EQ(matrix.GetRow(3).z, 23.0f);

    Prop(0).__ReleaseInstance();
    proxy.GetMatrix(matrix);
    // Without an instance there is no body to ask, so the identity is given again even though the
    // state has an entry.
    EXPECT_EQ(matrix.GetRow(3).z, 0.0f);
}

// Initialize needs nodes to examine, so it borrows an instance and returns it at once. Afterwards
// the prop holds none, the pool's only instance is free again and the body has been brought to
// rest by the release.
TEST_F(TDynamicsPropProxyTest, InitializeTakesAnInstanceAndGivesItBack)
{
    Build(1, 1);
    AddBody(instances[0].pNode[1], "Body");
    proxy.Initialize();
    EXPECT_EQ(proxy.state.entryCount, 1);
    EXPECT_EQ(proxy.state.bodyMask, 1u);
    EXPECT_EQ(Prop(0).pPropData, nullptr);
    EXPECT_EQ(Pool().freeCount, 1);
    EXPECT_TRUE(Prop(0).flags & TProp::FlagQueued);
    EXPECT_EQ(Calls("Body"), (TEvents{"Body.SetAngularVelocity", "Body.SetLinearVelocity"}));
}

// State that comes from outside may hold any numbers, so the count and each offset are checked
// before use. Only entry 1 points at a real node here.
TEST_F(TDynamicsPropProxyTest, ImageStateBeyondItsRoomOrOffTheNodesIsIgnored)
{
    Build(1, 2);
    TPropTestBody& body = AddBody(instances[0].pNode[1], "Body");
    proxy.state.entryCount = 1000;
    proxy.state.bodyMask = 0xFFFFFFFFu;
    // 7 is no multiple of the node size, so it would point into the middle of a node.
    for (int32_t& offset : proxy.state.aNodeOffset)
        offset = 7;
    proxy.state.aNodeOffset[1] = static_cast<int32_t>(sizeof(TNode));
    // The next two offsets are proper multiples, but they lie far behind the last node and before
    // the root.
    proxy.state.aNodeOffset[2] = static_cast<int32_t>(sizeof(TNode)) * 100000;
    proxy.state.aNodeOffset[3] = -static_cast<int32_t>(sizeof(TNode));
    // The count of 1000 is cut to the 32 entries there is room for.
    EXPECT_EQ(proxy.state.EntryCount(), 32);

    LendNext(0);
    TMatrix matrix;
    proxy.GetMatrix(matrix);
    // The first entry is unusable, so the result is the identity, with z = 0 and not the prop's
    // 20.
    EXPECT_EQ(matrix.GetRow(3).z, 0.0f);
    events.clear();
    Prop(0).__ReleaseInstance();
    // One pair of calls shows that the body was reached once, through entry 1, and that the bad
    // entries were passed over.
    EXPECT_EQ(Calls("Body"), (TEvents{"Body.SetAngularVelocity", "Body.SetLinearVelocity"}));
    body.sleeping = true;
    proxy.state.stateMask = 0xFFFFFFFFu;
    events.clear();
    LendNext(0);
    EXPECT_EQ(Calls("Body"), (TEvents{"Body.SetAngularVelocity", "Body.SetLinearVelocity", "Body.PutToSleep 0"}));
}

// What the second prop of the pool brings when it takes an instance after
// the first.
enum class TNextHolder
{
    Intact,
    Broken,
    NoState,
    NoProxy,
};

struct THandOverCase
{
    const char* name;
    bool firstBroken;
    TNextHolder next;
};

void PrintTo(const THandOverCase& c, std::ostream* out)
{
    *out << c.name;
}

class TDynamicsPropHandOverTest : public TDynamicsPropProxyTest, public ::testing::WithParamInterface<THandOverCase>
{
protected:
    // The prop takes the instance and gives it back, its joint breaking
    // meanwhile when breaks is set.
    void Hold(int prop, int index, bool breaks)
    {
        LendNext(index, prop);
        if (breaks)
            joints[index]->broken = 1;
        Prop(prop).__ReleaseInstance();
    }
    TNode& JointNode(int index) { return instances[index].pNode[1]; }
};

// Two instances X and Y with a joint each. The first prop's joint breaks
// on X (or not); Y then goes through the first prop, which disables the
// joint's node when it broke, and on to the second prop.
TEST_P(TDynamicsPropHandOverTest, TheNextHolderGetsItsOwnJoint)
{
    const THandOverCase& c = GetParam();
    // Only in this case does the second prop expect the node to be disabled.
    const bool nextBroken = c.next == TNextHolder::Broken;
    Build(2, 1, 2);
    AddJoint(JointNode(0));
    TPropTestJoint& joint = AddJoint(JointNode(1));
    TDynamicsStateSave::Initialize(proxy.state, instances[0].pNode);
    if (c.next == TNextHolder::Intact || nextBroken)
        TDynamicsStateSave::Initialize(next.state, instances[0].pNode);
    if (c.next == TNextHolder::NoProxy)
        Prop(1).pProxy = nullptr;

    // Instance X goes to each prop that has to break its joint, so both records of a break are
    // made before Y is used.
    Hold(0, 0, c.firstBroken);
    if (nextBroken)
        Hold(1, 0, true);

    LendNext(1, 0);
    EXPECT_EQ(JointNode(1).IsEnabled(), !c.firstBroken);
    Prop(0).__ReleaseInstance();
    EXPECT_EQ(proxy.state.stateMask, c.firstBroken ? 1u : 0u);
    // The release enables the node again. Without that, a second prop with no state or no proxy
    // would inherit the first prop's disabled joint.
    EXPECT_TRUE(JointNode(1).flags & TNode::FlagEnabled);

    LendNext(1, 1);
    EXPECT_EQ(JointNode(1).IsEnabled(), !nextBroken);
    // A disabled node also takes its joint out of the simulation, so `live` must follow the second
    // prop's own record.
    EXPECT_EQ(joint.live, !nextBroken);
    EXPECT_EQ(joint.broken, 0);
    Prop(1).__ReleaseInstance();
    EXPECT_EQ(next.state.stateMask, nextBroken ? 1u : 0u);
    EXPECT_TRUE(JointNode(1).flags & TNode::FlagEnabled);

    // The first prop's break outlives two hand-overs.
    LendNext(0, 0);
    EXPECT_EQ(JointNode(0).IsEnabled(), !c.firstBroken);
}

// The pairs cover each kind of second holder after a break, and once the reverse order, where the
// first prop's joint stays whole. The lambda puts the case name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, TDynamicsPropHandOverTest,
    ::testing::Values(THandOverCase{"BrokenThenIntact", true, TNextHolder::Intact},
                      THandOverCase{"IntactThenBroken", false, TNextHolder::Broken},
                      THandOverCase{"BrokenThenBroken", true, TNextHolder::Broken},
                      THandOverCase{"BrokenThenNoState", true, TNextHolder::NoState},
                      THandOverCase{"BrokenThenNoProxy", true, TNextHolder::NoProxy}),
    [](const ::testing::TestParamInfo<THandOverCase>& info) { return std::string(info.param.name); });

TEST_F(TDynamicsPropProxyTest, ABodyThatSleptIsNotPutToSleepForAnAwakeNextHolder)
{
    Build(1, 1, 2);
    TPropTestBody& body = AddBody(instances[0].pNode[1], "Body");
    TDynamicsStateSave::Initialize(proxy.state, instances[0].pNode);
    TDynamicsStateSave::Initialize(next.state, instances[0].pNode);

    LendNext(0, 0);
    body.sleeping = true;
    Prop(0).__ReleaseInstance();
    // The body is woken by hand, so that sleep seen after the hand-over could only come from the
    // second prop's state.
    body.sleeping = false;
    events.clear();
    LendNext(0, 1);
    // The second prop has an entry for the body but has captured nothing yet, so taking the
    // instance makes no body call.
    EXPECT_TRUE(Calls("Body").empty());
    EXPECT_FALSE(body.sleeping);
    Prop(1).__ReleaseInstance();

    events.clear();
    LendNext(0, 0);
    // The first prop's record outlasts the other holder, and the body is put to sleep again on its
    // return.
    EXPECT_EQ(Calls("Body"), (TEvents{"Body.SetAngularVelocity", "Body.SetLinearVelocity", "Body.PutToSleep 0"}));
}

} // namespace
