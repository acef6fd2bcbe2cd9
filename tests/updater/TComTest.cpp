/*
 * Runs the packet code over a real local connection to a scripted host. A packet starts with an
 * 8-byte head, a length that counts the head itself and then a type, both as 4-byte little-endian
 * words. Exchange() points the host setting at the scripted port, connects, sends one request and
 * reads one answer into the caller's packet. Each test scripts what the host sends, in which
 * pieces and with which pauses, then checks the result code, the listener's events and the bytes
 * the host received. The last two tests need no host.
 */
#include "updater/TCom.h"

#include "EnvironmentOverride.h"
#include "HostAnswers.h"
#include "UpdaterFixture.h"
#include "updater/TString.h"
#include "updater/TUpdateClient.h"
#include "updater/TUpdateResult.h"

#include <chrono>
#include <cstring>

namespace {

class ComTest : public UpdaterTest
{
protected:
    // Connects to the host, sends a request of type 2 and reads one answer.
    int Exchange(UpdateHost& host, TCom* answer)
    {
        // The override lasts for this call only, which is long enough because the address is
        // needed just for connecting.
        EnvironmentOverride setting(UpdateHostVariable, "127.0.0.1:" + std::to_string(host.Port()));
        // -1 marks a failed connection, so it cannot be taken for one of the results of ReadData()
        // that the tests expect.
        if (TUpdateClient::__Connect(&client) != ConnectDone)
            return -1;
        TCom request(2);
        AppendWordTo(&request, 0x12345678);
        EXPECT_EQ(TCom::Send(&request, &client), 0);
        return TCom::ReadData(answer, &client);
    }
    static void AppendWordTo(TCom* packet, uint32_t word) { packet->stream.Write(&word, 4); }

    TUpdateClient client;
};

TEST_F(ComTest, SendsTheLengthAndReadsPacketsWhateverTheirPieces)
{
    const TBytes payload = TextBytes("0123456789");
    const struct
    {
        // The sizes include the head: 8 + 10 payload bytes give 18, and a packet without payload
        // is 8. Sending one byte per write makes the reader put even the head together from
        // pieces.
        const char* name;
        TUpdateHostStep step;
        int size;
    } cases[] = {
        {"whole", {Packet(5, payload)}, 18},
        {"one byte a write", {Packet(5, payload), 1, 2}, 18},
        {"head only", {Packet(4, {})}, 8},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        UpdateHost host({Answer({test.step})});
        client.pollInterval = 0.005f;
        TCom answer;
        ASSERT_EQ(Exchange(host, &answer), 0);
        EXPECT_EQ(answer.stream.GetSize(), test.size);
        // The stream is left just behind the head, where the payload can be read at once.
        EXPECT_EQ(answer.stream.GetPosition(), 8);
        EXPECT_EQ(answer.type, test.size == 8 ? 4 : 5);
        __CloseSocket(&client);
        ASSERT_EQ(host.Requests().size(), 1u);
        // The length is 12, the head's 8 bytes plus one word. Send() has filled it in, since the
        // test never sets it.
        EXPECT_EQ(host.Requests()[0], (TBytes{12, 0, 0, 0, 2, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}));
    }
}

TEST_F(ComTest, RefusesForeignAndOversizeHeads)
{
    // The page's body starts after the first empty line of the built-in answer. Its size is needed
    // for the Content-Length expected below.
    const std::string body = strstr(__HttpAnswer(), "\n\n") + 2;
    const struct
    {
        // The third argument of Packet() replaces the true length in the head. 32769 is 0x8001, so
        // its bytes 01 80 00 00 show as two characters in the message, the text ending at the
        // first zero. The number after packetsize is what has arrived: 8 + 8 = 16. The address
        // request returns 24 although its event carries status 14.
        const char* name;
        TBytes bytes;
        int result;
        std::vector<std::string> events;
    } cases[] = {
        {"browser page", TextBytes("GET / HTTP/1.1\r\n\r\n"), 14,
         {"status 14 TCom::ReadData: browser HTTP request (GET)"}},
        {"address request", TextBytes("IP  1.2.3.4"), 24, {"status 14 TCom::ReadData: browser IP request (IP)"}},
        {"oversize", Packet(5, TBytes(8), 32769), 14,
         {"status 14 TCom::ReadData: packetsize=16 packet.datasize=32769 ('\x01\x80')"}},
        {"length below the head", Packet(5, TBytes(8), 4), 14,
         {std::string("status 14 TCom::ReadData: packetsize=16 packet.datasize=4 ('\x04") + "')"}},
        {"length past the bytes sent", Packet(5, TBytes(8), 40), 12, {"status 12"}},
        {"short head, then closed", {1, 0}, 13, {"status 13 TCom::ReadData: only 2 header bytes read"}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        listener.events.clear();
        // Only the browser page case gets an answer back. The host keeps that connection open and
        // records what follows the request.
        const bool page = test.bytes[0] == 'G';
        TUpdateHostStep step{test.bytes};
        step.close = !page;
        TUpdateHostExchange exchange = Answer({step});
        exchange.recordRest = page;
        UpdateHost host({exchange});
        client.pollInterval = 0.005f;
        client.timeout = 0.5f;
        TCom answer;
        EXPECT_EQ(Exchange(host, &answer), test.result);
        EXPECT_EQ(listener.events, test.events);
        __CloseSocket(&client);
        if (page)
        {
            // The client's socket is closed by now, so the host has met the end of the data.
            // Finish() comes before Requests() so that the recorded page is complete.
            host.Finish();
            const std::vector<TBytes> received = host.Requests();
            ASSERT_EQ(received.size(), 2u);
            EXPECT_EQ(std::string(received[1].begin(), received[1].end()),
                      "HTTP/1.1 200 OK\nServer: quellary auto update\nCache-Control: no-cache\nAccept-Ranges: "
                      "bytes\nContent-Length: " +
                          std::to_string(body.size()) +
                          "\nConnection: close\nContent-Type: text/html; charset=UTF-8\n\n" + body);
        }
    }
    EXPECT_EQ(std::string(strstr(__HttpAnswer(), "\n\n") + 2),
              "<html><head><title>Brenmarsh Auto Update Service</title></head><body><h1>Brenmarsh Auto Update "
              "Service</h1><p>Please visit <a href=\"https://www.brenmarsh.invalid/\">www.brenmarsh.invalid</a>.</p>"
              "</body></html>");
}

TEST_F(ComTest, AStallTimesOutWhileATrickleKeepsTheExchangeAlive)
{
    const TBytes packet = Packet(5, TBytes(6, 'x'));
    // The head goes out by itself, so both exchanges already know the length when the trickle or
    // the stall begins.
    TUpdateHostStep head{TBytes(packet.begin(), packet.begin() + 8)};
    TUpdateHostStep trickle{TBytes(packet.begin() + 8, packet.end()), 1, 60};
    TUpdateHostStep stall{{}, 0, 1000};
    UpdateHost host({Answer({head, trickle}), Answer({head, stall})});
    // Pauses of 60 ms between bytes stay well inside a 300 ms limit.
    client.pollInterval = 0.01f;
    // Six bytes sent 60 ms apart take about as long as the whole limit or longer. The exchange can
    // be relied on to succeed only if the limit runs anew from each arrival. The stall of 1000 ms
    // is far beyond it.
    client.timeout = 0.3f;
    TCom answer;
    EXPECT_EQ(Exchange(host, &answer), 0);
    EXPECT_EQ(answer.stream.GetSize(), 14);
    EXPECT_EQ(Exchange(host, &answer), urServerConnectionTimeout);
    // The single event comes from the second exchange, as the trickle must not report anything.
    EXPECT_EQ(listener.events, std::vector<std::string>{"status 12"});
    __CloseSocket(&client);
}

TEST_F(ComTest, ConnectsOnlyWhereTheSettingPoints)
{
    {
        EnvironmentOverride setting(UpdateHostVariable, "127.0.0.1:notaport");
        EXPECT_EQ(TUpdateClient::__Connect(&client), ConnectNoAddress);
    }
    {
        EnvironmentOverride setting(UpdateHostVariable, "");
        sockaddr_in address;
        EXPECT_FALSE(__UpdateHostAddress(&address));
    }
    // The client never got a connection, so Send() has to fail and leave the socket at -1.
    TCom packet(3);
    EXPECT_EQ(TCom::Send(&packet, &client), 1);
    EXPECT_EQ(client.socket, -1);
}

TEST_F(ComTest, ReadsStringsOnlyWithinThePacket)
{
    TCom packet;
    // A string is a 2-byte length followed by its characters. The literals are split because
    // "\x00abc" would be read as one long hex escape. The second string claims 5 characters where
    // only 2 are left.
    packet.stream.Write("\x03\x00" "abc" "\x05\x00" "de", 9);
    packet.stream.Seek(8, StreamOriginStart);
    TString text("kept");
    ASSERT_TRUE(TCom::ReadString(&packet, &text));
    EXPECT_STREQ(text.Text(), "abc");
    EXPECT_FALSE(TCom::ReadString(&packet, &text));
    EXPECT_STREQ(text.Text(), "abc");
    // 8 + 2 + 3 = 13: the failed read has gone back to the start of its length, and it has left
    // the text alone.
    EXPECT_EQ(packet.stream.GetPosition(), 13);
}

} // namespace
