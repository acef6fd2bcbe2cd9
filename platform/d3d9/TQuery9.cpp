/*
 * Answers Direct3D 9 queries with OpenGL objects: a sync fence for the event type, a query object
 * for occlusion and timestamp, and fixed answers for the disjoint and frequency types. Issue
 * starts or ends the measurement and records the step in state; GetData reads that state, polls GL
 * and copies out a result once one is ready. Polling does not change state, so a caller may ask
 * again after S_FALSE or after success. Both methods make the device's context current before they
 * touch GL.
 */
#include "platform/d3d9/TQuery9.h"

#include "platform/d3d9/D3D9Control.h"
#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/TDevice9.h"

#include <cstring>

namespace {

// One millisecond, the longest a single flushing poll of an event waits.
constexpr GLuint64 FlushPollNanoseconds = 1000000;

} // namespace

TQuery9::TQuery9(TDevice9* device, D3DQUERYTYPE type) : TDeviceChild9(device), type(type)
{
    // The other types leave query at 0, which the destructor tests before deleting.
    if (type == D3DQUERYTYPE_OCCLUSION || type == D3DQUERYTYPE_TIMESTAMP)
        glGenQueries(1, &query);
}

TQuery9::~TQuery9()
{
    device->MakeCurrent();
    if (query)
        glDeleteQueries(1, &query);
    if (fence)
        glDeleteSync(fence);
}

bool TQuery9::IsAvailable(D3DQUERYTYPE type)
{
    return type == D3DQUERYTYPE_EVENT || type == D3DQUERYTYPE_OCCLUSION || type == D3DQUERYTYPE_TIMESTAMP ||
           type == D3DQUERYTYPE_TIMESTAMPDISJOINT || type == D3DQUERYTYPE_TIMESTAMPFREQ;
}

HRESULT TQuery9::GetDevice(IDirect3DDevice9** result)
{
    if (!result)
        return D3DERR_INVALIDCALL;
    device->AddRef();
    *result = device;
    return D3D_OK;
}

// BOOL and DWORD results take 4 bytes and UINT64 results 8; GetData checks the caller's size
// against this and copies exactly this much.
DWORD TQuery9::GetDataSize()
{
    switch (type)
    {
    case D3DQUERYTYPE_EVENT:
    case D3DQUERYTYPE_TIMESTAMPDISJOINT:
        return sizeof(BOOL);
    case D3DQUERYTYPE_OCCLUSION:
        return sizeof(DWORD);
    default:
        return sizeof(UINT64);
    }
}

HRESULT TQuery9::Issue(DWORD flags)
{
    device->MakeCurrent();
    if (type == D3DQUERYTYPE_OCCLUSION)
    {
        if (flags & D3DISSUE_BEGIN)
        {
            // GL refuses to begin a samples query while one is active, so a second begin closes
            // the first and restarts the count.
            if (state == State::Building)
                glEndQuery(GL_SAMPLES_PASSED);
            glBeginQuery(GL_SAMPLES_PASSED, query);
            state = State::Building;
        }
        else if (flags & D3DISSUE_END)
        {
            // An end without a begin still needs a valid GL pair, so an empty one is issued and
            // its count is 0.
            if (state != State::Building)
                glBeginQuery(GL_SAMPLES_PASSED, query);
            glEndQuery(GL_SAMPLES_PASSED);
            state = State::Issued;
        }
        return D3D_OK;
    }
    // The others only end.
    if (flags & D3DISSUE_BEGIN)
    {
        if (type == D3DQUERYTYPE_TIMESTAMPDISJOINT)
            state = State::Building;
        return type == D3DQUERYTYPE_TIMESTAMPDISJOINT ? D3D_OK : D3DERR_INVALIDCALL;
    }
    if (type == D3DQUERYTYPE_EVENT)
    {
        // Each issue replaces the fence, so GetData reports on the latest one only.
        if (fence)
            glDeleteSync(fence);
        fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    else if (type == D3DQUERYTYPE_TIMESTAMP)
        glQueryCounter(query, GL_TIMESTAMP);
    state = State::Issued;
    return D3D_OK;
}

HRESULT TQuery9::GetData(void* data, DWORD size, DWORD flags)
{
    if (state == State::Building)
        return D3DERR_INVALIDCALL;
    if (D3D9Control::QueriesKeptPending())
        return S_FALSE;
    // A size of 0 passes this test: the caller polls for the status alone and nothing is copied
    // below.
    if (data && size < GetDataSize() && size != 0)
        return D3DERR_INVALIDCALL;
    device->MakeCurrent();
    // The members share one address, so copying the first GetDataSize() bytes yields whichever
    // member the type filled in.
    union
    {
        BOOL flag;
        DWORD count;
        UINT64 value;
    } result = {};
    switch (type)
    {
    case D3DQUERYTYPE_EVENT:
        // An event that was never issued has no fence and reports as signalled at once.
        if (fence)
        {
            // A flushing poll gives the driver a moment, as the runtime's
            // own spin would: callers poll a bounded number of times.
            const bool flush = (flags & D3DGETDATA_FLUSH) != 0;
            const GLenum status =
                glClientWaitSync(fence, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, flush ? FlushPollNanoseconds : 0);
            if (status == GL_TIMEOUT_EXPIRED)
                return S_FALSE;
        }
        result.flag = TRUE;
        break;
    case D3DQUERYTYPE_OCCLUSION:
    case D3DQUERYTYPE_TIMESTAMP:
    {
        // Before the first Issue the GL query holds no result to ask for.
        if (state != State::Issued)
            return D3DERR_INVALIDCALL;
        GLuint ready = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT_AVAILABLE, &ready);
        if (!ready && (flags & D3DGETDATA_FLUSH))
        {
            // A flushing poll lets the driver finish the work the query
            // counts, as the event query's bounded wait does: a software
            // rasteriser under load may not finish between a caller's polls.
            glFinish();
            glGetQueryObjectuiv(query, GL_QUERY_RESULT_AVAILABLE, &ready);
        }
        if (!ready)
            return S_FALSE;
        GLuint64 value = 0;
        glGetQueryObjectui64v(query, GL_QUERY_RESULT, &value);
        if (type == D3DQUERYTYPE_OCCLUSION)
            result.count = static_cast<DWORD>(value);
        else
            result.value = value;
        break;
    }
    case D3DQUERYTYPE_TIMESTAMPDISJOINT:
        result.flag = FALSE;
        break;
    default: // TIMESTAMPFREQ: GL counts nanoseconds.
        result.value = 1000000000ull;
        break;
    }
    if (data && size)
        std::memcpy(data, &result, GetDataSize());
    return D3D_OK;
}
