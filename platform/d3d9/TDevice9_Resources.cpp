/*
 * Creates what an application asks a Direct3D 9 device for, from textures and surfaces to shaders
 * and queries. Textures and surfaces go through CheckTexture, which judges size, pool, usage and
 * format and settles the level count before an object is built. Hand then marks the new object's
 * pool and gives the caller its first public reference. Declarations, shaders and queries have no
 * pool to mark and take that reference in their own code.
 */
#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/TAdapter9.h"
#include "platform/d3d9/TBuffer9.h"
#include "platform/d3d9/TDevice9.h"
#include "platform/d3d9/TFormat9.h"
#include "platform/d3d9/TQuery9.h"
#include "platform/d3d9/TShader9.h"
#include "platform/d3d9/TSurface9.h"
#include "platform/d3d9/TTexture9.h"
#include "platform/d3d9/TVertexDeclaration9.h"

namespace {

// Selects the format support flag and the size limit that CheckTexture applies; plain surfaces and
// targets are checked as Flat.
enum class Shape
{
    Flat,
    Cube,
    Volume,
};

// The rules Direct3D 9 applies to a texture's pool, usage and format.
HRESULT CheckTexture(bool ex, UINT adapter, Shape shape, UINT width, UINT height, UINT depth, UINT& levels,
                     DWORD usage, D3DFORMAT format, D3DPOOL pool, const char* caller)
{
    auto refuse = [caller](HRESULT result, const char* rule) {
        D3D9Log::Write(D3D9Log::Error, caller, "%s", rule);
        return result;
    };
    // Flat and cube callers pass a depth of 1, so a depth of 0 can come only from volumes.
    if (width == 0 || height == 0 || depth == 0)
        return refuse(D3DERR_INVALIDCALL, "a size is 0");
    if (pool > D3DPOOL_SCRATCH)
        return refuse(D3DERR_INVALIDCALL, "no such pool");
    if (ex && pool == D3DPOOL_MANAGED)
        return refuse(D3DERR_INVALIDCALL, "the Ex device has no managed pool");
    const DWORD targetUsage = D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL;
    if ((usage & targetUsage) && pool != D3DPOOL_DEFAULT)
        return refuse(D3DERR_INVALIDCALL, "targets live in the default pool");
    if ((usage & D3DUSAGE_DYNAMIC) && ((usage & targetUsage) || pool == D3DPOOL_MANAGED))
        return refuse(D3DERR_INVALIDCALL, "dynamic textures are neither targets nor managed");
    if ((usage & targetUsage) && shape == Shape::Volume)
        return refuse(D3DERR_INVALIDCALL, "volume textures are not targets");
    const TFormat9* row = TFormat9::Find(format);
    const TAdapter9::TSupport support = TAdapter9::Get(static_cast<int>(adapter)).Support(format);
    const bool held = shape == Shape::Cube ? support.cube : shape == Shape::Volume ? support.volume : support.texture;
    // System-memory and scratch textures pass without adapter support, but they still need a row
    // in the format table. This null test must stay ahead of row->IsDepth() below.
    if (!row || (!held && pool != D3DPOOL_SCRATCH && pool != D3DPOOL_SYSTEMMEM))
    {
        D3D9Log::Write(D3D9Log::Error, caller, "format %u is not available", static_cast<unsigned>(format));
        return D3DERR_NOTAVAILABLE;
    }
    if ((usage & D3DUSAGE_RENDERTARGET) && !support.renderTarget)
        return refuse(D3DERR_NOTAVAILABLE, "the format cannot be a render target");
    // The test works both ways: a depth format without D3DUSAGE_DEPTHSTENCIL fails, and so does a
    // colour format with it. A caller that passes usage 0, such as CreateOffscreenPlainSurface,
    // therefore cannot get a depth format.
    if (row->IsDepth() != ((usage & D3DUSAGE_DEPTHSTENCIL) != 0) ||
        ((usage & D3DUSAGE_DEPTHSTENCIL) && !support.depthStencil))
        return refuse(D3DERR_NOTAVAILABLE, "depth formats serve as depth-stencil buffers only");
    const D3DCAPS9& caps = TAdapter9::Get(static_cast<int>(adapter)).Caps();
    const UINT largest = shape == Shape::Volume ? caps.MaxVolumeExtent : caps.MaxTextureWidth;
    if (width > largest || height > largest || depth > largest)
        return refuse(D3DERR_INVALIDCALL, "larger than the adapter's largest texture");
    const UINT chain = TFormat9::FullChain(width, height, depth);
    // Must run before 0 levels is turned into the full chain. A 256 x 256 texture asked for with 0
    // levels would otherwise become 9 levels and be refused as more than one.
    if (usage & D3DUSAGE_AUTOGENMIPMAP)
    {
        if (pool == D3DPOOL_SYSTEMMEM || pool == D3DPOOL_SCRATCH)
            return refuse(D3DERR_INVALIDCALL, "automatic mipmaps need a GL texture");
        if (levels > 1)
            return refuse(D3DERR_INVALIDCALL, "textures with automatic mipmaps show one level");
        levels = 1;
    }
    // levels is a reference, so the caller builds its texture with the settled count. A 256 x 64
    // texture has 9 levels, 256 down to 1: 0 becomes 9, 4 stays 4, and 10 is refused below.
    if (levels == 0)
        levels = chain;
    if (levels > chain)
        return refuse(D3DERR_INVALIDCALL, "more levels than the chain down to 1 x 1 has");
    return D3D_OK;
}

// Expects a new object without public references and leaves the caller holding the first one, to
// be given back with Release.
template <class Object, class Interface>
HRESULT Hand(Object* object, D3DPOOL pool, Interface** result)
{
    // Must come before AddRef. The first public reference raises the device's default-pool count
    // only if this flag is already set, and the last Release lowers it by the same flag; set
    // later, the count would lose one it never gained.
    object->SetDefaultPool(pool == D3DPOOL_DEFAULT);
    if (pool == D3DPOOL_MANAGED)
        object->SetManaged();
    object->AddRef();
    *result = object;
    return D3D_OK;
}

} // namespace

// The texture methods share one order: test the pointers, clear the result, check the request,
// build. Clearing before CheckTexture means that a refused request leaves the caller with null and
// not with an old pointer.
HRESULT TDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture9** texture, HANDLE* sharedHandle)
{
    if (!texture || sharedHandle)
    {
        D3D9_ERROR("no result pointer, or a shared handle");
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    const HRESULT hr = CheckTexture(ex, adapter, Shape::Flat, width, height, 1, levels, usage, format, pool, __func__);
    if (FAILED(hr))
        return hr;
    // GL calls act on the context current on the calling thread, so this precedes the constructor.
    MakeCurrent();
    return Hand(new TTexture9(this, {D3DRTYPE_TEXTURE, format, usage, pool, width, height, 1, levels}), pool, texture);
}

// One edge serves as both width and height, so the edge alone decides the longest chain: an edge
// of 128 allows 8 levels, 128 down to 1.
HRESULT TDevice9::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DCubeTexture9** texture, HANDLE* sharedHandle)
{
    if (!texture || sharedHandle)
    {
        D3D9_ERROR("no result pointer, or a shared handle");
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    const HRESULT hr = CheckTexture(ex, adapter, Shape::Cube, edge, edge, 1, levels, usage, format, pool, __func__);
    if (FAILED(hr))
        return hr;
    MakeCurrent();
    return Hand(new TCubeTexture9(this, {D3DRTYPE_CUBETEXTURE, format, usage, pool, edge, edge, 1, levels}), pool,
                texture);
}

HRESULT TDevice9::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                      D3DPOOL pool, IDirect3DVolumeTexture9** texture, HANDLE* sharedHandle)
{
    if (!texture || sharedHandle)
    {
        D3D9_ERROR("no result pointer, or a shared handle");
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    const HRESULT hr =
        CheckTexture(ex, adapter, Shape::Volume, width, height, depth, levels, usage, format, pool, __func__);
    if (FAILED(hr))
        return hr;
    MakeCurrent();
    return Hand(new TVolumeTexture9(this, {D3DRTYPE_VOLUMETEXTURE, format, usage, pool, width, height, depth, levels}),
                pool, texture);
}

// Buffers have no levels or adapter format support to judge, so their tests are made here and not
// in CheckTexture.
HRESULT TDevice9::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvfCode, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle)
{
    if (!buffer || sharedHandle || length == 0 || pool > D3DPOOL_SCRATCH ||
        (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
    {
        D3D9_ERROR("no result pointer, a shared handle, size 0, or a pool or usage buffers do not have");
        return D3DERR_INVALIDCALL;
    }
    if (ex && pool == D3DPOOL_MANAGED)
    {
        D3D9_ERROR("the Ex device has no managed pool");
        return D3DERR_INVALIDCALL;
    }
    return Hand(new TVertexBuffer9(this, length, usage, fvfCode, pool), pool, buffer);
}

HRESULT TDevice9::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle)
{
    if (!buffer || sharedHandle || length == 0 || pool > D3DPOOL_SCRATCH ||
        (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) ||
        (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    {
        D3D9_ERROR("no result pointer, a shared handle, size 0, no index format, or a pool or usage buffers do not "
                   "have");
        return D3DERR_INVALIDCALL;
    }
    if (ex && pool == D3DPOOL_MANAGED)
    {
        D3D9_ERROR("the Ex device has no managed pool");
        return D3DERR_INVALIDCALL;
    }
    return Hand(new TIndexBuffer9(this, length, usage, format, pool), pool, buffer);
}

// Common path of CreateRenderTarget and CreateDepthStencilSurface. kind and caller only feed the
// log, so that a message names the public method and not this helper.
HRESULT TDevice9::_CreateDefaultSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                        DWORD usage, bool lockable, IDirect3DSurface9** surface,
                                        HANDLE* sharedHandle, const char* kind, const char* caller)
{
    if (!surface || sharedHandle)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "no result pointer, or a shared handle");
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    // Tested before CheckTexture, so a multisampled request gets D3DERR_NOTAVAILABLE even if its
    // size is wrong as well.
    if (multiSample != D3DMULTISAMPLE_NONE)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "multisampled %s are not available", kind);
        return D3DERR_NOTAVAILABLE;
    }
    // CheckTexture takes levels by reference and needs a variable; 1 stays 1, which matches the
    // single level described below.
    UINT levels = 1;
    const HRESULT hr =
        CheckTexture(ex, adapter, Shape::Flat, width, height, 1, levels, usage, format, D3DPOOL_DEFAULT, caller);
    if (FAILED(hr))
        return hr;
    MakeCurrent();
    auto store = std::make_unique<TTextureStore9>(
        this, TTextureStore9::TDesc{D3DRTYPE_SURFACE, format, usage, D3DPOOL_DEFAULT, width, height, 1, 1});
    // Has to happen before the move below, which hands the store to the surface and leaves this
    // pointer null.
    store->SetLockable(lockable);
    return Hand(new TSurface9(this, std::move(store)), D3DPOOL_DEFAULT, surface);
}

HRESULT TDevice9::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                     DWORD, BOOL lockable, IDirect3DSurface9** surface, HANDLE* sharedHandle)
{
    return _CreateDefaultSurface(width, height, format, multiSample, D3DUSAGE_RENDERTARGET, lockable != FALSE,
                                 surface, sharedHandle, "targets", __func__);
}

HRESULT TDevice9::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                            DWORD, BOOL, IDirect3DSurface9** surface, HANDLE* sharedHandle)
{
    // Only the lockable depth formats can be locked, whatever the caller asks.
    const bool lockable = format == D3DFMT_D16_LOCKABLE || format == D3DFMT_D32F_LOCKABLE;
    return _CreateDefaultSurface(width, height, format, multiSample, D3DUSAGE_DEPTHSTENCIL, lockable, surface,
                                 sharedHandle, "depth buffers", __func__);
}

// Usage is 0 throughout, so neither targets nor dynamic surfaces come from here. The managed pool
// is refused up front because CheckTexture turns it down only on an Ex device.
HRESULT TDevice9::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9** surface, HANDLE* sharedHandle)
{
    if (!surface || sharedHandle || pool == D3DPOOL_MANAGED)
    {
        D3D9_ERROR("no result pointer, a shared handle, or the managed pool");
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    UINT levels = 1;
    const HRESULT hr = CheckTexture(ex, adapter, Shape::Flat, width, height, 1, levels, 0, format, pool, __func__);
    if (FAILED(hr))
        return hr;
    MakeCurrent();
    auto store = std::make_unique<TTextureStore9>(
        this, TTextureStore9::TDesc{D3DRTYPE_SURFACE, format, 0, pool, width, height, 1, 1});
    return Hand(new TSurface9(this, std::move(store)), pool, surface);
}

HRESULT TDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** result)
{
    if (!result)
    {
        D3D9_ERROR("no result pointer");
        return D3DERR_INVALIDCALL;
    }
    *result = nullptr;
    TVertexDeclaration9* declarationObject = TVertexDeclaration9::Create(this, elements);
    if (!declarationObject)
        return D3DERR_INVALIDCALL;
    // The object starts without public references, so this one belongs to the caller and also
    // takes the device.
    declarationObject->AddRef();
    *result = declarationObject;
    return D3D_OK;
}

namespace {

// Object and stage must name the same kind of shader: Read tests the blob against stage, and
// Object is then built from that blob.
template <class Object, class Interface>
HRESULT CreateShader(TDevice9* device, D3D9ShaderBlob::Stage stage, const DWORD* function, Interface** result,
                     const char* caller)
{
    std::string text;
    if (!result || !D3D9ShaderBlob::Read(function, stage, text))
    {
        D3D9Log::Write(D3D9Log::Error, caller, "not a %s program blob",
                       stage == D3D9ShaderBlob::Vertex ? "vertex" : "pixel");
        return D3DERR_INVALIDCALL;
    }
    *result = nullptr;
    device->MakeCurrent();
    Object* shader = new Object(device, stage, function);
    std::string log;
    if (!shader->Compile(log))
    {
        D3D9Log::Write(D3D9Log::Error, caller, "the program did not compile: %s", log.c_str());
        // No public reference exists yet, so the object is deleted directly. Release on a count of
        // 0 returns at once and would leak it.
        delete shader;
        return D3DERR_INVALIDCALL;
    }
    shader->AddRef();
    *result = shader;
    return D3D_OK;
}

} // namespace

HRESULT TDevice9::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader)
{
    return CreateShader<TVertexShader9>(this, D3D9ShaderBlob::Vertex, function, shader, __func__);
}

HRESULT TDevice9::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader)
{
    return CreateShader<TPixelShader9>(this, D3D9ShaderBlob::Pixel, function, shader, __func__);
}

HRESULT TDevice9::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query)
{
    // Tested before the pointer, so a null query with an unsupported type still gets
    // D3DERR_NOTAVAILABLE.
    if (!TQuery9::IsAvailable(type))
    {
        D3D9_ERROR("query type %u is not available", static_cast<unsigned>(type));
        return D3DERR_NOTAVAILABLE;
    }
    // A null result asks only whether the type is available.
    if (!query)
        return D3D_OK;
    MakeCurrent();
    TQuery9* made = new TQuery9(this, type);
    made->AddRef();
    *query = made;
    return D3D_OK;
}
