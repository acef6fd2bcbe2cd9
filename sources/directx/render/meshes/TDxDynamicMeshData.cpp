/*
 * Holds a vertex buffer and an optional 16-bit index buffer that are refilled at run time and
 * drawn with a shader. SetFormat sets the layout and capacities, each lock appends after the
 * previous one, and Draw unlocks and draws what was written. The write positions return to the
 * start through Reset or Draw's reset argument. The buffers live in the default pool, so they are
 * released when the device is lost and made anew, without their contents, after a reset.
 */
#include "directx/render/meshes/TDxDynamicMeshData.h"

#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "directx/render/meshes/DxVertexDeclaration.h"
#include "directx/render/meshes/TDxDynamicMeshManager.h"
#include "directx/render/materials/TDxEffectStateFilter.h"
#include "engine/render/materials/TShader.h"

namespace {

// Clearing the pointer makes a second call do nothing and tells _Create that the object has to be
// made again.
template <class T> void ReleaseObject(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

} // namespace

TDxDynamicMeshData::~TDxDynamicMeshData()
{
    ReleaseBuffers();
}

// Kinds follow the order of the table in PrimitiveType. Ten elements give 10 points, 5 lines, 9
// strip segments, 3 triangles, or 8 triangles in a strip or fan. Unknown kinds give 0, and so do
// counts too small for one primitive, where the subtraction may go negative.
int TDxDynamicMeshData::PrimitiveCount(int kind, int n)
{
    int primitives = 0;
    switch (kind)
    {
    case 0: primitives = n; break;
    case 1: primitives = n / 2; break;
    case 2: primitives = n - 1; break;
    case 3: primitives = n / 3; break;
    case 4:
    case 5: primitives = n - 2; break;
    default: break;
    }
    return primitives > 0 ? primitives : 0;
}

D3DPRIMITIVETYPE TDxDynamicMeshData::PrimitiveType(int kind)
{
    static constexpr D3DPRIMITIVETYPE Types[] = {D3DPT_POINTLIST,    D3DPT_LINELIST,     D3DPT_LINESTRIP,
                                                 D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN};
    // Zero is no Direct3D primitive type. Draw does not pass it on, as PrimitiveCount gives 0 for
    // the same kinds.
    if (kind < 0 || kind >= static_cast<int>(std::size(Types)))
        return static_cast<D3DPRIMITIVETYPE>(0);
    return Types[kind];
}

void TDxDynamicMeshData::SetFormat(int newVertexCapacity, int newIndexCapacity, const TVertexFormat* format,
                                   TShader* shader)
{
    char reason[96];
    // Tested before anything is released, so a refused format leaves the mesh with its former
    // buffers and layout.
    if (format && DxVertexDeclaration::Check(*format, reason, sizeof(reason)))
    {
        LOG_ERROR("TDxDynamicMeshData::SetFormat(): error: ", "dynamic mesh '%s': %s; the format is refused",
                  name.asChar(), reason);
        return;
    }
    // _Create makes only what is null, so the old objects must go or they would stay at their old
    // size.
    ReleaseBuffers();
    vertexCapacity = newVertexCapacity > 0 ? newVertexCapacity : 0;
    indexCapacity = newIndexCapacity > 0 ? newIndexCapacity : 0;
    vertexFormat = format ? *format : TVertexFormat::GetDefault();
    pShader = shader;
    // Lets a later lock request the load if the mesh is unloaded by then.
    reloadOnLock = true;
    _ClearWritten();
    // The load makes the buffers; a mesh loaded before makes them at once.
    if (state == StateUnloaded)
        Request();
    else
        _Create();
}

int TDxDynamicMeshData::OnResourceLoad()
{
    _Create();
    SetLoaded(TResource::Loaded, TResource::KeepPages);
    return 0;
}

int TDxDynamicMeshData::OnResourceUnload()
{
    ReleaseBuffers();
    return 0;
}

void TDxDynamicMeshData::OnDeviceLost()
{
    ReleaseBuffers();
}

void TDxDynamicMeshData::OnDeviceReset()
{
    // An unloaded mesh is left alone, as its next load makes the buffers.
    if (state != StateUnloaded)
        _Create();
}

bool TDxDynamicMeshData::_EnsureLoaded()
{
    // Without a device the load could only fail.
    if (state == StateUnloaded && reloadOnLock && manager->GetDevice())
        Request();
    // A load that has not completed gives false, and the lock that asked then returns null.
    return state == StateLoaded;
}

// Counts are in elements and positions in bytes, so both have to be cleared together.
void TDxDynamicMeshData::_ClearWritten()
{
    writtenVertices = 0;
    vertexPosition = 0;
    writtenIndices = 0;
    indexPosition = 0;
}

// Makes only the objects that are missing, so it can run on a mesh that still has some. The write
// positions start over first, as a new buffer holds nothing.
void TDxDynamicMeshData::_Create()
{
    _ClearWritten();
    IDirect3DDevice9* device = manager->GetDevice();
    DxVertexDeclaration::Build(vertexFormat, aDeclarationElement);
    if (!declaration && (!device || FAILED(device->CreateVertexDeclaration(aDeclarationElement, &declaration))))
        declaration = nullptr;
    if (!declaration)
        ABORT("TDxDynamicMeshData::_Create", "unable to create DirectX resource");
    // Default-pool buffers want room the managed resources may hold.
    device->EvictManagedResources();
    const UINT usage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    if (!vertexBuffer &&
        FAILED(device->CreateVertexBuffer(static_cast<UINT>(vertexCapacity) * static_cast<UINT>(vertexFormat.stride),
                                          usage, 0, D3DPOOL_DEFAULT, &vertexBuffer, nullptr)))
        vertexBuffer = nullptr;
    if (!vertexBuffer)
        ABORT("TDxDynamicMeshData::_Create", "unable to create DirectX resource");
    // A capacity of 0 means a mesh drawn without indices. Each index takes 2 bytes.
    if (indexCapacity != 0 && !indexBuffer &&
        FAILED(device->CreateIndexBuffer(static_cast<UINT>(indexCapacity) * 2, usage, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                         &indexBuffer, nullptr)))
        indexBuffer = nullptr;
    if (indexCapacity != 0 && !indexBuffer)
        ABORT("TDxDynamicMeshData::_Create", "unable to create DirectX resource");
}

void TDxDynamicMeshData::ReleaseBuffers()
{
    // Must come first, while the buffers that may be locked still exist.
    Unlock();
    ReleaseObject(declaration);
    ReleaseObject(vertexBuffer);
    ReleaseObject(indexBuffer);
}

void TDxDynamicMeshData::_UnlockVertices()
{
    if ((lockFlags & LockedVertices) && vertexBuffer)
        vertexBuffer->Unlock();
    // Cleared even when there is no buffer, so the flag cannot outlast it.
    lockFlags &= ~LockedVertices;
}

void TDxDynamicMeshData::_UnlockIndices()
{
    if ((lockFlags & LockedIndices) && indexBuffer)
        indexBuffer->Unlock();
    lockFlags &= ~LockedIndices;
}

// Gives room for n more vertices after those already written. With a stride of 24, locking 4 and
// then 6 covers bytes 0 to 95 and 96 to 239, and writtenVertices becomes 10. Null means nothing
// was locked and the counts did not move.
void* TDxDynamicMeshData::LockVertices(int n)
{
    if (n <= 0 || !_EnsureLoaded() || !vertexBuffer)
        return nullptr;
    // Ends the previous lock, so the pointer it returned must no longer be written through.
    _UnlockVertices();
    const UINT bytes = static_cast<UINT>(n) * static_cast<UINT>(vertexFormat.stride);
    void* data = nullptr;
    if (FAILED(vertexBuffer->Lock(static_cast<UINT>(vertexPosition), bytes, &data, LockFlags)) || !data)
    {
        // A failed lock drops the declaration and both buffers; later locks return null until they
        // are created again.
        ReleaseBuffers();
        return nullptr;
    }
    writtenVertices += n;
    vertexPosition += static_cast<int32_t>(bytes);
    lockFlags |= LockedVertices;
    return data;
}

// Works as LockVertices does, with its own position and 2 bytes per index. It also returns null
// for a mesh whose index capacity is 0.
void* TDxDynamicMeshData::LockIndices(int n)
{
    if (n <= 0 || !_EnsureLoaded() || !indexBuffer)
        return nullptr;
    _UnlockIndices();
    const UINT bytes = static_cast<UINT>(n) * 2;
    void* data = nullptr;
    if (FAILED(indexBuffer->Lock(static_cast<UINT>(indexPosition), bytes, &data, LockFlags)) || !data)
    {
        ReleaseBuffers();
        return nullptr;
    }
    writtenIndices += n;
    indexPosition += static_cast<int32_t>(bytes);
    lockFlags |= LockedIndices;
    return data;
}

void TDxDynamicMeshData::Unlock()
{
    _UnlockVertices();
    _UnlockIndices();
}

void TDxDynamicMeshData::Reset()
{
    Unlock();
    _ClearWritten();
}

void TDxDynamicMeshData::Draw(int vertexCount, int indexCount, int reset)
{
    if (state != StateLoaded || !vertexBuffer)
        return;
    // A count of 0 stands for everything written since the last reset.
    const int vertices = vertexCount != 0 ? vertexCount : writtenVertices;
    const int indices = indexCount != 0 ? indexCount : writtenIndices;
    if (vertices <= 0)
        return;
    // Direct3D needs a buffer unlocked before it is drawn from.
    Unlock();
    // The tests run in order: the shader is requested before it begins, and End is reached only
    // after Begin returned 0.
    if (pShader && pShader->Request() == 0 && pShader->Begin(nullptr, &vertexFormat, pMaterial) == 0)
    {
        TDxEffectStateFilter* filter = manager->GetFilter();
        filter->SetVertexDeclaration(declaration);
        filter->SetStreamSource(0, vertexBuffer, 0, static_cast<UINT>(vertexFormat.stride));
        IDirect3DDevice9* device = manager->GetDevice();
        const D3DPRIMITIVETYPE type = PrimitiveType(primitiveKind);
        if (indices > 0 && indexBuffer)
        {
            manager->CountBatch(vertices, writtenIndices);
            filter->SetIndices(indexBuffer);
            const int primitives = PrimitiveCount(primitiveKind, indices);
            // Two indices in a triangle list, for example, make no primitive, so no draw call is
            // issued.
            if (primitives > 0)
                device->DrawIndexedPrimitive(type, 0, 0, static_cast<UINT>(vertices), 0,
                                             static_cast<UINT>(primitives));
        }
        else
        {
            manager->CountBatch(vertices, vertices / 3);
            const int primitives = PrimitiveCount(primitiveKind, vertices);
            if (primitives > 0)
                device->DrawPrimitive(type, 0, static_cast<UINT>(primitives));
        }
        pShader->End();
    }
    // Also done when the shader did not begin, so undrawn vertices do not pile up. The early
    // returns above leave the positions as they are.
    if (reset)
        _ClearWritten();
}
