// CPU access to render targets through one system-memory surface per
// lockable format, made for a lock and released at its unlock.
#include "directx/render/renderers/TDxRenderTarget.h"

#include "core/system/TSystemLog.h"
#include "directx/render/materials/DxFormats.h"
#include "directx/render/device/DxState.h"

namespace {

// A Direct3D format that can be locked and the bytes one of its pixels takes, from which the lock
// size is computed.
struct TLockableFormat
{
    D3DFORMAT format;
    int bytesPerPixel;
};

// A format's position here is also its index in TLockState::surfaces.
constexpr TLockableFormat s_LockableFormats[] = {
    {D3DFMT_A8R8G8B8, 4},
    {D3DFMT_X8R8G8B8, 4},
    {D3DFMT_R5G6B5, 2},
};
constexpr int LockableFormatCount = static_cast<int>(sizeof(s_LockableFormats) / sizeof(s_LockableFormats[0]));

// The one lock that all targets share: inUse is the index of the locked surface, or -1 when
// nothing is locked, and target is the one that may unlock it.
struct TLockState
{
    IDirect3DSurface9* surfaces[LockableFormatCount] = {};
    int inUse = -1;
    int size = 0;
    int mode = 0;
    TDxRenderTarget* target = nullptr;
};

TLockState s_Lock;

} // namespace

// Copies the target into a system-memory surface of the same size and format and returns that
// surface's pixels. The lock state is filled in only after LockRect succeeds, so a failed call
// leaves nothing locked and returns null.
void* TDxRenderTarget::Lock(int* size, int mode)
{
    if (s_Lock.inUse >= 0)
    {
        LOG_ERROR("TDxRenderTarget::Lock(): error: ", "'%s': '%s' is locked already", name.asChar(),
                  s_Lock.target ? s_Lock.target->name.asChar() : "");
        return nullptr;
    }
    const D3DFORMAT format = GetFormat(engineFormat);
    int index = 0;
    while (index < LockableFormatCount && s_LockableFormats[index].format != format)
        ++index;
    if (index == LockableFormatCount)
    {
        LOG_ERROR("TDxRenderTarget::Lock(): error: ", "unsuported surface format %d", static_cast<int>(format));
        return nullptr;
    }
    IDirect3DDevice9* device = g_Dx.device;
    // The request can create the surface, so the surface is tested only after it.
    Request();
    if (!device || !surface)
        return nullptr;
    // A reference to the slot, so that creating or clearing the surface changes s_Lock itself.
    IDirect3DSurface9*& memory = s_Lock.surfaces[index];
    if (!memory && FAILED(device->CreateOffscreenPlainSurface(width, height, format, D3DPOOL_SYSTEMMEM, &memory,
                                                              nullptr)))
    {
        memory = nullptr;
        return nullptr;
    }
    // Mode 1 skips the read, so the memory does not hold the target's pixels; as Unlock copies the
    // whole surface back, the caller has to write all of it.
    if (mode != 1 && FAILED(device->GetRenderTargetData(surface, memory)))
        LOG_ERROR("TDxRenderTarget::Lock(): error: ", "'%s': unable to read the target", name.asChar());
    D3DLOCKED_RECT locked{};
    if (FAILED(memory->LockRect(&locked, nullptr, mode == 0 ? D3DLOCK_READONLY : 0)))
    {
        memory->Release();
        memory = nullptr;
        return nullptr;
    }
    s_Lock.inUse = index;
    s_Lock.mode = mode;
    // A 256x128 target in D3DFMT_A8R8G8B8 gives 256 * 128 * 4 = 131072 bytes.
    s_Lock.size = width * height * s_LockableFormats[index].bytesPerPixel;
    s_Lock.target = this;
    if (size)
        *size = s_Lock.size;
    return locked.pBits;
}

// Does nothing unless this target holds the lock, so a stray call cannot end another target's
// lock.
void TDxRenderTarget::Unlock()
{
    if (s_Lock.inUse < 0 || s_Lock.target != this)
        return;
    IDirect3DSurface9*& memory = s_Lock.surfaces[s_Lock.inUse];
    // The memory surface must be unlocked before UpdateSurface can copy from it.
    memory->UnlockRect();
    if (s_Lock.mode != 0 && surface && g_Dx.device)
        g_Dx.device->UpdateSurface(memory, nullptr, surface, nullptr);
    // The surface has this target's size; releasing it lets the next lock of the format create one
    // of its own size.
    memory->Release();
    memory = nullptr;
    s_Lock.inUse = -1;
    s_Lock.target = nullptr;
}

void TDxRenderTarget::ReleaseLockSurfaces()
{
    for (int i = 0; i < LockableFormatCount; ++i)
        if (s_Lock.surfaces[i])
        {
            // A surface still locked is unlocked before its release. With inUse back at -1, the
            // holder's later Unlock returns at once, and the pointer it got from Lock is no longer
            // valid.
            if (s_Lock.inUse == i)
                s_Lock.surfaces[i]->UnlockRect();
            s_Lock.surfaces[i]->Release();
            s_Lock.surfaces[i] = nullptr;
        }
    s_Lock.inUse = -1;
    s_Lock.target = nullptr;
}
