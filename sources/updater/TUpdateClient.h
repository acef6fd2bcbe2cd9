#pragma once
// TUpdateClient: the update program's side of the update host. Each
// exchange opens a fresh TCP connection (left open until the next one or the
// end), sends one request packet and reads answer packets.
// The host comes from core/system/UpdateHost.

#include "core/system/TName.h"
#include "core/system/UpdateHost.h"
#include "core/system/templates/DArray.h"
#include "updater/UpdateRecords.h"

#include <cstdint>

class TCom;
struct sockaddr_in;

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

    // Sent with every request.
    TName project;
    TName installedVersion;
    TName user;
    TName password;
    TName language;

    // From the last update description.
    TName displayName;
    int32_t resultCode = 0;
    int32_t accessLevel = 0;
    int32_t defaultLanguage = 0;
    DArray<TName, 0> languages;
    DArray<TUpdateVersion, 1> versions;

    // Opens the connection to the update host; a TConnectResult.
    static int __Connect(TUpdateClient* client);
    // The update request (type 2) and its answers; on result 16 once more,
    // then identified by the system report. 0 when a description arrived,
    // 11 without a connection, else the answers' result.
    static int Request(TUpdateClient* client);
    // The download request (type 3) for one version, resuming its download
    // file, and its answers; the update is applied once the last chunk is
    // in. 9 when the download file's path would leave its folder or cannot
    // be made.
    static int Download(TUpdateClient* client, const TUpdateVersion& version);
    // Sends the size and checksum of "relayup.dll" (type 1) and reads the
    // answers: 4 when a new program was stored (or the host says an update
    // is required), 21 without "relayup.dll" (nothing is sent), 11 without a
    // connection.
    static int CheckSelfUpdate(TUpdateClient* client);
    // Reads answer packets until one ends the exchange; a TUpdateResult.
    // Every count, length and chunk is checked against its packet; a bad
    // answer changes nothing and gives 13.
    static int __ReadResponse(TUpdateClient* client);
};

// The program's own file, and where a new copy of it is stored.
constexpr const char* UpdaterProgramFile = "relayup.dll";
constexpr const char* UpdaterNewProgramFile = "relayup.new.dll";

// Reads an update description (answer type 5) from the packet's position
// into the client and stores its token: 0, or 13 (reported) with nothing
// changed when it does not read whole within the packet.
int __ReadDescription(TUpdateClient* client, TCom* packet);

// The program's one update client.
extern TUpdateClient g_UpdateClient;

// Closes the client's socket when one is open.
void __CloseSocket(TUpdateClient* client);
