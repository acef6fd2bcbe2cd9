#pragma once
// TUpdateClient: the update program's side of the update host. Each
// exchange opens a fresh TCP connection (left open until the next one or the
// end), sends one request packet and reads answer packets.
//
// The host is "update.brenmarsh.invalid" on port 80 unless the environment
// variable RELAYUP_UPDATE_HOST gives "name-or-address[:port]"; a name that
// starts with a letter is looked up (its first IPv4 address), anything else
// is read as a dotted address. The default never resolves, so a build that
// was not pointed at a host sends nothing anywhere.

#include <cstdint>

struct sockaddr_in;

constexpr const char* UpdateHostVariable = "RELAYUP_UPDATE_HOST";
constexpr const char* UpdateHostDefault = "update.brenmarsh.invalid";
constexpr int UpdateHostPort = 80;

// Results of __Connect.
enum TConnectResult
{
    ConnectDone = 0,
    ConnectNoSocket = 2,
    ConnectNoAddress = 3,
    ConnectRefused = 4,
};

class TUpdateClient
{
public:
    TUpdateClient() = default;
    ~TUpdateClient();
    TUpdateClient(const TUpdateClient&) = delete;
    TUpdateClient& operator=(const TUpdateClient&) = delete;

    // The open socket, -1 when none.
    int socket = -1;
    // Seconds between two looks for answer bytes, and the longest wait
    // without any.
    float pollInterval = 0.1f;
    float timeout = 15.0f;

    // Opens the connection to the update host; a TConnectResult.
    static int __Connect(TUpdateClient* client);
};

// Closes the client's socket when one is open.
void __CloseSocket(TUpdateClient* client);

// The update host's address from the setting; false when it does not resolve.
bool __UpdateHostAddress(sockaddr_in* address);
