// ID3DXBuffer: a block of bytes, here the reason an effect was refused.
#include "platform/d3d9/D3DX9Effect.h"
#include "platform/win32/TComObject.h"

#include <vector>

namespace {

// Keeps a zero-filled block whose size is fixed at creation, so the address from GetBufferPointer
// holds for the object's life.
class TEffectBuffer9 final : public TComObject<ID3DXBuffer>
{
public:
    explicit TEffectBuffer9(DWORD bytes) : bytes(bytes, 0) {}

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return _Answer(riid, object, {IID_IDirect3DUnknown9, IID_ID3DXBuffer});
    }
    LPVOID GetBufferPointer() override { return bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes.size()); }

private:
    std::vector<BYTE> bytes;
};

} // namespace

HRESULT D3DXCreateBuffer(DWORD bytes, ID3DXBuffer** buffer)
{
    // Checked before allocating, so a refused call leaves no object without an owner.
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = new TEffectBuffer9(bytes);
    return D3D_OK;
}
