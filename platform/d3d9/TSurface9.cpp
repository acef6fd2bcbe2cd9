/*
 * Presents one face and level of a texture store as a Direct3D surface. A surface of a texture
 * borrows the texture's store and names it as container, while a standalone one owns its store;
 * either way the remaining methods go through the same store pointer. Locks are checked here,
 * widened to a box and passed on.
 */
#include "platform/d3d9/TSurface9.h"

#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/TDevice9.h"

TSurface9::TSurface9(TDevice9* device, TTextureStore9* store, UINT face, UINT level, TChild9* container,
                     IUnknown* containerInterface)
    : TDeviceChild9(device), store(store), face(face), level(level), container(container),
      containerInterface(containerInterface)
{
}

// The member owned is declared before store and so is initialised first; store could not take its
// pointer otherwise. Face, level and container keep their defaults.
TSurface9::TSurface9(TDevice9* device, std::unique_ptr<TTextureStore9> own)
    : TDeviceChild9(device), owned(std::move(own)), store(owned.get())
{
}

TSurface9::~TSurface9() = default;

HRESULT TSurface9::GetDevice(IDirect3DDevice9** result)
{
    if (!result)
        return D3DERR_INVALIDCALL;
    device->AddRef();
    *result = device;
    return D3D_OK;
}

HRESULT TSurface9::GetContainer(REFIID riid, void** result)
{
    if (!result)
        return D3DERR_INVALIDCALL;
    // A standalone surface has no container and answers with the device instead.
    if (containerInterface)
        return containerInterface->QueryInterface(riid, result);
    return device->QueryInterface(riid, result);
}

HRESULT TSurface9::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    const TTextureStore9::TDesc& d = store->Desc();
    *desc = {d.format, D3DRTYPE_SURFACE, d.usage, d.pool, D3DMULTISAMPLE_NONE, 0, Width(), Height()};
    return D3D_OK;
}

HRESULT TSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (!locked)
    {
        D3D9_ERROR("no result pointer");
        return D3DERR_INVALIDCALL;
    }
    // Without a rectangle the whole level is locked, as a box one slice deep.
    D3DBOX box = {0, 0, Width(), Height(), 0, 1};
    if (rect)
    {
        // Checked before the casts, which would turn -1 into 4294967295.
        if (rect->left < 0 || rect->top < 0 || rect->right < rect->left || rect->bottom < rect->top)
        {
            D3D9_ERROR("the rectangle is inverted or negative");
            return D3DERR_INVALIDCALL;
        }
        box = {static_cast<UINT>(rect->left), static_cast<UINT>(rect->top), static_cast<UINT>(rect->right),
               static_cast<UINT>(rect->bottom), 0, 1};
    }
    // Zeroed first because pitch and pointer are copied out even when the lock fails.
    D3DLOCKED_BOX result = {};
    const HRESULT hr = store->Lock(face, level, &box, flags, &result, "LockRect");
    locked->Pitch = result.RowPitch;
    locked->pBits = result.pBits;
    return hr;
}

HRESULT TSurface9::UnlockRect()
{
    return store->Unlock(face, level, "UnlockRect");
}
