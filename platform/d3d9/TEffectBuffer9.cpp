// ID3DXBuffer: a block of bytes, here the reason an effect was refused.
#include "platform/d3d9/D3DX9Effect.h"

#include <vector>

namespace {

class TEffectBuffer9 final : public ID3DXBuffer
{
public:
    explicit TEffectBuffer9(DWORD bytes) : bytes(bytes, 0) {}

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (riid == IID_IDirect3DUnknown9 || riid == IID_ID3DXBuffer)
        {
            AddRef();
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override
    {
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }
    LPVOID GetBufferPointer() override { return bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes.size()); }

private:
    ULONG references = 1;
    std::vector<BYTE> bytes;
};

} // namespace

HRESULT D3DXCreateBuffer(DWORD bytes, ID3DXBuffer** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = new TEffectBuffer9(bytes);
    return D3D_OK;
}
