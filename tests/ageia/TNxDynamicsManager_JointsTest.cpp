/*
 * Checks how joints are created, found, loaded from an image and broken. When the SDK breaks a
 * joint it calls TNxUserNotify::onJointBreak, which logs the break and asks the listeners of both
 * bodies. The outcome is either a joint marked broken and released, or one that stays in the scene
 * in the SDK's broken state. Other tests cover descriptors the SDK refuses and the class
 * description that tells the loader which pointers to adjust.
 */
#include "ageia/TNxCallbacks.h"
#include "ageia/TNxDynamicsManager.h"

#include "FatalMatcher.h"
#include "JointFixture.h"
#include "core/stream/TMemoryStream.h"
#include "platform/physx/TRefusals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST_F(JointTest, CreateJointPreparesTheDefaultDescriptorOfTheKind)
{
    // Ordered by kind number, so the index is the kind: 0 is cylindrical, 8 revolute and 9
    // spherical.
    const NxJointType types[] = {NX_JOINT_CYLINDRICAL,    NX_JOINT_D6,        NX_JOINT_DISTANCE, NX_JOINT_FIXED,
                                 NX_JOINT_POINT_ON_LINE,  NX_JOINT_POINT_IN_PLANE, NX_JOINT_PRISMATIC,
                                 NX_JOINT_PULLEY,         NX_JOINT_REVOLUTE,  NX_JOINT_SPHERICAL};
    for (int kind = 0; kind < TDynamicsJoint::KindCount; ++kind)
    {
        TNode& node = MakeNode(0, 0, 0);
        TDynamicsJoint* joint = dynamics->CreateJoint(&node, kind);
        ASSERT_NE(joint, nullptr);
        auto* record = static_cast<TNxDynamicsJoint*>(joint);
        EXPECT_EQ(joint->GetKind(), kind);
        EXPECT_EQ(record->Descriptor<NxJointDesc>().type, types[kind]) << kind;
        EXPECT_EQ(record->Descriptor<NxJointDesc>().maxForce, 3.4028235e38f);
        // The node knows the joint by the name of the general class, not by that of the
        // implementation.
        EXPECT_EQ(node.FindObject(TName("TDynamicsJoint")), joint);
        // One joint is created per kind in ascending order, so the joint's index equals its kind.
        EXPECT_EQ(dynamics->GetJoint(kind), joint);
        EXPECT_EQ(joint->IsBroken(), 0);
        EXPECT_EQ(record->limitPlaneCount, 0);
    }
    EXPECT_EQ(dynamics->GetJointCount(), 10);
    // The motor lies beyond the common NxJointDesc part, so this shows that the defaults of the
    // kind's own descriptor are filled in too.
    EXPECT_EQ(static_cast<TNxDynamicsJoint*>(dynamics->GetJoint(8))->Descriptor<NxRevoluteJointDesc>().motor.velTarget,
              NX_MAX_REAL);
}

TEST_F(JointTest, FindJointAnswersTheFirstJointOfTheNodesName)
{
    TNode& arm = MakeNode(0, 0, 0);
    arm.name = TName("Arm");
    TDynamicsJoint* nodeless = dynamics->CreateJoint(nullptr, TDynamicsJoint::KindFixed);
    TDynamicsJoint* first = dynamics->CreateJoint(&arm, TDynamicsJoint::KindRevolute);
    // A second joint on the same node must not hide the first; the search goes in order of
    // creation. A joint without node answers to the empty name.
    dynamics->CreateJoint(&arm, TDynamicsJoint::KindFixed);
    EXPECT_EQ(dynamics->FindJoint(TName("Arm")), first);
    EXPECT_EQ(dynamics->FindJoint(TName()), nodeless);
    EXPECT_EQ(dynamics->FindJoint(TName("Grab")), nullptr);
}

using JointDeathTest = JointTest;

// Valid kinds run from 0 to 9, so 10 and -1 are the nearest ones outside. The DeathTest ending
// makes GoogleTest run this suite before the others.
TEST_F(JointDeathTest, OtherKindsAndALockedSystemAreFatal)
{
    TNode& node = MakeNode(0, 0, 0);
    EXPECT_FATAL(dynamics->CreateJoint(&node, 10), "TNxDynamicsManager::CreateJoint", "unimplemented");
    EXPECT_FATAL(dynamics->CreateJoint(&node, -1), "TNxDynamicsManager::CreateJoint", "unimplemented");
    EXPECT_FATAL(
        [&] {
            // Without a manager system the program counts as locked.
            g_ManagerManager = nullptr;
            dynamics->CreateJoint(&node, 3);
        }(),
        "TNxDynamicsManager::CreateJoint", "manager system 'initialize' is locked");
}

// A listener answering joint breaks with a fixed answer and recording who
// was asked.
class TBreakListener : public TDynamicsBodyMethods
{
public:
    TBreakListener(std::vector<std::string>& calls, const char* name, int answer)
        : calls(calls), name(name), answer(answer)
    {
    }
    int OnJointBreak(void* joint, float impulse) override
    {
        calls.push_back(name);
        EXPECT_NE(joint, nullptr);
        EXPECT_GT(impulse, 0.0f);
        return answer;
    }
    // A reference, so two listeners can write to one list and the order in which they were asked
    // is kept. The list must outlive them.
    std::vector<std::string>& calls;
    const char* name;
    int answer;
};

TEST_F(JointTest, AJointBelowTheHangingWeightBreaksOnceAndIsMarkedBroken)
{
    TNode& parent = MakeNode(0, 0, 0);
    parent.name = TName("Crane");
    TNxDynamicsBody& weight = Weight(0, 4, 0);
    weight.SetMass(2.0f);
    TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindSpherical, 0, 5, 0, &weight);
    joint.pNode->name = TName("Hook");
    joint.pNode->SetParent(&parent);
    dynamics->OnClusterLoad();
    // The weight pulls with 2 * 9.8 = 19.6, above the limit of 10. The torque limit is the largest
    // float, so only the force can break the joint.
    joint.SetBreakable(10.0f, 3.4028235e38f);
    RunFrames(30);
    const std::vector<std::string> lines = LogLines("TNxUserNotify::onJointBreak(): 'Crane:Hook' PropProxy break ");
    ASSERT_EQ(lines.size(), 1u);
    // The impulse of one step of the weight's pull, about 19.6 / 120.
    const std::string& line = lines[0];
    // The text "break " is 6 characters long, so the number starts 6 after its last occurrence.
    const float impulse = std::stof(line.substr(line.rfind("break ") + 6));
    EXPECT_GT(impulse, 0.1f);
    EXPECT_LT(impulse, 0.3f);
    EXPECT_EQ(joint.IsBroken(), 1);
    EXPECT_EQ(joint.joint, nullptr);
    EXPECT_EQ(dynamics->GetScene()->getNbJoints(), 0u);
    // With nothing holding it, the weight has fallen from y = 4.
    EXPECT_LT(Position(weight).y, 3.5f);
}

TEST_F(JointTest, TheListenersAnswersDecideWhatBecomesOfTheJoint)
{
    struct TCase
    {
        int answerA;
        int answerB;
        bool released;
    };
    // Body B's answer counts; any nonzero one lets the joint go.
    const TCase cases[] = {{1, 0, false}, {0, 1, true}, {0, 2, true}, {5, -1, true}};
    float x = 0;
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.answerB);
        // Each case gets its own place 10 further along x, away from the bodies that earlier cases
        // leave behind.
        x += 10.0f;
        std::vector<std::string> calls;
        TBreakListener listenerA(calls, "A", c.answerA), listenerB(calls, "B", c.answerB);
        TNxDynamicsBody& weight = Weight(x, 4, 0);
        TNxDynamicsBody& anchor = Weight(x, 5, 0);
        // Body B does not move, so the joint has to carry the weight and is overloaded.
        anchor.SetDynamic(0);
        weight.pMethods = &listenerA;
        anchor.pMethods = &listenerB;
        TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindFixed, x, 4.5f, 0, &weight, &anchor);
        // The limit goes into the descriptor before the load, so the joint is built with it and
        // breaks within the first frames.
        joint.Descriptor<NxJointDesc>().maxForce = 0.001f;
        dynamics->OnClusterLoad();
        ASSERT_NE(joint.joint, nullptr);
        NxJoint* sdkJoint = joint.joint;
        RunFrames(10);
        // Both listeners are asked once each, A before B, whatever A answers.
        EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(joint.IsBroken(), c.released ? 1 : 0);
        EXPECT_EQ(joint.joint, c.released ? nullptr : sdkJoint);
        EXPECT_EQ(dynamics->GetScene()->getNbJoints(), c.released ? 0u : 1u);
        if (!c.released)
        {
            // Keeping the joint does not mend it: the SDK reports it as broken, although the
            // record's own broken mark stays 0.
            EXPECT_EQ(joint.GetState(), NX_JS_BROKEN);
        }
        // The listeners end with this pass of the loop, while the bodies stay in the manager, so
        // the pointers are cleared first.
        weight.pMethods = anchor.pMethods = nullptr;
        // Switching the node off removes a joint that was kept, so the next case counts SDK joints
        // from zero.
        joint.pNode->Enable(TNode::Off, TNode::Own);
    }
}

TEST_F(JointTest, TheBreakLineOfAJointWithoutNodeOrParentPrintsEmptyNames)
{
    TNxDynamicsBody& weight = Weight(0, 4, 0);
    TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindSpherical, 0, 5, 0, &weight);
    joint.pNode->name = TName("Loose");
    dynamics->OnClusterLoad();
    ASSERT_NE(joint.joint, nullptr);
    NxJoint* sdkJoint = joint.joint;
    // The callback is called by hand to choose the impulse. True tells the SDK to release the
    // joint, and 1.5 is printed with two decimals as 1.50.
    EXPECT_TRUE(TNxUserNotify::Get().onJointBreak(1.5f, *sdkJoint));
    EXPECT_EQ(LogLines("TNxUserNotify::onJointBreak(): ':Loose' PropProxy break 1.50").size(), 1u);
    // Without a node both names are empty, and only the colon between them is left.
    joint.pNode = nullptr;
    EXPECT_TRUE(TNxUserNotify::Get().onJointBreak(2.25f, *sdkJoint));
    EXPECT_EQ(LogLines("TNxUserNotify::onJointBreak(): ':' PropProxy break 2.25").size(), 1u);
    EXPECT_EQ(joint.IsBroken(), 1);
    // The SDK did not make the calls above and so releases nothing; the test has to do it.
    dynamics->GetScene()->releaseJoint(*sdkJoint);
}

TEST_F(JointTest, ADescriptorTheSdkRefusesIsLoggedAndLeavesNoSdkJoint)
{
    TNxDynamicsBody& weight = Weight(0, 4, 0);
    TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindRevolute, 0, 5, 0, &weight);
    joint.pNode->name = TName("Hinge");
    auto& desc = joint.Descriptor<NxRevoluteJointDesc>();
    // The low limit of 1 lies above the high limit of -1, which the SDK refuses when the load
    // builds the joint.
    desc.flags = NX_RJF_LIMIT_ENABLED;
    desc.limit.low.value = 1.0f;
    desc.limit.high.value = -1.0f;
    dynamics->OnClusterLoad();
    EXPECT_EQ(joint.joint, nullptr);
    EXPECT_EQ(LogLines("TNxDynamicsJoint::_CreateJoint(): error: the SDK refused the joint of 'Hinge' (kind 8); it "
                       "has none")
                  .size(),
              1u);
    // The refusal is logged twice: by the SDK, with the reason, and by the joint, with its node's
    // name and kind.
    EXPECT_EQ(LogLines("invalid parameter : createJoint: a low limit above the high one").size(), 1u);
    // Operations on it do nothing.
    joint.SetMotor(1, 1, 1);
    joint.SetSpring(1, 1, 1, 0);
    EXPECT_EQ(joint.GetAngle(), 0.0f);
    EXPECT_EQ(joint.GetGlobalAnchor().y, 0.0f);
}

TEST_F(JointTest, JointsOfAClusterImageAreBuiltAfterTheirBodies)
{
    std::vector<TNode> sceneNodes(2);
    for (TNode& node : sceneNodes)
        node.flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
    sceneNodes[0].SetLocalTransform(Translation(0, 4, 0), TName());
    sceneNodes[1].SetLocalTransform(Translation(0, 5, 0), TName());
    sceneNodes[1].name = TName("Hinge");
    TDynamicsBody* body = dynamics->CreateBody(&sceneNodes[0]);
    body->__CreateGeometry(&sceneNodes[0], TDynamicsGeometry::KindBox)->SetSize(TVector(Half, Half, Half, 1));
    auto* joint = static_cast<TNxDynamicsJoint*>(dynamics->CreateJoint(&sceneNodes[1], TDynamicsJoint::KindRevolute));
    // Body B is left null, which ties the joint to the world, and the null must come back as null
    // from the image.
    joint->SetBodyA(body);
    // A record whose plane count passes its four planes.
    joint->limitPlaneCount = 9;

    nodeManager->SetArray(TNode::TypeId, sceneNodes.data(), 2);
    TMemoryStream stream;
    ASSERT_EQ(g_Cluster->__SaveManagers(&stream, {nodeManager, dynamics}), 0);
    std::vector<uint8_t> image(stream.GetSize());
    memcpy(image.data(), stream.GetBuffer(0), image.size());
    nodeManager->SetArray(TNode::TypeId, nullptr, 0);
    for (uint32_t type : {78u, 79u, 80u, 82u})
        dynamics->SetArray(type, nullptr, 0);
    // With no joints left, the one counted after the load can only come from the image.
    EXPECT_EQ(dynamics->GetJointCount(), 0);

    g_Cluster->AddMethods(dynamics);
    ASSERT_EQ(Load(image), 0);
    ASSERT_EQ(dynamics->GetJointCount(), 1);
    auto* loaded = static_cast<TNxDynamicsJoint*>(dynamics->GetJoint(0));
    // The saved pointer to body A has to lead to the loaded body, not to the one the image was
    // made from.
    EXPECT_EQ(loaded->GetBodyA(), dynamics->GetBody(0));
    EXPECT_EQ(loaded->GetBodyB(), nullptr);
    ASSERT_NE(loaded->pNode, nullptr);
    EXPECT_EQ(loaded->pNode->name, TName("Hinge"));
    // A plane count that is too high is cut to the four planes the record has room for, so 9
    // becomes 4.
    EXPECT_EQ(loaded->limitPlaneCount, 4);
    EXPECT_EQ(LogLines("TNxDynamicsJoint::__ClearRunTime(): error: joint 0 has 9 limit planes, outside 0..4; it keeps 4")
                  .size(),
              1u);
    ASSERT_NE(loaded->joint, nullptr);
    EXPECT_EQ(loaded->joint->getType(), NX_JOINT_REVOLUTE);
    EXPECT_EQ(dynamics->FindJoint(TName("Hinge")), loaded);
    // The joint array refers to the loaded image and cannot grow, so creating a joint answers
    // null.
    EXPECT_EQ(dynamics->CreateJoint(nullptr, TDynamicsJoint::KindFixed), nullptr);
    g_Cluster->__Unload();
    EXPECT_EQ(dynamics->GetScene()->getNbJoints(), 0u);
}

TEST_F(JointTest, TheClassDescriptionRelocatesTheNodeAndTheBodies)
{
    TClassDescription& description = TNxDynamicsJoint::GetDescription();
    EXPECT_STREQ(description.GetName(), "TDynamicsJoint");
    EXPECT_EQ(description.GetTypeId(), 82);
    EXPECT_EQ(description.GetObjectSize(), int32_t(sizeof(TNxDynamicsJoint)));
    // The three fields are the pointers the loader has to adjust: the node, body A and body B. The
    // pointer to the SDK joint is not among them; it is made again at the load.
    ASSERT_EQ(description.GetFieldCount(), 3);
    EXPECT_STREQ(description.GetField(0).name, "TNodeObject::pNode");
    EXPECT_EQ(description.GetField(0).typeId, 18);
    EXPECT_STREQ(description.GetField(1).name, "pBodyA");
    EXPECT_EQ(description.GetField(1).offset, int32_t(offsetof(TNxDynamicsJoint, pBodyA)));
    EXPECT_EQ(description.GetField(2).typeId, 80);
    const auto* prototype = static_cast<const TNxDynamicsJoint*>(description.GetPrototype());
    EXPECT_EQ(prototype->pNode, nullptr);
    EXPECT_EQ(prototype->joint, nullptr);
    EXPECT_EQ(prototype->limitPlaneCount, 0);
    EXPECT_EQ(prototype->typeName, TName("TDynamicsJoint"));
    const unsigned char zero[TNxDynamicsJoint::DescriptorBytes] = {};
    EXPECT_EQ(memcmp(prototype->descriptor, zero, sizeof(zero)), 0);

    // A copy takes every field, the planes up to their count.
    TNxDynamicsJoint source;
    source.kind = 7;
    source.limitPlaneCount = 1;
    source.limitPlanes[0].restitution = 0.5f;
    // This plane lies past the count of 1, so the copy does not take its 0.75 and keeps 0.
    source.limitPlanes[1].restitution = 0.75f;
    source.broken = 1;
    TNxDynamicsJoint copy(source);
    EXPECT_EQ(copy.kind, 7);
    EXPECT_EQ(copy.broken, 1);
    EXPECT_EQ(copy.limitPlanes[0].restitution, 0.5f);
    EXPECT_EQ(copy.limitPlanes[1].restitution, 0.0f);
}

} // namespace
