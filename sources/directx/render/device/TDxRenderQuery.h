#pragma once
// TDxRenderQuery: a render query over a Direct3D query, kept in the device
// manager's pool of 256 records. The native query is made on demand (and
// again after every reset, which releases it); a query whose type needs a
// begin only gets one from Begin. Engine types map to Direct3D's as the
// table in the source says; types 1 and past 13 are fatal.

#include "engine/render/device/TRenderQuery.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>

class TDxRenderQuery : public TRenderQuery
{
public:
    static constexpr int MaxType = 13;
    // GetData's answers besides 0 (the result is there).
    static constexpr int DataNotYet = 1;
    static constexpr int DataRecreated = 2;
    static constexpr int DataTimedOut = 4;
    static constexpr int MaxPolls = 1000;
    static constexpr int PollsPerYield = 256;

    ~TDxRenderQuery() override { ReleaseNative(); }

    int GetState() override { return state; }
    int NeedsBegin() override { return needsBegin; }
    int IsCreated() override { return native != nullptr; }
    int Begin() override;
    int End() override;
    int GetDataSize() override;
    int GetData(void* data, int size, int flush) override;

    void __SetType(int type);
    void __Create();
    void ReleaseNative();
    int GetType() const { return type; }

private:
    int32_t type = 0;
    IDirect3DQuery9* native = nullptr;
    int32_t state = StateIdle;
    int32_t needsBegin = 1;
};
