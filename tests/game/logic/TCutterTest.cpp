// The cutter over trees in a physics scene (TreeFixture.h): the search for
// the tree in front of the tool, the warnings of "action", the driving input
// held back while the cut plays, a cut from "action" to the landed tree, and
// the saved payload.
#include "GameLogicFixture.h"
#include "TreeFixture.h"

#include "engine/render/animation/TAnimation.h"
#include "game/logic/TCutter.h"
#include "game/logic/TGameVehicle.h"
#include "qgame/vehicles/TVehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int CutterMachine = TGameLogicManager::MachineCutter;

// The fixture owns the cutter, the tractor, the animation and the input record, and the game logic
// is handed their addresses. Most tests place the tool, call Update, which measures the tree, and
// then OnAction, which judges by the distance and angle that Update left in the cutter.
class TCutterTest : public TreeTest
{
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        locator = &MakeNode(0, 1, 0);
        particles = &MakeNode(0, 1, 0);
        // Starting disabled means that particles seen enabled later were switched on by the
        // cutter's own Update.
        particles->Enable(TNode::Off, TNode::Own);
        cutter.initialized = 1;
        cutter.pCutterLocator = locator;
        cutter.pAniCutting = &animation;
        cutter.pParticles = particles;
        records[CutterMachine].pGameVehicle = &vehicle;
        logic->SetArray(TCutter::TypeId, &cutter, 1);
        logic->SetArray(TGameVehicle::TypeId, records, 1);
        logic->parameters.machine = CutterMachine;
        logic->parameters.state = TLevelState::Running;
    }
    void TearDown() override
    {
        // The game logic holds pointers into this fixture and its tree list, so they are withdrawn
        // before the base class tears down.
        for (uint32_t type : {TCutter::TypeId, TGameVehicle::TypeId, TTree::TypeId})
            logic->SetArray(type, nullptr, 0);
        TreeTest::TearDown();
    }

    // count cuttable trees at (10 i, 0, 10) in the game logic; the first
    // near ones' props hold instances.
    void Trees(int count, int near = 1)
    {
        // The instances are created before the trees that use them. near must not exceed count,
        // because the last loop indexes trees by it.
        for (int i = 0; i < near; ++i)
        {
            StandingInstance();
            LyingInstance(2);
        }
        MakeTrees(count);
        Install();
        for (TTree& tree : trees)
            tree.cuttingenabled = 1;
        logic->SetArray(TTree::TypeId, trees.data(), count);
        for (int i = 0; i < near; ++i)
            trees[i].pProp->Activate(2);
    }
    // The tool (its x axis the world's) distance from tree's aim point
    // (10 tree, 1, 10), which lies degrees off the tool's straight ahead.
    void PlaceTool(float distance, float degrees, int tree = 0)
    {
        const float radians = degrees * 3.14159265f / 180.0f;
        // For tree 0 at distance 1.1 and 25 degrees this gives x = 0.46 and z = 10 - 1.00 = 9.00.
        // At 0 degrees the tool stands exactly distance short of the tree on z. A higher tree
        // index shifts x by 10 for each step.
        const float x = 10.0f * static_cast<float>(tree) + distance * std::sin(radians);
        locator->SetLocalTransform(Translation(x, 1.0f, 10.0f - distance * std::cos(radians)), TName());
    }
    // In position with the handbrake latched: "action" starts the cut.
    void StartCut(int tree = 0)
    {
        PlaceTool(1.1f, 0.0f, tree);
        // Update has to come between placing the tool and "action", since moving the locator alone
        // leaves the old distance and angle in the cutter.
        cutter.Update(*logic);
        vehicle.attribute |= TVehicle::HandbrakeLatched;
        cutter.OnAction(*logic);
        // A failed ASSERT returns from this helper only, and the calling test carries on.
        ASSERT_TRUE(cutter.IsCutting());
    }
    long Warnings(const std::string& text) const
    {
        // Whole strings are compared, so text must be the warning's full name.
        return std::count(menus.calls.begin(), menus.calls.end(), "ShowWarning " + text);
    }
    std::string Save()
    {
        GameLogicTesting::TBoundedStream stream(1 << 12);
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        // EXPECT is used because ASSERT cannot return from a function with a result.
        EXPECT_EQ(cutter.OnSaveGame(context), 0);
        return stream.bytes;
    }
    int Load(const std::string& bytes, int treeCount)
    {
        // The stream is exactly as long as the bytes given, so a shortened payload runs out at the
        // place where it was cut. treeCount is the bound against which the loaded tree indices are
        // checked.
        GameLogicTesting::TBoundedStream stream(static_cast<int>(bytes.size()), bytes);
        TGameSaveContext context(stream, 0, TGameSaveContext::CommandFilePatchLevel);
        return cutter.OnLoadGame(context, treeCount);
    }

    TNode* locator = nullptr;
    TNode* particles = nullptr;
    TAnimation animation;
    TVehicle vehicle;
    TCutter cutter;
    // There is one record, and it is indexed by CutterMachine, so that constant has to be 0.
    TGameVehicle records[1];
};

TEST_F(TCutterTest, InPositionIsStrictlyInsideTheReachAndBelowTheAngle)
{
    struct TCase
    {
        float distance;
        float angle;
        bool inPosition;
    };
    // The distance must lie between 0.8 and 1.4 with both ends excluded: 0.81 and 1.39 pass, 0.8
    // and 1.4 do not. The angle has an upper bound alone, so 19.9 and even -30 pass while 20
    // fails. The last row is the pair of values the cutter holds when nothing has been searched.
    const TCase cases[] = {
        {1.1f, 0.0f, true},   {0.81f, 19.9f, true}, {1.39f, -30.0f, true}, {0.8f, 0.0f, false},
        {1.4f, 0.0f, false},  {1.1f, 20.0f, false}, {1.1f, 180.0f, false}, {10000.0f, 180.0f, false},
    };
    for (const TCase& item : cases)
    {
        cutter.closest.distance = item.distance;
        cutter.alignmentangle = item.angle;
        EXPECT_EQ(cutter.IsInPosition(), item.inPosition) << item.distance << " " << item.angle;
    }
}

TEST_F(TCutterTest, TheSearchMeasuresTheNearestTreeAndOffersItWithinReach)
{
    Trees(2);
    logic->parameters.gametype = 5;
    struct TCase
    {
        float distance;
        float degrees;
        bool inPosition;
        bool shown;
    };
    // Being offered is wider than being in position. At 2.0 or 0.5, or at 25 degrees, the tree is
    // still shown and targeted although a cut could not start from there.
    const TCase cases[] = {
        {1.1f, 0.0f, true, true},  {1.1f, 15.0f, true, true}, {1.1f, 25.0f, false, true},
        {2.0f, 0.0f, false, true}, {0.5f, 0.0f, false, true},
    };
    for (const TCase& item : cases)
    {
        PlaceTool(item.distance, item.degrees);
        cutter.Update(*logic);
        EXPECT_EQ(cutter.closest.tree, 0);
        EXPECT_NEAR(cutter.closest.distance, item.distance, 1e-3f);
        EXPECT_NEAR(cutter.alignmentangle, item.degrees, 0.05f);
        EXPECT_FLOAT_EQ(cutter.closest.position.z, 10.0f);
        EXPECT_EQ(cutter.IsInPosition(), item.inPosition) << item.distance << " " << item.degrees;
        EXPECT_EQ(cutter.closest.shown, item.shown ? 1 : 0);
        // treeTarget goes with the shown flag: the tree's index while it is offered, -1 otherwise.
        EXPECT_EQ(cutter.treeTarget, item.shown ? 0 : -1);
    }
    // guide2 is read once, after the last row, where the tool stands at 0.5 and 0 degrees.
    EXPECT_FLOAT_EQ(cutter.guide2, 0.5f);
    // The recorded calls span all five updates, so this asks that the page was shown at least
    // once, not how often.
    EXPECT_NE(std::find(menus.calls.begin(), menus.calls.end(), "ShowTutorialPage 0 3"), menus.calls.end());

    // Out of reach: measured, not offered.
    PlaceTool(25.0f, 0.0f);
    cutter.Update(*logic);
    EXPECT_NEAR(cutter.closest.distance, 25.0f, 1e-3f);
    EXPECT_EQ(cutter.closest.shown, 0);
    EXPECT_EQ(cutter.treeTarget, -1);
}

TEST_F(TCutterTest, ATreeOnTheNegativeSideGets180AndIsNeverInPosition)
{
    Trees(1);
    // The tree straight behind the tool's x axis, at the tool's reach.
    locator->SetLocalTransform(Translation(0, 1, 11.1f), TName());
    // The tool stands at z 11.1 and the tree at z 10, so the distance of 1.1 is a good one and the
    // angle alone keeps the cutter out of position.
    cutter.Update(*logic);
    EXPECT_NEAR(cutter.closest.distance, 1.1f, 1e-3f);
    EXPECT_FLOAT_EQ(cutter.alignmentangle, 180.0f);
    EXPECT_FALSE(cutter.IsInPosition());
    EXPECT_FLOAT_EQ(cutter.guide1, 3.0f);
}

TEST_F(TCutterTest, ATreeTheFellerTargetsIsNotOffered)
{
    Trees(1);
    // Tree 0 is also the nearest one to the cutter. The search still records it as closest, but it
    // is neither shown nor targeted while the feller has it.
    logic->GetFeller()->treeTarget = 0;
    PlaceTool(1.1f, 0.0f);
    cutter.Update(*logic);
    EXPECT_EQ(cutter.closest.tree, 0);
    EXPECT_EQ(cutter.closest.shown, 0);
    EXPECT_EQ(cutter.treeTarget, -1);
    logic->GetFeller()->treeTarget = -1;
}

TEST_F(TCutterTest, WithoutTheCutterInControlNothingIsSearched)
{
    Trees(1);
    PlaceTool(1.1f, 0.0f);
    // The tool is placed perfectly, so the choice of machine is the one thing that stops the
    // search. The 10000 and 180 expected below are values that can never count as in position.
    logic->parameters.machine = TGameLogicManager::MachineFeller;
    cutter.Update(*logic);
    EXPECT_EQ(cutter.closest.shown, 0);
    EXPECT_FLOAT_EQ(cutter.closest.distance, 10000.0f);
    EXPECT_FLOAT_EQ(cutter.alignmentangle, 180.0f);
    EXPECT_FLOAT_EQ(cutter.guide1, 0.0f);
}

TEST_F(TCutterTest, ActionWarnsOfTheHandbrakeInPositionAndOfThePositionOtherwise)
{
    Trees(1);
    PlaceTool(1.1f, 0.0f);
    cutter.Update(*logic);
    // In position but without the latched handbrake, so the warning is about the handbrake.
    cutter.OnAction(*logic);
    EXPECT_EQ(Warnings("HUDWarningHandbrake"), 1);
    EXPECT_FALSE(cutter.IsCutting());

    PlaceTool(2.0f, 0.0f);
    cutter.Update(*logic);
    cutter.OnAction(*logic);
    vehicle.attribute |= TVehicle::HandbrakeLatched;
    // The position is judged before the handbrake: at distance 2.0 the position warning comes both
    // without and with the latch. The counts add up over the whole test, hence two of one and
    // still one of the other.
    cutter.OnAction(*logic);
    EXPECT_EQ(Warnings("HUDWarningPosition"), 2);
    EXPECT_EQ(Warnings("HUDWarningHandbrake"), 1);
    EXPECT_FALSE(cutter.IsCutting());
}

TEST_F(TCutterTest, ActionDoesNothingOutsideTheRunningLevelOrWithoutTheAnimation)
{
    Trees(1);
    PlaceTool(1.1f, 0.0f);
    cutter.Update(*logic);
    vehicle.attribute |= TVehicle::HandbrakeLatched;
    // Everything else is ready for a cut, so each of the two calls is stopped by its one missing
    // condition. No warning is expected either, which means these conditions are tested ahead of
    // the warnings.
    logic->parameters.state = TLevelState::Waiting;
    cutter.OnAction(*logic);
    logic->parameters.state = TLevelState::Running;
    cutter.pAniCutting = nullptr;
    cutter.OnAction(*logic);
    cutter.pAniCutting = &animation;
    EXPECT_FALSE(cutter.IsCutting());
    EXPECT_EQ(cutter.fallingtree, 0);
    EXPECT_EQ(Warnings("HUDWarningPosition") + Warnings("HUDWarningHandbrake"), 0);
}

TEST_F(TCutterTest, DrivingInputReachesTheTractorExceptWhileTheCutPlays)
{
    Trees(1);
    // "moveup" (state 2) held in the cutter's input record.
    const uint16_t moveUpHeld = TVehicle::HeldUp;
    records[CutterMachine].keys.words[0] = moveUpHeld;
    PlaceTool(1.1f, 0.0f);
    cutter.Update(*logic);
    EXPECT_NE(vehicle.attribute & TVehicle::Throttle, 0u);

    StartCut();
    EXPECT_EQ(cutter.fallingtree, 1);
    // Starting the cut takes the tree out of treeTarget, while closest.tree keeps its index for
    // the felling.
    EXPECT_EQ(cutter.treeTarget, -1);
    // Plain assignment drops the throttle bit left by the earlier update, so a bit seen after the
    // next Update could come from that update alone.
    vehicle.attribute = TVehicle::HandbrakeLatched;
    records[CutterMachine].keys.words[0] = moveUpHeld;
    cutter.Update(*logic);
    EXPECT_EQ(vehicle.attribute & TVehicle::Throttle, 0u);
    // "action" during the cut starts nothing new.
    cutter.OnAction(*logic);
    EXPECT_EQ(Warnings("HUDWarningPosition") + Warnings("HUDWarningHandbrake"), 0);
}

TEST_F(TCutterTest, TheCutShowsChipsFellsTheTreeAfter400AndLandsItAtRest)
{
    MakeGround();
    dynamics->SetGravity(TVector(0, -9.8f, 0, 0));
    Trees(1);
    logic->parameters.gametype = 5;
    logic->parameters.treecount = 0;
    logic->parameters.targettrees = 1;
    StartCut();
    struct TStep
    {
        float time;
        bool chips;
        bool falling;
    };
    // The times straddle the changes: chips at 200 but not at 100 or 350, and the tree's body
    // switched on between 399 and 401.
    const TStep steps[] = {{100, false, false}, {200, true, false}, {350, false, false}, {399, false, false},
                           {401, false, true}};
    for (const TStep& step : steps)
    {
        animation.SetTime(step.time);
        cutter.Update(*logic);
        EXPECT_EQ(particles->IsEnabled(), step.chips) << step.time;
        EXPECT_EQ(trees[0].bodyenabled, step.falling ? 1 : 0) << step.time;
    }
    // The tree does not land while the animation plays.
    RunFrames(300);
    cutter.Update(*logic);
    EXPECT_EQ(trees[0].dead, 0);

    animation.SetTime(480);
    animation.Stop();
    // The landing needs the animation stopped and the body at rest. The limit of 600 frames makes
    // a tree that never settles fail the check below instead of hanging the test.
    for (int frame = 0; frame < 600 && !trees[0].dead; ++frame)
    {
        RunFrames(1);
        cutter.Update(*logic);
    }
    EXPECT_EQ(trees[0].dead, 1);
    EXPECT_EQ(logic->parameters.treecount, 1);
    // Landing clears the state of the cut and leaves the animation at time 0, ready for the next
    // one.
    EXPECT_EQ(cutter.fallingtree, 0);
    EXPECT_EQ(cutter.fallingtreesounded, 0);
    EXPECT_FLOAT_EQ(animation.time, 0.0f);
    EXPECT_FALSE(cutter.IsCutting());
}

TEST_F(TCutterTest, OnlyTheTreeCountingGameTypesCountTheLandedTree)
{
    const struct
    {
        int32_t gametype;
        int32_t counted;
    } cases[] = {{3, 1}, {5, 1}, {0, 0}, {6, 0}};
    // All four trees get instances because each of them is felled in turn.
    Trees(4, 4);
    // Without gravity the fallen body is at rest at once.
    dynamics->SetGravity(TVector(0, 0, 0, 0));
    for (int i = 0; i < 4; ++i)
    {
        logic->parameters.gametype = cases[i].gametype;
        logic->parameters.treecount = 0;
        StartCut(i);
        // Time 401 is past the felling point, so the first update frees the body and the second,
        // with the animation stopped, lands it. The tree dies under every game type, but types 3
        // and 5 alone raise the count.
        animation.SetTime(401);
        cutter.Update(*logic);
        animation.Stop();
        cutter.Update(*logic);
        EXPECT_EQ(trees[i].dead, 1) << cases[i].gametype;
        EXPECT_EQ(logic->parameters.treecount, cases[i].counted) << cases[i].gametype;
    }
}

TEST_F(TCutterTest, AGameSavedMidCutResumesTheAnimationAtItsTime)
{
    Trees(1);
    StartCut();
    animation.SetTime(250.0f);
    cutter.Update(*logic);
    const std::string bytes = Save();
    // The fixed part takes 45 bytes, and the animation's time adds 4 more because the cut is
    // playing.
    EXPECT_EQ(bytes.size(), 49u);

    // The live state is wiped so that the running cut seen after loading must come from the saved
    // bytes.
    animation.Stop();
    animation.SetTime(0.0f);
    cutter.fallingtree = 0;
    ASSERT_EQ(Load(bytes, 1), 0);
    EXPECT_TRUE(cutter.IsCutting());
    EXPECT_FLOAT_EQ(animation.time, 250.0f);
    EXPECT_EQ(cutter.fallingtree, 1);
    EXPECT_EQ(cutter.closest.tree, 0);

    // A cutter at rest writes no frame, and its animation stays stopped.
    animation.Stop();
    const std::string idle = Save();
    EXPECT_EQ(idle.size(), 45u);
    ASSERT_EQ(Load(idle, 1), 0);
    EXPECT_FALSE(cutter.IsCutting());
}

TEST_F(TCutterTest, SavedTreeIndicesOutsideTheLevelLoadAsNone)
{
    Trees(1);
    // With one tree in the level, 0 is the sole valid index; 7 lies above the range and -5 below
    // it. Saving writes both as they are, and loading replaces them with -1.
    cutter.closest.tree = 7;
    cutter.treeTarget = -5;
    const std::string bytes = Save();
    cutter.closest.tree = 0;
    ASSERT_EQ(Load(bytes, 1), 0);
    EXPECT_EQ(cutter.closest.tree, -1);
    EXPECT_EQ(cutter.treeTarget, -1);
    EXPECT_EQ(LogLinesAt(90, "TCutter::OnLoadGame(): error: invalid tree 7 (closestobjectid)").size(), 1u);
    EXPECT_EQ(LogLinesAt(90, "TCutter::OnLoadGame(): error: invalid tree -5 (treeTarget)").size(), 1u);

    // A cut under way with such an index fells nothing and ends.
    cutter.fallingtree = 1;
    animation.Play(0);
    animation.SetTime(401.0f);
    PlaceTool(30.0f, 0.0f);
    // With another machine in control no search can replace the -1 with a real tree's index before
    // the cut reaches its felling point.
    logic->parameters.machine = TGameLogicManager::MachineFeller;
    cutter.Update(*logic);
    EXPECT_EQ(trees[0].bodyenabled, 0);
    animation.Stop();
    // With the animation stopped the cut is closed although it has no tree, so fallingtree does
    // not stay set.
    cutter.Update(*logic);
    EXPECT_EQ(cutter.fallingtree, 0);
    EXPECT_EQ(trees[0].dead, 0);
}

TEST_F(TCutterTest, AShortTransferLogsItsField)
{
    Trees(1);
    // The cut must be playing, or the payload would have no frame field for the last row to cut
    // off.
    StartCut();
    animation.SetTime(250.0f);
    const std::string whole = Save();
    struct TCase
    {
        int size;
        const char* field;
    };
    // Each size is the offset at which the named field starts, so the fields before it fit and
    // this one is the first to fail. For example, 12 bytes hold the first three fields of 4 bytes,
    // and closestobject would need the next 16, up to 28.
    const TCase cases[] = {
        {0, "initialized"},  {4, "showclosestobjectinfo"}, {8, "closestobjectdist"},      {12, "closestobject"},
        {28, "closestobjectid"}, {32, "fallingtree"},      {36, "fallingtreesounded"}, {40, "treeTarget"},
        {44, "flag error (animationplaying)"}, {45, "frame"},
    };
    for (const TCase& item : cases)
    {
        const std::string field = item.field;
        // The flag's message is worded differently, so its row carries the full text, while the
        // other rows give the bare field name to be put in brackets.
        const bool flag = field.rfind("flag", 0) == 0;
        const std::string tail = flag ? field : "error (" + field + ")";
        GameLogicTesting::TBoundedStream stream(item.size);
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        EXPECT_EQ(cutter.OnSaveGame(context), 1) << field;
        EXPECT_EQ(LogLinesAt(90, "TCutter::OnSaveGame(): error: save context write " + tail).size(), 1u) << field;
        // The same cut-off point is tried for reading, with the leading bytes of a complete
        // payload.
        EXPECT_EQ(Load(whole.substr(0, static_cast<size_t>(item.size)), 1), 1) << field;
        EXPECT_EQ(LogLinesAt(90, "TCutter::OnLoadGame(): error: load context read " + tail).size(), 1u) << field;
    }
}

} // namespace
