/*
 * Checks single props: their keys, the cross-fade between a lent instance and its imposter, the
 * taking and returning of instances, and the calls made on the way. Place moves a prop, __CheckLod
 * or __CreateInstance acts on it, and the tests then read the prop, its imposter record and the
 * pool. Keys are often set by hand, because a lower key outranks a higher one when instances are
 * short. A last group covers the imposter distance variable and damaged arrays that are handed to
 * the manager.
 */
#include "PropFixture.h"
#include "core/cluster/TClassDescription.h"
#include "engine/render/props/PropDistance.h"
#include "engine/system/variables/TVariable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class TPropTest : public PropTest
{
protected:
    // Searches the linked list of declared variables by identifier. If it is missing, the failure
    // is recorded and the first variable returned, only because a reference has to refer to
    // something.
    TVariable& ImposterDistance()
    {
        for (TVariable* variable = TVariable::First(); variable; variable = variable->next)
        {
            if (strcmp(variable->identifier, "imposter_distance") == 0)
                return *variable;
        }
        ADD_FAILURE() << "imposter_distance is not declared";
        return *TVariable::First();
    }
};

TEST_F(TPropTest, RecordsHaveTheirPrototypesAndDescriptions)
{
    const TProp prop;
    EXPECT_EQ(prop.typeName, TName("TProp"));
    EXPECT_EQ(prop.priority, 5);
    EXPECT_EQ(prop.key, 0.0f);
    EXPECT_EQ(prop.distance, -1.0f);
    EXPECT_EQ(prop.color[3], 1.0f);
    EXPECT_EQ(TProp::GetDescription().GetTypeId(), 32);
    EXPECT_EQ(TPropData::GetDescription().GetTypeId(), 29);
    EXPECT_EQ(TPropDataPool::GetDescription().GetTypeId(), 30);
    EXPECT_EQ(TPropProxy::GetDescription().GetTypeId(), 31);
    const TPropData instance;
    EXPECT_EQ(instance.stamp, -1);
    TPropProxy proxy;
    TMatrix matrix;
    // The row is filled with 5 first, so the 0 found afterwards shows that GetMatrix overwrites
    // the matrix rather than leaving it alone.
    matrix.SetRow(3, TVector(5.0f, 5.0f, 5.0f, 1.0f));
    proxy.GetMatrix(matrix);
    EXPECT_EQ(matrix.GetRow(3).x, 0.0f);
}

TEST_F(TPropTest, CrossFadeFollowsTheDistanceWithTheDefaults)
{
    struct TRow
    {
        float distance;
        bool holds;
        int imposterQueued;
        float imposterAlpha;
        float instanceAlpha;
    };
    // The imposter fades in between 50 and 100, so 75 gives (75 - 50) / 50 = 0.5. The instance
    // begins to fade later and is still at 0.48 at 100, so the two overlap and no gap shows.
    const TRow rows[] = {
        {49.0f, true, 0, 0.0f, 1.0f},
        {75.0f, true, 1, 0.5f, 0.98f},
        {100.0f, true, 1, 1.0f, 0.48f},
        {124.0f, false, 1, 1.0f, 0.48f},
    };
    for (const TRow& row : rows)
    {
        SCOPED_TRACE(row.distance);
        BuildProps(1, 1);
        Place(0, 20.0f);
        // The prop starts near, at 20, so that it holds the only instance before the distance
        // under test is applied.
        ASSERT_EQ(Prop(0).__CheckLod(0), 0);
        ASSERT_NE(Prop(0).pPropData, nullptr);
        // Each row is reached from 100, where the mesh fade is 0.48. The row at 124 gives the
        // instance back and leaves that value as it is, while the row at 49 has to bring it back
        // to 1 and remove the imposter.
        Place(0, 100.0f);
        Prop(0).__CheckLod(0);
        Place(0, row.distance);
        Prop(0).__CheckLod(0);
        EXPECT_EQ(Prop(0).pPropData != nullptr, row.holds);
        EXPECT_EQ(imposterRecords[0].queued, row.imposterQueued);
        // The imposter's own fade is compared only while it is queued, since it is not drawn
        // otherwise.
        if (row.imposterQueued)
        {
            EXPECT_NEAR(imposterRecords[0].secondFade, row.imposterAlpha, 1e-5f);
        }
        EXPECT_NEAR(imposterRecords[0].meshFade, row.instanceAlpha, 1e-5f);
        EXPECT_TRUE(Prop(0).flags & TProp::FlagQueued);
        EXPECT_EQ(Pool().freeCount, row.holds ? 0 : 1);
        // Takes the imposter out of the render queue before the next round builds the records
        // again.
        imposterRecords[0].SetRenderQueue(nullptr);
    }
}

TEST_F(TPropTest, KeysWeighPriorityViewAndTheOuterDistance)
{
    BuildProps(4, 1);
    const TVector origin(0.0f, 0.0f, 0.0f, 1.0f);
    Place(0, 20.0f);
    Place(1, 20.0f);
    Prop(1).priority = 6;
    Place(2, -20.0f);
    // A key is priority * 5000 + distance, with 100000 added for a prop out of view. At distance
    // 20, priority 5 gives 25020, priority 6 gives 30020, and the prop behind the camera 125020.
    EXPECT_FLOAT_EQ(Prop(0).__ComputeLodKey(origin), 25020.0f);
    EXPECT_FLOAT_EQ(Prop(1).__ComputeLodKey(origin), 30020.0f);
    EXPECT_FLOAT_EQ(Prop(2).__ComputeLodKey(origin), 125020.0f);
    EXPECT_EQ(Pool().inView, 2);
    EXPECT_FALSE(Prop(2).flags & TProp::FlagInView);

    Place(0, 60.0f);
    ASSERT_EQ(Prop(0).__CreateInstance(), 0);
    Place(0, 150.0f);
    Place(3, 150.0f);
    // Both props are 150 away. The holder's distance is held at 100.1, just past the outer
    // distance of 100, while the waiting prop counts in full with 25150. A holder therefore
    // outranks a waiting prop that is equally far off.
    EXPECT_FLOAT_EQ(Prop(0).__ComputeLodKey(origin), 25100.1f);
    EXPECT_FLOAT_EQ(Prop(3).__ComputeLodKey(origin), 25150.0f);
    EXPECT_LT(Prop(0).key, Prop(3).key);

    // Leaving the view lowers the pool's count again.
    Place(0, -150.0f);
    Prop(0).__ComputeLodKey(origin);
    // Props 0, 1 and 3 were counted in view; prop 0 has just left and prop 2 was never in it.
    EXPECT_EQ(Pool().inView, 2);
}

TEST_F(TPropTest, ALowerKeyTakesTheWorstHoldersInstanceAnEqualOneDoesNot)
{
    BuildProps(4, 2);
    for (int i = 0; i < 4; ++i)
        Place(i, 60.0f);
    // The distances are equal, so the ranking here rests on the keys set by hand.
    Prop(0).key = 10.0f;
    Prop(1).key = 20.0f;
    ASSERT_EQ(Prop(0).__CreateInstance(), 0);
    ASSERT_EQ(Prop(1).__CreateInstance(), 0);
    ASSERT_EQ(Pool().freeCount, 0);

    // With no instance free, 15 is compared with the worst holder's 20. It is lower, so prop 1
    // loses its instance and shows its imposter at full strength in the same call.
    Prop(2).key = 15.0f;
    EXPECT_EQ(Prop(2).__CreateInstance(), 0);
    EXPECT_NE(Prop(2).pPropData, nullptr);
    EXPECT_EQ(Prop(1).pPropData, nullptr);
    EXPECT_TRUE(Prop(1).flags & TProp::FlagImposterForced);
    EXPECT_EQ(imposterRecords[1].queued, 1);
    EXPECT_EQ(imposterRecords[1].secondFade, 1.0f);
    EXPECT_EQ(Pool().lProp.pFirst, &Prop(0));
    // The new holder is placed by key, behind the 10 of prop 0.
    EXPECT_EQ(Pool().lProp.pLast, &Prop(2));

    // Not served yet: the former holder keeps 0x400 and its imposter.
    Prop(1).__UpdateLod(0.0f);
    EXPECT_EQ(Prop(1).pPropData, nullptr);
    EXPECT_TRUE(Prop(1).flags & TProp::FlagImposterForced);

    Prop(3).key = 15.0f;
    // The worst holder's key is now 15 as well. Only a strictly lower key takes an instance, which
    // keeps two equal props from taking it from each other in turn. The result 1 means that none
    // was lent.
    EXPECT_EQ(Prop(3).__CreateInstance(), 1);
    EXPECT_NE(Prop(2).pPropData, nullptr);
    EXPECT_TRUE(Prop(3).flags & TProp::FlagImposterForced);

    // Forced activation outranks every holder, the nearer one too.
    Place(0, 55.0f);
    Place(2, 56.0f);
    Place(3, 90.0f);
    EXPECT_EQ(Prop(3).Activate(2), 0);
    EXPECT_NE(Prop(3).pPropData, nullptr);
    EXPECT_FALSE(Prop(3).flags & TProp::FlagImposterForced);
    // Forced activation sets the key to 0, below both holders. The instance comes from the worse
    // of the two, prop 2 at 56, and not from prop 0 at 55.
    EXPECT_EQ(Prop(3).key, 0.0f);
    EXPECT_EQ(Prop(2).pPropData, nullptr);
}

TEST_F(TPropTest, HidingFreezesAtFullDetailAndShowingHandsBack)
{
    BuildProps(1, 1);
    // At 75 instance and imposter are both shown, so hiding has to settle a cross-fade that is
    // half done.
    Place(0, 75.0f);
    Prop(0).__CheckLod(0);
    ASSERT_NE(Prop(0).pPropData, nullptr);
    ASSERT_EQ(imposterRecords[0].queued, 1);

    Prop(0).SetVisible(false);
    EXPECT_TRUE(Prop(0).flags & TProp::FlagFrozen);
    EXPECT_EQ(imposterRecords[0].queued, 0);
    EXPECT_EQ(imposterRecords[0].meshFade, 1.0f);
    EXPECT_NE(Prop(0).pPropData, nullptr);
    // A frozen prop is passed over by the LOD check, so its full-detail state stays as it is.
    EXPECT_EQ(Prop(0).__CheckLod(0), 0);

    Prop(0).SetVisible(true);
    EXPECT_FALSE(Prop(0).flags & TProp::FlagFrozen);
    // Showing does not resume the old fade: the imposter comes up at full strength, the instance
    // returns to the pool, and the prop waits in the queue like any other.
    EXPECT_EQ(imposterRecords[0].queued, 1);
    EXPECT_EQ(imposterRecords[0].secondFade, 1.0f);
    EXPECT_EQ(Prop(0).pPropData, nullptr);
    EXPECT_TRUE(Prop(0).flags & TProp::FlagQueued);
}

TEST_F(TPropTest, DisablingGivesTheInstanceBackUnlessKept)
{
    for (const bool keep : {false, true})
    {
        SCOPED_TRACE(keep);
        BuildProps(1, 1);
        Place(0, 20.0f);
        if (keep)
            Prop(0).flags |= TProp::FlagKeepWhenDisabled;
        Prop(0).__CheckLod(0);
        ASSERT_NE(Prop(0).pPropData, nullptr);
        // nodes[1] is the node of prop 0. The prop is then told by hand.
        nodes[1].Enable(TNode::Off, TNode::Own);
        Prop(0).OnEnable(0);
        EXPECT_EQ(Prop(0).pPropData != nullptr, keep);
        // A kept prop stays in the manager's lists; one that gave its instance back leaves them as
        // well and no longer competes.
        EXPECT_EQ((Prop(0).flags & TProp::FlagQueued) != 0, keep);
        imposterRecords[0].SetRenderQueue(nullptr);
    }
}

TEST_F(TPropTest, DeactivateWithStayShowsTheImposterAtOnce)
{
    BuildProps(1, 1);
    Place(0, 20.0f);
    Prop(0).__CheckLod(0);
    ASSERT_NE(Prop(0).pPropData, nullptr);
    // The prop is still near, at 20, where no imposter would be due. Passing true forces one at
    // full strength at once, so nothing is missing from view while the prop waits for another
    // instance.
    Prop(0).Deactivate(true);
    EXPECT_EQ(Prop(0).pPropData, nullptr);
    EXPECT_TRUE(Prop(0).flags & TProp::FlagImposterForced);
    EXPECT_EQ(imposterRecords[0].queued, 1);
    EXPECT_EQ(imposterRecords[0].secondFade, 1.0f);
    EXPECT_TRUE(Prop(0).flags & TProp::FlagQueued);
    EXPECT_EQ(Pool().freeCount, 1);
}

TEST_F(TPropTest, LendingCallsScriptsListenersAndTheProxyInOrder)
{
    for (const bool notify : {true, false})
    {
        SCOPED_TRACE(notify);
        BuildProps(1, 1);
        TPropTestListener managerListener(events, "Manager");
        TPropTestListener ownListener(events, "Own");
        TPropTestProxy proxy(events);
        TPropTestScript activate(events, "Activate");
        TPropTestScript deactivate(events, "Deactivate");
        ASSERT_EQ(props->AddListener(&managerListener), 0);
        Prop(0).pMethods = &ownListener;
        Prop(0).pProxy = &proxy;
        // The flag decides only whether the manager's listeners hear of the change. The prop's own
        // listener and its proxy are called in both rounds.
        Prop(0).flags |= notify ? TProp::FlagNotify : 0;
        instances[0].pScriptActivate = &activate;
        instances[0].pScriptDeactivate = &deactivate;
        events.clear();

        ASSERT_EQ(Prop(0).__CreateInstance(), 0);
        // Particles get their call with 0 before the instance is attached and the one with 1 only
        // after the activation script has run. Listeners come after that, so they find the
        // instance complete.
        TEvents expected = {"Particles 0", "Proxy.OnInstanceAttach", "Activate.Prepare", "Activate.Run",
                            "Particles 1"};
        if (notify)
            expected.push_back("Manager.OnPropActivate");
        expected.insert(expected.end(), {"Own.OnPropActivate", "Proxy.OnInstanceActive"});
        EXPECT_EQ(events, expected);
        EXPECT_EQ(activate.lastObject, &Prop(0));
        TNode* root = instances[0].pNode;
        // While lent, the instance's root hangs below the prop's node and so follows it.
        EXPECT_EQ(root->GetParent(), &nodes[1]);
        EXPECT_TRUE(root->IsEnabled());
        EXPECT_EQ(instances[0].pProp, &Prop(0));

        events.clear();
        // On release the listeners and the proxy are told before the deactivation script runs.
        // Afterwards the instance has no parent, no prop and a stamp of -1, as a new one has.
        Prop(0).__ReleaseInstance();
        expected.clear();
        if (notify)
            expected.push_back("Manager.OnPropDeactivate");
        expected.insert(expected.end(), {"Own.OnPropDeactivate", "Proxy.OnInstanceDetach", "Deactivate.Run"});
        EXPECT_EQ(events, expected);
        EXPECT_EQ(deactivate.lastObject, &Prop(0));
        EXPECT_EQ(root->GetParent(), nullptr);
        EXPECT_FALSE(root->IsEnabled());
        EXPECT_EQ(instances[0].stamp, -1);
        EXPECT_EQ(instances[0].pProp, nullptr);
        const TVector parked = root->localMatrix.GetRow(3);
        // With parking on, a returned root gets a position somewhere from -1000 up to, but not
        // including, 1000 on each axis, so only the range can be checked.
        for (float axis : {parked.x, parked.y, parked.z})
        {
            EXPECT_GE(axis, -1000.0f);
            EXPECT_LT(axis, 1000.0f);
        }
        EXPECT_EQ(parked.w, 1.0f);
        props->FinalizeManager();
    }
}

TEST_F(TPropTest, WithoutParkingTheRootReturnsToTheIdentity)
{
    BuildProps(1, 1);
    // Turned off before the instance is lent, so its return takes the other path and resets the
    // position to zero.
    props->parking = 0;
    ASSERT_EQ(Prop(0).__CreateInstance(), 0);
    Prop(0).__ReleaseInstance();
    EXPECT_EQ(instances[0].pNode->localMatrix.GetRow(3).x, 0.0f);
    EXPECT_EQ(instances[0].pNode->localMatrix.GetRow(3).z, 0.0f);
}

TEST_F(TPropTest, NamedValuesAndNodesAreFoundByName)
{
    BuildProps(1, 1);
    Intern({"first", "second", "third", "Hinge"});
    // The call returns a reference into the prop, so writing through it stores the value. A new
    // name starts at 0, and asking again finds the same entry.
    Prop(0).FindOrAddValue(TName("first")) = 2.5f;
    EXPECT_EQ(Prop(0).FindOrAddValue(TName("second")), 0.0f);
    EXPECT_EQ(Prop(0).FindOrAddValue(TName("first")), 2.5f);
    // Two names fill the space, and a third ends the program. The death test runs in a child
    // process, so the prop here keeps its two values.
    EXPECT_DEATH(Prop(0).FindOrAddValue(TName("third")), "count too big");

    instances[0].nodeMap.Insert(TPropData::TNodePair{TName("Hinge"), &nodes[2]});
    EXPECT_EQ(instances[0].FindNode(TName("Hinge")), &nodes[2]);
    EXPECT_EQ(instances[0].FindNode(TName("first")), nullptr);
}

TEST_F(TPropTest, ImposterDistanceKeepsTheOuterDistanceInStep)
{
    TVariable& variable = ImposterDistance();
    EXPECT_EQ(variable.help, TName("Imposter distance"));
    variable.SetFloat4(60.0f, 0.0f, 0.0f, 1.0f);
    // The third component is derived when the variable is set. With a second value of 0 the first
    // is used twice: 60 + 60 = 120.
    EXPECT_EQ(GetImposterDistance().z, 120.0f);
    EXPECT_EQ(variable.GetValue().x, 60.0f);
    variable.SetFloat4(40.0f, 20.0f, 0.0f, 1.0f);
    const TVector value = GetImposterDistance();
    EXPECT_EQ(value.x, 40.0f);
    EXPECT_EQ(value.y, 20.0f);
    // With both values given they are added: 40 + 20 = 60.
    EXPECT_EQ(value.z, 60.0f);
    EXPECT_EQ(value.w, 1.0f);
    // A value of another type has no components to add, so the outer distance becomes 0.
    variable.SetInt(7);
    EXPECT_EQ(GetImposterDistance().z, 0.0f);
    // Goes back to 50, 50 and 100, the distances that the cross-fade numbers of this group rest
    // on.
    variable.SetFloat4(50.0f, 50.0f, 0.0f, 1.0f);
    EXPECT_EQ(GetImposterDistance().z, 100.0f);
}

TEST_F(TPropTest, BadPoolAndInstanceEntriesAreDroppedWhenHandedOver)
{
    BuildProps(2, 2);
    // Gives the arrays back first, so that handing them over again runs the checks on the damaged
    // contents.
    props->SetArray(TPropDataPool::TypeId, nullptr, 0);
    props->SetArray(TPropData::TypeId, nullptr, 0);
    Pool().freeCount = 2000;
    props->SetArray(TPropDataPool::TypeId, pools.data(), 1);
    EXPECT_EQ(Pool().freeCount, 0);
    EXPECT_EQ(LogLines("prop pool 0 has a free count of 2000: the stack is dropped").size(), 1u);

    Pool().freeCount = 2;
    // Entry 7 lies beyond the two instances. Entry 1 is in range, but that instance is given an
    // index that does not match its slot, so neither may be lent.
    Pool().aFree[0] = 7;
    Pool().aFree[1] = 1;
    instances[1].index = 5;
    const int32_t tooMany = 40;
    // Writes the count straight into the map's memory, since filling it by regular inserts could
    // not get past its capacity.
    memcpy(reinterpret_cast<char*>(&instances[0].nodeMap) + TPropData::TNodeMap::CountOffset(), &tooMany,
           sizeof(tooMany));
    props->SetArray(TPropData::TypeId, instances.data(), 2);
    EXPECT_EQ(LogLines("prop instance 1 carries the index 5: it is not lent").size(), 1u);
    EXPECT_EQ(LogLines("prop instance 0 has 40 named nodes: the map is dropped").size(), 1u);
    EXPECT_EQ(LogLines("prop pool 0 names the free instance 7: dropped").size(), 1u);
    EXPECT_EQ(LogLines("prop pool 0 names the free instance 1: dropped").size(), 1u);
    // The free list can be checked only once the instances are known, so it is this second
    // handover that drops both entries.
    EXPECT_EQ(Pool().freeCount, 0);
    EXPECT_EQ(instances[0].FindNode(TName("TProp")), nullptr);
    // With no free instance and no holder to take one from, the request fails with 1 and does not
    // touch a bad entry.
    EXPECT_EQ(Prop(0).__CreateInstance(), 1);
}

} // namespace
