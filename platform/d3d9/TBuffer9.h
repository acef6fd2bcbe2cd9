#pragma once
// Vertex and index buffers: one store with the CPU copy every lock reads and
// writes, the range written since the last upload and the GL buffer, and two
// thin COM objects over it.

#include "platform/d3d9/GLHeaders.h"
#include "platform/d3d9/TDeviceChild9.h"

#include <climits>
#include <unordered_map>
#include <utility>
#include <vector>

class TBuffer9
{
public:
    TBuffer9(TDevice9* device, UINT size, DWORD usage, D3DPOOL pool, D3DFORMAT format);
    ~TBuffer9();

    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();

    UINT Size() const { return static_cast<UINT>(bytes.size()); }
    DWORD Usage() const { return usage; }
    D3DPOOL Pool() const { return pool; }
    D3DFORMAT Format() const { return format; }
    const BYTE* Bytes() const { return bytes.data(); }
    // The GL buffer, made from the whole CPU copy on first use; after that,
    // what was written since is brought up to date below byte `end`. Writes
    // reach the GL only here, when a draw is about to read them: a dynamic
    // buffer locked whole and filled in part uploads the part drawn.
    GLuint Upload(UINT end = UINT_MAX);
    // Managed buffers drop their GL copy; the next draw makes it again.
    void Evict();
    // The lowest and highest of count indices from start; remembered until
    // the buffer is written.
    std::pair<UINT, UINT> IndexRange(UINT start, UINT count, UINT indexSize);

private:
    TDevice9* device;
    DWORD usage;
    D3DPOOL pool;
    D3DFORMAT format;
    std::vector<BYTE> bytes;
    GLuint name = 0;
    UINT lockCount = 0;
    // Written since the last upload: [dirtyBegin, dirtyEnd).
    UINT dirtyBegin = 0;
    UINT dirtyEnd = 0;
    std::unordered_map<uint64_t, std::pair<UINT, UINT>> indexRanges;
};

template <class Interface, class Desc>
class TBufferObject9 : public TDeviceChild9<Interface>
{
public:
    TBufferObject9(TDevice9* device, UINT size, DWORD usage, D3DPOOL pool, D3DFORMAT format)
        : TDeviceChild9<Interface>(device), store(device, size, usage, pool, format)
    {
    }

    HRESULT GetDevice(IDirect3DDevice9** result) override;
    DWORD SetPriority(DWORD value) override
    {
        DWORD old = priority;
        priority = value;
        return old;
    }
    DWORD GetPriority() override { return priority; }
    void PreLoad() override { store.Upload(); }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        return store.Lock(offset, size, data, flags);
    }
    HRESULT Unlock() override { return store.Unlock(); }
    void Evict() override { store.Evict(); }

    TBuffer9 store;

protected:
    DWORD priority = 0;
};

class TVertexBuffer9 final : public TBufferObject9<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>
{
public:
    TVertexBuffer9(TDevice9* device, UINT size, DWORD usage, DWORD fvf, D3DPOOL pool)
        : TBufferObject9(device, size, usage, pool, D3DFMT_VERTEXDATA), fvf(fvf)
    {
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

protected:
    bool _Implements(REFIID riid) const override
    {
        return riid == IID_IDirect3DVertexBuffer9 || riid == IID_IDirect3DResource9;
    }

private:
    DWORD fvf;
};

class TIndexBuffer9 final : public TBufferObject9<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>
{
public:
    TIndexBuffer9(TDevice9* device, UINT size, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : TBufferObject9(device, size, usage, pool, format)
    {
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    UINT IndexSize() const { return store.Format() == D3DFMT_INDEX32 ? 4 : 2; }

protected:
    bool _Implements(REFIID riid) const override
    {
        return riid == IID_IDirect3DIndexBuffer9 || riid == IID_IDirect3DResource9;
    }
};
