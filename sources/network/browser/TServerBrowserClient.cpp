/*
 * Keeps the Internet servers in one set sorted by identifier, plus one list of set positions for
 * each sort column. RefreshServerList and ConnectToServer stop the running job, reset what it
 * works on and start a new one. Replies reach the On handlers, which fill the set or move an
 * entry's state along and raise listChanged when the order may differ. The lists are rebuilt only
 * when a reader next calls UpdateList. s_Lock guards the set and the lists; it is recursive
 * because locked methods call each other.
 */
#include "network/browser/TServerBrowserClient.h"

#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "network/transport/TNetAddress.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace {

constexpr const char* PageResultPrefix = "TServerBrowserClient::OnServerGetPageResult(): ";
constexpr const char* HolePunchResultPrefix = "TServerBrowserClient::OnServerRequestHolePunchResult(): ";
constexpr const char* StrangerPrefix = "TServerBrowserClient::_FromMaster(): warning: ";

// Made by a static initialiser, so it is there before any browser and goes
// after the last one.
std::recursive_mutex s_Lock;

// Upper case of one UTF-16 unit: ASCII and the Latin-1 letters.
char16_t UpperUnit(char16_t unit)
{
    // The capital lies 0x20 below the small letter, as 0xE9 becomes 0xC9. 0xF7 is the division
    // sign and has no case.
    if ((unit >= u'a' && unit <= u'z') || (unit >= 0xE0 && unit <= 0xFE && unit != 0xF7))
        return static_cast<char16_t>(unit - 0x20);
    // This letter's capital lies outside Latin-1; subtracting 0x20 would give 0xDF, a different
    // letter.
    if (unit == 0xFF)
        return 0x178;
    return unit;
}

// The upper-cased text of up to units units of a name, terminated.
void UpperText(const char16_t* text, int units, char16_t* out)
{
    int i = 0;
    for (; i < units && text[i]; ++i)
        out[i] = UpperUnit(text[i]);
    // With a full name i equals units here, so out needs room for units + 1.
    out[i] = 0;
}

bool Contains(const char16_t* text, const char16_t* part)
{
    if (!part[0])
        return true;
    for (const char16_t* start = text; *start; ++start)
    {
        int i = 0;
        // Cannot run past the end of text: its terminator never equals a non-zero unit of part.
        while (part[i] && start[i] == part[i])
            ++i;
        if (!part[i])
            return true;
    }
    return false;
}

int CompareNames(const TGameInfo& a, const TGameInfo& b)
{
    char16_t upperA[TServerBrowserClient::NameUnits + 1];
    char16_t upperB[TServerBrowserClient::NameUnits + 1];
    UpperText(a.name, TServerBrowserClient::NameUnits, upperA);
    UpperText(b.name, TServerBrowserClient::NameUnits, upperB);
    // Needs no bound, as both copies are terminated. A shorter name comes before a longer one it
    // begins: "AB" before "ABC".
    for (int i = 0;; ++i)
    {
        if (upperA[i] != upperB[i])
            return upperA[i] < upperB[i] ? -1 : 1;
        if (!upperA[i])
            return 0;
    }
}

bool PingBefore(const TServerListEntry& a, const TServerListEntry& b)
{
    // As unsigned, a negative ping becomes a huge number, -1 giving 4294967295, and so sorts
    // behind every measured one.
    return static_cast<uint32_t>(a.ping) < static_cast<uint32_t>(b.ping);
}

// Must be false for two equal entries in every column, because std::sort requires a strict order.
bool SortsBefore(int column, const TServerListEntry& a, const TServerListEntry& b)
{
    const TGameInfo& gameA = a.server.game;
    const TGameInfo& gameB = b.server.game;
    switch (column)
    {
    case 0: return PingBefore(a, b);
    case 1:
        // Fuller games come first, then those with the larger limit: 5/8 before 3/16, and 5/16
        // before 5/8.
        if (gameA.playerCount != gameB.playerCount)
            return gameA.playerCount > gameB.playerCount;
        return gameA.maxPlayers > gameB.maxPlayers;
    case 2: return CompareNames(gameA, gameB) < 0;
    case 3:
    {
        const uint32_t passwordA = gameA.flags & TServerBrowserClient::PasswordFlag;
        const uint32_t passwordB = gameB.flags & TServerBrowserClient::PasswordFlag;
        if (passwordA != passwordB)
            return passwordA < passwordB;
        return PingBefore(a, b);
    }
    default:
    {
        const uint32_t levelA = gameA.flags & TServerBrowserClient::LevelMask;
        const uint32_t levelB = gameB.flags & TServerBrowserClient::LevelMask;
        if (levelA != levelB)
            return levelA < levelB;
        return PingBefore(a, b);
    }
    }
}

} // namespace

// OnGamePong divides differences of Counter by ticksPerMillisecond, so CounterFrequency has to be
// in the unit Counter returns.
TServerBrowserClient::TServerBrowserClient() : ticksPerMillisecond(CounterFrequency / 1000)
{
    RegisterHandler<TMsgServerGetPageCountResult, &TServerBrowserClient::OnServerGetPageCountResult>();
    RegisterHandler<TMsgServerGetPageResult, &TServerBrowserClient::OnServerGetPageResult>();
    RegisterHandler<TMsgServerRequestHolePunchResult, &TServerBrowserClient::OnServerRequestHolePunchResult>();
    RegisterHandler<TMsgGameHolePunch, &TServerBrowserClient::OnGameHolePunch>();
    RegisterHandler<TMsgGamePong, &TServerBrowserClient::OnGamePong>();
    // The messages a job sends take their identifiers here, on the main
    // thread: the first use of one adds its name to the name manager.
    TMsgClientGetPageCount::Id();
    TMsgClientGetPage::Id();
    TMsgClientRequestHolePunch::Id();
    TMsgClientPing::Id();
}

TServerBrowserClient::~TServerBrowserClient()
{
    // The job uses this object to its end.
    Stop();
}

std::recursive_mutex& TServerBrowserClient::LockOf()
{
    return s_Lock;
}

float TServerBrowserClient::TimerSeconds()
{
    return g_Timer ? static_cast<float>(g_Timer->GetTime()) : 0.0f;
}

uint64_t TServerBrowserClient::Counter()
{
    // A monotonic clock does not jump when the system time is set, which would spoil a ping under
    // way.
    return static_cast<uint64_t>(TTimer::MonotonicNanoseconds());
}

void TServerBrowserClient::_Note(TMasterLogClock& site, const char* prefix, const char* format, ...)
{
    // Ready restarts the site's clock when it returns true, so it is asked once for each line.
    if (!site.Ready(_Now()))
        return;
    va_list arguments;
    va_start(arguments, format);
    TSystemLog::VPrint(g_SystemLog, TSystemLog::LevelMessage, prefix, format, arguments);
    va_end(arguments);
}

bool TServerBrowserClient::IsTimedOut(const TServerListEntry& entry) const
{
    // A stateTime of 0 marks an entry with no step to time, which therefore does not time out.
    return entry.stateTime != 0.0f && _Now() - entry.stateTime > StepTimeOut;
}

// Null or empty text gives an empty filter, which lets every server through; longer text is cut to
// FilterSize - 1 units. The lists follow at the next UpdateList.
void TServerBrowserClient::SetFilter(const char16_t* text)
{
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    int length = 0;
    while (text && length < FilterSize - 1 && text[length])
    {
        filter[length] = text[length];
        ++length;
    }
    filter[length] = 0;
    listChanged = 1;
}

int TServerBrowserClient::GetServerCount()
{
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    UpdateList();
    // Every list holds the same positions in a different order, so the first one's count serves
    // for all.
    return lists[0].Count();
}

int TServerBrowserClient::GetSetCount()
{
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    return servers.Count();
}

// The position is one in the sorted list, not in the set. The entry is copied out under the lock,
// since the set can change once it is released; on failure the caller's entry is untouched.
int TServerBrowserClient::GetServer(int position, TServerListEntry* entry)
{
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    const int index = GetListIndex(position);
    if (index < 0)
        return 1;
    *entry = servers[index].value;
    return 0;
}

int TServerBrowserClient::GetConnectServer(TServerListEntry* entry)
{
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    if (connectIndex < 0 || connectIndex >= servers.Count())
        return 1;
    *entry = servers[connectIndex].value;
    return 0;
}

int TServerBrowserClient::GetListIndex(int position)
{
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    UpdateList();
    // Read once, so the range check and the lookup use the same column even if it is changed
    // meanwhile. The index returned holds only until the set changes, as an insert shifts later
    // entries.
    const int column = sortColumn.load();
    if (column < 0 || column >= SortColumns)
        return -1;
    const DArray<int32_t, 0>& list = lists[column];
    if (position < 0 || position >= list.Count())
        return -1;
    return list[position];
}

int TServerBrowserClient::FindServer(uint32_t serverId)
{
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    // Keys compare as signed numbers here and in _Insert alike; the binary search depends on both
    // using the same order.
    const int32_t key = static_cast<int32_t>(serverId);
    const TServerSetPair* begin = servers.Data();
    const TServerSetPair* end = begin + servers.Count();
    const TServerSetPair* found =
        std::lower_bound(begin, end, key, [](const TServerSetPair& pair, int32_t k) { return pair.key < k; });
    return found != end && found->key == key ? static_cast<int>(found - begin) : -1;
}

// An identifier already in the set returns 1 and keeps the old entry with its state and ping. A
// new one shifts the positions the lists hold, so the caller has to raise listChanged afterwards.
int TServerBrowserClient::_Insert(const TServerInfo& server)
{
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    const int32_t key = static_cast<int32_t>(server.serverId);
    const int count = servers.Count();
    int position = 0;
    {
        const TServerSetPair* begin = servers.Data();
        const TServerSetPair* end = begin + count;
        const TServerSetPair* at =
            std::lower_bound(begin, end, key, [](const TServerSetPair& pair, int32_t k) { return pair.key < k; });
        if (at != end && at->key == key)
            return 1;
        position = static_cast<int>(at - begin);
    }
    TServerSetPair pair{key, TServerListEntry{}};
    pair.value.server = server;
    // The name may come from a datagram without a terminator, so one is forced.
    pair.value.server.game.name[NameUnits - 1] = 0;
    // Adding at the end makes the room and may move the storage, so the data pointer is fetched
    // afresh. The tail then shifts up one place: with keys 2, 5, 9 and a new 7, position is 2, the
    // 9 moves to slot 3 and 7 takes slot 2.
    servers.Add(pair);
    TServerSetPair* data = servers.Data();
    std::memmove(data + position + 1, data + position, sizeof(TServerSetPair) * static_cast<size_t>(count - position));
    data[position] = pair;
    return 0;
}

void TServerBrowserClient::_ClearSet()
{
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    servers.Clear();
    // The lists hold positions in the set and must not outlive its entries.
    for (DArray<int32_t, 0>& list : lists)
        list.Clear();
    listChanged = 1;
}

// Expects the filter already in upper case, so UpdateList converts it once and not for each
// server.
bool TServerBrowserClient::_Passes(const TServerListEntry& entry, const char16_t* upperFilter) const
{
    char16_t name[NameUnits + 1];
    UpperText(entry.server.game.name, NameUnits, name);
    return Contains(name, upperFilter);
}

void TServerBrowserClient::UpdateList()
{
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    if (!listChanged)
        return;
    listChanged = 0;
    for (DArray<int32_t, 0>& list : lists)
        list.SetCount(0);
    char16_t upperFilter[FilterSize];
    UpperText(filter, FilterSize - 1, upperFilter);
    for (int position = 0; position < servers.Count(); ++position)
    {
        if (upperFilter[0] && !_Passes(servers[position].value, upperFilter))
            continue;
        // Filling every column's list now means a change of sort column needs no rebuild.
        for (DArray<int32_t, 0>& list : lists)
            list.Add(position);
    }
    for (int column = 0; column < SortColumns; ++column)
        _Sort(column);
}

void TServerBrowserClient::_Sort(int column)
{
    DArray<int32_t, 0>& list = lists[column];
    if (list.Count() == 0)
        return;
    const TServerSetPair* set = servers.Data();
    // Orders the positions and leaves the set itself in key order, which FindServer needs. The set
    // pointer stays good because UpdateList holds the lock throughout.
    std::sort(list.Data(), list.Data() + list.Count(),
              [&](int32_t a, int32_t b) { return SortsBefore(column, set[a].value, set[b].value); });
}

void TServerBrowserClient::_SetState(int position, int state)
{
    // The position is not checked; the handlers pass one that FindServer has just returned under
    // the same lock. State and time change together, so a timeout counts from the newest state.
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    TServerListEntry& entry = servers[position].value;
    entry.state = state;
    entry.stateTime = _Now();
}

TServerListEntry TServerBrowserClient::_EntryAt(int position) const
{
    // Takes no lock itself and does not check the position.
    return servers[position].value;
}

void TServerBrowserClient::RefreshServerList()
{
    // Stopped before the lock is taken: a job that needs s_Lock to finish could not end while this
    // thread held it and waited.
    Stop();
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    _ClearSet();
    connectIndex = -1;
    _StartJob(&TServerBrowserClient::_RefreshJob, "refresh server list");
}

int TServerBrowserClient::ConnectToServer(int position)
{
    Stop();
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    // Resolved only after the old job has stopped, since its replies could still reorder the
    // lists. A position that is no longer listed leaves connectIndex at -1.
    const int index = GetListIndex(position);
    connectIndex = -1;
    if (index < 0 || index >= servers.Count())
        return 1;
    connectIndex = index;
    _StartJob(&TServerBrowserClient::_ConnectJob, "connect to server");
    return 0;
}

void TServerBrowserClient::_StartJob(TJob routine, const char* threadName)
{
    // The settings, the routine and the success mark are all in place before Start, as the new
    // thread may read them at once. If it cannot start, the routine is withdrawn and the job
    // counts as failed.
    _ReadSettings();
    lastJobSucceeded.store(1);
    job.store(routine);
    _SetName(threadName);
    if (Start() != TWinThread::StartDone)
    {
        job.store(nullptr);
        lastJobSucceeded.store(0);
    }
}

bool TServerBrowserClient::_FromMaster(const TServerBrowserSocket& socket, const char* message)
{
    // A UDP socket takes datagrams from anyone, so a master message counts only when its sender is
    // the master endpoint.
    if (SameEndpoint(socket.Peer(), masterEndpoint))
        return true;
    char sender[32];
    _Note(strangerClock, StrangerPrefix, "%s from %s is not the master server's: ignored", message,
          MasterProtocol::FormatEndpoint(socket.Peer(), sender, sizeof(sender)));
    return false;
}

int TServerBrowserClient::OnServerGetPageCountResult(const TMsgServerGetPageCountResult& message,
                                                     TServerBrowserSocket& socket)
{
    if (!_FromMaster(socket, TMsgServerGetPageCountResult::TypeName_))
        return 1;
    pageCount = message.pageCount;
    listId = message.pageCount != 0 ? message.listId : 0;
    return 0;
}

int TServerBrowserClient::OnServerGetPageResult(const TMsgServerGetPageResult& message, TServerBrowserSocket& socket)
{
    if (!_FromMaster(socket, TMsgServerGetPageResult::TypeName_))
        return 1;
    // A page with records moves on to the next one; an empty page or an index past the end clears
    // all three paging fields. With a pageCount of 3, indexes 0 to 2 move on and 3 clears them.
    if (message.recordCount != 0 && message.pageIndex < pageCount)
    {
        ++pageIndex;
    }
    else
    {
        listId = 0;
        pageCount = 0;
        pageIndex = 0;
    }
    // The records the datagram holds: the first inside the fixed payload,
    // the others in the tail.
    const uint32_t recordsStart = MasterProtocol::HeaderSize + offsetof(TMsgServerGetPageResult, first);
    // Counts whole records only: bytes for two and a half give 2. The comparison comes first
    // because the unsigned subtraction would wrap on a short datagram.
    const uint32_t held =
        socket.receivedLength > recordsStart ? (socket.receivedLength - recordsStart) / sizeof(TServerInfo) : 0;
    const uint32_t wanted = message.recordCount > 0 ? static_cast<uint32_t>(message.recordCount) : 0;
    // The smaller count wins, so a message that claims 10 records but holds 4 yields 4. A negative
    // claim has already become 0.
    const uint32_t records = std::min(held, wanted);
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    for (uint32_t i = 0; i < records; ++i)
    {
        // Clearing the paging fields here has the same effect as a last page; records stored so
        // far are kept.
        if (servers.Count() >= MaxServers)
        {
            _Note(fullClock, PageResultPrefix, "The server list holds %d servers: the rest is not read.", MaxServers);
            listId = 0;
            pageCount = 0;
            pageIndex = 0;
            break;
        }
        TServerInfo server;
        // Copied because a record in the byte buffer need not be aligned for its type.
        std::memcpy(&server, socket.receiveBuffer + recordsStart + i * sizeof(TServerInfo), sizeof(server));
        _Insert(server);
    }
    listChanged = 1;
    return 0;
}

int TServerBrowserClient::OnServerRequestHolePunchResult(const TMsgServerRequestHolePunchResult& message,
                                                         TServerBrowserSocket& socket)
{
    if (!_FromMaster(socket, TMsgServerRequestHolePunchResult::TypeName_))
        return 1;
    // Held from the search to the state change, so no insert can shift the position in between.
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    const int position = FindServer(message.serverId);
    if (position < 0)
    {
        _Note(unknownPunchClock, HolePunchResultPrefix,
              "Got hole punching response from masterserver for unknown game server.");
        return 1;
    }
    if (message.result == 0)
    {
        _SetState(position, TServerListEntry::StateHolePunched);
        return 0;
    }
    _SetState(position, TServerListEntry::StateFailed);
    _Note(punchFailedClock, HolePunchResultPrefix, "Hole punching request failed on masterserver: %d.",
          message.result);
    return 1;
}

int TServerBrowserClient::OnGameHolePunch(const TMsgGameHolePunch& message, TServerBrowserSocket&)
{
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    const int position = FindServer(message.keyA);
    if (position < 0)
        return 1;
    // Only the flag is raised; the entry's state waits for other messages.
    servers[position].value.holePunchArrived = 1;
    return 0;
}

int TServerBrowserClient::OnGamePong(const TMsgGamePong& message, TServerBrowserSocket& socket)
{
    // Taken before the lock, so time spent waiting for it does not add to the ping.
    const uint64_t now = Counter();
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    const int position = FindServer(message.serverId);
    if (position < 0)
        return 1;
    TServerListEntry& entry = servers[position].value;
    // A counter later than now would wrap the unsigned difference below into an enormous ping, so
    // the entry fails instead.
    if (message.counter > now)
    {
        _SetState(position, TServerListEntry::StateFailed);
        return 2;
    }
    if (SameEndpoint(socket.Peer(), entry.server.privateEndpoint))
        entry.answeredOnPrivateEndpoint = 1;
    // Whole milliseconds, rounded down: at 1000000 ticks each, a difference of 42700000 gives 42.
    // Values too large for an int are held at INT_MAX.
    const uint64_t milliseconds = (now - message.counter) / static_cast<uint64_t>(ticksPerMillisecond);
    entry.ping = milliseconds < INT_MAX ? static_cast<int>(milliseconds) : INT_MAX;
    _SetState(position, TServerListEntry::StateAnswered);
    // The ping decides or breaks ties in several columns, so the lists need sorting again.
    listChanged = 1;
    return 0;
}
