#pragma once
// TServerBrowserClient: the browsing client of the master protocol. A job
// thread runs one job at a time: "refresh server list" fetches the Internet
// server list page by page from the master server and then pings every
// server, each first punching a hole through its NAT towards us; "connect to
// server" repeats hole punching and pinging for one chosen server until it
// answers, so that the game client can then join it through that path.
//
// Rules:
// - Starting a job stops the running one first and waits for it.
// - One reentrant lock guards what the screens read: the server set, the
//   five index lists, the list-changed flag, the connect index and the
//   filter. The job changes entries under it too, so a screen copying an
//   entry never sees half a step.
// - Results of the master (page count, pages, hole punches) count only when
//   they come from the master endpoint; pongs and punches come from the game
//   servers.
// - The set holds at most MaxServers servers; a name is cut at 31 units.
// - The sort column, the last-job-succeeded flag and the job routine are
//   read directly: a job has ended when the routine is null; the connect job
//   succeeded when the flag is 1 and its entry's state is 4.
// - Times are seconds of the game timer; the clock can be replaced by tests.
//   The variables a job needs are read when it starts, on the caller's
//   thread.

#include "core/system/TThread.h"
#include "network/browser/MasterMessages.h"
#include "network/browser/TMasterLogClock.h"
#include "network/browser/TServerBrowserMessageHandler.h"
#include "network/browser/TServerBrowserSocket.h"
#include "network/browser/TServerListEntry.h"
#include "core/system/templates/DArray.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class TServerBrowserClient : public TServerBrowserMessageHandler<TServerBrowserClient, TServerBrowserSocket>,
                             public TThread
{
public:
    static constexpr const char* HandlerPrefix =
        "TServerBrowserMessageHandler<class TServerBrowserClient,class TServerBrowserSocket>::RegisterHandler(): ";
    static constexpr int SortColumns = 5;
    static constexpr int MaxServers = 4096;
    static constexpr int FilterSize = 32;
    static constexpr int NameUnits = 32;
    static constexpr int MaxRetries = 5;
    static constexpr int PageRetries = 10;
    static constexpr float StepTimeOut = 3.0f;
    static constexpr uint32_t PasswordFlag = 0x40000000u;
    static constexpr uint32_t LevelMask = 0x3FFFFFFFu;

    // A job: 0 when it succeeded.
    using TJob = int (*)(TServerBrowserClient&);

    TServerBrowserClient();
    ~TServerBrowserClient() override;

    void OnThread() override;

    // The screens' side (main thread).
    void RefreshServerList();
    // 0 when the connect job started, 1 when the position names no server.
    int ConnectToServer(int position);
    // Up to 31 units are kept (none: empty).
    void SetFilter(const char16_t* text);
    int GetServerCount();
    // 0 with a copy of the entry at the position of the sorted, filtered
    // list; 1 when the position names no server.
    int GetServer(int position, TServerListEntry* entry);
    // 0 with a copy of the entry being connected; 1 when there is none.
    int GetConnectServer(TServerListEntry* entry);
    // Rebuilds the index lists when the list changed.
    void UpdateList();
    // The set position at a list position of the current sort column; -1
    // when it names no server.
    int GetListIndex(int position);
    // The set position of a server, -1 when it is not in the set.
    int FindServer(uint32_t serverId);
    // The number of servers in the set, filtered or not.
    int GetSetCount();

    int OnServerGetPageCountResult(const TMsgServerGetPageCountResult& message, TServerBrowserSocket& socket);
    int OnServerGetPageResult(const TMsgServerGetPageResult& message, TServerBrowserSocket& socket);
    int OnServerRequestHolePunchResult(const TMsgServerRequestHolePunchResult& message,
                                       TServerBrowserSocket& socket);
    int OnGameHolePunch(const TMsgGameHolePunch& message, TServerBrowserSocket& socket);
    int OnGamePong(const TMsgGamePong& message, TServerBrowserSocket& socket);

    // True when the entry's step has waited more than StepTimeOut.
    bool IsTimedOut(const TServerListEntry& entry) const;

    // The page state of the refresh in progress (job thread).
    uint32_t listId = 0;
    int32_t pageCount = 0;
    int32_t pageIndex = 0;
    TNetAddress masterEndpoint{};
    TNetAddress privateEndpoint{};
    std::atomic<int> sortColumn{0};
    std::atomic<int> lastJobSucceeded{1};
    std::atomic<TJob> job{nullptr};

    // Seconds of the game timer; tests put their own clock here.
    float (*clock)() = &TimerSeconds;
    static float TimerSeconds();
    // The performance counter the pings are measured with, and its ticks a
    // second.
    static uint64_t Counter();
    static constexpr int64_t CounterFrequency = 1000000000;

private:
    struct TServerSetPair
    {
        int32_t key;
        TServerListEntry value;
    };

    // What a job needs of the variables, read when it is started.
    struct TJobSettings
    {
        char masterHost[256];
        int masterPort;
        int gamePort;
    };

    // The lock over what the screens read.
    static std::recursive_mutex& LockOf();

    static int _RefreshJob(TServerBrowserClient& client) { return client._RefreshServerList(); }
    static int _ConnectJob(TServerBrowserClient& client) { return client._ConnectToServer(); }

    void _StartJob(TJob routine, const char* threadName);
    void _ReadSettings();
    int _RefreshServerList();
    int _RequestPageCount(TServerBrowserSocket& socket);
    void _RequestPages(TServerBrowserSocket& socket);
    int _UpdatePings(TServerBrowserSocket& socket);
    int _ConnectToServer();
    int _ConnectSteps(TServerBrowserSocket& socket, int position, const char* publicText, const char* privateText);
    int _RequestHolePunching(TServerBrowserSocket& socket, int position);
    int _PingServer(TServerBrowserSocket& socket, int position);
    // Dispatches what the socket holds, waiting up to the time-out for each
    // datagram, until nothing is left or one is rejected.
    void _Drain(TServerBrowserSocket& socket, int timeoutMs);
    int _ReceiveAndDispatch(TServerBrowserSocket& socket, int timeoutMs);
    bool _FromMaster(const TServerBrowserSocket& socket, const char* message);

    // Entry changes, each under the lock.
    void _SetState(int position, int state);
    void _Restart(int position);
    // A copy of the entry at a set position (job thread: only jobs change
    // entries).
    TServerListEntry _EntryAt(int position) const;
    int _Insert(const TServerInfo& server);
    void _ClearSet();
    bool _Passes(const TServerListEntry& entry, const char16_t* upperFilter) const;
    void _Sort(int column);
    float _Now() const { return clock ? clock() : 0.0f; }
    // A level-0 line at a quiet site.
    void _Note(TMasterLogClock& site, const char* prefix, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    DArray<TServerSetPair, 0> servers;
    DArray<int32_t, 0> lists[SortColumns];
    int listChanged = 0;
    int connectIndex = -1;
    char16_t filter[FilterSize] = {};

    int64_t ticksPerMillisecond;
    TJobSettings settings{};

    TMasterLogClock openClock;
    TMasterLogClock pageCountClock;
    TMasterLogClock noListClock;
    TMasterLogClock pageRequestClock;
    TMasterLogClock pageRetryClock;
    TMasterLogClock pageGiveUpClock;
    TMasterLogClock holePunchSendClock;
    TMasterLogClock pingSendClock;
    TMasterLogClock unknownPunchClock;
    TMasterLogClock punchFailedClock;
    TMasterLogClock strangerClock{true};
    TMasterLogClock fullClock{true};
};
