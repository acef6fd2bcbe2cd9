#pragma once
// Queries the engine issues: EVENT (a GL fence), OCCLUSION (samples passed),
// TIMESTAMP with its FREQ and DISJOINT companions (GL's nanosecond clock).

#include "platform/d3d9/GLHeaders.h"
#include "platform/d3d9/TDeviceChild9.h"

class TQuery9 final : public TDeviceChild9<IDirect3DQuery9>
{
public:
    TQuery9(TDevice9* device, D3DQUERYTYPE type);
    ~TQuery9() override;
    static bool IsAvailable(D3DQUERYTYPE type);

    HRESULT GetDevice(IDirect3DDevice9** result) override;
    D3DQUERYTYPE GetType() override { return type; }
    DWORD GetDataSize() override;
    HRESULT Issue(DWORD flags) override;
    HRESULT GetData(void* data, DWORD size, DWORD flags) override;

protected:
    bool _Implements(REFIID riid) const override { return riid == IID_IDirect3DQuery9; }

private:
    D3DQUERYTYPE type;
    GLuint query = 0;
    GLsync fence = nullptr;
    enum class State
    {
        Signaled,
        Building,
        Issued,
    } state = State::Signaled;
};
