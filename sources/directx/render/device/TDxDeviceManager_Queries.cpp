// The render-query pool and the wait after present.
#include "directx/render/device/TDxDeviceManager.h"

#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "directx/render/device/DeviceVariables.h"
#include "directx/render/device/DxState.h"

#include <new>

namespace {

// Row 3 of the QueryTypes table is D3DQUERYTYPE_EVENT, which needs no begin, so CreateAutomatic
// makes its native query at once.
constexpr int EventQueryType = 3;
constexpr int CreateAutomatic = -1;

} // namespace

TRenderQuery* TDxDeviceManager::CreateRenderQuery(int type, int create)
{
    int index;
    // Freed records are reused first, last freed first out; the high-water mark rises only when
    // none is free.
    if (freeQueryCount > 0)
        index = freeQueries[--freeQueryCount];
    else
    {
        if (queryHighWater >= MaxQueries)
            ABORT("TDxDeviceManager::CreateRenderQuery", "count too big");
        index = queryHighWater++;
    }
    TDxRenderQuery* query = &queries[index];
    query->ReleaseNative();
    query->~TDxRenderQuery();
    // The record is rebuilt in place, so a reused one starts with default fields and no native
    // query left from its last user.
    new (query) TDxRenderQuery();
    usedPosition[index] = usedQueryCount;
    usedQueries[usedQueryCount++] = index;
    query->__SetType(type);
    if (create == CreateAutomatic ? !query->NeedsBegin() : create != 0)
        query->__Create();
    return query;
}

// The used list is kept dense by moving its last entry into the gap: with {4, 7, 9}, deleting 7
// leaves {4, 9}. A pointer that is not in use changes nothing.
void TDxDeviceManager::DeleteRenderQuery(TRenderQuery* query)
{
    for (int position = 0; position < usedQueryCount; ++position)
    {
        const int index = usedQueries[position];
        if (&queries[index] != query)
            continue;
        freeQueries[freeQueryCount++] = index;
        queries[index].ReleaseNative();
        const int last = usedQueries[--usedQueryCount];
        usedQueries[position] = last;
        usedPosition[last] = position;
        // This comes after the line above because the deleted query may itself be the last entry;
        // its position must still end as -1.
        usedPosition[index] = -1;
        return;
    }
}

// The records stay in use and keep their types, so each can make its native query again later.
void TDxDeviceManager::_ReleaseQueries()
{
    for (int position = 0; position < usedQueryCount; ++position)
        queries[usedQueries[position]].ReleaseNative();
}

void TDxDeviceManager::__CreateFlushQueries()
{
    if (!g_Dx.device || DeviceVariables::ReadInt(DeviceVariables::presentFlush) == 0 || flushQueries[0])
        return;
    LOG_PRINT("TDxDeviceManager::__CreateFlushQueries(): ", "Creating present event query.");
    for (TDxRenderQuery*& query : flushQueries)
    {
        query = static_cast<TDxRenderQuery*>(CreateRenderQuery(EventQueryType, CreateAutomatic));
        // Each query is issued once here, so the first interleaved wait already has an event to
        // wait for.
        query->End();
    }
    flushIndex = 0;
}

void TDxDeviceManager::__PresentFlush()
{
    __CreateFlushQueries();
    if (DeviceVariables::ReadInt(DeviceVariables::presentFlush) == 0 || !flushQueries[0])
        return;
    flushQueries[flushIndex]->End();
    // When interleaved, the wait is on the query issued one present earlier: End on 0, wait on 1,
    // then End on 1, wait on 0. Otherwise it is on the event just issued.
    if (DeviceVariables::ReadInt(DeviceVariables::interleaveFlush) != 0)
        flushIndex ^= 1;
    BOOL done = FALSE;
    flushQueries[flushIndex]->GetData(&done, sizeof(done), 1);
}
