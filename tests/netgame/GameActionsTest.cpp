// Lights, special actions and key states: what the host runs, what it
// relays to whom, and what each client code does.
#include "GameSyncFixture.h"

#include "engine/input/TInputState.h"

#include <gtest/gtest.h>

namespace {

// Gives the message as the plain bytes of its struct, with the size field covering the whole of
// it. The id is a parameter because the server and client forms share this layout, so a test can
// build both what is sent and what a relay should look like.
std::vector<uint8_t> SpecialBytes(uint16_t id, uint32_t slot, uint32_t index, uint32_t code, uint32_t value)
{
    TNetSpecial message{};
    message.id = id;
    message.size = sizeof(message);
    message.slot = slot;
    message.index = index;
    message.code = code;
    message.value = value;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&message);
    return std::vector<uint8_t>(bytes, bytes + sizeof(message));
}

// The lights counterpart of SpecialBytes: one layout for both directions, told apart by the id,
// with the switch as a single byte.
std::vector<uint8_t> LightsBytes(uint16_t id, uint32_t slot, uint32_t machine, uint8_t on)
{
    TNetLights message{};
    message.id = id;
    message.size = sizeof(message);
    message.slot = slot;
    message.machine = machine;
    message.on = on;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&message);
    return std::vector<uint8_t>(bytes, bytes + sizeof(message));
}

// A handler's answer to bytes as the client host received them.
template <class M>
int Handled(const std::vector<uint8_t>& bytes)
{
    // The handler is called directly, without a connection or an update. The packet only points at
    // the caller's bytes and at this local source, so neither may be used after the call returns.
    // In the tests below 0 means the message was taken and 1 that it was refused.
    TNetworkPacketSource source{};
    const TNetworkPacket packet{0, 0, static_cast<uint32_t>(bytes.size()), bytes.data(), &source};
    return TMultiPlayerManager::Prototype<M>().Process(&packet);
}

// One message and what must come of it: the three fields sent, the handler's result, and the calls
// the recording services must have noted, in order. An empty list with result 0 is a message
// accepted without effect.
struct TSpecialCase
{
    uint32_t code;
    uint32_t index;
    uint32_t value;
    int result;
    std::vector<std::string> actions;
};

} // namespace

// Bob holds slot 1, so his messages carry 1. Carol is the witness for the relay, and the recorded
// service calls are the witness for what the host itself does.
TEST_F(GameSyncTest, LightsAndSpecialActionsReachEveryoneButTheSenderAndHostCodesRunOnTheHost)
{
    Host();
    TNetPeer& bob = Player(u"Bob");
    TNetPeer& carol = Player(u"Carol");

    bob.Send(LightsBytes(TServerLights::Id_, 1, 0, 1), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return !Messages(carol, TClientLights::Id_).empty(); }));
    // The relay keeps slot, machine and switch as Bob sent them; only the id changes from the
    // server's to the client's.
    EXPECT_EQ(Messages(carol, TClientLights::Id_).front(), LightsBytes(TClientLights::Id_, 1, 0, 1));
    // The host's own player sees them too.
    ASSERT_TRUE(RunUntil([&] { return !services.actions.empty(); }));
    EXPECT_EQ(services.actions, std::vector<std::string>{"SetFrontLights 0 1"});

    services.actions.clear();
    // The two codes take different ways. Code 14 runs CutterAction on the host and goes no
    // further, while code 2 runs StartCut there and is also relayed, which is why Carol must end
    // up with exactly one message.
    bob.Send(SpecialBytes(TServerSpecial::Id_, 1, 0, 14, 0xFFFFFFFFu), TNetPeer::ReliableChannel, true);
    bob.Send(SpecialBytes(TServerSpecial::Id_, 1, 0, 2, 0xFFFFFFFFu), TNetPeer::ReliableChannel, true);
    // Both conditions are awaited together because the relay to Carol and the host's own two calls
    // need not be finished in the same round.
    ASSERT_TRUE(RunUntil([&] { return !Messages(carol, TClientSpecial::Id_).empty() && services.actions.size() == 2; }));
    EXPECT_EQ(services.actions, (std::vector<std::string>{"CutterAction", "StartCut"}));
    EXPECT_EQ(Messages(carol, TClientSpecial::Id_),
              std::vector<std::vector<uint8_t>>{SpecialBytes(TClientSpecial::Id_, 1, 0, 2, 0xFFFFFFFFu)});
    // Finding nothing at Bob proves something only after further rounds, since a message wrongly
    // sent back to him could still be under way.
    RunRounds(10);
    EXPECT_TRUE(Messages(bob, TClientLights::Id_).empty());
    EXPECT_TRUE(Messages(bob, TClientSpecial::Id_).empty());
}

TEST_F(GameSyncTest, TheHostRunsTheActionKeysOfItsClients)
{
    Host();
    TNetPeer& bob = Player(u"Bob");
    for (uint32_t code : {15u, 18u})
        bob.Send(SpecialBytes(TServerSpecial::Id_, 1, 6, code, 0xFFFFFFFFu), TNetPeer::ReliableChannel, true);
    // A reset of a machine without a vehicle, or of no machine, does nothing.
    for (uint32_t machine : {1u, 9u, 0u})
        bob.Send(SpecialBytes(TServerSpecial::Id_, 1, machine, 17, 0xFFFFFFFFu), TNetPeer::ReliableChannel, true);
    // Machine 0 is sent last on the ordered reliable channel, so its reset arrives after those for
    // 1 and 9. Had either of these been carried out, the exact list below would differ.
    ASSERT_TRUE(RunUntil([&] { return services.actions.size() == 3; }));
    RunRounds(5);
    EXPECT_EQ(services.actions, (std::vector<std::string>{"FellerAction", "ChipTruckAction", "ResetMachine 0"}));
}

TEST_F(GameSyncTest, EachClientCodeHasItsEffect)
{
    JoinAsTwo({1});
    // Codes 6 and 7 warn only about the active machine. With 0 active, index 0 shows the warning,
    // while index 1 for code 6 and index 6 for code 7 show nothing, yet still return 0.
    services.activeMachine = 0;
    // All bits set. In the table it stands both for an index that names no object and for a value
    // that the code in question does not need.
    const uint32_t none = 0xFFFFFFFFu;
    // Machines 0-1, the parameters 2, trees 3-4, the log 5.
    const TSpecialCase cases[] = {
        {2, 0, none, 0, {"StartCut"}},
        {3, 1, 1, 0, {"SetSteeringLock 1 1"}},
        {3, 3, 0, 0, {"SetSteeringLock 3 0"}},
        {3, 6, 1, 0, {"SetSteeringLock 3 1"}},
        {4, 1, 1, 0, {"SetJointLock 1"}},
        {5, 2, 0, 0, {"ToggleCraneLights 2 0"}},
        {5, 4, 0, 0, {"ToggleCraneLights 4 0"}},
        {6, 0, 1, 0, {"ShowWarning HUDWarningPosition"}},
        {7, 0, 0, 0, {"ShowWarning HUDWarningHandbrake"}},
        {6, 1, 1, 0, {}},
        {7, 6, 0, 0, {}},
        {8, 6, none, 0, {"OpenFork"}},
        {9, 6, none, 0, {"CloseFork"}},
        {10, 5, none, 0, {"HideTrunk 0"}},
        {10, 6, none, 1, {}},
        {10, 4, none, 1, {}},
        {11, 3, none, 0, {"HideTree 0"}},
        {11, 4, none, 0, {"HideTree 1"}},
        {11, 5, none, 1, {}},
        {11, 2, none, 1, {}},
        {11, none, none, 1, {}},
        {12, 3, 1, 0, {"ReleaseMachine 3"}},
        {12, 9, 1, 1, {}},
        {13, 5, 2, 0, {"SwitchVehicleEngine 5 2"}},
        {13, none, 2, 1, {}},
        {16, 7, 1, 0, {"StartTreeFall 1"}},
        {16, 7, 2, 1, {}},
        {16, 7, none, 1, {}},
        {1, 0, 0, 0, {}},
        {14, 0, 0, 0, {}},
        {99, 0, 0, 0, {}},
    };
    // The rows show how a sync index becomes a number within its own kind: index 5 is trunk 0,
    // index 3 is tree 0 and index 4 is tree 1, while an index of another kind gives 1. Code 16
    // instead takes the tree number straight from the value, so with two trees 1 is accepted and 2
    // refused.
    for (const TSpecialCase& special : cases)
    {
        SCOPED_TRACE("code " + std::to_string(special.code) + " index " + std::to_string(special.index) + " value " +
                     std::to_string(special.value));
        // Each row must see its own calls only, otherwise a call left from the row before would
        // count for this one.
        services.actions.clear();
        EXPECT_EQ(Handled<TClientSpecial>(
                      SpecialBytes(TClientSpecial::Id_, 1, special.index, special.code, special.value)),
                  special.result);
        EXPECT_EQ(services.actions, special.actions);
    }
    // From a slot nobody holds, nothing.
    services.actions.clear();
    // The same code 2 that returned 0 and started the cut from slot 1 is refused from slot 5, so
    // the slot alone makes the difference.
    EXPECT_EQ(Handled<TClientSpecial>(SpecialBytes(TClientSpecial::Id_, 5, 0, 2, none)), 1);
    EXPECT_TRUE(services.actions.empty());
}

TEST_F(GameSyncTest, ClientLightsNeedAMachineWithAVehicle)
{
    JoinAsTwo({1});
    // Four refusals, each with a single thing wrong: an index without a machine, the all-ones
    // index, a machine that has no vehicle, and a slot nobody holds.
    EXPECT_EQ(Handled<TClientLights>(LightsBytes(TClientLights::Id_, 1, 9, 1)), 1);
    EXPECT_EQ(Handled<TClientLights>(LightsBytes(TClientLights::Id_, 1, 0xFFFFFFFFu, 1)), 1);
    EXPECT_EQ(Handled<TClientLights>(LightsBytes(TClientLights::Id_, 1, 1, 1)), 1);
    EXPECT_EQ(Handled<TClientLights>(LightsBytes(TClientLights::Id_, 5, 0, 1)), 1);
    EXPECT_TRUE(services.actions.empty());
    // The accepted message comes last to show that the ones above failed for their values and not
    // for the set-up. It also covers switching off, as the value 0 is passed on.
    EXPECT_EQ(Handled<TClientLights>(LightsBytes(TClientLights::Id_, 1, 0, 0)), 0);
    EXPECT_EQ(services.actions, std::vector<std::string>{"SetFrontLights 0 0"});
}

TEST_F(GameSyncTest, KeyStatesOfAClientMergeIntoTheMachinesRecordOnly)
{
    // Enough objects that sync indexes 9 and up name one.
    TTestSyncObject more[6];
    for (TTestSyncObject& object : more)
        mp->AddSyncObject(&object);
    Host();
    TNetPeer& bob = Player(u"Bob");
    // Key 0 is down and key 1 both down and pressed on the host, while the client will send only
    // key 2 as down. The three keys therefore show separately what is cleared, what is kept and
    // what is added.
    TInputState::SetState(cutter.keys.words, 0, TInputState::Down);
    TInputState::SetState(cutter.keys.words, 1, TInputState::Down | TInputState::Pressed);
    TInputState sent{};
    TInputState::SetState(sent.words, 2, TInputState::Down);
    const TInputState before = cutter.keys;
    // The stray messages go out before the valid one on the same ordered channel. Once the valid
    // one has taken effect they have been handled too, and the checks on the other objects mean
    // something.
    for (uint32_t index : {9u, 10u, 1000u})
    {
        const TServerKeyInfo stray = TServerKeyInfo::Make(1, static_cast<int>(index), sent);
        bob.Send(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&stray),
                                      reinterpret_cast<const uint8_t*>(&stray) + sizeof(stray)),
                 TNetPeer::ReliableChannel, true);
    }
    const TServerKeyInfo keys = TServerKeyInfo::Make(1, 0, sent);
    bob.Send(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&keys),
                                  reinterpret_cast<const uint8_t*>(&keys) + sizeof(keys)),
             TNetPeer::ReliableChannel, true);
    // Key 2 is set in the client's message only, so its appearance in the cutter's record marks
    // the merge as done.
    ASSERT_TRUE(RunUntil([&] { return TInputState::GetState(cutter.keys.words, 2) != 0; }));
    // The down bits were cleared before the merge; the pressed one stays.
    EXPECT_EQ(TInputState::GetState(cutter.keys.words, 0), 0);
    EXPECT_EQ(TInputState::GetState(cutter.keys.words, 1), TInputState::Pressed);
    EXPECT_EQ(TInputState::GetState(cutter.keys.words, 2), TInputState::Down);
    EXPECT_NE(std::memcmp(&before, &cutter.keys, sizeof(before)), 0);
    // Indexes 9 and 10 name registered objects, yet key states must not be loaded into them as if
    // they were machines.
    for (const TTestSyncObject& object : more)
        EXPECT_TRUE(object.loads.empty());
    // The added objects live on this test's stack and were registered by address, so the manager
    // has to let go of them before the test returns.
    mp->ClearSyncObjects();
}
