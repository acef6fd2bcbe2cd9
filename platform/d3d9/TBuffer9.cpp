/*
 * Keeps the contents of vertex and index buffers in CPU memory and brings a GL buffer up to date
 * when a draw needs it. Lock hands out a pointer into the CPU copy and widens one dirty range,
 * Unlock lowers the lock count, and Upload sends dirty bytes and returns the GL name. IndexRange
 * scans the same CPU copy. The COM classes at the end describe the store to the application.
 */
#include "platform/d3d9/TBuffer9.h"

#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/TDevice9.h"

#include <algorithm>

TBuffer9::TBuffer9(TDevice9* device, UINT size, DWORD usage, D3DPOOL pool, D3DFORMAT format)
    : device(device), usage(usage), pool(pool), format(format), bytes(size, 0)
{
}

TBuffer9::~TBuffer9()
{
    // A buffer that was never uploaded has no GL name, so it needs no context here. The cache
    // forgets the name before it is deleted, because GL may give the same number to a later
    // buffer.
    if (name)
    {
        device->MakeCurrent();
        device->Cache().ForgetBuffer(name);
        glDeleteBuffers(1, &name);
    }
}

HRESULT TBuffer9::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    if (!data)
    {
        D3D9_ERROR("no result pointer");
        return D3DERR_INVALIDCALL;
    }
    // Offset and size 0 lock the whole buffer; size 0 alone locks to its end.
    if (size == 0)
        size = offset < Size() ? Size() - offset : 0;
    // The size is compared with what is left after the offset because offset + size can wrap: 16 +
    // 0xFFFFFFF8 gives 8 in 32 bits. Testing the offset first keeps the subtraction from wrapping.
    if (offset > Size() || size > Size() - offset)
    {
        D3D9_ERROR("bytes %u to %u lie outside the buffer of %u bytes", offset, offset + size, Size());
        *data = nullptr;
        return D3DERR_INVALIDCALL;
    }
    // Reading locks write nothing, so they neither discard nor append.
    if (flags & D3DLOCK_READONLY)
        flags &= ~(D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE);
    // Appending keeps what is there, so it cannot discard too.
    if (flags & D3DLOCK_NOOVERWRITE)
        flags &= ~D3DLOCK_DISCARD;
    // Static buffers neither discard nor append.
    if (!(usage & D3DUSAGE_DYNAMIC))
        flags &= ~(D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE);
    // The CPU copy never waits on the GL, so the other flags change nothing.

    ++lockCount;
    // The range is recorded at Lock, since Unlock is not told what was written. It is a single
    // interval: writing bytes 0-15 and then 100-115 leaves [0, 116), gap included.
    if (!(flags & D3DLOCK_READONLY) && size > 0)
    {
        indexRanges.clear();
        if (dirtyBegin == dirtyEnd)
        {
            dirtyBegin = offset;
            dirtyEnd = offset + size;
        }
        else
        {
            dirtyBegin = std::min(dirtyBegin, offset);
            dirtyEnd = std::max(dirtyEnd, offset + size);
        }
    }
    *data = bytes.data() + offset;
    return D3D_OK;
}

HRESULT TBuffer9::Unlock()
{
    if (lockCount == 0)
    {
        D3D9_ERROR("the buffer is not locked");
        return D3DERR_INVALIDCALL;
    }
    --lockCount;
    return D3D_OK;
}

GLuint TBuffer9::Upload(UINT end)
{
    if (bytes.empty())
        return 0;
    device->MakeCurrent();
    if (!name)
    {
        glGenBuffers(1, &name);
        // The copy-write target is used so that the vertex and index bindings of the draw state
        // stay as they are.
        glBindBuffer(GL_COPY_WRITE_BUFFER, name);
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(),
                     (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        device->CountUpload(bytes.size());
        dirtyBegin = dirtyEnd = 0;
        return name;
    }
    // With [0, 65536) dirty and end 4096, bytes 0-4095 go up and [4096, 65536) stays dirty for a
    // later draw.
    const UINT uploadEnd = std::min(dirtyEnd, end);
    // While a lock is open its holder may still be writing, so an existing GL buffer keeps its old
    // contents and the range stays dirty.
    if (dirtyBegin < uploadEnd && lockCount == 0)
    {
        glBindBuffer(GL_COPY_WRITE_BUFFER, name);
        glBufferSubData(GL_COPY_WRITE_BUFFER, dirtyBegin, uploadEnd - dirtyBegin, bytes.data() + dirtyBegin);
        device->CountUpload(uploadEnd - dirtyBegin);
        dirtyBegin = uploadEnd;
        if (dirtyBegin == dirtyEnd)
            dirtyBegin = dirtyEnd = 0;
    }
    return name;
}

// The caller must keep start + count inside the buffer, as the scan does not check it. A count of
// 0 gives {0xFFFFFFFF, 0}, a lowest above the highest.
std::pair<UINT, UINT> TBuffer9::IndexRange(UINT start, UINT count, UINT indexSize)
{
    // Start 6 with count 3 becomes 0x0000000600000003. The index size is not in the key, so one
    // buffer must be asked with one size.
    const uint64_t key = (static_cast<uint64_t>(start) << 32) | count;
    const auto found = indexRanges.find(key);
    if (found != indexRanges.end())
        return found->second;
    UINT lowest = 0xFFFFFFFF, highest = 0;
    const BYTE* at = bytes.data() + static_cast<size_t>(start) * indexSize;
    for (UINT i = 0; i < count; ++i, at += indexSize)
    {
        // Indices are put together from little-endian bytes: 0x34, 0x12 reads as 0x1234.
        UINT index = static_cast<UINT>(at[0]) | (static_cast<UINT>(at[1]) << 8);
        if (indexSize == 4)
            index |= (static_cast<UINT>(at[2]) << 16) | (static_cast<UINT>(at[3]) << 24);
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
    }
    return indexRanges[key] = {lowest, highest};
}

void TBuffer9::Evict()
{
    if (pool != D3DPOOL_MANAGED || !name)
        return;
    device->MakeCurrent();
    device->Cache().ForgetBuffer(name);
    glDeleteBuffers(1, &name);
    name = 0;
    // Nothing needs to stay dirty, because the next Upload finds no name and sends the whole CPU
    // copy.
    dirtyBegin = dirtyEnd = 0;
}

template <class Interface, class Desc>
HRESULT TBufferObject9<Interface, Desc>::GetDevice(IDirect3DDevice9** result)
{
    if (!result)
        return D3DERR_INVALIDCALL;
    this->device->AddRef();
    *result = this->device;
    return D3D_OK;
}

// GetDevice is defined in this source file, so both forms of the template are instantiated here
// for other files to link against.
template class TBufferObject9<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
template class TBufferObject9<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

HRESULT TVertexBuffer9::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, store.Usage(), store.Pool(), store.Size(), fvf};
    return D3D_OK;
}

HRESULT TIndexBuffer9::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {store.Format(), D3DRTYPE_INDEXBUFFER, store.Usage(), store.Pool(), store.Size()};
    return D3D_OK;
}
