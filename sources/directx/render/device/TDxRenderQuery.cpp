/*
 * Wraps one Direct3D query that is made when first needed and can be released at any time, as a
 * device reset requires. A type is set first; then Begin, for types that need it, and End issue
 * the query, and GetData polls for the result. The state goes from idle to begun to issued and
 * returns to idle when a result arrives. A missing native query is remade by these calls, but its
 * measurement is lost.
 */
#include "directx/render/device/TDxRenderQuery.h"

#include "core/system/Abort.h"
#include "directx/render/device/DxState.h"

#include <sched.h>

namespace {

struct TQueryTypeRow
{
    D3DQUERYTYPE native;
    int needsBegin;
};

// Indexed by the engine type; 1 has no Direct3D query.
constexpr TQueryTypeRow QueryTypes[] = {
    {D3DQUERYTYPE_VCACHE, 0},
    {static_cast<D3DQUERYTYPE>(0), 0},
    {D3DQUERYTYPE_VERTEXSTATS, 0},
    {D3DQUERYTYPE_EVENT, 0},
    {D3DQUERYTYPE_OCCLUSION, 1},
    {D3DQUERYTYPE_TIMESTAMP, 0},
    {D3DQUERYTYPE_TIMESTAMPDISJOINT, 1},
    {D3DQUERYTYPE_TIMESTAMPFREQ, 0},
    {D3DQUERYTYPE_PIPELINETIMINGS, 1},
    {D3DQUERYTYPE_INTERFACETIMINGS, 1},
    {D3DQUERYTYPE_VERTEXTIMINGS, 1},
    {D3DQUERYTYPE_PIXELTIMINGS, 1},
    {D3DQUERYTYPE_BANDWIDTHTIMINGS, 1},
    {D3DQUERYTYPE_CACHEUTILIZATION, 1},
};
// One row for each type up to MaxType, so a type that passed the range check cannot read past the
// table.
static_assert(sizeof(QueryTypes) / sizeof(QueryTypes[0]) == TDxRenderQuery::MaxType + 1);

constexpr int InvalidType = 1;

} // namespace

void TDxRenderQuery::__SetType(int newType)
{
    if (newType < 0 || newType > MaxType || newType == InvalidType)
        ABORT("TDxRenderQuery::__SetType", "invalid query type");
    type = newType;
    needsBegin = QueryTypes[newType].needsBegin;
    // The old native query was made for the previous type and cannot serve the new one.
    ReleaseNative();
    state = StateIdle;
}

// Does nothing when a native query exists. Without a device, or if creation fails, native stays
// null and a later call tries again.
void TDxRenderQuery::__Create()
{
    if (native)
        return;
    if (type < 0 || type > MaxType || type == InvalidType)
        ABORT("TDxRenderQuery::__Create", "invalid query type");
    if (g_Dx.device)
        g_Dx.device->CreateQuery(QueryTypes[type].native, &native);
    state = StateIdle;
}

void TDxRenderQuery::ReleaseNative()
{
    if (native)
        native->Release();
    // The null makes a second release harmless, such as the destructor's after an explicit one.
    native = nullptr;
}

int TDxRenderQuery::Begin()
{
    __Create();
    if (native)
        native->Issue(D3DISSUE_BEGIN);
    state = StateBegun;
    return 0;
}

int TDxRenderQuery::End()
{
    if (!native)
    {
        // The begun native query is gone, so there is no interval to end. The state is left as it
        // was.
        if (needsBegin)
            return -1;
        __Create();
    }
    if (native)
        native->Issue(D3DISSUE_END);
    state = StateIssued;
    return 0;
}

int TDxRenderQuery::GetDataSize()
{
    return native ? static_cast<int>(native->GetDataSize()) : -1;
}

int TDxRenderQuery::GetData(void* data, int size, int flush)
{
    if (!native)
    {
        __Create();
        // A query just made has not been issued and holds no result; the caller must issue it
        // again.
        return DataRecreated;
    }
    int notYet = 0;
    for (int poll = 0; poll < MaxPolls; ++poll)
    {
        const HRESULT result =
            native->GetData(data, static_cast<DWORD>(size), flush ? D3DGETDATA_FLUSH : 0);
        if (result == D3D_OK)
        {
            state = StateIdle;
            return 0;
        }
        // Without flush there is a single try, and an error is also answered as not yet.
        if (!flush)
            return DataNotYet;
        // With 1000 polls, the processor is yielded after the 256th, 512th and 768th unfinished
        // answer. Errors do not yield, but they use up polls and end as a timeout.
        if (result == S_FALSE && ++notYet % PollsPerYield == 0)
            sched_yield();
    }
    return DataTimedOut;
}
