/*
 * Checks how a received master-server datagram is matched to a handler, and then the socket class
 * that carries such datagrams. Probe owners register handlers in a table kept per owner type; a
 * test hands bytes to a socket with Borrow, and Dispatch checks the sizes and the identifier
 * before it calls the handler on the probe. Dispatch answers 1 for sizes that do not fit, 2 for an
 * identifier it does not know, and otherwise the handler's own result. The socket tests use real
 * handles over the loopback.
 */
#include "network/MasterFixture.h"
#include "network/browser/TServerBrowserMessageHandler.h"
#include "network/browser/TServerBrowserSocket.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>
#include <vector>

namespace {

// An owner of its own table, which records what reaches its handlers.
class TDispatchProbe : public TServerBrowserMessageHandler<TDispatchProbe, TServerBrowserSocket>
{
public:
    static constexpr const char* HandlerPrefix = "TDispatchProbe::RegisterHandler(): ";

    // The table is static and outlives a test, so registering again must add nothing; that lets
    // each dispatch test call this for itself.
    static void RegisterAll()
    {
        RegisterHandler<TMsgServerGetPageResult, &TDispatchProbe::OnPage>();
        RegisterHandler<TMsgServerGetPageCountResult, &TDispatchProbe::OnPageCount>();
    }
    int OnPage(const TMsgServerGetPageResult& message, TServerBrowserSocket&)
    {
        handled.push_back("page " + std::to_string(message.pageIndex));
        return 0;
    }
    int OnPageCount(const TMsgServerGetPageCountResult& message, TServerBrowserSocket&)
    {
        handled.push_back("count " + std::to_string(message.pageCount));
        // Differs from the 0, 1 and 2 the other cases expect of Dispatch, so a 7 can only have
        // come from here.
        return 7;
    }
    std::vector<std::string> handled;
};

// An owner whose table only the registration test fills.
class TRegisterProbe : public TServerBrowserMessageHandler<TRegisterProbe, TServerBrowserSocket>
{
public:
    // The registration line in the log holds this text directly before "Registering handler", and
    // the first test matches the two together.
    static constexpr const char* HandlerPrefix =
        "TServerBrowserMessageHandler<class TRegisterProbe,class TServerBrowserSocket>::RegisterHandler(): ";
    static void RegisterPing() { RegisterHandler<TMsgClientPing, &TRegisterProbe::OnPing>(); }
    int OnPing(const TMsgClientPing&, TServerBrowserSocket&) { return 0; }
};

class MasterDispatchTest : public PlatformTest
{
protected:
    // Dispatches the bytes as one received datagram.
    int DispatchBytes(const std::vector<uint8_t>& bytes)
    {
        // No real handle is needed: -1 with the bytes and their length takes the place of a
        // receive.
        socket.Borrow(-1, bytes.data(), static_cast<uint32_t>(bytes.size()), TNetAddress{});
        return TDispatchProbe::Dispatch(&probe, &socket);
    }
    TDispatchProbe probe;
    TServerBrowserSocket socket;
};

TEST_F(MasterDispatchTest, RegisteringTwiceAddsOneEntryAndLogsOnce)
{
    TRegisterProbe::RegisterPing();
    TRegisterProbe::RegisterPing();
    // This owner's table is apart from TDispatchProbe's, whose two entries do not show in the
    // count.
    EXPECT_EQ(TRegisterProbe::HandlerCount(), 1);
    const std::vector<std::string> lines = LogLinesHolding("Registering handler");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("TServerBrowserMessageHandler<class TRegisterProbe,class TServerBrowserSocket>::"
                            "RegisterHandler(): Registering handler TMsgClientPing"),
              std::string::npos)
        << lines[0];
}

TEST_F(MasterDispatchTest, AMessageReachesItsHandlerWithItsPayloadAndTheHandlersResult)
{
    TDispatchProbe::RegisterAll();
    TMsgServerGetPageResult page{};
    page.pageIndex = 4;
    EXPECT_EQ(DispatchBytes(MasterBytes(page)), 0);
    EXPECT_EQ(DispatchBytes(MasterBytes(TMsgServerGetPageCountResult{1, 9})), 7);
    EXPECT_EQ(probe.handled, (std::vector<std::string>{"page 4", "count 9"}));
}

struct TRejectCase
{
    const char* what;
    std::vector<uint8_t> bytes;
    int result;
};

TEST_F(MasterDispatchTest, RejectedDatagramsNeverReachAHandler)
{
    TDispatchProbe::RegisterAll();
    // 92 + 12: the length adds up, but the page result's fixed size is 104.
    std::vector<uint8_t> shortPage = MasterBytes(TMsgServerGetPageResult{});
    // Byte 8 is the low byte of the header's fixed size. The true size, 104, fits in that byte, so
    // byte 9 is 0 already and only byte 8 has to change to 92.
    shortPage.resize(12 + 92);
    shortPage[8] = 92;
    std::vector<uint8_t> longCount = MasterBytes(TMsgServerGetPageCountResult{1, 1});
    // Now 21 bytes, where the header accounts for 12 + 8 + 0 = 20.
    longCount.push_back(0);
    std::vector<uint8_t> unknown = MasterBytes(TMsgGameHolePunch{1});
    // The sizes agree, 12 + 0 + 0, so only the identifier 0 is refused and the answer is 2, not 1.
    const std::vector<uint8_t> emptyHeader(12, 0);
    const std::vector<TRejectCase> cases = {
        {"wrong fixed size", shortPage, 1},
        {"a header of 8 + 0 with 9 payload bytes", longCount, 1},
        {"an identifier not in the table", unknown, 2},
        {"a cleared header", emptyHeader, 2},
    };
    for (const TRejectCase& entry : cases)
    {
        SCOPED_TRACE(entry.what);
        EXPECT_EQ(DispatchBytes(entry.bytes), entry.result);
    }
    EXPECT_TRUE(probe.handled.empty());
}

// A datagram shorter than a header is never matched against what an earlier
// one left in the buffer.
TEST_F(MasterDispatchTest, ADatagramShorterThanAHeaderIsRejected)
{
    TDispatchProbe::RegisterAll();
    // A whole valid message comes first, 12 bytes of header and two words of payload, with an
    // identifier that is in the table.
    socket.Borrow(-1, MasterBytes(TMsgServerGetPageCountResult{1, 1}).data(), 20, TNetAddress{});
    for (uint32_t length : {0u, 11u})
    {
        // Eleven is one byte short of a header. The answer must be 1, for the size, since a full
        // header of zeros gets 2.
        socket.receivedLength = length;
        socket.ClearReceivedHeader();
        EXPECT_EQ(TDispatchProbe::Dispatch(&probe, &socket), 1) << length;
    }
    EXPECT_TRUE(probe.handled.empty());
}

class MasterSocketTest : public PlatformTest
{
protected:
    static TNetAddress Loopback(uint16_t port) { return TNetAddress{0x7F000001u, port, 0}; }
};

TEST_F(MasterSocketTest, WithoutAHandleEveryOperationAnswersOne)
{
    TServerBrowserSocket socket;
    uint32_t size = 4;
    uint8_t buffer[4];
    EXPECT_EQ(socket.handle, -1);
    EXPECT_EQ(socket.Bind(0), 1);
    EXPECT_EQ(socket.ReadLocalAddress(), 1);
    EXPECT_EQ(socket.Connect(Loopback(1)), 1);
    EXPECT_EQ(socket.Receive(0, nullptr, &size, buffer), 1);
    EXPECT_EQ(socket.Send(4, Loopback(1), buffer), 1);
}

TEST_F(MasterSocketTest, AReceiveWithTimeOutZeroPollsAndAZeroByteSendSendsNothing)
{
    TServerBrowserSocket socket;
    ASSERT_EQ(socket.Open(), 0);
    ASSERT_EQ(socket.Bind(0), 0);
    // Bind(0) lets the system choose the port, and localPort must hold that choice because the
    // send below aims at it.
    EXPECT_NE(socket.localPort, 0);
    uint8_t buffer[64];
    uint32_t size = sizeof(buffer);
    // 3 means that nothing arrived in time.
    EXPECT_EQ(socket.Receive(0, nullptr, &size, buffer), 3);
    uint32_t none = 0;
    // With no bytes asked for the answer is 0, although nothing is waiting.
    EXPECT_EQ(socket.Receive(0, nullptr, &none, buffer), 0);

    EXPECT_EQ(socket.Send(0, Loopback(socket.localPort), buffer), 0);
    // UDP allows an empty datagram, which would be waiting here at the socket's own port; the 3
    // shows that none was sent.
    EXPECT_EQ(socket.Receive(0, nullptr, &size, buffer), 3);
}

TEST_F(MasterSocketTest, SendMessageSendsTheSizesOfItsHeaderAndClearsIt)
{
    TServerBrowserSocket receiver;
    ASSERT_EQ(receiver.Open(), 0);
    ASSERT_EQ(receiver.Bind(0), 0);
    TServerBrowserSocket sender;
    ASSERT_EQ(sender.Open(), 0);
    ASSERT_EQ(sender.Bind(0), 0);

    sender.Build(TMsgGameDestroy{1, 2});
    ASSERT_EQ(sender.SendMessage(Loopback(receiver.localPort)), 0);
    EXPECT_EQ(std::vector<uint8_t>(sender.sendBuffer, sender.sendBuffer + 12), std::vector<uint8_t>(12, 0));
    EXPECT_EQ(sender.peerPort, receiver.localPort);

    TNetAddress from{};
    // Goes in as the room in the buffer and comes out as the bytes received, here 12 + 8 = 20.
    uint32_t size = sizeof(receiver.receiveBuffer);
    ASSERT_EQ(receiver.Receive(5000, &from, &size, receiver.receiveBuffer), 0);
    EXPECT_EQ(MasterHex(std::vector<uint8_t>(receiver.receiveBuffer, receiver.receiveBuffer + size)),
              MasterHex(MasterBytes(TMsgGameDestroy{1, 2})));
    EXPECT_EQ(from.address, 0x7F000001u);
    EXPECT_EQ(from.port, sender.localPort);
}

TEST_F(MasterSocketTest, ABorrowedHandleStaysOpenOnClose)
{
    TServerBrowserSocket owner;
    ASSERT_EQ(owner.Open(), 0);
    {
        TServerBrowserSocket borrower;
        const uint8_t bytes[3] = {1, 2, 3};
        borrower.Borrow(owner.handle, bytes, 3, Loopback(9));
        EXPECT_EQ(borrower.receivedLength, 3u);
        EXPECT_EQ(borrower.peerPort, 9);
        borrower.Close();
        EXPECT_EQ(borrower.handle, -1);
    }
    // F_GETFD gives -1 for a closed descriptor, so this shows that the borrower's Close only let
    // go of the number.
    EXPECT_NE(fcntl(owner.handle, F_GETFD), -1);
    // Kept aside because a Close that leaves -1 in the member would let the last check pass
    // without proving anything.
    const int handle = owner.handle;
    owner.Close();
    EXPECT_EQ(fcntl(handle, F_GETFD), -1);
}

TEST_F(MasterSocketTest, AddressesResolveWithTheirPortAndTheDefaultHostDoesNot)
{
    TNetAddress endpoint{};
    EXPECT_EQ(TSocket::ResolveAddress("43206", &endpoint, "127.0.0.1"), 0);
    EXPECT_EQ(endpoint.address, 0x7F000001u);
    EXPECT_EQ(endpoint.port, 43206);
    // Names under .invalid are reserved and never resolve, so the failure does not depend on the
    // network the test runs in.
    EXPECT_EQ(TSocket::ResolveAddress("43206", &endpoint, "update.brenmarsh.invalid"), 3);
}

TEST_F(MasterSocketTest, ThePrivateEndpointIsTheRoutesAddressAndTheRecordsPort)
{
    TServerBrowserSocket socket;
    ASSERT_EQ(socket.Open(), 0);
    ASSERT_EQ(socket.Bind(0), 0);
    const TNetAddress endpoint = GetPrivateEndpoint(Loopback(43206), socket);
    EXPECT_EQ(endpoint.address, 0x7F000001u);
    EXPECT_EQ(endpoint.port, socket.localPort);
}

} // namespace
