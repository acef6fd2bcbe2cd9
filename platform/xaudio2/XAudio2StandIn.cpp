/*
 * Keeps a call counter and a forced result for each TCall value, and an optional device table.
 * Engine and voice methods that call Enter do so before reaching the mixer, and return at once if
 * it gives a non-zero result. Counters and results are atomic, while a mutex guards changes to the
 * table.
 */
#include "platform/xaudio2/XAudio2StandIn.h"

#include <atomic>
#include <mutex>

namespace XAudio2StandIn {

namespace {

constexpr int CallCountTotal = static_cast<int>(TCall::Count);

std::atomic<int32_t> s_Counts[CallCountTotal];
std::atomic<HRESULT> s_Failures[CallCountTotal];
std::mutex s_TableLock;
std::vector<TDevice> s_Table;
// Kept apart from the vector so that an empty table can stand for a machine without devices.
bool s_TableSet = false;

} // namespace

void SetDeviceTable(const std::vector<TDevice>& devices)
{
    std::lock_guard<std::mutex> guard(s_TableLock);
    s_Table = devices;
    s_TableSet = true;
}

void ClearDeviceTable()
{
    std::lock_guard<std::mutex> guard(s_TableLock);
    s_Table.clear();
    s_TableSet = false;
}

const std::vector<TDevice>* DeviceTable()
{
    std::lock_guard<std::mutex> guard(s_TableLock);
    return s_TableSet ? &s_Table : nullptr;
}

void FailCall(TCall call, HRESULT result)
{
    s_Failures[static_cast<int>(call)] = result;
}

int CallCount(TCall call)
{
    return s_Counts[static_cast<int>(call)];
}

void Reset()
{
    ClearDeviceTable();
    for (int i = 0; i < CallCountTotal; ++i)
    {
        s_Counts[i] = 0;
        s_Failures[i] = S_OK;
    }
}

HRESULT Enter(TCall call)
{
    // Counted before the result is read, so calls made to fail count too.
    ++s_Counts[static_cast<int>(call)];
    return s_Failures[static_cast<int>(call)];
}

} // namespace XAudio2StandIn
