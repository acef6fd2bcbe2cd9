/*
 * Presents one level of a volume texture as an IDirect3DVolume9. Locking goes straight to the
 * texture store, addressed by the level given at construction, so the object holds no pixels
 * itself.
 */
#pragma once
// A level of a volume texture; counts its references on the texture.

#include "platform/d3d9/TDeviceChild9.h"
#include "platform/d3d9/TTextureStore9.h"

class TVolume9 final : public TDeviceChild9<IDirect3DVolume9>
{
public:
    TVolume9(TDevice9* device, TTextureStore9* store, UINT level, TChild9* container, IUnknown* containerInterface)
        : TDeviceChild9(device), store(store), level(level), container(container),
          containerInterface(containerInterface)
    {
    }

    HRESULT GetDevice(IDirect3DDevice9** result) override;
    // A null result is refused before QueryInterface is reached; the container's interface answers
    // the rest.
    HRESULT GetContainer(REFIID riid, void** result) override
    {
        return result ? containerInterface->QueryInterface(riid, result) : D3DERR_INVALIDCALL;
    }
    HRESULT GetDesc(D3DVOLUME_DESC* desc) override;
    HRESULT LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override
    {
        return store->Lock(0, level, box, flags, locked, "LockBox");
    }
    // Uses the same first argument and level as LockBox, so both calls address the same part of
    // the store.
    HRESULT UnlockBox() override { return store->Unlock(0, level, "UnlockBox"); }

protected:
    bool _Implements(REFIID riid) const override { return riid == IID_IDirect3DVolume9; }
    TChild9* _Owner() override { return container; }

private:
    TTextureStore9* store;
    UINT level;
    TChild9* container;
    IUnknown* containerInterface;
};
