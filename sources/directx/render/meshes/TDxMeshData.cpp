/*
 * Loads, fills and draws static meshes held in one vertex and one index buffer. OnResourceLoad
 * checks the record, creates the device objects, locks both buffers and queues a read into each;
 * OnResourceData then unlocks each part as it arrives and sets the mesh loaded after the second.
 * Code that makes its own geometry sets format and counts first, then fills the buffers through
 * the lock methods. Draw and DrawWithShader first offer the mesh to its instancing and otherwise
 * bind the streams and draw surface by surface. Every way out goes through _Release, which may run
 * repeatedly.
 */
#include "directx/render/meshes/TDxMeshData.h"

#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "directx/render/device/DxState.h"
#include "directx/render/materials/TDxEffectStateFilter.h"
#include "directx/render/meshes/TDxMeshDataInstancing.h"
#include "directx/render/meshes/TDxMeshManager.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/materials/TShader.h"
#include "engine/system/resources/TRepository.h"
#include "engine/system/resources/TResourceManager.h"

#include <algorithm>
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <utility>

namespace
{

// Takes the pointer by reference and nulls it, so releasing the same member twice does nothing the
// second time.
template <class T> void ReleaseObject(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

} // namespace

TDxMeshData::TDxMeshData(const TDxMeshData& other) : TMeshData(other)
{
    // Declaration, buffers, lock pointers and counted bytes are left at their null and zero
    // defaults; sharing them would make both destructors release the same objects.
    _CopyFields(other);
    // A copy starts unloaded and unlinked: the original keeps its place in
    // the resource list and in its dependencies' links.
    repository = nullptr;
    holdCount = 0;
    loadedDependencyCount = 0;
    listIndex = NotListed;
    state = StateUnloaded;
    dependencies.Clear();
    dependents.Clear();
}

// The base is copied, since other is an lvalue here, while the device side is swapped with this
// record's fresh nulls. The source is left with nothing to release or uncount, so its destructor
// has no effect on the buffers. With 3200 counted vertex bytes, this record takes the 3200 and the
// source later subtracts 0.
TDxMeshData::TDxMeshData(TDxMeshData&& other) noexcept : TMeshData(other)
{
    _CopyFields(other);
    std::swap(declaration, other.declaration);
    std::swap(vertexBuffer, other.vertexBuffer);
    std::swap(indexBuffer, other.indexBuffer);
    // The lock pointers must travel with their buffers: the mapped memory belongs to the buffer,
    // and only the record holding both can unlock it.
    std::swap(lockedVertices, other.lockedVertices);
    std::swap(lockedIndices, other.lockedIndices);
    std::swap(countedVertexBytes, other.countedVertexBytes);
    std::swap(countedIndexBytes, other.countedIndexBytes);
    finishedReads = other.finishedReads;
}

void TDxMeshData::_CopyFields(const TDxMeshData& other)
{
    manager = other.manager;
    vertexFormat = other.vertexFormat;
    vertexCount = other.vertexCount;
    indexCount = other.indexCount;
    surfaceCount = other.surfaceCount;
    for (int i = 0; i < MaxSurfaces; ++i)
        aSurface[i] = other.aSurface[i];
    pInstancing = other.pInstancing;
    // Runs to MaxElements inclusive, because the array has one more place for the end marker.
    for (int i = 0; i <= TVertexFormat::MaxElements; ++i)
        aDeclarationElement[i] = other.aDeclarationElement[i];
}

TDxMeshData::~TDxMeshData()
{
    _Release();
}

// Describes the record's pointer fields by their offsets. The material pointers are listed one by
// one, so a change of MaxSurfaces needs the same change in this list.
TClassDescription& TDxMeshData::GetDescription()
{
    using F = TFieldDescription;
    // Defined ahead of the description that keeps its address, so it is constructed first and
    // destroyed last.
    static const TDxMeshData prototype;
    static TClassDescription description(
        "TMeshData", TypeId, sizeof(TDxMeshData), &prototype, 1,
        {
            TResource::DependenciesField(),
            TResource::DependentsField(),
            F(F::Pointer, "TMeshData::pInstancing", offsetof(TDxMeshData, pInstancing), TMeshDataInstancing::TypeId),
            F(F::Pointer, "TMeshSurface::pMaterial 0", offsetof(TDxMeshData, aSurface[0].pMaterial), TMaterial::TypeId),
            F(F::Pointer, "TMeshSurface::pMaterial 1", offsetof(TDxMeshData, aSurface[1].pMaterial), TMaterial::TypeId),
            F(F::Pointer, "TMeshSurface::pMaterial 2", offsetof(TDxMeshData, aSurface[2].pMaterial), TMaterial::TypeId),
            F(F::Pointer, "TMeshSurface::pMaterial 3", offsetof(TDxMeshData, aSurface[3].pMaterial), TMaterial::TypeId),
            F(F::Pointer, "TMeshSurface::pMaterial 4", offsetof(TDxMeshData, aSurface[4].pMaterial), TMaterial::TypeId),
            F(F::Pointer, "TMeshSurface::pMaterial 5", offsetof(TDxMeshData, aSurface[5].pMaterial), TMaterial::TypeId),
            F(F::Pointer, "TMeshSurface::pMaterial 6", offsetof(TDxMeshData, aSurface[6].pMaterial), TMaterial::TypeId),
            F(F::Pointer, "TMeshSurface::pMaterial 7", offsetof(TDxMeshData, aSurface[7].pMaterial), TMaterial::TypeId),
            F(F::Pointer, "TMeshSurface::pMaterial 8", offsetof(TDxMeshData, aSurface[8].pMaterial), TMaterial::TypeId),
            F(F::Pointer, "TMeshSurface::pMaterial 9", offsetof(TDxMeshData, aSurface[9].pMaterial), TMaterial::TypeId),
            F(F::Pointer, "TMeshSurface::pMaterial 10", offsetof(TDxMeshData, aSurface[10].pMaterial),
              TMaterial::TypeId),
            F(F::Pointer, "TMeshSurface::pMaterial 11", offsetof(TDxMeshData, aSurface[11].pMaterial),
              TMaterial::TypeId),
            F(F::Pointer, "TMeshSurface::pMaterial 12", offsetof(TDxMeshData, aSurface[12].pMaterial),
              TMaterial::TypeId),
            F(F::Pointer, "TMeshSurface::pMaterial 13", offsetof(TDxMeshData, aSurface[13].pMaterial),
              TMaterial::TypeId),
            F(F::Pointer, "TMeshSurface::pMaterial 14", offsetof(TDxMeshData, aSurface[14].pMaterial),
              TMaterial::TypeId),
            F(F::Pointer, "TMeshSurface::pMaterial 15", offsetof(TDxMeshData, aSurface[15].pMaterial),
              TMaterial::TypeId),
        },
        TResource::ImageRules());
    return description;
}

// Nulls the device pointers without releasing them, so it must not be called on a record that owns
// live objects. The byte counts are zeroed too; otherwise the next _Release would subtract bytes
// this run never added.
void TDxMeshData::Adopt(TDxMeshManager* owner)
{
    manager = owner;
    declaration = nullptr;
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
    lockedVertices = nullptr;
    lockedIndices = nullptr;
    finishedReads = 0;
    countedVertexBytes = 0;
    countedIndexBytes = 0;
    // The elements are made from the format, never taken from an image; a
    // format that cannot be drawn fails the load.
    char reason[96];
    const D3DVERTEXELEMENT9 end = D3DDECL_END();
    // With the end marker in first place the list is terminated even when Check refuses the format
    // and Build is skipped. _CheckSizes runs the same check at load and reports the reason.
    aDeclarationElement[0] = end;
    if (!DxVertexDeclaration::Check(vertexFormat, reason, sizeof(reason)))
        DxVertexDeclaration::Build(vertexFormat, aDeclarationElement);
}

// Checks before it assigns, so a refused format leaves the old format and elements in place. A
// declaration or buffer that already exists is kept, since _Create only makes what is missing; set
// the format before the first load or lock.
void TDxMeshData::SetVertexFormat(const TVertexFormat* format)
{
    char reason[96];
    if (DxVertexDeclaration::Check(*format, reason, sizeof(reason)))
    {
        LOG_ERROR("TDxMeshData::SetVertexFormat(): error: ", "mesh data '%s': %s; the format is refused",
                  name.asChar(), reason);
        return;
    }
    vertexFormat = *format;
    DxVertexDeclaration::Build(vertexFormat, aDeclarationElement);
}

void TDxMeshData::SetGeometry(int32_t vertices, int32_t indices, const TMeshSurface* surfaces, int32_t count)
{
    // Tested before anything is written: a count of 17 would run past aSurface. Zero is allowed
    // and gives a mesh that draws nothing. Entries past the count keep their old values.
    if (count < 0 || count > MaxSurfaces)
        ABORT("TDxMeshData::SetGeometry", "count too big");
    vertexCount = vertices;
    indexCount = indices;
    surfaceCount = count;
    for (int i = 0; i < count; ++i)
        aSurface[i] = surfaces[i];
}

// Makes only what is missing, so the lock methods can call it each time. Format and counts must be
// set by then, as they give the sizes: 100 vertices of 32 bytes make a 3200-byte buffer and 300
// indices one of 600.
void TDxMeshData::_Create()
{
    IDirect3DDevice9* device = manager->GetDevice();
    if (!declaration)
        device->CreateVertexDeclaration(aDeclarationElement, &declaration);
    const D3DPOOL pool = g_Dx.resourcePool;
    const uint32_t vertexBytes = static_cast<uint32_t>(vertexCount) * static_cast<uint32_t>(vertexFormat.stride);
    const uint32_t indexBytes = static_cast<uint32_t>(indexCount) * 2;
    if (!vertexBuffer && SUCCEEDED(device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, 0, pool,
                                                              &vertexBuffer, nullptr)) && vertexBuffer)
    {
        // Recorded only once the buffer exists, so _Release takes back exactly what was added.
        countedVertexBytes = vertexBytes;
        g_Dx.memory.vertexBuffers += vertexBytes;
    }
    if (!indexBuffer && SUCCEEDED(device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, pool,
                                                            &indexBuffer, nullptr)) && indexBuffer)
    {
        countedIndexBytes = indexBytes;
        g_Dx.memory.indexBuffers += indexBytes;
    }
    if (!declaration || !vertexBuffer || !indexBuffer)
        ABORT("TDxMeshData::_Create", "unable to create DirectX resource");
}

// Unlocks come first, because they need the buffer pointers that the releases set to null.
void TDxMeshData::_Release()
{
    UnlockVertices();
    UnlockIndices();
    ReleaseObject(declaration);
    ReleaseObject(vertexBuffer);
    ReleaseObject(indexBuffer);
    // The totals are unsigned; taking the smaller value stops them at zero instead of wrapping
    // round to a huge number.
    g_Dx.memory.vertexBuffers -= std::min(g_Dx.memory.vertexBuffers, countedVertexBytes);
    g_Dx.memory.indexBuffers -= std::min(g_Dx.memory.indexBuffers, countedIndexBytes);
    // Zeroed so that a second call, such as the destructor's after an unload, subtracts nothing.
    countedVertexBytes = 0;
    countedIndexBytes = 0;
}

// The text is written into the caller's buffer, which must live as long as the returned pointer is
// used. The order of the tests matters: counts and stride are known to be positive before they are
// cast to unsigned and multiplied.
const char* TDxMeshData::_CheckSizes(char* reason, size_t room) const
{
    if (DxVertexDeclaration::Check(vertexFormat, reason, room))
        return reason;
    if (vertexCount <= 0 || indexCount <= 0 || vertexFormat.stride <= 0)
    {
        snprintf(reason, room, "%d vertices of %d bytes and %d indices", vertexCount, vertexFormat.stride, indexCount);
        return reason;
    }
    // Worked out in 64 bits, since 134217728 vertices of 32 bytes would wrap to 0 in 32 bits and
    // pass. 100 vertices of 32 bytes with 300 indices need 3800 bytes, and a resource of exactly
    // 3800 is enough.
    const uint64_t needed =
        static_cast<uint64_t>(vertexCount) * static_cast<uint64_t>(vertexFormat.stride) + 2ull * indexCount;
    if (needed > size)
    {
        snprintf(reason, room, "%" PRIu64 " bytes of vertices and indices, %u in the resource", needed, size);
        return reason;
    }
    if (surfaceCount < 0 || surfaceCount > MaxSurfaces)
    {
        snprintf(reason, room, "%d surfaces", surfaceCount);
        return reason;
    }
    for (int i = 0; i < surfaceCount; ++i)
    {
        const TMeshSurface& surface = aSurface[i];
        // One past the last index of the triangle list: start 30 with 10 triangles gives 60, which
        // fits an index count of 60.
        const int64_t end = static_cast<int64_t>(surface.startIndex) + 3ll * surface.primitiveCount;
        // One past the last vertex. The lowest vertex is counted from the base vertex, so both are
        // added: base 50, minimum 10 and 40 vertices reach 100.
        const int64_t lastVertex =
            static_cast<int64_t>(surface.baseVertexIndex) + surface.minVertexIndex + surface.vertexCount;
        if (surface.startIndex < 0 || surface.primitiveCount < 0 || end > indexCount || surface.vertexCount < 0 ||
            surface.minVertexIndex < 0 || surface.baseVertexIndex < 0 || lastVertex > vertexCount)
        {
            snprintf(reason, room, "surface %d lies outside the %d vertices and %d indices", i, vertexCount,
                     indexCount);
            return reason;
        }
    }
    return nullptr;
}

// Returns the position in the index buffer, not the index value found there. It reads within the
// ranges that _CheckSizes has accepted and skips indices that belong to no surface. With 100
// vertices and base vertex 50, index 49 reaches vertex 99 and passes, while index 50 reaches 100
// and is stray.
int64_t TDxMeshData::_FindStrayIndex(const uint16_t* indices) const
{
    // Each surface's indices, moved by its base vertex, stay inside the
    // vertices.
    for (int s = 0; s < surfaceCount; ++s)
    {
        const TMeshSurface& surface = aSurface[s];
        const int64_t end = static_cast<int64_t>(surface.startIndex) + 3ll * surface.primitiveCount;
        for (int64_t i = surface.startIndex; i < end; ++i)
            if (static_cast<int64_t>(indices[i]) + surface.baseVertexIndex >= vertexCount)
                return i;
    }
    return -1;
}

// Ends a load that cannot go on: device objects are dropped before the state is set, and the
// caller then returns 1.
void TDxMeshData::_Fail(const char* reason)
{
    LOG_ERROR("TDxMeshData::OnResourceLoad(): error: ", "mesh data '%s': %s", name.asChar(), reason);
    _Release();
    SetLoaded(TResource::NotLoaded, TResource::KeepPages);
}

// Returns 0 once both reads are queued, which does not yet mean loaded; that is set in
// OnResourceData. Faults in the data end in _Fail and a return of 1, while a buffer that cannot be
// created or locked is fatal.
int TDxMeshData::OnResourceLoad()
{
    // An earlier load leaves this at 2. Without the reset the next load would count 3 and 4, miss
    // the test for 2 and never be set loaded.
    finishedReads = 0;
    char reason[160];
    if (_CheckSizes(reason, sizeof(reason)))
    {
        _Fail(reason);
        return 1;
    }
    // Both reads must be queued or neither: a read left queued alone would
    // write into a released buffer.
    TRepository* source = g_ResourceManager ? g_ResourceManager->FindRepository(repositoryId) : nullptr;
    // Vertices and indices lie back to back from the resource's offset, so one range check covers
    // both reads.
    const int64_t byteCount = static_cast<int64_t>(vertexCount) * vertexFormat.stride + 2ll * indexCount;
    if (!source || !source->Contains(offset, byteCount))
    {
        snprintf(reason, sizeof(reason), "repository 0x%04x does not hold bytes %u to %" PRId64, repositoryId, offset,
                 static_cast<int64_t>(offset) + byteCount);
        _Fail(reason);
        return 1;
    }
    // The format comes with the data: one the device takes no declaration of
    // fails the load rather than the program.
    IDirect3DDevice9* device = manager->GetDevice();
    // Made here ahead of _Create, which would treat a missing declaration as fatal; it finds this
    // one and makes only the buffers.
    if (!declaration &&
        (!device || FAILED(device->CreateVertexDeclaration(aDeclarationElement, &declaration)) || !declaration))
    {
        declaration = nullptr;
        _Fail("its vertex format makes no vertex declaration");
        return 1;
    }
    _Create();
    // Zero offset and size lock the whole buffer. It stays locked after this method returns,
    // because the read writes straight into the mapped memory.
    if (FAILED(vertexBuffer->Lock(0, 0, &lockedVertices, 0)) || !lockedVertices)
        ABORT("TDxMeshData::OnResourceLoad", "unable to lock DirectX resource");
    const int32_t vertexBytes = vertexCount * vertexFormat.stride;
    // The part number is how OnResourceData tells the two reads apart.
    if (ReadAsync(lockedVertices, 0, vertexBytes, PartVertices, ReadQueued) != 0)
    {
        _Fail("the vertices cannot be read");
        return 1;
    }
    if (FAILED(indexBuffer->Lock(0, 0, &lockedIndices, 0)) || !lockedIndices)
        ABORT("TDxMeshData::OnResourceLoad", "unable to lock DirectX resource");
    // The indices start right after the vertices: at byte 3200 of the resource for 100 vertices of
    // 32 bytes.
    if (ReadAsync(lockedIndices, vertexBytes, indexCount * 2, PartIndices, ReadQueued) != 0)
    {
        _Fail("the indices cannot be read");
        return 1;
    }
    return 0;
}

// Handles one finished read. The parts may arrive in either order, since only their number is
// counted; an unknown part returns 1 and is not counted.
int TDxMeshData::OnResourceData(int32_t user, int32_t /*reserved*/)
{
    if (user == PartVertices)
        UnlockVertices();
    else if (user == PartIndices)
    {
        // Checked while the buffer is still locked, as the pointer is no longer valid after the
        // unlock.
        const int64_t stray = lockedIndices ? _FindStrayIndex(static_cast<const uint16_t*>(lockedIndices)) : -1;
        if (stray >= 0)
        {
            char reason[160];
            snprintf(reason, sizeof(reason), "index %" PRId64 " lies outside the %d vertices", stray, vertexCount);
            LOG_ERROR("TDxMeshData::OnResourceData(): error: ", "mesh data '%s': %s", name.asChar(), reason);
            Release();
            return 1;
        }
        UnlockIndices();
    }
    else
        return 1;
    // Reached only by a part that was accepted, so a stray index keeps the mesh from being set
    // loaded here.
    if (++finishedReads == 2)
        SetLoaded(TResource::Loaded, TResource::KeepPages);
    return 0;
}

int TDxMeshData::OnResourceUnload()
{
    // Format, counts and surfaces stay, so the next load can size its buffers from them.
    _Release();
    return 0;
}

// Creates the buffers if needed, so a mesh can be filled without a resource read. Answers null
// when the lock fails. The state is left alone; LockIndices is the one that sets it.
void* TDxMeshData::LockVertices()
{
    _Create();
    // Ends a lock still held, so that one UnlockVertices is enough afterwards.
    UnlockVertices();
    if (FAILED(vertexBuffer->Lock(0, 0, &lockedVertices, 0)))
        lockedVertices = nullptr;
    return lockedVertices;
}

void TDxMeshData::UnlockVertices()
{
    // Does nothing without a lock, so callers need not keep track of whether one is held.
    if (lockedVertices && vertexBuffer)
        vertexBuffer->Unlock();
    lockedVertices = nullptr;
}

void* TDxMeshData::LockIndices()
{
    _Create();
    // A mesh filled by hand gets no OnResourceData calls, so it is set loaded here, before its
    // indices have been written.
    if (state != StateLoaded)
        SetLoaded(TResource::Loaded, TResource::KeepPages);
    UnlockIndices();
    if (FAILED(indexBuffer->Lock(0, 0, &lockedIndices, 0)))
        lockedIndices = nullptr;
    return lockedIndices;
}

void TDxMeshData::UnlockIndices()
{
    if (lockedIndices && indexBuffer)
        indexBuffer->Unlock();
    lockedIndices = nullptr;
}

// From here on Draw and DrawWithShader offer each call that has a world matrix to the instancing
// first. The fields are passed as an untyped pointer, so the caller must really give a
// TMeshInstancingFields.
TMeshDataInstancing* TDxMeshData::CreateInstancing(int maxCount, const void* fields)
{
    const TMeshInstancingFields defaults;
    pInstancing = manager->CreateInstancing(this, maxCount,
                                            fields ? *static_cast<const TMeshInstancingFields*>(fields) : defaults);
    return pInstancing;
}

// Needs the device objects to exist, so the draw methods call it only after Request has returned
// 0.
void TDxMeshData::BindStreams()
{
    TDxEffectStateFilter* filter = manager->GetFilter();
    filter->SetVertexDeclaration(declaration);
    filter->SetStreamSource(0, vertexBuffer, 0, static_cast<UINT>(vertexFormat.stride));
    filter->SetIndices(indexBuffer);
}

// AddInstance answers 0 for success. Without instancing or without a world matrix nothing is
// queued, and the caller goes on to draw the surfaces directly.
bool TDxMeshData::_AddInstance(const TMatrix* world, TShader* shader, const float* color)
{
    return pInstancing && world && pInstancing->AddInstance(world, shader, color) == 0;
}

void TDxMeshData::_SetStreams(const TMatrix* world)
{
    BindStreams();
    // A null world leaves the matrix of an earlier draw in the manager.
    if (world)
        manager->currentObjectMatrix = *world;
}

// Expects the streams to be bound and a material or shader begun. The type is a triangle list, so
// primitiveCount is the number of triangles and three times as many indices are read from
// startIndex.
void TDxMeshData::_DrawSurface(const TMeshSurface& surface)
{
    manager->CountBatch(surface.vertexCount, surface.primitiveCount);
    manager->GetDevice()->DrawIndexedPrimitive(
        D3DPT_TRIANGLELIST, surface.baseVertexIndex, static_cast<UINT>(surface.minVertexIndex),
        static_cast<UINT>(surface.vertexCount), static_cast<UINT>(surface.startIndex),
        static_cast<UINT>(surface.primitiveCount));
}

// A nonzero Request means the mesh cannot be drawn now, and the call is dropped without an error.
void TDxMeshData::Draw(const TMatrix* world, TRenderObject* object)
{
    if (Request() != 0)
        return;
    static const float White[4] = {1, 1, 1, 1};
    // An instance stands for the whole mesh, so it is queued once under the first surface's
    // shader; a mesh with no surface or no first material passes null.
    TMaterial* first = surfaceCount > 0 ? aSurface[0].pMaterial : nullptr;
    if (_AddInstance(world, first ? first->pShader : nullptr, White))
        return;
    _SetStreams(world);
    for (int i = 0; i < surfaceCount; ++i)
    {
        TMaterial* material = aSurface[i].pMaterial;
        if (!material)
            continue;
        // A failed Begin skips just this surface, and End is called only for one that succeeded.
        if (material->Begin(object, &vertexFormat) != 0)
            continue;
        _DrawSurface(aSurface[i]);
        material->End();
    }
}

void TDxMeshData::DrawWithShader(const TMatrix* world, TShader* shader, TRenderObject* object)
{
    // The mesh is requested first, even when the shader is null; the null test then has to come
    // before the shader's own Request.
    if (Request() != 0 || !shader || shader->Request() != 0)
        return;
    // Before any record has been drawn, instances take white.
    static const float White[4] = {1, 1, 1, 1};
    // Uses the colour of the record last flushed by the manager, where Draw always passes white.
    if (_AddInstance(world, shader, manager->lastFlushed ? manager->lastFlushed->fields.color : White))
        return;
    _SetStreams(world);
    for (int i = 0; i < surfaceCount; ++i)
    {
        const TMeshSurface& surface = aSurface[i];
        // Empty surfaces are passed over before the shader is begun. Unlike in Draw, a surface
        // without a material is still drawn, and the shader is given the null.
        if (surface.vertexCount == 0 || surface.primitiveCount == 0)
            continue;
        if (shader->Begin(object, &vertexFormat, surface.pMaterial) != 0)
            continue;
        _DrawSurface(surface);
        shader->End();
    }
}
