#pragma once
// TRenderQuery: a device query (occlusion and the like) taken from the
// device's pool with TDeviceManager::CreateRenderQuery. Operations the
// implementation does not offer are fatal "unimplemented"; they are defined
// in the header, so the class has no key function.

#include "engine/renderinterfaces/Unimplemented.h"

#include <cstdint>

class TRenderQuery
{
public:
    // States.
    static constexpr int StateIdle = 0;
    static constexpr int StateBegun = 1;
    static constexpr int StateIssued = 2;

    virtual ~TRenderQuery() = default;

    virtual int GetState() { UNIMPLEMENTED("TRenderQuery::GetState"); }
    virtual int NeedsBegin() { UNIMPLEMENTED("TRenderQuery::NeedsBegin"); }
    // Whether the native query exists.
    virtual int IsCreated() { UNIMPLEMENTED("TRenderQuery::IsCreated"); }
    virtual int Begin() { UNIMPLEMENTED("TRenderQuery::Begin"); }
    // -1 when the query needs a begin that was never made.
    virtual int End() { UNIMPLEMENTED("TRenderQuery::End"); }
    // -1 without a native query.
    virtual int GetDataSize() { UNIMPLEMENTED("TRenderQuery::GetDataSize"); }
    // 0 with the result once it is available; nonzero while it is pending.
    virtual int GetData(void* /*data*/, int /*size*/, int /*flush*/) { UNIMPLEMENTED("TRenderQuery::GetData"); }
};
