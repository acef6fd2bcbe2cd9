// A crane's sync record over memory (CraneFixture.h): the host writes the
// crane's controls and its body tree's pose; a client takes the controls
// into the crane's interpolation and the pose into kinematic bodies, and
// its game step moves the crane to what the host sent. The host steps a
// driven crane from its driver's keys, a client makes both cranes follow the
// host. A driver change switches the crane's bodies; a short or non-finite
// field ends the record with its error line.
#include "CraneFixture.h"
#include "GameLogicFixture.h"
#include "SyncRecordStreams.h"

#include "core/system/TTimer.h"
#include "game/logic/BodyDynamics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using GameLogicTesting::FloatBytes;
using GameLogicTesting::Int32Bytes;
using GameLogicTesting::SyncRead;
using GameLogicTesting::SyncWritten;
using S = TMachineControls;

int64_t s_Nanoseconds = 0;
int64_t SyncClock()
{
    return s_Nanoseconds;
}

// The fields of the crane's record: dt, the flag, the controls, the body
// tree (the arm, the grapple and the two forks), pos and the index.
constexpr int CraneControlsAt = 5;
constexpr int CraneDynamicsAt = CraneControlsAt + 80;
constexpr int CraneDynamicsSize = 4 * 64;
constexpr int CranePosAt = CraneDynamicsAt + CraneDynamicsSize;
constexpr int CraneIndexAt = CranePosAt + 16;
constexpr int CraneRecordSize = CraneIndexAt + 4;

class CraneSyncTest : public CraneTest
{
protected:
    void SetUp() override
    {
        CraneTest::SetUp();
        for (int i = 0; i < 5; ++i)
            records[i].syncIndex = i;
        previousTimer = g_Timer;
        // The timer counts from its making.
        At(0.0);
        timer = std::make_unique<TTimer>(&SyncClock);
        g_Timer = timer.get();
        Load();
    }
    void TearDown() override
    {
        g_Timer = previousTimer;
        CraneTest::TearDown();
    }

    static void At(double seconds) { s_Nanoseconds = static_cast<int64_t>(seconds * 1e9); }

    // The crane's body tree as the record carries it.
    std::string Dynamics() const
    {
        GameLogicTesting::TBoundedStream stream(1 << 16);
        TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
        EXPECT_EQ(_SaveDynamics(root, context), 0);
        return stream.bytes;
    }
    static std::string Bytes(const TCraneControls& controls)
    {
        return std::string(reinterpret_cast<const char*>(&controls), sizeof(controls));
    }
    // The host's crane slewed, raised and lowered, slewing held and the
    // grapple closing.
    static TCraneControls HostControls()
    {
        TCraneControls c;
        c.rotation = 30.0f;
        c.rotationheld = 1;
        c.rotationdirection = -1;
        c.extension = 10.0f;
        c.springval = 2.0f;
        c.hoistdirection = -1;
        c.hoistactive = 1;
        c.forkdirection = 1;
        return c;
    }
    // A full record the host wrote half a second after its first one.
    std::string HostRecord()
    {
        InGameAs(0);
        records[Machine].controlPlayerId = 2;
        records[Machine].lastsynctime = -1.0f;
        crane.Controls = HostControls();
        int result = 1;
        SyncWritten(records[Machine], result);
        At(0.5);
        const std::string bytes = SyncWritten(records[Machine], result);
        EXPECT_EQ(result, 0);
        return bytes;
    }
    // The crane at rest on a client, where player 2 drives it.
    void AtRestOnAClient()
    {
        InGameAs(2);
        records[Machine].controlPlayerId = 2;
        crane.Controls = TCraneControls();
        crane.HoldRemote();
    }

    std::unique_ptr<TTimer> timer;
    TTimer* previousTimer = nullptr;
};

TEST_F(CraneSyncTest, TheHostWritesTheCranesControlsAndBodyTree)
{
    InGameAs(0);
    records[Machine].controlPlayerId = 2;
    crane.Controls = HostControls();
    ASSERT_EQ(Dynamics().size(), static_cast<size_t>(CraneDynamicsSize));
    const std::string expected = FloatBytes(0.0f) + std::string(1, '\0') + Bytes(crane.Controls) + Dynamics() +
                                 FloatBytes(0.3f) + FloatBytes(5.0f) + FloatBytes(0.0f) + FloatBytes(2.0f) +
                                 Int32Bytes(Machine);
    int result = 1;
    EXPECT_EQ(SyncWritten(records[Machine], result), expected);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(expected.size(), static_cast<size_t>(CraneRecordSize));

    // The client's own crane: input only.
    InGameAs(2);
    EXPECT_EQ(SyncWritten(records[Machine], result).size(), 25u);
}

TEST_F(CraneSyncTest, AClientsCraneMovesToWhatTheHostSent)
{
    const std::string bytes = HostRecord();
    AtRestOnAClient();
    ASSERT_EQ(SyncRead(records[Machine], bytes), 0);

    // The flags as sent; the angles over the half second the host took.
    const TCraneControls& c = crane.Controls;
    EXPECT_EQ(c.hoistdirection, -1);
    EXPECT_EQ(c.hoistactive, 1);
    EXPECT_EQ(c.forkdirection, 1);
    EXPECT_EQ(c.rotationheld, 1);
    EXPECT_EQ(c.forkactive, 1);
    EXPECT_FLOAT_EQ(crane.rotationSmoother.to, 30.0f);
    EXPECT_FLOAT_EQ(crane.rotationSmoother.end - crane.rotationSmoother.start, 0.5f);
    for (TNxDynamicsBody* body : {grapple, fork1, fork2})
    {
        EXPECT_EQ(body->GetDynamic(), 0u);
        EXPECT_FLOAT_EQ(body->interpolation.keys[1].time - body->interpolation.keys[0].time, 0.5f);
    }

    // The client's game step: half a second on, the crane stands where the
    // host's did.
    At(1.0);
    logic->StepRemoteMachines(Frame);
    EXPECT_NEAR(c.rotation, 30.0f, 1e-3f);
    EXPECT_NEAR(c.extension, 10.0f, 1e-3f);
    EXPECT_NEAR(c.springval, 2.0f, 1e-3f);
    TMatrix slewed;
    slewed.SetRotationY(30.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(pose.joints[0].matrix.m[i], slewed.m[i], 1e-4f);
}

TEST_F(CraneSyncTest, TheHostStepsADrivenCraneFromItsKeysAndAClientFollowsTheHost)
{
    struct TCase
    {
        const char* what;
        int localPlayer; // -1: alone
        int controller;
        bool keys;       // the crane read its record's keys
        bool followed;   // the crane took its smoothers' values
    };
    const TCase cases[] = {
        {"alone", -1, 0, false, false},
        {"host, driven by player 3", 0, 3, true, false},
        {"host, driven here", 0, 0, true, false},
        {"host, nobody driving", 0, -1, false, false},
        {"client, driven by the host", 2, 0, false, true},
        {"client, driven here", 2, 2, false, true},
        {"client, nobody driving", 2, -1, false, true},
    };
    for (const TCase& item : cases)
    {
        PlayAs(item.localPlayer);
        records[Machine].controlPlayerId = item.controller;
        crane.Controls = TCraneControls();
        crane.rotationSmoother = {0.0f, 10.0f, -1.0f, 0.0f};
        SetKeys({{S::MoveLeft, TInputState::Down}});
        logic->StepRemoteMachines(Frame);
        EXPECT_EQ(crane.Controls.rotationheld == 1, item.keys) << item.what;
        EXPECT_EQ(crane.Controls.rotation == 10.0f, item.followed) << item.what;
    }
}

TEST_F(CraneSyncTest, ACraneWithoutNewsStaysWhereItStands)
{
    // A crane the host has not written about yet keeps the slewing angle its
    // level or saved game gave it.
    crane.Controls.rotation = 45.0f;
    crane.Controls.extension = -5.0f;
    cranes->SetArray(TCrane::TypeId, &crane, 1);
    InGameAs(2);
    At(2.0);
    logic->StepRemoteMachines(Frame);
    EXPECT_FLOAT_EQ(crane.Controls.rotation, 45.0f);
    EXPECT_FLOAT_EQ(crane.Controls.extension, -5.0f);
}

TEST_F(CraneSyncTest, ADriverChangeSwitchesTheCranesBodies)
{
    struct TCase
    {
        const char* what;
        int localPlayer; // -1: alone
        bool simulated;
    };
    const TCase cases[] = {{"alone", -1, true}, {"host", 0, true}, {"client", 2, false}};
    for (const TCase& item : cases)
    {
        PlayAs(item.localPlayer);
        for (TNxDynamicsBody* body : {grapple, fork1, fork2})
            body->SetDynamic(item.simulated ? 0 : 1);
        records[Machine].SetControlPlayerId(records[Machine].GetControlPlayerId() == 3 ? 4 : 3);
        for (TNxDynamicsBody* body : {grapple, fork1, fork2})
            EXPECT_EQ(body->GetDynamic() != 0, item.simulated) << item.what;
        // The arm follows the skeleton, never the physics.
        EXPECT_EQ(arm->GetDynamic(), 0u) << item.what;
    }
}

TEST_F(CraneSyncTest, AShortOrNonFiniteFieldEndsTheRecord)
{
    const std::string full = HostRecord();
    ASSERT_EQ(full.size(), static_cast<size_t>(CraneRecordSize));
    const std::string save = "TGameVehicle::OnSaveSync(): error: save context write error ";
    const std::string load = "TGameVehicle::OnLoadSync(): error: load context read error ";
    struct TShort
    {
        int length;
        std::string saveLine;
        std::string loadLine;
    };
    const TShort shorts[] = {
        {CraneControlsAt + 2, save + "(pCrane->Controls)", load + "(updcontrols)"},
        {CraneDynamicsAt + 10, save + "(_SaveDynamics())", load + "(_LoadDynamics())"},
        {CranePosAt + 2, save + "(pos)", load + "(pos)"},
        {CraneIndexAt + 2, save + "(vehicleindex)", load + "(vehicleindex)"},
    };
    for (const TShort& item : shorts)
    {
        InGameAs(0);
        const size_t savedBefore = LogLinesAt(90, item.saveLine).size();
        int result = 0;
        SyncWritten(records[Machine], result, item.length);
        EXPECT_EQ(result, 1) << item.saveLine;
        EXPECT_EQ(LogLinesAt(90, item.saveLine).size(), savedBefore + 1) << item.saveLine;

        AtRestOnAClient();
        const size_t loadedBefore = LogLinesAt(90, item.loadLine).size();
        EXPECT_EQ(SyncRead(records[Machine], full.substr(0, static_cast<size_t>(item.length))), 1)
            << item.loadLine;
        EXPECT_EQ(LogLinesAt(90, item.loadLine).size(), loadedBefore + 1) << item.loadLine;
    }

    // A value that is not finite reaches neither the crane nor its bodies.
    struct TBad
    {
        int at;
        std::string line;
    };
    const std::string nonFinite = "TGameVehicle::OnLoadSync(): error: non-finite value (updcontrols)";
    const TBad bad[] = {
        {CraneControlsAt + 8, nonFinite},
        {CraneControlsAt + 76, nonFinite},
        {CraneDynamicsAt + 64 + 13 * 4, load + "(_LoadDynamics())"},
    };
    for (const TBad& item : bad)
    {
        AtRestOnAClient();
        for (TNxDynamicsBody* body : {grapple, fork1, fork2})
            body->SetDynamic(1);
        std::string bytes = full;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        std::memcpy(bytes.data() + item.at, &nan, 4);
        const size_t before = LogLinesAt(90, item.line).size();
        EXPECT_EQ(SyncRead(records[Machine], bytes), 1) << item.at;
        EXPECT_EQ(LogLinesAt(90, item.line).size(), before + 1) << item.at;
        EXPECT_NE(grapple->GetDynamic(), 0u) << item.at;
        EXPECT_FALSE(std::isnan(grapple->pNode->worldMatrix.m[13])) << item.at;
        if (item.line == nonFinite)
        {
            EXPECT_FLOAT_EQ(crane.rotationSmoother.to, 0.0f) << item.at;
            EXPECT_EQ(crane.Controls.hoistactive, 0) << item.at;
        }
    }
}

} // namespace
