// The feller's controls, its search for the tree before its head, the
// warnings of "action", a grab from "action" to the tree held in the head,
// putting it down, and the vehicle reset while a tree is held.
#include "FellerFixture.h"

#include "engine/dynamics/TDynamicsGeometry.h"
#include "game/logic/TMachineControls.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Slot = TMachineControls::TSlot;

TEST_F(FellerTest, EachControlTakesTheSecondKeyOfItsPairWhenBothAreHeld)
{
    struct TCase
    {
        const char* control;
        Slot first;
        Slot second;
        // Pointers to members let one loop drive four controls that differ only in their keys and
        // in the fields they move.
        float TFeller::*angle;
        float TFeller::*speed;
        int32_t TFeller::*direction;
    };
    const TCase cases[] = {
        {"turret", Slot::RotateBodyLeft, Slot::RotateBodyRight, &TFeller::turretrotationbuff, &TFeller::turretspeed,
         &TFeller::turretdirection},
        {"first boom", Slot::MoveForkFar, Slot::MoveForkClose, &TFeller::extendbuff, &TFeller::extendspeed,
         &TFeller::extenddirection},
        {"second boom", Slot::MoveFork2Close, Slot::MoveFork2Far, &TFeller::extendbuff2, &TFeller::extend2speed,
         &TFeller::extend2direction},
        {"head", Slot::RotateForkRight, Slot::RotateForkLeft, &TFeller::forkrotationbuff,
         &TFeller::forkrotationspeed, &TFeller::forkrotationdirection},
    };
    for (const TCase& item : cases)
    {
        // The first key alone: direction -1 drives the speed up, the angle
        // grows.
        ReleaseKeys();
        Hold(item.first);
        feller.Control(*logic, 0.1f, true);
        EXPECT_EQ(feller.*item.direction, -1) << item.control;
        EXPECT_GT(feller.*item.speed, 0.0f) << item.control;
        EXPECT_GT(feller.*item.angle, 0.0f) << item.control;
        // Both: the second sets the direction and turns the speed down.
        Hold(item.second);
        // One second in steps of 0.1: the speed has to fall through 0 from the other direction
        // before its sign can change.
        for (int i = 0; i < 10; ++i)
            feller.Control(*logic, 0.1f, true);
        EXPECT_EQ(feller.*item.direction, 1) << item.control;
        EXPECT_LT(feller.*item.speed, 0.0f) << item.control;
        // Released: the speed returns to 0, and the direction with it.
        ReleaseKeys();
        for (int i = 0; i < 10; ++i)
            feller.Control(*logic, 0.1f, true);
        // The speed must be exactly 0, so it has to stop there and not swing to and fro about it.
        EXPECT_FLOAT_EQ(feller.*item.speed, 0.0f) << item.control;
        EXPECT_EQ(feller.*item.direction, 0) << item.control;
    }
}

TEST_F(FellerTest, TheBoomsAndTheTiltStopAtTheirLimitsWhileTurretAndHeadTurnOn)
{
    struct TCase
    {
        const char* control;
        Slot key;
        float TFeller::*angle;
        float limit;
    };
    // A limit of 0 marks a control without one. The rows share one feller, so each starts where
    // the last row of its control ended: the first boom goes out from -25.5 to 10.
    const TCase limited[] = {
        {"first boom in", Slot::MoveForkClose, &TFeller::extendbuff, -25.5f},
        {"first boom out", Slot::MoveForkFar, &TFeller::extendbuff, 10.0f},
        {"second boom out", Slot::MoveFork2Far, &TFeller::extendbuff2, -32.0f},
        {"second boom in", Slot::MoveFork2Close, &TFeller::extendbuff2, 10.0f},
        {"tilt up", Slot::LiftUp, &TFeller::forkmove, -28.0f},
        {"tilt down", Slot::LiftDown, &TFeller::forkmove, 45.0f},
        {"turret", Slot::RotateBodyLeft, &TFeller::turretrotationbuff, 0.0f},
        {"head", Slot::RotateForkRight, &TFeller::forkrotationbuff, 0.0f},
    };
    for (const TCase& item : limited)
    {
        ReleaseKeys();
        Hold(item.key);
        // 200 steps are twenty seconds, enough for the longest way in the table, the tilt's 73
        // degrees from -28 to 45.
        for (int i = 0; i < 200; ++i)
            feller.Control(*logic, 0.1f, true);
        if (item.limit != 0.0f)
            EXPECT_FLOAT_EQ(feller.*item.angle, item.limit) << item.control;
        else
            EXPECT_GT(feller.*item.angle, 720.0f) << item.control;
    }
    // The tilt marks the frames it moved in.
    ReleaseKeys();
    Hold(Slot::LiftUp);
    // The table left the tilt at its lower limit of 45, so lifting has room to move and the mark
    // is set.
    feller.Control(*logic, 0.1f, true);
    EXPECT_EQ(feller.forkmoving, 1);
    ReleaseKeys();
    feller.Control(*logic, 0.1f, true);
    EXPECT_EQ(feller.forkmoving, 0);
}

TEST_F(FellerTest, TheAnglesReachTheJointModifiersAlsoWhenTheControlsAreNotApplied)
{
    feller.turretrotationbuff = 30.0f;
    feller.extendbuff = 5.0f;
    feller.extendbuff2 = -12.0f;
    feller.forkmove = 20.0f;
    feller.forkrotationbuff = 90.0f;
    Hold(Slot::RotateBodyLeft);
    // False keeps the held key from moving the turret, which stays at 30, but the angles are still
    // written to the joints. A loaded game or a set angle thus shows without any input.
    feller.Control(*logic, 0.1f, false);
    EXPECT_FLOAT_EQ(feller.turretrotationbuff, 30.0f);
    TMatrix expected[TFeller::ModifierCount];
    expected[TFeller::ModifierTurret].SetRotationY(30.0f);
    // The first boom is the only one whose sign is turned: an angle of 5 becomes a rotation of -5.
    // The second boom's -12 goes in as it is.
    expected[TFeller::ModifierHandBig].SetRotationX(-5.0f);
    expected[TFeller::ModifierHandSmall].SetRotationX(-12.0f);
    expected[TFeller::ModifierHeadSmall].SetRotationX(20.0f);
    expected[TFeller::ModifierHeadBig].SetRotationZ(90.0f);
    for (int j = 0; j < TFeller::ModifierCount; ++j)
        for (int k = 0; k < 16; ++k)
            EXPECT_FLOAT_EQ(pose.joints[j].matrix.m[k], expected[j].m[k]) << TFeller::ModifierNames[j] << " " << k;
}

TEST_F(FellerTest, TheSearchOffersTheNearestTreeWithinReachOnly)
{
    Trees(2);
    logic->parameters.gametype = 8;
    struct TCase
    {
        float x, y, z;
        bool shown;
        bool inPosition;
    };
    // Each row after the first breaks one condition of the first: 1.5 away instead of 0.5, 0.6 to
    // the side, or 0.35 too high. The last two stand 19.9 and 20.1 from the tree, on either side
    // of the search's reach of 20.
    const TCase cases[] = {
        {0.0f, 1.25f, 9.5f, true, true},   {0.0f, 1.25f, 8.5f, true, false}, {0.6f, 1.25f, 10.0f, true, false},
        {0.0f, 1.6f, 9.5f, true, false},   {0.0f, 1.25f, -9.9f, true, false}, {0.0f, 1.25f, -10.1f, false, false},
    };
    for (const TCase& item : cases)
    {
        PlaceHead(item.x, item.y, item.z);
        feller.Update(*logic);
        // The distance is taken on the ground plane, so the head at a height of 1.6 is still 0.5
        // away and fails on its height alone.
        const float reach = std::hypot(item.x, 10.0f - item.z);
        // Index and distance are kept also for a tree out of reach; whether it is offered shows in
        // the shown flag and in treeTarget.
        EXPECT_EQ(feller.closest.tree, 0);
        EXPECT_NEAR(feller.closest.distance, reach, 1e-3f);
        EXPECT_EQ(feller.closest.shown, item.shown ? 1 : 0) << item.z;
        EXPECT_EQ(feller.treeTarget, item.shown ? 0 : -1) << item.z;
        EXPECT_EQ(feller.IsInPosition(), item.inPosition) << item.x << " " << item.y << " " << item.z;
    }
    EXPECT_TRUE(Called("ShowTutorialPage 6 2"));
    EXPECT_TRUE(Called("ShowTutorialPage 6 3"));
}

TEST_F(FellerTest, ATreeTheCutterTargetsIsNeverTheFellers)
{
    Trees(1);
    // The cutter claims tree 0 through its own treeTarget, which the feller's search looks at
    // before it offers a tree.
    logic->GetCutter()->treeTarget = 0;
    InPosition();
    feller.Update(*logic);
    // The search still finds the tree as the nearest, but neither shows nor targets it.
    EXPECT_EQ(feller.closest.tree, 0);
    EXPECT_EQ(feller.closest.shown, 0);
    EXPECT_EQ(feller.treeTarget, -1);
    logic->GetCutter()->treeTarget = -1;
}

TEST_F(FellerTest, ActionWarnsOfTheHandbrakeInPositionAndOfThePositionOtherwise)
{
    Trees(1);
    InPosition();
    feller.Update(*logic);
    // The handbrake is not latched yet, so being in position is not enough and the action ends in
    // a warning.
    feller.OnAction(*logic);
    EXPECT_EQ(Warnings("HUDWarningHandbrake"), 1);

    // At z 7 the head is 3 from the tree: within reach, but not in position.
    PlaceHead(0.0f, 1.25f, 7.0f);
    feller.Update(*logic);
    vehicle.attribute |= TVehicle::HandbrakeLatched;
    feller.OnAction(*logic);
    EXPECT_EQ(Warnings("HUDWarningPosition"), 1);
    // The count is still 1 from the first action, so the second one gave the warning of the
    // position alone.
    EXPECT_EQ(Warnings("HUDWarningHandbrake"), 1);
    EXPECT_EQ(feller.fellerState, TFeller::StateSearching);
    EXPECT_EQ(feller.fallingtree, 0);
}

TEST_F(FellerTest, AGrabCutsOnTheCloseAnimationAndHoldsTheTreeInTheHead)
{
    MakeGround();
    dynamics->SetGravity(TVector(0, -9.8f, 0, 0));
    // The feller's tutorial, whose pages the grab moves on.
    logic->parameters.gametype = 8;
    Trees(1);
    InPosition();
    feller.Update(*logic);
    vehicle.attribute |= TVehicle::HandbrakeLatched;
    feller.OnAction(*logic);
    EXPECT_EQ(feller.fellerState, TFeller::StateGrabbing);
    EXPECT_EQ(feller.fallingtree, 1);
    // The fork counts as closed from the start of the grab, not from the end of its animation.
    EXPECT_EQ(feller.forkIsOpened, 0);
    EXPECT_EQ(closeFork.state, TAnimation::StatePlaying);
    EXPECT_FLOAT_EQ(closeFork.speed, 3.0f);

    struct TStep
    {
        float time;
        bool chips;
    };
    // The chips fly only in the middle of the closing: they are off at 3, on at 10 and 30, and off
    // again at 38. Nothing is cut at any of these times.
    const TStep steps[] = {{3, false}, {10, true}, {30, true}, {38, false}};
    for (const TStep& step : steps)
    {
        closeFork.SetTime(step.time);
        feller.Update(*logic);
        EXPECT_EQ(particles->IsEnabled(), step.chips) << step.time;
        EXPECT_EQ(trees[0].cutted, 0) << step.time;
        EXPECT_EQ(feller.fellerState, TFeller::StateGrabbing);
    }
    // The animation over, the tree is cut and taken into the head.
    closeFork.Stop();
    // The cut hangs on the animation having stopped, not on its time, so the update after the stop
    // does it all: it fells the tree, binds its lying body and holds it.
    feller.Update(*logic);
    EXPECT_EQ(trees[0].cutted, 1);
    EXPECT_EQ(trees[0].dead, 1);
    EXPECT_EQ(feller.fellerState, TFeller::StateHolding);
    EXPECT_EQ(feller.treeInHand, 0);
    EXPECT_EQ(feller.fallingtree, 0);
    EXPECT_EQ(feller.canplaysound, 1);
    // The page asks for the tree to be laid down.
    EXPECT_TRUE(Called("ShowTutorialPage 6 4"));
    EXPECT_EQ(logic->parameters.tutorialpage, TFeller::PutDownPage);
    TDynamicsBody* held = feller.pImposterBody;
    ASSERT_EQ(held, lyingBodies[0]);
    // While held the body is not dynamic, so gravity and contacts do not pull it out of the head.
    EXPECT_EQ(held->GetDynamic(), 0u);
    EXPECT_EQ(held->GetGroup(), TFeller::HeldGroup);
    EXPECT_EQ(held->GetDominanceGroup(), TFeller::HeldGroup);
    // The group is set on the body and on its geometry alike, and both must be changed back when
    // the tree is let go.
    EXPECT_EQ(held->GetGeometry(0)->GetGroup(), TFeller::HeldGroup);
    EXPECT_TRUE(marker->IsEnabled());
    EXPECT_TRUE(markerExtended->IsEnabled());
    // The markers beyond the lying tree's ends (5 either side of its body).
    EXPECT_NEAR(marker->worldMatrix.m[13], held->pNode->worldMatrix.m[13] + 5.0f + 6.0f, 1e-3f);
    // The two gaps differ: one marker stands 5 + 6 = 11 above the body's centre, this one 5 + 5 =
    // 10 below it.
    EXPECT_NEAR(markerExtended->worldMatrix.m[13], held->pNode->worldMatrix.m[13] - 5.0f - 5.0f, 1e-3f);

    // The tree travels with the head.
    PlaceHead(3.0f, 2.25f, 9.5f);
    RunFrames(1);
    // The held tree is placed by the feller's update, so its position is compared with the locator
    // only after this call.
    feller.Update(*logic);
    for (int k = 12; k < 15; ++k)
        EXPECT_NEAR(held->pNode->worldMatrix.m[k], treeLocator->worldMatrix.m[k], 1e-4f) << k;
}

TEST_F(FellerTest, ASecondActionPutsTheTreeDownAndCountsIt)
{
    const struct
    {
        int32_t gametype;
        int32_t counted;
        const char* page;
    } cases[] = {{8, 1, "ShowTutorialPage 6 0"}, {9, 1, nullptr}, {5, 0, "ShowTutorialPage 6 1"}};
    Trees(3, 3);
    // Without gravity a tree put down stays where it was, so it cannot disturb the next case.
    dynamics->SetGravity(TVector(0, 0, 0, 0));
    for (int i = 0; i < 3; ++i)
    {
        logic->parameters.gametype = cases[i].gametype;
        logic->parameters.treecount = 0;
        // With a target of one tree the first counted tree already meets it.
        logic->parameters.targettrees = 1;
        logic->parameters.tutorialpage = 3;
        // The calls of the case before are dropped, so a page found below was asked for by this
        // case.
        menus.calls.clear();
        Grab(i);
        // The action only changes the state; the tree is let go in the update that follows, so the
        // two states are checked one after the other.
        feller.OnAction(*logic);
        EXPECT_EQ(feller.fellerState, TFeller::StatePuttingDown);
        feller.Update(*logic);
        EXPECT_EQ(feller.fellerState, TFeller::StateSearching);
        EXPECT_EQ(feller.treeInHand, -1);
        EXPECT_EQ(feller.pImposterBody, nullptr);
        EXPECT_EQ(feller.forkIsOpened, 1);
        EXPECT_EQ(openFork.state, TAnimation::StatePlaying);
        // Put down, the body is dynamic again and moves to the group of felled trees, no longer
        // that of the held one.
        EXPECT_NE(lyingBodies[i]->GetDynamic(), 0u);
        EXPECT_EQ(lyingBodies[i]->GetGroup(), TFeller::FelledGroup);
        EXPECT_FALSE(marker->IsEnabled());
        // The marker's node returns to the local place kept in initTreeNodeMatrix, as holding had
        // moved it beyond the tree's end.
        EXPECT_FLOAT_EQ(marker->localMatrix.m[13], feller.initTreeNodeMatrix.m[13]);
        EXPECT_EQ(logic->parameters.treecount, cases[i].counted) << cases[i].gametype;
        if (cases[i].page)
        {
            EXPECT_TRUE(Called(cases[i].page)) << cases[i].gametype;
        }
        // The opening animation is ended by hand, so the next grab does not start while the fork
        // is still moving.
        openFork.Stop();
    }
}

TEST_F(FellerTest, AResetWhileHoldingDropsTheTreeAndPutsTheFellerBackAtItsStart)
{
    Trees(1);
    dynamics->SetGravity(TVector(0, 0, 0, 0));
    // The start is stored before the chassis moves to x 6, so the return to x 0 at the end can be
    // told from staying in place.
    vehicle.StoreStartPosition();
    Grab();
    feller.turretrotationbuff = 40.0f;
    feller.extendbuff = 3.0f;
    chassis->SetWorldTransform(Translation(6, 0.7f, 2), TName());
    // The reset works in two parts. The angles go to 0 and the state to dropping at once, while
    // the tree and the chassis wait for the feller's next update.
    logic->ResetVehicle();
    EXPECT_EQ(feller.fellerState, TFeller::StateDropping);
    EXPECT_FLOAT_EQ(feller.turretrotationbuff, 0.0f);
    EXPECT_FLOAT_EQ(feller.extendbuff, 0.0f);
    // The drop comes with the feller's step.
    EXPECT_FLOAT_EQ(chassis->worldMatrix.m[12], 6.0f);
    feller.Update(*logic);
    EXPECT_EQ(feller.fellerState, TFeller::StateSearching);
    EXPECT_EQ(feller.treeInHand, -1);
    EXPECT_NE(lyingBodies[0]->GetDynamic(), 0u);
    EXPECT_EQ(lyingBodies[0]->GetGroup(), TFeller::FelledGroup);
    EXPECT_FALSE(marker->IsEnabled());
    // The same update that lets the tree go also puts the chassis back at its start.
    EXPECT_FLOAT_EQ(chassis->worldMatrix.m[12], 0.0f);
}

TEST_F(FellerTest, AGrabWhoseTreeCannotLieEndsWithoutATree)
{
    // No lying instance: the cut tree finds no lying body to bind.
    Trees(1, 1, false);
    InPosition();
    feller.Update(*logic);
    vehicle.attribute |= TVehicle::HandbrakeLatched;
    feller.OnAction(*logic);
    closeFork.Stop();
    // The cut runs as usual but finds no body to hold, so the grab falls back to searching and
    // leaves no half-held tree: index, body and marker all read as none.
    feller.Update(*logic);
    EXPECT_EQ(feller.fellerState, TFeller::StateSearching);
    EXPECT_EQ(feller.treeInHand, -1);
    EXPECT_EQ(feller.pImposterBody, nullptr);
    EXPECT_EQ(feller.fallingtree, 0);
    EXPECT_FALSE(marker->IsEnabled());
}

TEST_F(FellerTest, AGrabOfAnIndexThatNamesNoTreeEnds)
{
    Trees(1);
    InPosition();
    feller.Update(*logic);
    vehicle.attribute |= TVehicle::HandbrakeLatched;
    feller.OnAction(*logic);
    // The index is changed after the action has accepted tree 0. It must therefore be checked
    // again when the cut is made, not only when the grab starts.
    feller.closest.tree = 5;
    closeFork.Stop();
    feller.Update(*logic);
    EXPECT_EQ(feller.fellerState, TFeller::StateSearching);
    EXPECT_EQ(feller.treeInHand, -1);
    // The tree that was first accepted is not cut in its place.
    EXPECT_EQ(trees[0].cutted, 0);
}

TEST_F(FellerTest, ALevelWithoutAFellerDoesNothing)
{
    Trees(1);
    InPosition();
    // With initialized at 0 the three entry points, control, update and action, each have to
    // return before they touch anything, although a tree, a latched handbrake and a held key are
    // all there.
    feller.initialized = 0;
    vehicle.attribute |= TVehicle::HandbrakeLatched;
    Hold(Slot::RotateBodyLeft);
    feller.Control(*logic, 0.1f, true);
    feller.Update(*logic);
    feller.OnAction(*logic);
    EXPECT_FLOAT_EQ(feller.turretrotationbuff, 0.0f);
    // The distance is still 10000, so no search has run.
    EXPECT_FLOAT_EQ(feller.closest.distance, 10000.0f);
    EXPECT_EQ(feller.fellerState, TFeller::StateSearching);
    // Not even a warning was shown for the action.
    EXPECT_TRUE(menus.calls.empty());
}

} // namespace
