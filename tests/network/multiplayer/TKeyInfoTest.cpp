/*
 * Checks how key states are packed into TInputState words and when a client sends them to the
 * server. Test keys feed input actions, TKeyInfo packs those actions for an object that the local
 * player controls, and a raw server collects what is sent. The fixture puts its own cluster and
 * input manager into the globals and restores the old ones afterwards.
 */
#include "network/MultiPlayerFixture.h"
#include "core/cluster/TCluster.h"
#include "TestKey.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputAction.h"
#include "engine/input/TInputManager.h"
#include "network/multiplayer/TKeyInfo.h"

#include <gtest/gtest.h>

namespace {

// A key whose value and edges the test sets.
class TKeyInput : public TTestKey
{
public:
    TKeyInput() : TTestKey("Key") {}
    // Press sets the value and the pressed edge. Hold clears only the edge, so the key stays down
    // but its packed state still changes.
    void Press()
    {
        value = 1.0f;
        flags = FlagPressed;
    }
    void Hold() { flags = 0; }
};

class TFocusAnswer : public TKeyInfoFocus
{
public:
    bool HasInputFocus() override { return focus; }
    bool focus = false;
};

class TKeyInfoTest : public MultiPlayerTest
{
protected:
    void SetUp() override
    {
        MultiPlayerTest::SetUp();
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        previousInput = g_InputManager;
        input = TrackedNew<TInputManager>();
        g_InputManager = input;
        first.pPrimary = &keys[0];
        second.pPrimary = &keys[1];
    }
    void TearDown() override
    {
        // A test may have set a focus object that lives on its own stack, so the pointer is
        // cleared before anything else is torn down.
        TKeyInfo::SetFocus(nullptr);
        g_InputManager = previousInput;
        TrackedDelete(input);
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        MultiPlayerTest::TearDown();
    }
    // In a game as the slot, joined to a raw server.
    TNetPeer& JoinAs(int slot)
    {
        TNetPeer& server = RawServer();
        mp->JoinServer("127.0.0.1", server.Port(), -1, u"");
        EXPECT_TRUE(RunUntil([&] { return server.IsConnected(); }));
        // The slot is set by hand once the connection stands. It decides which objects count as
        // the local player's.
        mp->SetLocalPlayerId(slot);
        return server;
    }

    TCluster* previousCluster = nullptr;
    TInputManager* previousInput = nullptr;
    TInputManager* input = nullptr;
    TKeyInput keys[2];
    TInputAction first{};
    TInputAction second{};
    TInputAction* firstList[1] = {&first};
    TInputAction* secondList[1] = {&second};
    TInputState state{};
    // Works on the state above through a pointer, so the tests can read the packed words directly.
    TKeyInfo keyInfo{&state};
    TTestSyncObject object;
};

TEST_F(TKeyInfoTest, AClientSendsItsKeyStateOnlyWhenItChanges)
{
    TNetPeer& server = JoinAs(2);
    mp->AddSyncObject(&object);
    object.controlPlayerId = 2;
    keys[1].Press();
    // The second list continues the numbering of the first: with one action in each, the second
    // list's action has index 1.
    EXPECT_EQ(keyInfo.Update(1, firstList, 1, secondList, &object), 1);
    EXPECT_EQ(TInputState::GetState(state.words, 1), TInputState::Down | TInputState::Pressed);
    keys[1].Hold();
    // Only the first list is looked at here, and its key has not changed, so the released edge of
    // the other key goes unnoticed until the full Update.
    EXPECT_EQ(keyInfo.UpdateActions(1, firstList, &object), 0);
    EXPECT_EQ(keyInfo.Update(1, firstList, 1, secondList, &object), 1);
    EXPECT_EQ(keyInfo.Update(1, firstList, 1, secondList, &object), 0);
    ASSERT_TRUE(RunUntil([&] { return server.received.size() == 2; }));
    // Extra rounds give an unwanted third message time to arrive.
    RunRounds(5);
    EXPECT_EQ(server.received.size(), 2u);

    // ServerKeyInfo {slot 2, sync index 0, the key state}.
    const TServerKeyInfo sent = TServerKeyInfo::Make(2, 0, state);
    // Little-endian: id 111, size 44, then slot 2 and index 0 in four bytes each. The 12 bytes and
    // the 32 of key state make 44.
    std::vector<uint8_t> expected{111, 0, 44, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    const uint8_t* words = reinterpret_cast<const uint8_t*>(state.words);
    expected.insert(expected.end(), words, words + 32);
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&sent),
                                   reinterpret_cast<const uint8_t*>(&sent) + sizeof(sent)),
              expected);
    EXPECT_EQ(server.received[1].bytes, expected);
    EXPECT_EQ(server.received[1].channel, 0u);
}

TEST_F(TKeyInfoTest, NothingIsPackedUnderFocusOrForARemoteObjectAndTheHostNeverSends)
{
    EXPECT_EQ(keyInfo.Send(&object), 1) << "outside a game";
    TNetPeer& server = JoinAs(2);
    mp->AddSyncObject(&object);
    keys[0].Press();

    TFocusAnswer focus;
    focus.focus = true;
    TKeyInfo::SetFocus(&focus);
    EXPECT_EQ(keyInfo.UpdateActions(1, firstList, &object), 0);
    focus.focus = false;
    // Slot 5 controls the object while the local player is 2, so the pressed key is still not
    // packed.
    object.controlPlayerId = 5;
    EXPECT_EQ(keyInfo.UpdateActions(1, firstList, &object), 0);
    EXPECT_EQ(TInputState::GetState(state.words, 0), 0);

    // As slot 0 the player is the host: its keys are packed, but Send returns 2 and nothing
    // reaches the server, although the connection was made.
    mp->SetLocalPlayerId(0);
    object.controlPlayerId = 0;
    EXPECT_EQ(keyInfo.UpdateActions(1, firstList, &object), 1);
    EXPECT_EQ(keyInfo.Send(&object), 2);
    RunRounds(20);
    EXPECT_TRUE(server.received.empty());
}

} // namespace
