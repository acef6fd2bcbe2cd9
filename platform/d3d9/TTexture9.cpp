/*
 * Implements the texture objects an application holds: they check arguments and pass the work to
 * the one TTextureStore9 inside each of them. Surface and volume views are built when a level is
 * first asked for and then kept, so asking twice for a level gives the same object. Locks of 2-D
 * and cube textures go through such a view, while dirty boxes go straight to the store. Handing
 * out a device, surface or volume adds a reference for the caller to release.
 */
#include "platform/d3d9/TTexture9.h"

#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/TDevice9.h"

TBaseTexture9* TextureOf(IDirect3DBaseTexture9* texture)
{
    // This is a cross-cast: TBaseTexture9 is not a base of the Direct3D interface, so the object's
    // runtime type decides. A null pointer gives null.
    return dynamic_cast<TBaseTexture9*>(texture);
}

template <class Interface>
TTextureObject9<Interface>::~TTextureObject9()
{
    // The views hold a pointer to store, so they go while it still exists.
    surfaces.clear();
}

template <class Interface>
HRESULT TTextureObject9<Interface>::GetDevice(IDirect3DDevice9** result)
{
    if (!result)
        return D3DERR_INVALIDCALL;
    // this-> is needed because device sits in a base that depends on Interface, where a bare name
    // is not looked up.
    this->device->AddRef();
    *result = this->device;
    return D3D_OK;
}

// Returns a view the texture owns, without adding a reference, or null when face or level is out
// of range. 2-D and volume textures have one face, so only face 0 passes for them.
template <class Interface>
TSurface9* TTextureObject9<Interface>::_Surface(UINT face, UINT level)
{
    if (face >= store.Faces() || level >= store.Desc().levels)
        return nullptr;
    if (surfaces.empty())
        surfaces.resize(store.Faces() * store.Desc().levels);
    // Slots run through the levels of one face before the next: with 4 levels, face 2 level 1 is
    // slot 2 * 4 + 1 = 9.
    std::unique_ptr<TSurface9>& surface = surfaces[face * store.Desc().levels + level];
    if (!surface)
        surface = std::make_unique<TSurface9>(this->device, &store, face, level, this,
                                              static_cast<Interface*>(this));
    return surface.get();
}

template <class Interface>
HRESULT TTextureObject9<Interface>::_LevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    // Size and format do not depend on the face, so face 0 answers for cube textures too.
    TSurface9* surface = _Surface(0, level);
    if (!surface)
    {
        D3D9Log::Write(D3D9Log::Error, "GetLevelDesc", "level %u does not exist", level);
        return D3DERR_INVALIDCALL;
    }
    return surface->GetDesc(desc);
}

template <class Interface>
HRESULT TTextureObject9<Interface>::_LockRect(UINT face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                              DWORD flags)
{
    TSurface9* surface = _Surface(face, level);
    if (!surface)
    {
        D3D9Log::Write(D3D9Log::Error, "LockRect", "level %u of face %u does not exist", level, face);
        return D3DERR_INVALIDCALL;
    }
    return surface->LockRect(locked, rect, flags);
}

// The template's members are defined here and not in the header, so a further texture kind needs
// its own instantiation to link.
template class TTextureObject9<IDirect3DTexture9>;
template class TTextureObject9<IDirect3DCubeTexture9>;
template class TTextureObject9<IDirect3DVolumeTexture9>;

HRESULT TTexture9::GetSurfaceLevel(UINT level, IDirect3DSurface9** result)
{
    // A null result pointer takes the same way out as a missing level, before anything is written
    // through it.
    TSurface9* surface = result ? _Surface(0, level) : nullptr;
    if (!surface)
    {
        D3D9_ERROR("level %u does not exist", level);
        return D3DERR_INVALIDCALL;
    }
    surface->AddRef();
    *result = surface;
    return D3D_OK;
}

HRESULT TTexture9::AddDirtyRect(const RECT* rect)
{
    if (!rect)
    {
        store.AddDirty(0, nullptr);
        return D3D_OK;
    }
    // The rectangle becomes a box one slice deep, Front 0 to Back 1. The store clips it to level 0
    // and merges it with what is already dirty.
    const D3DBOX box = {static_cast<UINT>(rect->left), static_cast<UINT>(rect->top), static_cast<UINT>(rect->right),
                        static_cast<UINT>(rect->bottom), 0, 1};
    store.AddDirty(0, &box);
    return D3D_OK;
}

HRESULT TCubeTexture9::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** result)
{
    TSurface9* surface = result ? _Surface(face, level) : nullptr;
    if (!surface)
    {
        D3D9_ERROR("level %u of face %u does not exist", level, static_cast<UINT>(face));
        return D3DERR_INVALIDCALL;
    }
    surface->AddRef();
    *result = surface;
    return D3D_OK;
}

HRESULT TCubeTexture9::AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* rect)
{
    // AddDirty does not check the face; a value above 5 would index past the store's level
    // records.
    if (face >= 6)
        return D3DERR_INVALIDCALL;
    if (!rect)
    {
        store.AddDirty(face, nullptr);
        return D3D_OK;
    }
    const D3DBOX box = {static_cast<UINT>(rect->left), static_cast<UINT>(rect->top), static_cast<UINT>(rect->right),
                        static_cast<UINT>(rect->bottom), 0, 1};
    store.AddDirty(face, &box);
    return D3D_OK;
}

TVolumeTexture9::~TVolumeTexture9()
{
    // This runs before the base destructor, so the store the views point to is still there.
    volumes.clear();
}

HRESULT TVolumeTexture9::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc)
{
    if (!desc || level >= store.Desc().levels)
    {
        D3D9_ERROR("level %u does not exist", level);
        return D3DERR_INVALIDCALL;
    }
    // Filled from the store alone, so asking for a description makes no volume view.
    const TTextureStore9::TDesc& d = store.Desc();
    *desc = {d.format, D3DRTYPE_VOLUME, d.usage, d.pool, store.Width(level), store.Height(level), store.Depth(level)};
    return D3D_OK;
}

HRESULT TVolumeTexture9::GetVolumeLevel(UINT level, IDirect3DVolume9** result)
{
    if (!result || level >= store.Desc().levels)
    {
        D3D9_ERROR("level %u does not exist", level);
        return D3DERR_INVALIDCALL;
    }
    if (volumes.empty())
        volumes.resize(store.Desc().levels);
    if (!volumes[level])
        volumes[level] =
            std::make_unique<TVolume9>(device, &store, level, this, static_cast<IDirect3DVolumeTexture9*>(this));
    volumes[level]->AddRef();
    *result = volumes[level].get();
    return D3D_OK;
}

HRESULT TVolume9::GetDevice(IDirect3DDevice9** result)
{
    if (!result)
        return D3DERR_INVALIDCALL;
    device->AddRef();
    *result = device;
    return D3D_OK;
}

HRESULT TVolume9::GetDesc(D3DVOLUME_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    // These are the same fields as in TVolumeTexture9::GetLevelDesc; keep the two in step, as a
    // caller can ask either.
    const TTextureStore9::TDesc& d = store->Desc();
    *desc = {d.format,           D3DRTYPE_VOLUME, d.usage, d.pool, store->Width(level), store->Height(level),
             store->Depth(level)};
    return D3D_OK;
}
