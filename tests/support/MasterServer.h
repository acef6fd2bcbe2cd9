#pragma once
// A scripted master server on 127.0.0.1 for tests of the game server's
// registration and of the server browser: two UDP sockets on ports the
// system picks, one for clients and one for game servers, served by a
// thread of their own. It records every datagram it receives (and every one
// it sends), keeps registrations under keys A and B with the public endpoint
// it sees and the private one un-complemented, answers keep-alives of known
// keys with 0 and others with 3, lists the games page by page, and passes
// hole-punch requests on to the game server named.
//
// Script (set before the datagrams it is for; read under the lock):
// silence drops every request unanswered; delayMs holds each answer back;
// createResult is the result of a registration; malformed answers carry a
// wrong fixed size; oversized answers carry 8 stray bytes past their sizes;
// fromOtherPort answers from a third socket instead of the port asked;
// listed are servers listed after the registered ones, whose hole-punch
// requests get listedPunchResult and reach no game server; pageCountAnswer
// (when not negative) is the page count told instead of the listing's;
// editPage changes each page answer (by the page request's number from 0)
// and malforms it (a wrong fixed size) when it returns true.
//
// Everything is in host byte order (TNetAddress); waits are bounded.

#include "WaitUntil.h"
#include "network/browser/MasterMessages.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct TMasterDatagram
{
    bool toGamePort = false;   // received on the game port (else the client port)
    bool sent = false;         // sent by the fixture (else received)
    TNetAddress peer{};        // sender, or destination
    std::vector<uint8_t> bytes;

    uint32_t Id() const
    {
        TMsgHeader header{};
        if (bytes.size() >= sizeof(header))
            std::memcpy(&header, bytes.data(), sizeof(header));
        return header.id;
    }
    template <class Message>
    Message Payload() const
    {
        Message message{};
        if (bytes.size() >= MasterProtocol::HeaderSize + sizeof(message))
            std::memcpy(&message, bytes.data() + MasterProtocol::HeaderSize, sizeof(message));
        return message;
    }
};

struct TMasterRegistration
{
    uint32_t keyA = 0;
    uint32_t keyB = 0;
    TNetAddress publicEndpoint{};
    TNetAddress privateEndpoint{};
    TGameInfo game{};
};

// The bytes of one message: header and payload, plus an optional tail.
template <class Message>
std::vector<uint8_t> MasterBytes(const Message& payload, const std::vector<uint8_t>& tail = {})
{
    TMsgHeader header = MasterProtocol::HeaderOf<Message>();
    header.extraSize = static_cast<uint16_t>(tail.size());
    std::vector<uint8_t> bytes(sizeof(header) + sizeof(payload));
    std::memcpy(bytes.data(), &header, sizeof(header));
    std::memcpy(bytes.data() + sizeof(header), &payload, sizeof(payload));
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

class TMasterServer
{
public:
    static constexpr uint32_t ListId = 0x1157;

    TMasterServer()
    {
        clientSocket = _OpenSocket(&clientPort);
        gameSocket = _OpenSocket(&gamePort);
        otherSocket = _OpenSocket(&otherPort);
        worker = std::thread([this] { _Serve(); });
    }
    ~TMasterServer()
    {
        stop = true;
        worker.join();
        close(clientSocket);
        close(gameSocket);
        close(otherSocket);
    }
    TMasterServer(const TMasterServer&) = delete;
    TMasterServer& operator=(const TMasterServer&) = delete;

    uint16_t ClientPort() const { return clientPort; }
    uint16_t GamePort() const { return gamePort; }
    uint16_t OtherPort() const { return otherPort; }
    TNetAddress GameEndpoint() const { return TNetAddress{INADDR_LOOPBACK, gamePort, 0}; }

    // Script.
    void Script(const std::function<void(TMasterServer&)>& change)
    {
        std::lock_guard<std::mutex> lock(mutex);
        change(*this);
    }
    bool silence = false;
    int delayMs = 0;
    int32_t createResult = 0;
    bool malformed = false;
    bool oversized = false;
    bool fromOtherPort = false;
    // Records per page of a listing.
    int pageSize = 4;
    std::vector<TServerInfo> listed;
    int32_t listedPunchResult = 0;
    int32_t pageCountAnswer = -1;
    std::function<bool(int, TMsgServerGetPageResult&, std::vector<uint8_t>&)> editPage;

    // What it received (or sent), in order.
    std::vector<TMasterDatagram> Received() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<TMasterDatagram> found;
        for (const TMasterDatagram& datagram : log)
            if (!datagram.sent)
                found.push_back(datagram);
        return found;
    }
    // The received datagrams of one message.
    template <class Message>
    std::vector<TMasterDatagram> ReceivedOf() const
    {
        std::vector<TMasterDatagram> found;
        for (const TMasterDatagram& datagram : Received())
            if (datagram.Id() == Message::Id())
                found.push_back(datagram);
        return found;
    }
    template <class Message>
    bool WaitFor(size_t count) const
    {
        return WaitUntil([&] { return ReceivedOf<Message>().size() >= count; });
    }
    std::vector<TMasterRegistration> Registrations() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return registrations;
    }
    // Drops every registration, as a master that restarted would.
    void Forget()
    {
        std::lock_guard<std::mutex> lock(mutex);
        registrations.clear();
    }
    // Sends raw bytes from the game port (or the third socket) to an endpoint.
    void SendFromGamePort(const TNetAddress& to, const std::vector<uint8_t>& bytes, bool fromOther = false)
    {
        std::lock_guard<std::mutex> lock(mutex);
        _SendTo(fromOther ? otherSocket : gameSocket, to, bytes, true);
    }

private:
    static int _OpenSocket(uint16_t* port)
    {
        const int handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
        *port = ntohs(address.sin_port);
        return handle;
    }

    void _Serve()
    {
        while (!stop)
        {
            pollfd waits[2] = {{clientSocket, POLLIN, 0}, {gameSocket, POLLIN, 0}};
            if (poll(waits, 2, 5) <= 0)
                continue;
            for (int side = 0; side < 2; ++side)
            {
                if (!(waits[side].revents & POLLIN))
                    continue;
                uint8_t buffer[MasterProtocol::BufferSize];
                sockaddr_in from{};
                socklen_t fromLength = sizeof(from);
                const ssize_t length = recvfrom(waits[side].fd, buffer, sizeof(buffer), MSG_DONTWAIT,
                                                reinterpret_cast<sockaddr*>(&from), &fromLength);
                if (length < 0)
                    continue;
                TMasterDatagram datagram;
                datagram.toGamePort = side == 1;
                datagram.peer = TNetAddress{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port), 0};
                datagram.bytes.assign(buffer, buffer + length);
                std::unique_lock<std::mutex> lock(mutex);
                log.push_back(datagram);
                if (silence)
                    continue;
                const int delay = delayMs;
                lock.unlock();
                if (delay > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                lock.lock();
                _Answer(datagram);
            }
        }
    }

    void _SendTo(int handle, const TNetAddress& to, const std::vector<uint8_t>& bytes, bool record)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(to.address);
        address.sin_port = htons(to.port);
        sendto(handle, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        if (record)
        {
            TMasterDatagram datagram;
            datagram.sent = true;
            datagram.peer = to;
            datagram.bytes = bytes;
            log.push_back(datagram);
        }
    }

    // An answer as scripted: from the side's socket or the third one, with
    // a wrong fixed size or stray bytes when asked.
    template <class Message>
    void _Reply(bool gameSide, const TNetAddress& to, const Message& payload, const std::vector<uint8_t>& tail = {})
    {
        std::vector<uint8_t> bytes = MasterBytes(payload, tail);
        if (malformed)
        {
            TMsgHeader header;
            std::memcpy(&header, bytes.data(), sizeof(header));
            header.fixedSize = static_cast<uint16_t>(header.fixedSize + 1);
            header.extraSize = static_cast<uint16_t>(header.extraSize - 1);
            std::memcpy(bytes.data(), &header, sizeof(header));
        }
        if (oversized)
            bytes.insert(bytes.end(), 8, 0xEE);
        const int handle = fromOtherPort ? otherSocket : gameSide ? gameSocket : clientSocket;
        _SendTo(handle, to, bytes, true);
    }

    TMasterRegistration* _Find(uint32_t keyA, uint32_t keyB)
    {
        for (TMasterRegistration& registration : registrations)
            if (registration.keyA == keyA && registration.keyB == keyB)
                return &registration;
        return nullptr;
    }

    TServerInfo _Listed(const TMasterRegistration& registration) const
    {
        TServerInfo info{};
        info.serverId = registration.keyA;
        info.publicEndpoint = registration.publicEndpoint;
        info.privateEndpoint = registration.privateEndpoint;
        info.game = registration.game;
        // The game describes itself as the lists read it; the count's
        // change mark is the master's own.
        info.game.flags = registration.game.flags & ~0x80000000u;
        return info;
    }

    void _Answer(const TMasterDatagram& datagram)
    {
        const uint32_t id = datagram.Id();
        const bool game = datagram.toGamePort;
        if (game && id == TMsgGameCreate::Id())
        {
            const auto message = datagram.Payload<TMsgGameCreate>();
            TMsgServerCreateResult result{};
            result.result = createResult;
            if (createResult == 0)
            {
                TMasterRegistration registration;
                registration.keyA = nextKey++;
                registration.keyB = nextKey++ * 0x10001u;
                registration.publicEndpoint = datagram.peer;
                registration.privateEndpoint =
                    TNetAddress{~message.privateAddressComplement, message.privatePort, 0};
                registration.game = message.game;
                registrations.push_back(registration);
                result.keyA = registration.keyA;
                result.keyB = registration.keyB;
                result.publicEndpoint = datagram.peer;
            }
            _Reply(true, datagram.peer, result);
        }
        else if (game && id == TMsgGameAlive::Id())
        {
            const auto message = datagram.Payload<TMsgGameAlive>();
            TMasterRegistration* registration = _Find(message.keyA, message.keyB);
            if (registration)
                registration->game = message.game;
            _Reply(true, datagram.peer, TMsgServerAliveResult{registration ? 0 : 3});
        }
        else if (game && id == TMsgGameDestroy::Id())
        {
            const auto message = datagram.Payload<TMsgGameDestroy>();
            registrations.erase(std::remove_if(registrations.begin(), registrations.end(),
                                               [&](const TMasterRegistration& r) {
                                                   return r.keyA == message.keyA && r.keyB == message.keyB;
                                               }),
                                registrations.end());
            _Reply(true, datagram.peer, TMsgServerDestroyResult{0});
        }
        else if (!game && id == TMsgClientGetPageCount::Id())
        {
            const int count = static_cast<int>(registrations.size() + listed.size());
            const int32_t pages = pageCountAnswer >= 0 ? pageCountAnswer : (count + pageSize - 1) / pageSize;
            _Reply(false, datagram.peer, TMsgServerGetPageCountResult{ListId, pages});
        }
        else if (!game && id == TMsgClientGetPage::Id())
            _AnswerPage(datagram);
        else if (!game && id == TMsgClientRequestHolePunch::Id())
        {
            const auto message = datagram.Payload<TMsgClientRequestHolePunch>();
            const TMasterRegistration* target = nullptr;
            for (const TMasterRegistration& registration : registrations)
                if (registration.keyA == message.serverId)
                    target = &registration;
            const bool isListed = std::any_of(listed.begin(), listed.end(), [&](const TServerInfo& info) {
                return info.serverId == message.serverId;
            });
            const int32_t result = target ? 0 : isListed ? listedPunchResult : 1;
            _Reply(false, datagram.peer, TMsgServerRequestHolePunchResult{message.serverId, result});
            if (target)
            {
                TMsgServerBeginHolePunch begin{};
                begin.first = datagram.peer;
                begin.second = TNetAddress{~message.privateAddressComplement, message.privatePort, 0};
                _SendTo(gameSocket, target->publicEndpoint, MasterBytes(begin), true);
            }
        }
    }

    void _AnswerPage(const TMasterDatagram& datagram)
    {
        const auto message = datagram.Payload<TMsgClientGetPage>();
        const int64_t first = static_cast<int64_t>(message.pageIndex) * pageSize;
        const int64_t count = static_cast<int64_t>(registrations.size() + listed.size());
        const int records = first >= 0 && first < count ? static_cast<int>(std::min<int64_t>(pageSize, count - first)) : 0;
        TMsgServerGetPageResult page{};
        page.pageIndex = message.pageIndex;
        page.recordCount = records;
        std::vector<uint8_t> tail;
        for (int i = 0; i < records; ++i)
        {
            const size_t at = static_cast<size_t>(first + i);
            const TServerInfo info =
                at < registrations.size() ? _Listed(registrations[at]) : listed[at - registrations.size()];
            if (i == 0)
                page.first = info;
            else
                tail.insert(tail.end(), reinterpret_cast<const uint8_t*>(&info),
                            reinterpret_cast<const uint8_t*>(&info) + sizeof(info));
        }
        const bool malformPage = editPage && editPage(pageRequests, page, tail);
        ++pageRequests;
        if (!malformPage)
        {
            _Reply(false, datagram.peer, page, tail);
            return;
        }
        std::vector<uint8_t> bytes = MasterBytes(page, tail);
        bytes[offsetof(TMsgHeader, fixedSize)] = static_cast<uint8_t>(bytes[offsetof(TMsgHeader, fixedSize)] + 1);
        _SendTo(fromOtherPort ? otherSocket : clientSocket, datagram.peer, bytes, true);
    }

    mutable std::mutex mutex;
    std::vector<TMasterDatagram> log;
    std::vector<TMasterRegistration> registrations;
    uint32_t nextKey = 0x100;
    int pageRequests = 0;
    int clientSocket = -1;
    int gameSocket = -1;
    int otherSocket = -1;
    uint16_t clientPort = 0;
    uint16_t gamePort = 0;
    uint16_t otherPort = 0;
    std::atomic<bool> stop{false};
    std::thread worker;
};
