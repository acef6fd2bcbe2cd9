/*
 * Gives the device one way to reach the storage of a bound texture, whatever its kind, and gives
 * applications the three Direct3D texture interfaces. TTextureObject9 holds what the kinds share,
 * and the final classes add the calls whose signatures differ between them. Textures without faces
 * pass face 0 down. Lock and dirty state lives per level in the store, which the views also point
 * to, so the objects themselves add little more than the view lists and a few settings.
 */
#pragma once
// 2-D, cube and volume textures: thin objects over one TTextureStore9, with a
// surface (or volume) view per level and face made on first request.

#include "platform/d3d9/TDeviceChild9.h"
#include "platform/d3d9/TSurface9.h"
#include "platform/d3d9/TTextureStore9.h"
#include "platform/d3d9/TVolume9.h"

#include <memory>
#include <vector>

// What the device needs of any texture it binds.
class TBaseTexture9
{
public:
    virtual ~TBaseTexture9() = default;
    // The texture keeps ownership; the reference is good for as long as the texture lives.
    virtual TTextureStore9& Store() = 0;
    // The same object seen as a TChild9, for code that holds it only as a TBaseTexture9.
    virtual TChild9& Child() = 0;
};

// Null for an object that is not one of our textures.
TBaseTexture9* TextureOf(IDirect3DBaseTexture9* texture);

// TBaseTexture9 is a second base beside the Direct3D interface, which is what lets TextureOf cross
// from one to the other.
template <class Interface>
class TTextureObject9 : public TDeviceChild9<Interface>, public TBaseTexture9
{
public:
    TTextureObject9(TDevice9* device, const TTextureStore9::TDesc& desc)
        : TDeviceChild9<Interface>(device), store(device, desc)
    {
    }
    ~TTextureObject9() override;

    TTextureStore9& Store() override { return store; }
    TChild9& Child() override { return *this; }

    HRESULT GetDevice(IDirect3DDevice9** result) override;
    DWORD SetPriority(DWORD value) override
    {
        // The interface returns the previous value, so it is read before being overwritten.
        DWORD old = priority;
        priority = value;
        return old;
    }
    DWORD GetPriority() override { return priority; }
    // Sends pending boxes, and makes a dropped GL texture again, now instead of at first use. For
    // the system-memory and scratch pools Upload returns at once.
    void PreLoad() override { store.Upload(); }
    DWORD SetLOD(DWORD value) override
    {
        DWORD old = lod;
        lod = value;
        return old;
    }
    DWORD GetLOD() override { return lod; }
    // With automatic mipmaps this is the count the application sees, not the length of the chain
    // GL holds.
    DWORD GetLevelCount() override { return store.Desc().levels; }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override
    {
        // A refused filter leaves the earlier one in place.
        if (filter == D3DTEXF_NONE)
            return D3DERR_INVALIDCALL;
        autoGenFilter = filter;
        return D3D_OK;
    }
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return autoGenFilter; }
    // Only marks the chain as stale; the next Upload builds it.
    void GenerateMipSubLevels() override { store.GenerateMips(); }
    // Does nothing unless the texture is in the managed pool and has a GL copy.
    void Evict() override { store.Evict(); }

protected:
    TSurface9* _Surface(UINT face, UINT level);
    HRESULT _LevelDesc(UINT level, D3DSURFACE_DESC* desc);
    HRESULT _LockRect(UINT face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);

    // Declared before surfaces and so destroyed after them, since the views point to it.
    TTextureStore9 store;
    // Empty until the first _Surface call, then one slot per face and level, each null until that
    // level is asked for.
    std::vector<std::unique_ptr<TSurface9>> surfaces;
    DWORD priority = 0;
    DWORD lod = 0;
    D3DTEXTUREFILTERTYPE autoGenFilter = D3DTEXF_LINEAR;
};

class TTexture9 final : public TTextureObject9<IDirect3DTexture9>
{
public:
    using TTextureObject9::TTextureObject9;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override { return _LevelDesc(level, desc); }
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override
    {
        return _LockRect(0, level, locked, rect, flags);
    }
    // Needs no view: the store finds the level by face and number, and refuses one that is not
    // locked.
    HRESULT UnlockRect(UINT level) override { return store.Unlock(0, level, "UnlockRect"); }
    HRESULT AddDirtyRect(const RECT* rect) override;

protected:
    bool _Implements(REFIID riid) const override
    {
        return riid == IID_IDirect3DTexture9 || riid == IID_IDirect3DBaseTexture9 || riid == IID_IDirect3DResource9;
    }
};

class TCubeTexture9 final : public TTextureObject9<IDirect3DCubeTexture9>
{
public:
    using TTextureObject9::TTextureObject9;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override { return _LevelDesc(level, desc); }
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                     DWORD flags) override
    {
        return _LockRect(face, level, locked, rect, flags);
    }
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override
    {
        // A bad face is turned away here, without the log entry that the store's own check would
        // write.
        return face < 6 ? store.Unlock(face, level, "UnlockRect") : D3DERR_INVALIDCALL;
    }
    HRESULT AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* rect) override;

protected:
    bool _Implements(REFIID riid) const override
    {
        return riid == IID_IDirect3DCubeTexture9 || riid == IID_IDirect3DBaseTexture9 ||
               riid == IID_IDirect3DResource9;
    }
};

class TVolumeTexture9 final : public TTextureObject9<IDirect3DVolumeTexture9>
{
public:
    using TTextureObject9::TTextureObject9;
    ~TVolumeTexture9() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override;
    HRESULT GetVolumeLevel(UINT level, IDirect3DVolume9** volume) override;
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override
    {
        // The store does the range checks, and a null box locks the whole level.
        return store.Lock(0, level, box, flags, locked, "LockBox");
    }
    HRESULT UnlockBox(UINT level) override { return store.Unlock(0, level, "UnlockBox"); }
    HRESULT AddDirtyBox(const D3DBOX* box) override
    {
        // A null box marks all of level 0. The result is D3D_OK even if clipping leaves nothing to
        // mark.
        store.AddDirty(0, box);
        return D3D_OK;
    }

protected:
    bool _Implements(REFIID riid) const override
    {
        // Lists the volume interface and the two Direct3D interfaces it derives from.
        return riid == IID_IDirect3DVolumeTexture9 || riid == IID_IDirect3DBaseTexture9 ||
               riid == IID_IDirect3DResource9;
    }

private:
    // One slot per level, sized by the first GetVolumeLevel call. The slots own the views, so a
    // pointer given out does not keep its volume alive by itself.
    std::vector<std::unique_ptr<TVolume9>> volumes;
};
