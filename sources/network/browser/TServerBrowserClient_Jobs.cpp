// The job thread of the browsing client: refreshing the server list with its
// ping pass, and connecting to one server.
#include "network/browser/TServerBrowserClient.h"

#include "core/system/TSystemLog.h"
#include "engine/system/variables/TDeferredVariable.h"
#include "network/transport/NetworkVariables.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr const char* ThreadErrorPrefix = "TServerBrowserClient::OnThread(): error: ";
constexpr const char* RefreshPrefix = "TServerBrowserClient::_RefreshServerList(): ";
constexpr const char* PingsPrefix = "TServerBrowserClient::_UpdatePings(): ";
constexpr const char* PingPrefix = "TServerBrowserClient::_PingServer(): ";
constexpr const char* HolePunchPrefix = "TServerBrowserClient::_RequestHolePunching(): ";
constexpr const char* ConnectPrefix = "TServerBrowserClient::_ConnectToServer(): ";
constexpr const char* ConnectErrorPrefix = "TServerBrowserClient::_ConnectToServer(): error: ";

constexpr int AnswerWaitMs = 1000;
constexpr int EndpointTextSize = 32;

void SleepMilliseconds(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

// Copies the variables into plain fields, so the job code works from settings while it runs. A
// null host text becomes an empty string, and one longer than 255 characters is cut to fit
// masterHost.
void TServerBrowserClient::_ReadSettings()
{
    TDeferredVariable address("multiplayer_master_address");
    const char* host = address.GetValue().name.asChar();
    std::snprintf(settings.masterHost, sizeof(settings.masterHost), "%s", host ? host : "");
    settings.masterPort = NetworkVariables::ReadPort("multiplayer_master_port_client");
    settings.gamePort = NetworkVariables::ReadPort("multiplayer_game_port_client");
}

// Runs the chosen routine once, after resolving the master address that both jobs send to; if that
// fails the routine is not run at all. The order of the last stores matters: a null job means the
// job has ended, so lastJobSucceeded must hold the result before job is cleared. Otherwise a
// screen could see the end and still read the 1 stored at the start.
void TServerBrowserClient::OnThread()
{
    lastJobSucceeded.store(1);
    const TJob routine = job.load();
    if (!routine)
        return;
    char port[16];
    std::snprintf(port, sizeof(port), "%d", settings.masterPort);
    if (TSocket::ResolveAddress(port, &masterEndpoint, settings.masterHost) != 0)
    {
        LOG_ERROR(ThreadErrorPrefix, "Unable to resolve master server address: %s:%d", settings.masterHost,
                  settings.masterPort);
        lastJobSucceeded.store(0);
    }
    else
    {
        lastJobSucceeded.store(routine(*this) == 0 ? 1 : 0);
    }
    job.store(nullptr);
}

// Gives 0 only when a datagram arrived and its dispatch succeeded. A failed receive and a refused
// message both come back as nonzero, and the callers treat them alike.
int TServerBrowserClient::_ReceiveAndDispatch(TServerBrowserSocket& socket, int timeoutMs)
{
    const int received = socket.ReceiveMessage(timeoutMs);
    if (received != 0)
        return received;
    return Dispatch(this, &socket);
}

// A rejected datagram ends the loop early, leaving those behind it in the socket for the next
// call. The step loops call this again after every step, so they are picked up then.
void TServerBrowserClient::_Drain(TServerBrowserSocket& socket, int timeoutMs)
{
    while (_ReceiveAndDispatch(socket, timeoutMs) == 0)
    {
    }
    socket.ClearReceivedHeader();
}

// Runs page count, pages and pings over one socket. Giving up on a page does not fail the job: the
// servers in the set are still pinged. A stop between pages and pings returns 0, so OnThread
// records success.
int TServerBrowserClient::_RefreshServerList()
{
    // Zero stands for "no list". _RequestPageCount tests for it after the answer, so an id left
    // from an earlier refresh would hide that none was sent.
    listId = 0;
    pageCount = 0;
    pageIndex = 0;
    SleepMilliseconds(200);
    // Two 64 KB buffers: kept off the job's stack.
    auto socket = std::make_unique<TServerBrowserSocket>();
    if (socket->Open() != 0 || socket->Bind(settings.gamePort) != 0)
    {
        _Note(openClock, RefreshPrefix, "Unable to open socket to refresh server list.");
        return 1;
    }
    // Must be known before the ping pass, whose hole punch requests carry it to the master.
    privateEndpoint = GetPrivateEndpoint(masterEndpoint, *socket);
    if (_RequestPageCount(*socket) != 0)
        return 1;
    _RequestPages(*socket);
    if (IsStopRequested())
        return 0;
    return _UpdatePings(*socket);
}

// Makes a single attempt: a failed send, a second without an answer or a refused answer ends the
// whole refresh.
int TServerBrowserClient::_RequestPageCount(TServerBrowserSocket& socket)
{
    socket.Build(TMsgClientGetPageCount{0});
    if (socket.SendMessage(masterEndpoint) != 0)
        return 1;
    if (_ReceiveAndDispatch(socket, AnswerWaitMs) != 0)
    {
        socket.ClearReceivedHeader();
        _Note(pageCountClock, RefreshPrefix, "Error getting server list page count from master server.");
        return 1;
    }
    // A successful dispatch only shows that some message was accepted; the list id shows that a
    // list came with it.
    if (listId == 0)
    {
        _Note(noListClock, RefreshPrefix, "Server didn't send a server list.");
        return 1;
    }
    return 0;
}

void TServerBrowserClient::_RequestPages(TServerBrowserSocket& socket)
{
    pageIndex = 0;
    // One budget for the whole refresh, however the failures spread.
    int budget = PageRetries;
    while (pageIndex < pageCount)
    {
        if (IsStopRequested())
            return;
        socket.Build(TMsgClientGetPage{listId, pageIndex});
        if (socket.SendMessage(masterEndpoint) != 0)
        {
            _Note(pageRequestClock, RefreshPrefix, "Couldn't request page %d of serverlist.", pageIndex + 1);
            SleepMilliseconds(9);
            continue;
        }
        // Nothing in this loop moves pageIndex. The handler reached through the dispatch has to do
        // so, or the same page is requested again.
        if (_ReceiveAndDispatch(socket, AnswerWaitMs) == 0)
            continue;
        socket.ClearReceivedHeader();
        // With PageRetries at 10, ten failed answers are each followed by a pause and a new
        // request; the eleventh ends the loop.
        if (budget == 0)
        {
            _Note(pageGiveUpClock, RefreshPrefix, "Error getting server list page %d. Giving up.", pageIndex);
            return;
        }
        --budget;
        _Note(pageRetryClock, RefreshPrefix, "Error getting server list page %d. Retrying.", pageIndex);
        SleepMilliseconds(100);
    }
}

// Sweeps over the set, taking one step for the current entry per turn and then draining the
// socket, whose handlers may change entry states before the next turn. Hole punch requests are
// waited for one server at a time, while servers with a ping under way are passed over, so their
// waits overlap. An empty set counts as success.
int TServerBrowserClient::_UpdatePings(TServerBrowserSocket& socket)
{
    if (socket.handle < 0)
        return 1;
    const int count = GetSetCount();
    if (count == 0)
        return 0;
    int i = 0;
    // Every entry before first is finished. It grows only when the entry at first itself is
    // finished: with 0 and 2 answered but 1 still waiting, it stays at 1 and the next sweep starts
    // there.
    int first = 0;
    bool advance = false;
    bool work = false;
    while (!IsStopRequested())
    {
        if (advance)
        {
            advance = false;
            if (++i >= count)
            {
                // work tells whether this sweep met an unfinished entry. A sweep without one ends
                // the pass; otherwise the next begins at first with work cleared.
                if (!work || first >= count)
                    break;
                i = first;
                work = false;
            }
        }
        const TServerListEntry entry = _EntryAt(i);
        switch (entry.state)
        {
        case TServerListEntry::StateNew:
            // Also ends the retries: a failure at retries 4 restarts the entry with 5, which lands
            // here and sends nothing more. A server thus gets five attempts, at retries 0 to 4.
            if (entry.retries >= MaxRetries)
            {
                first += i == first ? 1 : 0;
                advance = true;
                break;
            }
            work = true;
            // The server's punch is already here, so the master need not be asked and the ping can
            // go out next turn.
            if (entry.holePunchArrived)
            {
                _SetState(i, TServerListEntry::StateHolePunched);
                break;
            }
            _RequestHolePunching(socket, i);
            SleepMilliseconds(1);
            break;
        case TServerListEntry::StateHolePunchRequested:
            // The pass waits on this server until the master has answered.
            work = true;
            if (IsTimedOut(entry))
                _SetState(i, TServerListEntry::StateFailed);
            break;
        case TServerListEntry::StateHolePunched:
            work = true;
            advance = true;
            _PingServer(socket, i);
            SleepMilliseconds(1);
            break;
        case TServerListEntry::StatePingSent:
            work = true;
            if (IsTimedOut(entry))
                _SetState(i, TServerListEntry::StateFailed);
            else
                advance = true;
            break;
        case TServerListEntry::StateAnswered:
            first += i == first ? 1 : 0;
            advance = true;
            break;
        default:
            if (entry.retries < MaxRetries)
            {
                _Restart(i);
                work = true;
            }
            else
            {
                first += i == first ? 1 : 0;
                advance = true;
            }
            SleepMilliseconds(1);
            break;
        }
        _Drain(socket, 0);
    }
    LOG_PRINT(PingsPrefix, "Pings updated.");
    return 0;
}

// Holds the lock across both changes, so no screen sees the raised count with the old state.
// _SetState locks again inside, which works because the lock is reentrant.
void TServerBrowserClient::_Restart(int position)
{
    std::lock_guard<std::recursive_mutex> lock(LockOf());
    ++servers[position].value.retries;
    _SetState(position, TServerListEntry::StateNew);
}

int TServerBrowserClient::_RequestHolePunching(TServerBrowserSocket& socket, int position)
{
    const TServerListEntry entry = _EntryAt(position);
    TMsgClientRequestHolePunch request{};
    request.serverId = entry.server.serverId;
    request.serverPublic = entry.server.publicEndpoint;
    request.privateAddressComplement = ~privateEndpoint.address;
    request.privatePort = privateEndpoint.port;
    socket.Build(request);
    if (socket.SendMessage(masterEndpoint) != 0)
    {
        _SetState(position, TServerListEntry::StateFailed);
        _Note(holePunchSendClock, HolePunchPrefix, "Unable to send hole punch request to master server.");
        return 1;
    }
    // Setting the state after the send loses no answer, since answers are dispatched on this same
    // thread, in a later _Drain.
    _SetState(position, TServerListEntry::StateHolePunchRequested);
    return 0;
}

// Pings both endpoints because it is not known which one is reachable from here. One successful
// send is enough to wait for a pong; the step fails only when both sends fail.
int TServerBrowserClient::_PingServer(TServerBrowserSocket& socket, int position)
{
    const TServerListEntry entry = _EntryAt(position);
    TMsgClientPing ping{};
    ping.serverId = entry.server.serverId;
    ping.counter = Counter();
    socket.Build(ping);
    const int toPrivate = socket.SendMessage(entry.server.privateEndpoint);
    // Read again so that the second ping carries its own send time. The game server echoes the
    // counter, so a reused value would add the time of the first send to the measured ping.
    ping.counter = Counter();
    socket.Build(ping);
    const int toPublic = socket.SendMessage(entry.server.publicEndpoint);
    if (toPrivate != 0 && toPublic != 0)
    {
        _SetState(position, TServerListEntry::StateFailed);
        _Note(pingSendClock, PingPrefix, "Unable to send ping to game server.");
        return 1;
    }
    _SetState(position, TServerListEntry::StatePingSent);
    return 0;
}

// Puts the chosen entry back to its starting values, then opens a socket and leaves the steps to
// _ConnectSteps. Clearing retries gives a server that used them up in a refresh the full number
// again.
int TServerBrowserClient::_ConnectToServer()
{
    int position = -1;
    {
        // The index and the set are shared with the screens, so the check and the reset happen
        // under one lock. A position outside the set ends the job as failed.
        std::lock_guard<std::recursive_mutex> lock(LockOf());
        position = connectIndex;
        if (position < 0 || position >= servers.Count())
            return 1;
        TServerListEntry& entry = servers[position].value;
        entry.state = TServerListEntry::StateNew;
        entry.stateTime = 0.0f;
        entry.ping = -1;
        entry.retries = 0;
        entry.holePunchArrived = 0;
        entry.answeredOnPrivateEndpoint = 0;
    }
    const TServerListEntry entry = _EntryAt(position);
    char publicText[EndpointTextSize];
    char privateText[EndpointTextSize];
    MasterProtocol::FormatEndpoint(entry.server.publicEndpoint, publicText, sizeof(publicText));
    MasterProtocol::FormatEndpoint(entry.server.privateEndpoint, privateText, sizeof(privateText));
    LOG_PRINT(ConnectPrefix, "Connecting to game server %s [%s].", publicText, privateText);
    SleepMilliseconds(1000);
    auto socket = std::make_unique<TServerBrowserSocket>();
    if (socket->Open() != 0 || socket->Bind(settings.gamePort) != 0)
    {
        LOG_ERROR(ConnectErrorPrefix, "Unable to open UDP port %d to connect to game server (%s [%s]).",
                  settings.gamePort, publicText, privateText);
        _SetState(position, TServerListEntry::StateFailed);
        return 1;
    }
    privateEndpoint = GetPrivateEndpoint(masterEndpoint, *socket);
    return _ConnectSteps(*socket, position, publicText, privateText);
}

// Drives one entry from new to answered. The steps here only send and time out; the moves to hole
// punched and answered come from the handlers run by _Drain. Returns 0 when answered, 2 when the
// retries are used up and 1 when stopped, so a stopped connect counts as failed.
int TServerBrowserClient::_ConnectSteps(TServerBrowserSocket& socket, int position, const char* publicText,
                                        const char* privateText)
{
    while (!IsStopRequested())
    {
        const TServerListEntry entry = _EntryAt(position);
        switch (entry.state)
        {
        case TServerListEntry::StateNew: _RequestHolePunching(socket, position); break;
        case TServerListEntry::StateHolePunched: _PingServer(socket, position); break;
        case TServerListEntry::StateAnswered:
            LOG_PRINT(ConnectPrefix, "Connection to game server (%s [%s]) succeeded.", publicText, privateText);
            return 0;
        case TServerListEntry::StateFailed:
            // Failures at retries 0 to 4 restart the entry and one at 5 gives up, which makes six
            // attempts. That is one more than in _UpdatePings, because StateNew here does not look
            // at retries.
            if (entry.retries >= MaxRetries)
            {
                LOG_ERROR(ConnectErrorPrefix, "Connection to game server (%s [%s]) failed.", publicText,
                          privateText);
                return 2;
            }
            _Restart(position);
            // entry is the copy taken before _Restart, hence the + 1 to show the new count.
            LOG_ERROR(ConnectErrorPrefix, "Game server (%s [%s]) not responding. Retry: %d", publicText, privateText,
                      entry.retries + 1);
            break;
        default:
            // Covers the two waiting states, request sent and ping sent; a time-out turns into a
            // retry on the next turn.
            if (IsTimedOut(entry))
                _SetState(position, TServerListEntry::StateFailed);
            break;
        }
        // The wait of up to 1 ms also keeps this loop from spinning while no datagram arrives.
        _Drain(socket, 1);
    }
    return 1;
}
