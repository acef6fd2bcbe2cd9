#pragma once
// A scripted update host on 127.0.0.1 for tests of the update client and the
// game's telemetry. It listens on a free port; each exchange accepts one
// connection, optionally reads one request packet (its length, then the
// rest), records it, and plays the exchange's steps: bytes sent whole or in
// pieces with pauses, pauses alone, and an early close. The connection
// closes after the last step (bytes sent stay readable for the client). Everything it waits
// for is bounded, so a broken client fails the test instead of hanging it.

#include "WaitUntil.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

constexpr int HoldUntilFinish = -1;

struct TUpdateHostStep
{
    std::vector<uint8_t> bytes;
    // Bytes per write; 0 sends them in one write.
    int piece = 0;
    // Milliseconds after each write (or alone, without bytes);
    // HoldUntilFinish alone keeps the connection until the test calls Finish.
    int pauseMs = 0;
    // Closes the connection after this step.
    bool close = false;
};

struct TUpdateHostExchange
{
    bool readRequest = true;
    // After the steps, records what the client sends until it closes.
    bool recordRest = false;
    std::vector<TUpdateHostStep> steps;
};

class UpdateHost
{
public:
    explicit UpdateHost(std::vector<TUpdateHostExchange> script) : exchanges(std::move(script))
    {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int yes = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener, 4);
        socklen_t length = sizeof(address);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        worker = std::thread([this] { Run(); });
    }
    ~UpdateHost()
    {
        Finish();
        close(listener);
    }

    // Waits until the host has played every exchange (or given up on one).
    // Called once the client is done: from then on a connection not yet made
    // is waited for at most WaitMs.
    void Finish()
    {
        finishing = true;
        if (worker.joinable())
            worker.join();
    }
    UpdateHost(const UpdateHost&) = delete;
    UpdateHost& operator=(const UpdateHost&) = delete;

    uint16_t Port() const { return port; }

    // The request packets received so far, one per exchange that read one.
    std::vector<std::vector<uint8_t>> Requests()
    {
        std::lock_guard<std::mutex> hold(lock);
        return requests;
    }

private:
    static constexpr int WaitMs = 5000;

    // Reads exactly count bytes within the bounded wait.
    static bool ReadExactly(int connection, uint8_t* bytes, size_t count)
    {
        while (count > 0)
        {
            pollfd entry = {connection, POLLIN, 0};
            if (poll(&entry, 1, WaitMs) <= 0)
                return false;
            const ssize_t got = recv(connection, bytes, count, 0);
            if (got <= 0)
                return false;
            bytes += got;
            count -= static_cast<size_t>(got);
        }
        return true;
    }

    // True once a connection waits on the listener within the milliseconds.
    bool Queued(int milliseconds) const
    {
        pollfd entry = {listener, POLLIN, 0};
        return poll(&entry, 1, milliseconds) > 0;
    }

    // Waits for the client's next connection. While the test still runs the
    // client, its way there may take long (the system report it gathers
    // first takes over ten seconds under the thread sanitizer on a loaded
    // machine): only a hang reaches the bound. After Finish the host gives
    // a connection still to come WaitMs.
    bool AwaitConnection() const
    {
        if (!WaitUntil([this] { return finishing || Queued(0); }, ProgramStateBound))
            return false;
        return Queued(WaitMs);
    }

    void Run()
    {
        for (const TUpdateHostExchange& exchange : exchanges)
        {
            if (!AwaitConnection())
                return;
            const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                return;
            if (exchange.readRequest)
            {
                std::vector<uint8_t> request(4);
                if (ReadExactly(connection, request.data(), 4))
                {
                    const uint32_t length = request[0] | request[1] << 8 | request[2] << 16 |
                                            static_cast<uint32_t>(request[3]) << 24;
                    if (length >= 4 && length <= (1u << 20))
                    {
                        request.resize(length);
                        ReadExactly(connection, request.data() + 4, length - 4);
                    }
                }
                std::lock_guard<std::mutex> hold(lock);
                requests.push_back(request);
            }
            bool open = true;
            for (const TUpdateHostStep& step : exchange.steps)
            {
                if (!open)
                    break;
                const size_t piece = step.piece > 0 ? static_cast<size_t>(step.piece) : step.bytes.size();
                for (size_t sent = 0; sent < step.bytes.size(); sent += piece)
                {
                    const size_t count = std::min(piece, step.bytes.size() - sent);
                    send(connection, step.bytes.data() + sent, count, MSG_NOSIGNAL);
                    if (step.pauseMs > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseMs));
                }
                if (step.bytes.empty() && step.pauseMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseMs));
                if (step.bytes.empty() && step.pauseMs == HoldUntilFinish)
                    WaitUntil([this] { return finishing.load(); }, ProgramStateBound);
                if (step.close)
                    open = false;
            }
            if (open && exchange.recordRest)
            {
                std::vector<uint8_t> rest;
                uint8_t buffer[4096];
                pollfd wait = {connection, POLLIN, 0};
                while (poll(&wait, 1, WaitMs) > 0)
                {
                    const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
                    if (got <= 0)
                        break;
                    rest.insert(rest.end(), buffer, buffer + got);
                }
                std::lock_guard<std::mutex> hold(lock);
                requests.push_back(rest);
            }
            close(connection);
        }
    }

    std::vector<TUpdateHostExchange> exchanges;
    int listener = -1;
    uint16_t port = 0;
    std::atomic<bool> finishing{false};
    std::thread worker;
    std::mutex lock;
    std::vector<std::vector<uint8_t>> requests;
};
