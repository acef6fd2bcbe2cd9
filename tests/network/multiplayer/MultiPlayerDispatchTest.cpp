/*
 * Feeds messages to the manager's dispatch and records which of them reach a handler. Most cases
 * go straight into Dispatch with a chosen receiving side, while the last test sends them through
 * real ENet peers to a hosted game. Together they fix the rules a message must meet: a complete
 * header, a registered id, a size that fits its kind and the right direction. A message that
 * breaks one is dropped without being counted.
 */
#include "network/MultiPlayerFixture.h"

#include <gtest/gtest.h>

namespace {

using MultiPlayerDispatchTest = MultiPlayerTest;

// Dispatches bytes as the host of that direction received them.
void DispatchBytes(TMultiPlayerManager* manager, const std::vector<uint8_t>& bytes, TNetDirection receiver)
{
    // The packet points into the caller's bytes without copying them, so they must stay alive
    // until Dispatch returns.
    const TNetworkPacketSource source{};
    const TNetworkPacket packet{0, 0, static_cast<uint32_t>(bytes.size()), bytes.data(), &source};
    manager->Dispatch(&packet, receiver);
}

TEST_F(MultiPlayerDispatchTest, OnlyWholeMessagesOfRegisteredKindsForThisHostAreHandled)
{
    std::vector<std::vector<uint8_t>> handled;
    RegisterRecordingHandlers(mp, handled);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        TNetDirection receiver;
        bool handled;
    };
    const TNetDirection host = TNetDirection::ToHost;
    const TNetDirection client = TNetDirection::ToClient;
    std::vector<uint8_t> highId = MessageBytes(200, 8);
    // The header takes four bytes, a 16-bit id and a 16-bit size, so packets of zero to three
    // bytes cannot be read. ServerStateChange must be exactly 12 bytes long, whereas ClientSync
    // has a fixed part of 16 bytes and may be longer. The last cases have a plausible form but
    // arrive at the wrong side.
    const std::vector<Case> cases = {
        {"ServerStateChange at its size", MessageBytes(101, 12), host, true},
        {"ServerStateChange one short", MessageBytes(101, 11), host, false},
        {"ServerStateChange one long", MessageBytes(101, 13), host, false},
        {"ClientConnect at its size", MessageBytes(1, 48), client, true},
        {"ClientConnect one long", MessageBytes(1, 49), client, false},
        {"ClientSync with more than its fixed part", MessageBytes(11, 40), client, true},
        {"ClientSync at its fixed part", MessageBytes(11, 16), client, true},
        {"ClientSync below its fixed part", MessageBytes(11, 15), client, false},
        {"ClientFullSync below its fixed part", MessageBytes(10, 1159), client, false},
        {"ServerSync below its fixed part", MessageBytes(107, 12), host, false},
        {"no bytes", {}, host, false},
        {"one byte", {101}, host, false},
        {"two bytes", {101, 0}, host, false},
        {"three bytes", {101, 0, 12}, host, false},
        {"id 128", MessageBytes(128, 8), host, false},
        {"id 200", highId, client, false},
        {"an unregistered id", MessageBytes(50, 8), host, false},
        {"ClientDisconnect to the server host", MessageBytes(2, 8), host, false},
        {"ClientStartGame to the server host", MessageBytes(3, 44), host, false},
        {"ClientFullSync to the server host", MessageBytes(10, 1200), host, false},
        {"ServerDisconnect to a client host", MessageBytes(105, 12), client, false},
        {"ServerKeyInfo to a client host", MessageBytes(111, 44), client, false},
    };
    for (const Case& test : cases)
    {
        // Cleared for each case, so that the expected count is always 0 or 1.
        handled.clear();
        DispatchBytes(mp, test.bytes, test.receiver);
        EXPECT_EQ(handled.size(), test.handled ? 1u : 0u) << test.what;
        if (test.handled && !handled.empty())
        {
            EXPECT_EQ(handled[0], test.bytes) << test.what;
        }
    }
    // Only the handled ones are counted.
    EXPECT_EQ(mp->messages[101].traffic[TNetMessageEntry::ReceivedCount], 1.0f);
    EXPECT_EQ(mp->messages[101].traffic[TNetMessageEntry::ReceivedBytes], 12.0f);
    // Two ClientSync messages were handled, 40 + 16 = 56 bytes. The one of 15 bytes was refused
    // and adds nothing.
    EXPECT_EQ(mp->messages[11].traffic[TNetMessageEntry::ReceivedBytes], 56.0f);
    EXPECT_EQ(mp->messages[2].traffic[TNetMessageEntry::ReceivedCount], 0.0f);
}

TEST_F(MultiPlayerDispatchTest, RegisteringAgainReplacesTheHandlerAndKeepsTheFlags)
{
    std::vector<std::vector<uint8_t>> first;
    std::vector<std::vector<uint8_t>> second;
    mp->RegisterEntry(101, "ServerStateChange", 12, NetMessages::FlagUnchecked, TNetDirection::ToHost,
                      TrackedNew<TRecordingHandler>(first));
    // This registration passes no flags, yet the 20-byte message below still gets through although
    // the size is given as 12. That works only because FlagUnchecked stays from the first
    // registration.
    mp->RegisterEntry(101, "ServerStateChange", 12, 0, TNetDirection::ToHost, TrackedNew<TRecordingHandler>(second));
    DispatchBytes(mp, MessageBytes(101, 20), TNetDirection::ToHost);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second.size(), 1u);
    EXPECT_STREQ(mp->messages[101].name, "ServerStateChange");
}

// A peer that sends thousands of malformed messages and one packet larger
// than ENet takes changes nothing: a second peer's messages are still
// dispatched.
TEST_F(MultiPlayerDispatchTest, AHostilePeerDoesNotKeepAnotherFromBeingDispatched)
{
    std::vector<std::vector<uint8_t>> handled;
    RegisterRecordingHandlers(mp, handled);
    Host();
    TNetPeer& hostile = Player();
    TNetPeer& honest = Player();

    // Each entry breaks one of the rules: an incomplete header, a wrong size, an id out of range
    // or the wrong direction.
    const std::vector<std::vector<uint8_t>> malformed = {
        {101},
        {101, 0, 12},
        MessageBytes(101, 11),
        MessageBytes(101, 13),
        MessageBytes(250, 12),
        MessageBytes(2, 8),
        MessageBytes(10, 2000),
        MessageBytes(107, 15),
    };
    for (int burst = 0; burst < 3; ++burst)
    {
        for (int i = 0; i < 1000; ++i)
        {
            // The list has eight entries, so each is sent 125 times per burst. As eight is even,
            // an entry keeps its channel: entry 1 goes out at i = 1, 9, 17 and so on, always
            // unsequenced, and entry 0 always reliable.
            const std::vector<uint8_t>& bytes = malformed[static_cast<size_t>(i) % malformed.size()];
            hostile.Send(bytes, i % 2 ? TNetPeer::UnsequencedChannel : TNetPeer::ReliableChannel, i % 2 == 0);
        }
        // Lets the host work through each burst before the next is queued.
        RunRounds(5);
    }
    // Beyond the largest packet a host accepts: the hostile side lifts its
    // own limit to send it.
    hostile.host->maximumPacketSize = ENET_HOST_DEFAULT_MAXIMUM_PACKET_SIZE + 1;
    hostile.Send(std::vector<uint8_t>(ENET_HOST_DEFAULT_MAXIMUM_PACKET_SIZE + 1, 0x65),
                 TNetPeer::UnsequencedChannel, false);
    RunRounds(20);
    EXPECT_TRUE(handled.empty());

    // Sent only after the flood, so a count of exactly 1 shows both that this message arrived and
    // that none of the earlier ones was handled late.
    honest.Send(MessageBytes(101, 12), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return handled.size() == 1; }));
    EXPECT_EQ(handled[0], MessageBytes(101, 12));
}

} // namespace
