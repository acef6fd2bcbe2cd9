// The crane over its joints in a physics scene (CraneFixture.h): slewing,
// boom and hoist from the keys with their limits, the forks' springs, the
// steps outside a running level, the overlay (asked for, over the game
// only), a remote crane's interpolation, the crane chunks written inside
// and outside a game, a log caught by the grapple, and the HUD's key rows
// of the cranes naming the keys the shipped bindings give the crane's
// actions.
#include "CraneFixture.h"
#include "FatalMatcher.h"
#include "GameLogicFixture.h"
#include "MachineChoiceFixture.h"

#include "core/system/TTimer.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/system/variables/TVariable.h"
#include "qgame/debug/DebugVariables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using S = TMachineControls;
constexpr int Down = TInputState::Down;

// The revolute joint's spring as the SDK joint holds it.
NxSpringDesc SpringOf(TNxDynamicsJoint& joint)
{
    NxRevoluteJointDesc desc;
    joint.joint->saveToDesc(desc);
    return desc.spring;
}

TEST_F(CraneTest, ASecondSlewingKeyIsIgnoredAndTheCraneCoastsBeforeItTurnsBack)
{
    Hold(S::MoveLeft, 60);
    EXPECT_EQ(crane.Controls.rotationdirection, -1);
    EXPECT_NEAR(crane.Controls.rotationspeed, 2.0f, 1e-3f);
    Frames({{S::MoveLeft, Down}, {S::MoveRight, Down}}, 60);
    EXPECT_EQ(crane.Controls.rotationdirection, -1);
    EXPECT_NEAR(crane.Controls.rotationspeed, 4.0f, 1e-3f);

    // Released for the other way: the speed falls by 4 a second, still
    // turning left, and only then turns right.
    float before = crane.Controls.rotation;
    Hold(S::MoveRight, 30);
    EXPECT_EQ(crane.Controls.rotationdirection, -1);
    EXPECT_NEAR(crane.Controls.rotationspeed, 2.0f, 1e-3f);
    EXPECT_GT(crane.Controls.rotation, before);
    Hold(S::MoveRight, 35);
    EXPECT_EQ(crane.Controls.rotationdirection, 1);
    before = crane.Controls.rotation;
    Hold(S::MoveRight, 30);
    EXPECT_LT(crane.Controls.rotationspeed, 0.0f);
    EXPECT_LT(crane.Controls.rotation, before);
    // The skeleton's first modifier turns about y by the angle.
    TMatrix expected;
    expected.SetRotationY(crane.Controls.rotation);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(pose.joints[0].matrix.m[i], expected.m[i], 1e-5f);
}

TEST_F(CraneTest, ShiftHoldsSlewingOffButNotTheBoom)
{
    Frames({{S::Shift, Down}, {S::MoveLeft, Down}, {S::MoveUp, Down}}, 30);
    EXPECT_EQ(crane.Controls.rotationdirection, 0);
    EXPECT_FLOAT_EQ(crane.Controls.rotation, 0.0f);
    EXPECT_EQ(crane.Controls.extensiondirection, 1);
    EXPECT_LT(crane.Controls.extension, 0.0f);
}

TEST_F(CraneTest, TheBoomAndTheHoistStopAtTheirLimits)
{
    struct TCase
    {
        S::TSlot key;
        float TCraneControls::*value;
        float limit;
    };
    const TCase cases[] = {
        {S::MoveUp, &TCraneControls::extension, TCrane::ExtensionLow},
        {S::MoveDown, &TCraneControls::extension, TCrane::ExtensionHigh},
        {S::LiftUp, &TCraneControls::springval, TCrane::HoistLow},
        {S::LiftDown, &TCraneControls::springval, TCrane::HoistHigh},
    };
    for (const TCase& item : cases)
    {
        Hold(item.key, 20, 0.5f);
        EXPECT_FLOAT_EQ(crane.Controls.*item.value, item.limit) << item.key;
        Idle(20, 0.5f);
    }
    // The boom's two modifiers take minus and twice the angle.
    TMatrix first, second;
    first.SetRotationX(-crane.Controls.extension);
    second.SetRotationX(2.0f * crane.Controls.extension);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(pose.joints[1].matrix.m[i], first.m[i], 1e-5f);
        EXPECT_NEAR(pose.joints[2].matrix.m[i], second.m[i], 1e-5f);
    }
}

// The forks' hinges limited (radians): a fork that cannot move lets the
// other run ahead.
struct TForkCase
{
    float low1, high1, low2, high2;
    float spring1, spring2;
};

class CraneForkTest : public CraneTest, public ::testing::WithParamInterface<TForkCase>
{
protected:
    static void Limit(TNxDynamicsJoint& hinge, float low, float high)
    {
        NxRevoluteJointDesc& revolute = hinge.Descriptor<NxRevoluteJointDesc>();
        revolute.limit.low.value = low;
        revolute.limit.high.value = high;
    }
};

TEST_P(CraneForkTest, ClosingHoldsBackAForkMoreThanThirtyDegreesAhead)
{
    const TForkCase& item = GetParam();
    Limit(*hinge1, item.low1, item.high1);
    Limit(*hinge2, item.low2, item.high2);
    Press(S::Action);
    Press(S::Action);
    ASSERT_EQ(crane.Controls.forkdirection, 1);
    Idle(120);
    EXPECT_FLOAT_EQ(SpringOf(*hinge1).spring, item.spring1);
    EXPECT_FLOAT_EQ(SpringOf(*hinge2).spring, item.spring2);
    EXPECT_FLOAT_EQ(SpringOf(*hinge1).targetValue, 5.0f);
    EXPECT_FLOAT_EQ(SpringOf(*hinge2).targetValue, -5.0f);
    EXPECT_FLOAT_EQ(SpringOf(*hinge1).damper, 800.0f);

    Press(S::Action);
    EXPECT_EQ(crane.Controls.forkdirection, -1);
    for (TNxDynamicsJoint* hinge : {hinge1, hinge2})
        EXPECT_FLOAT_EQ(SpringOf(*hinge).spring, 3000.0f);
    EXPECT_FLOAT_EQ(SpringOf(*hinge1).targetValue, -4.0f);
    EXPECT_FLOAT_EQ(SpringOf(*hinge2).targetValue, 4.0f);
}

INSTANTIATE_TEST_SUITE_P(Leads, CraneForkTest,
                         ::testing::Values(
                             // The second fork cannot move: the first runs ahead.
                             TForkCase{-0.9f, 0.9f, -0.01f, 0.01f, 500.0f, 3000.0f},
                             // The mirror case.
                             TForkCase{-0.01f, 0.01f, -0.9f, 0.9f, 3000.0f, 500.0f},
                             // Within 30 degrees of each other.
                             TForkCase{-0.9f, 0.4f, -0.4f, 0.9f, 3000.0f, 3000.0f}));

TEST_F(CraneTest, OutsideARunningLevelEveryHeldAndActiveFlagClears)
{
    for (int32_t state : {TLevelState::Waiting, TLevelState::Failed, TLevelState::Finished})
    {
        logic->parameters.state = TLevelState::Running;
        Hold(S::MoveLeft, 1);
        SetKeys({{S::MoveLeft, Down},
                 {S::MoveUp, Down},
                 {S::RotateForkLeft, Down},
                 {S::LiftUp, Down},
                 {S::Action, Down | TInputState::Pressed}});
        logic->OnInput(Frame);
        const TCraneControls& c = crane.Controls;
        ASSERT_EQ(c.rotationheld + c.extensionheld + c.forkheld + c.hoistactive + c.forkactive + c.forkrequest, 6);
        logic->parameters.state = state;
        cranes->currentStep = 0;
        cranes->UpdateManager(Frame);
        EXPECT_EQ(c.rotationheld + c.extensionheld + c.forkheld + c.hoistactive + c.forkactive + c.forkrequest, 0)
            << state;
        // The directions stay: the crane coasts on when the level runs again.
        EXPECT_EQ(c.rotationdirection, -1) << state;
    }
}

TEST_F(CraneTest, OutsideARunningLevelThePoseStillFollowsTheControls)
{
    // Nothing else evaluates the crane's skeleton: before the level runs
    // (its start dialog) the arm stands where the controls put it.
    logic->parameters.state = TLevelState::Waiting;
    crane.Controls.rotation = 30.0f;
    crane.Controls.extension = 10.0f;
    cranes->currentStep = 0;
    cranes->UpdateManager(Frame);
    TMatrix slew, boom;
    slew.SetRotationY(30.0f);
    boom.SetRotationX(-10.0f);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(pose.joints[0].matrix.m[i], slew.m[i], 1e-5f);
        EXPECT_NEAR(pose.joints[1].matrix.m[i], boom.m[i], 1e-5f);
    }
}

// A canvas that keeps the texts it is given.
class TCraneCanvas : public TCanvasManager
{
public:
    void DrawText(float x, float y, const TColor&, const char* text, int) override
    {
        lines.push_back({x, y, text});
    }
    struct TLine
    {
        float x, y;
        std::string text;
    };
    std::vector<TLine> lines;
};

TEST_F(CraneTest, TheOverlayShowsTheActiveCranesFourLinesOnlyWithInfoCraneOverTheGame)
{
    TCraneCanvas canvas;
    TCanvasManager* previous = g_CanvasManager;
    g_CanvasManager = &canvas;
    TTestGameMenus menus;
    TGameMenuMethods* previousMenus = g_GameMenuMethods;
    g_GameMenuMethods = &menus;
    TVariable& infoCrane = GetDebugSwitch(TDebugSwitch::InfoCrane);
    infoCrane.SetInt(1);
    cranes->RenderManager();
    EXPECT_TRUE(canvas.lines.empty()) << "no active crane";

    EXPECT_EQ(cranes->SetActiveCrane(TName(TCrane::SawmillCraneName, 1)), 0);
    crane.Controls.rotationheld = 1;
    crane.Controls.rotationdirection = -1;
    crane.Controls.rotationspeed = 2.5f;
    crane.Controls.rotation = 12.25f;
    crane.Controls.extension = -3.5f;
    crane.Controls.fork = 90.0f;
    crane.Controls.forkturndirection = 1;
    crane.Controls.springval = 1.5f;
    crane.Controls.hoistdirection = -1;
    cranes->RenderManager();
    const std::vector<TCraneCanvas::TLine> shown = canvas.lines;

    // The menu over the level, and the switch off (its default): nothing.
    canvas.lines.clear();
    menus.gameUIShowing = false;
    cranes->RenderManager();
    EXPECT_TRUE(canvas.lines.empty()) << "over the menu";
    menus.gameUIShowing = true;
    infoCrane.SetInt(0);
    cranes->RenderManager();
    EXPECT_TRUE(canvas.lines.empty()) << "info.crane off";
    g_CanvasManager = previous;
    g_GameMenuMethods = previousMenus;

    ASSERT_EQ(shown.size(), 4u);
    const char* texts[] = {"rotation 1 -1 2.50: 12.25", "extension 0 0 0.00: -3.50", "fork 0 1 0.00: 90.00",
                           "springval 1.50: -1"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(shown[i].text, texts[i]);
        EXPECT_FLOAT_EQ(shown[i].x, 400.0f);
        EXPECT_FLOAT_EQ(shown[i].y, 100.0f + 20.0f * static_cast<float>(i));
    }
}

TEST_F(CraneTest, SetActiveCraneAnswersTheCountForAnUnknownName)
{
    EXPECT_EQ(cranes->SetActiveCrane(TName("Crane", 1)), 1);
    EXPECT_EQ(cranes->GetActiveCrane(), nullptr);
    EXPECT_EQ(cranes->SetActiveCrane(TName(TCrane::SawmillCraneName, 1)), 0);
    EXPECT_EQ(cranes->GetActiveCrane(), &crane);
    EXPECT_EQ(cranes->SetActiveCrane(TName("Crane", 1)), 1);
    EXPECT_EQ(cranes->GetActiveCrane(), &crane);
}

int64_t s_Nanoseconds = 0;
int64_t TestClock()
{
    return s_Nanoseconds;
}

TEST_F(CraneTest, ARemoteCraneExtrapolatesUntilThreeIntervalsThenHolds)
{
    const auto at = [](double seconds) { s_Nanoseconds = static_cast<int64_t>(seconds * 1e9); };
    at(0.0);
    TTimer timer(&TestClock);
    TTimer* previous = g_Timer;
    g_Timer = &timer;
    TCraneControls received;
    received.rotation = 10.0f;
    received.extension = 4.0f;
    received.springval = 2.0f;
    crane.SetRemoteControls(received, 1.0f);
    EXPECT_EQ(crane.Controls.forkactive, 1);
    struct TCase
    {
        double time;
        float rotation;
    };
    const TCase cases[] = {{0.5, 5.0f}, {1.0, 10.0f}, {2.0, 20.0f}, {3.0, 30.0f}, {4.0, 30.0f}, {10.0, 30.0f}};
    for (const TCase& item : cases)
    {
        at(item.time);
        crane.UpdateRemote(*logic, Frame);
        EXPECT_NEAR(crane.Controls.rotation, item.rotation, 1e-3f) << item.time;
    }
    EXPECT_NEAR(crane.Controls.extension, 12.0f, 1e-3f);
    EXPECT_NEAR(crane.Controls.springval, 6.0f, 1e-3f);

    // What arrives out of range is held to the keys' ranges.
    received.extension = 500.0f;
    received.springval = -40.0f;
    crane.SetRemoteControls(received, 0.0f);
    crane.UpdateRemote(*logic, Frame);
    EXPECT_FLOAT_EQ(crane.extensionSmoother.to, TCrane::ExtensionHigh);
    EXPECT_FLOAT_EQ(crane.springSmoother.to, TCrane::HoistLow);
    g_Timer = previous;
}

// A level without a crane: its key leaves the controlled machine as it is.
TEST_F(CraneTest, AMissingCraneMakesItsMachineDoNothing)
{
    cranes->SetArray(TCrane::TypeId, nullptr, 0);
    records[Machine].pCrane = nullptr;
    const int before = logic->GetActiveMachine();
    for (int machine : {TGameLogicManager::MachineSawmillCrane, TGameLogicManager::MachineTruckCrane})
    {
        logic->SwitchMachine(machine, 0);
        EXPECT_EQ(logic->GetActiveMachine(), before);
        EXPECT_EQ(logic->GetMachineCrane(machine), nullptr);
        SetKeys({{S::MoveLeft, Down}, {S::Action, Down | TInputState::Pressed}});
        logic->OnInput(Frame);
        cranes->UpdateManager(Frame);
    }
}

TEST_F(CraneTest, MachineChoiceMakesTheCraneActiveAndShowsItsOperator)
{
    // The truck crane, which the crane manager does not hold.
    TCrane truckCrane;
    truckCrane.Name = TName(TCrane::TruckCraneName, 1);
    records[TGameLogicManager::MachineTruckCrane].pCrane = &truckCrane;
    logic->SwitchMachine(TGameLogicManager::MachineSawmillCrane, 0);
    EXPECT_EQ(cranes->GetActiveCrane(), &crane);
    EXPECT_TRUE(operatorNode->IsEnabled());
    logic->SwitchMachine(TGameLogicManager::MachineTruckCrane, 0);
    EXPECT_EQ(logic->GetActiveMachine(), TGameLogicManager::MachineTruckCrane);
    EXPECT_EQ(cranes->GetActiveCrane(), nullptr);
    EXPECT_FALSE(operatorNode->IsEnabled());
    records[TGameLogicManager::MachineTruckCrane].pCrane = nullptr;
}

TEST_F(CraneTest, ALogUnderTheGrappleIsCaughtAndRisesWithTheForks)
{
    // Under the levels' gravity, and longer than the forks are deep: only a
    // grip lifts it, and a grip that lets go drops it. (Without gravity a
    // block the forks squeeze out upwards rises as well, held or not.)
    dynamics->SetGravity(TVector(0.0f, -9.8f, 0.0f, 0.0f));
    MakeGround();
    TNxDynamicsBody& log = Part(0, 0.5f + 0.2f, 0, TVector(0.2f, 0.2f, 1.5f, 1.0f));
    // Open, lower round the log, close, raise.
    Press(S::Action);
    ASSERT_EQ(crane.Controls.forkdirection, -1);
    Hold(S::LiftDown, 210);
    Idle(60);
    Press(S::Action);
    ASSERT_EQ(crane.Controls.forkdirection, 1);
    Idle(90);
    const auto height = [](const TNxDynamicsBody& body) { return body.pNode->worldMatrix.m[13]; };
    const float resting = height(log);
    const float grappleBefore = height(*grapple);
    Hold(S::LiftUp, 150);
    Idle(60);
    EXPECT_GT(height(log), resting + 1.5f);
    // It hangs in the grapple, within the forks' reach of it.
    EXPECT_GT(height(*grapple), grappleBefore + 1.5f);
    EXPECT_NEAR(height(log), height(*grapple), 2.0f * ForkHalfHeight);
    // And stays there.
    const float held = height(log);
    Idle(60);
    EXPECT_NEAR(height(log), held, 0.05f);
}

// The catch is the forks' own: it holds at the levels' frame lengths and
// whichever order the solver meets the grapple's parts and the log in (the
// grapple and forks put back into the world after the log, as a change of
// their filtering does).
struct TCatchCase
{
    float frame;
    bool grappleLast;
};

class CraneCatchTest : public CraneTest, public ::testing::WithParamInterface<TCatchCase>
{
};

TEST_P(CraneCatchTest, TheForksHoldTheLogAtEveryFrameLengthAndSolverOrder)
{
    const TCatchCase& item = GetParam();
    const auto frames = [&](float seconds) { return static_cast<int>(std::lround(seconds / item.frame)); };
    dynamics->SetGravity(TVector(0.0f, -9.8f, 0.0f, 0.0f));
    MakeGround();
    TNxDynamicsBody& log = Part(0, 0.5f + 0.2f, 0, TVector(0.2f, 0.2f, 1.5f, 1.0f));
    Load();
    if (item.grappleLast)
        for (TNxDynamicsBody* part : {grapple, fork1, fork2})
            part->GetGeometry(0)->SetGroupsMask(1);
    Press(S::Action);
    Hold(S::LiftDown, frames(3.5f), item.frame);
    Idle(frames(1.0f), item.frame);
    Press(S::Action);
    ASSERT_EQ(crane.Controls.forkdirection, 1);
    Idle(frames(1.5f), item.frame);
    const auto height = [](const TNxDynamicsBody& body) { return body.pNode->worldMatrix.m[13]; };
    const float resting = height(log);
    Hold(S::LiftUp, frames(2.5f), item.frame);
    // Long frames take more steps than a simulate makes: the rope catches
    // up with the hoist later.
    Idle(frames(2.0f), item.frame);
    EXPECT_GT(height(log), resting + 1.5f);
    EXPECT_NEAR(height(log), height(*grapple), 2.0f * ForkHalfHeight);
    const float held = height(log);
    Idle(frames(1.0f), item.frame);
    EXPECT_NEAR(height(log), held, 0.05f);
    // Gripped near the grapple's underside, where touching it the log's
    // middle lies 0.35 under the grapple's.
    EXPECT_GT(height(*grapple) - height(log), 0.3f);
    EXPECT_LT(height(*grapple) - height(log), 0.55f);
}

INSTANTIATE_TEST_SUITE_P(FramesAndOrders, CraneCatchTest,
                         ::testing::Values(TCatchCase{1.0f / 60.0f, false}, TCatchCase{1.0f / 60.0f, true},
                                           TCatchCase{0.1f, false}, TCatchCase{0.1f, true}));

TEST_F(CraneTest, EachCraneTogglesItsOwnLightsAndTheCheckWaitsForTheKey)
{
    TCrane truckCrane;
    truckCrane.Name = TName(TCrane::TruckCraneName, 1);
    records[TGameLogicManager::MachineTruckCrane].pCrane = &truckCrane;
    TCrane::ToggleLights(*logic, &crane, false);
    EXPECT_EQ(logic->parameters.sawmillcranelights, 1);
    EXPECT_EQ(logic->parameters.truckcranelights, 0);
    TCrane::ToggleLights(*logic, &truckCrane, false);
    TCrane::ToggleLights(*logic, &crane, false);
    EXPECT_EQ(logic->parameters.sawmillcranelights, 0);
    EXPECT_EQ(logic->parameters.truckcranelights, 1);
    // Unbound, "togglelights" is never pressed.
    TCrane::ToggleLights(*logic, &truckCrane, true);
    TCrane::ToggleLights(*logic, nullptr, false);
    EXPECT_EQ(logic->parameters.truckcranelights, 1);
}

TEST_F(CraneTest, BeginningTheManagerOnceTheSystemRunsIsFatal)
{
    // Without a manager system the program counts as locked.
    const auto locked = [this] {
        g_ManagerManager = nullptr;
        cranes->BeginManager();
    };
    EXPECT_FATAL(locked(), "TCraneManager::BeginManager", "manager system 'initialize' is locked");
}

// The shipped bindings' first inputs by action, as the key rows write them.
std::map<std::string, std::string> ShippedKeys()
{
    std::ifstream file(std::filesystem::path(QUELLARY_DATA_PATH) / "system" / "actions.qcom");
    std::map<std::string, std::string> keys;
    const std::map<std::string, std::string> shown = {{"Comma", ","}, {"Period", "."}};
    for (std::string line; std::getline(file, line);)
    {
        std::istringstream words(line);
        std::string command, action, input;
        if (!(words >> command >> action >> input) || command != "action.bind")
            continue;
        action = action.substr(1, action.size() - 2);
        input = input.substr(1, input.size() - 2);
        keys[action] = shown.count(input) ? shown.at(input) : input;
    }
    return keys;
}

// The texts of the rows id0, id1, ... of a language file, one line.
std::string KeyRows(const std::string& language, const std::string& id, int rows)
{
    std::ifstream file(std::filesystem::path(QUELLARY_CONTENT_ROOT) / "lang" / (language + ".txt"));
    std::map<std::string, std::string> texts;
    for (std::string line; std::getline(file, line);)
        if (const size_t equals = line.find(" = "); equals != std::string::npos)
            texts[line.substr(0, equals)] = line.substr(equals + 3);
    std::string joined;
    for (int row = 0; row < rows; ++row)
        joined += " " + texts[id + std::to_string(row)] + "\n";
    return joined;
}

TEST(CraneKeyRowsTest, EveryLanguageNamesTheKeysOfTheCranesActions)
{
    const std::map<std::string, std::string> keys = ShippedKeys();
    const char* actions[] = {"moveleft", "moveright", "moveup",         "movedown",       "liftup",
                             "liftdown", "action",    "rotateforkleft", "rotateforkright"};
    for (const char* language : {"English", "Deutsch", "Slovensko"})
    {
        for (const auto& [id, rows] : {std::pair{"KeysSawmillCrane", 3}, std::pair{"KeysTruckCrane", 4}})
        {
            const std::string text = KeyRows(language, id, rows);
            for (const char* action : actions)
            {
                ASSERT_TRUE(keys.count(action)) << action;
                // The key stands alone: after a blank, before a blank, a
                // comma or the row's end.
                const std::string key = " " + keys.at(action);
                bool named = false;
                for (size_t at = text.find(key); at != std::string::npos && !named; at = text.find(key, at + 1))
                    named = std::string(" ,\n").find(text[at + key.size()]) != std::string::npos;
                EXPECT_TRUE(named) << language << " " << id << " lacks " << keys.at(action) << " (" << action
                                   << "): " << text;
            }
        }
    }
}

} // namespace
