/*
 * Frames the packets exchanged with the update host over a socket. A packet is one memory stream
 * holding its total size, its type and then the payload. Send fills in the size and writes
 * everything; ReadData polls for the header, checks the length, collects the rest and hands over
 * to InitializeData, which leaves the stream at the payload for ReadString. Receiving errors are
 * reported as a status and returned as a code, while Send only returns 1.
 */
#include "updater/TCom.h"

#include "core/system/SystemServices.h"
#include "updater/TString.h"
#include "updater/TUpdateClient.h"
#include "updater/TUpdateListener.h"
#include "updater/TUpdateResult.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

namespace {

// Together with the headers this must stay below 1024 bytes: a cut answer would still announce the
// full Content-Length.
const char* const Page =
    "<html><head><title>Brenmarsh Auto Update Service</title></head><body><h1>Brenmarsh Auto Update Service</h1>"
    "<p>Please visit <a href=\"https://www.brenmarsh.invalid/\">www.brenmarsh.invalid</a>.</p></body></html>";

int Available(int socket)
{
    int count = 0;
    // Errors count as nothing waiting, so callers run into their time limit instead of needing a
    // separate error path.
    if (socket < 0 || ioctl(socket, FIONREAD, &count) != 0)
        return 0;
    return count;
}

// True once the host has closed its side (bytes may still wait unread).
bool Closed(int socket)
{
    // The zero timeout makes this a glance, not a wait. Without a socket the answer is false.
    pollfd entry = {socket, POLLRDHUP, 0};
    return socket >= 0 && poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

int Status(int code, int result, const char* text = nullptr)
{
    // The code reported and the value returned are separate, since one caller needs them to
    // differ.
    __ReportStatus(code, text);
    return result;
}

int TimedOut()
{
    return Status(urServerConnectionTimeout, urServerConnectionTimeout);
}

} // namespace

const char* __HttpAnswer()
{
    // The buffer is shared and rewritten by each call; callers must not free it.
    static char answer[1024];
    snprintf(answer, sizeof(answer),
             "HTTP/1.1 200 OK\nServer: quellary auto update\nCache-Control: no-cache\nAccept-Ranges: bytes\n"
             "Content-Length: %d\nConnection: close\nContent-Type: text/html; charset=UTF-8\n\n%s",
             static_cast<int>(strlen(Page)), Page);
    return answer;
}

TCom::TCom(int packetType) : type(packetType)
{
    // The first word only keeps the place of the size, which Send writes once the payload is
    // complete.
    const int32_t words[2] = {packetType, packetType};
    stream.Write(words, sizeof(words));
}

int TCom::Send(TCom* packet, TUpdateClient* client)
{
    const int size = packet->stream.GetSize();
    uint8_t* bytes = packet->stream.GetBuffer(0);
    if (!client || client->socket < 0 || size < ComHeaderSize || !bytes)
        return 1;
    // Lowest byte first, as ReadData decodes it: 300 is sent as 2c 01 00 00. The size includes
    // these four bytes.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(size) >> (8 * i));
    for (int sent = 0; sent < size;)
    {
        // send may accept only part, hence the loop. MSG_NOSIGNAL turns a closed connection into
        // an error return instead of a SIGPIPE that would end the process.
        const ssize_t count = send(client->socket, bytes + sent, static_cast<size_t>(size - sent), MSG_NOSIGNAL);
        if (count <= 0)
            return 1;
        sent += static_cast<int>(count);
    }
    return 0;
}

int TCom::ReadData(TCom* packet, TUpdateClient* client)
{
    // Without a client the socket is -1, so no bytes ever arrive and the call times out after
    // about 15 seconds.
    const int socket = client ? client->socket : -1;
    const float interval = client ? client->pollInterval : 0.1f;
    const float limit = client ? client->timeout : 15.0f;
    float waited = 0.0f;
    int available = Available(socket);
    while (available < ComHeaderSize)
    {
        // Bytes may have arrived between the last count and the close, so the wait ends only if
        // the count is unchanged.
        if (Closed(socket) && available == Available(socket))
            break;
        __Sleep(interval);
        waited += interval;
        if (waited > limit)
            return TimedOut();
        available = Available(socket);
    }

    uint8_t head[4] = {};
    const ssize_t got = socket >= 0 ? recv(socket, head, 4, 0) : 0;
    if (got < 4)
    {
        // A host that closed without sending anything counts as a timeout; one to three bytes
        // count as a broken packet.
        if (got <= 0 && available == 0)
            return TimedOut();
        char text[64];
        snprintf(text, sizeof(text), "TCom::ReadData: only %d header bytes read", static_cast<int>(got));
        return Status(urInvalidPacket, urInvalidPacket, text);
    }
    // Both text checks must precede the length, because these letters would otherwise be decoded
    // as a number.
    if (memcmp(head, "IP  ", 4) == 0)
        return Status(urInvalidPacketSize, 24, "TCom::ReadData: browser IP request (IP)");
    if (memcmp(head, "GET ", 4) == 0)
    {
        __ReportStatus(urInvalidPacketSize, "TCom::ReadData: browser HTTP request (GET)");
        const char* answer = __HttpAnswer();
        send(socket, answer, strlen(answer), MSG_NOSIGNAL);
        return urInvalidPacketSize;
    }
    const uint32_t length = head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24;
    // Checked before the stream is sized, so a bad length never decides an allocation.
    if (length > ComMaxPacketSize || length < ComHeaderSize)
    {
        const char shown[5] = {static_cast<char>(head[0]), static_cast<char>(head[1]), static_cast<char>(head[2]),
                               static_cast<char>(head[3]), 0};
        char text[128];
        snprintf(text, sizeof(text), "TCom::ReadData: packetsize=%d packet.datasize=%d ('%s')", available,
                 static_cast<int>(length), shown);
        return Status(urInvalidPacketSize, urInvalidPacketSize, text);
    }

    TMemoryStream& stream = packet->stream;
    stream.Close();
    stream.SetSize(static_cast<int>(length));
    // Fetched after SetSize, which may move the buffer. The four bytes already taken from the
    // socket are put back in front for InitializeData.
    uint8_t* bytes = stream.GetBuffer(0);
    memcpy(bytes, head, 4);
    waited = 0.0f;
    for (int offset = 4; offset < static_cast<int>(length);)
    {
        const int ready = Available(socket);
        if (ready > 0)
        {
            // Never more than this packet still needs, so a following packet stays in the socket:
            // with length 100, offset 60 and 70 bytes ready, 40 are read.
            const int wanted = ready < static_cast<int>(length) - offset ? ready : static_cast<int>(length) - offset;
            const ssize_t count = recv(socket, bytes + offset, static_cast<size_t>(wanted), 0);
            if (count > 0)
            {
                offset += static_cast<int>(count);
                // Each arrival restarts the clock, so the limit applies to silence, not to the
                // whole transfer.
                waited = 0.0f;
                continue;
            }
        }
        if (ready == 0 && Closed(socket))
            return TimedOut();
        __Sleep(interval);
        waited += interval;
        if (waited > limit)
            return TimedOut();
    }
    return InitializeData(packet, static_cast<int>(length));
}

int TCom::InitializeData(TCom* packet, int size)
{
    TMemoryStream& stream = packet->stream;
    // Reading the two words from the start leaves the position at the payload.
    stream.Seek(0, StreamOriginStart);
    int32_t words[2] = {};
    if (stream.Read(words, sizeof(words)) != sizeof(words) || words[0] != size)
        return Status(urInvalidPacketSize, urInvalidPacketSize);
    packet->type = words[1];
    return 0;
}

bool TCom::ReadString(TCom* packet, TString* text)
{
    TMemoryStream& stream = packet->stream;
    uint8_t prefix[2];
    const int start = stream.GetPosition();
    if (stream.Read(prefix, 2) != 2)
        return false;
    // Lowest byte first, so 05 00 announces five characters.
    const int length = prefix[0] | prefix[1] << 8;
    if (length > stream.GetSize() - stream.GetPosition())
    {
        // Goes back before the prefix, so a length beyond the packet's end consumes nothing and
        // leaves text unchanged.
        stream.Seek(start, StreamOriginStart);
        return false;
    }
    if (length == 0)
    {
        text->Assign("");
        return true;
    }
    text->SetLength(length);
    stream.Read(text->Data(), length);
    return true;
}
