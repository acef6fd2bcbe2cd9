/*
 * Splits one resource into two owned copies, the sky vertices and the template table behind them,
 * and hands out templates after a bounds check. The vertexCount field fixes where the table starts
 * and the resource size how long it is. Loading, unloading and destruction share one release
 * routine, so the pool holds either a complete load or nothing. Template pointers given out are
 * valid until the pool frees or reloads.
 */
#include "qgame/atmosphere/TAtmosphereVertexPool.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/TSystemLog.h"
#include "core/system/TrackedMemory.h"

#include <cstring>

namespace {

constexpr const char* VertexPoolLoadError = "TAtmosphereVertexPool::OnResourceLoad(): error: ";

// A copy of bytes of the resource from offset on; a mapped read hands out a
// buffer the next read reuses.
void* CopyData(TAtmosphereVertexPool* pool, int64_t offset, int64_t bytes)
{
    // The caller owns the copy and must release it with TrackedFree.
    const uint8_t* data = pool->ReadData(static_cast<int32_t>(offset), static_cast<int32_t>(bytes));
    if (!data)
        return nullptr;
    void* copy = TrackedMalloc(static_cast<size_t>(bytes));
    memcpy(copy, data, static_cast<size_t>(bytes));
    return copy;
}

} // namespace

TClassDescription& TAtmosphereVertexPool::GetDescription()
{
    static const TAtmosphereVertexPool prototype;
    static TClassDescription description("TAtmosphereVertexPool", TypeId, sizeof(TAtmosphereVertexPool), &prototype,
                                         1, {TResource::DependenciesField(), TResource::DependentsField()},
                                         TResource::ImageRules());
    return description;
}

// The buffers are deliberately not copied: the new pool starts without data, so two pools do not
// free the same memory.
TAtmosphereVertexPool::TAtmosphereVertexPool(const TAtmosphereVertexPool& other)
    : TResource(other), vertexCount(other.vertexCount), reserved(other.reserved)
{
}

TAtmosphereVertexPool::~TAtmosphereVertexPool()
{
    _Free();
}

void TAtmosphereVertexPool::_Free()
{
    if (pVertices)
        TrackedFree(pVertices);
    if (pTemplates)
        TrackedFree(pTemplates);
    // Nulling the pointers makes a second call harmless, as when an unload is followed by the
    // destructor.
    __ResetRuntime();
}

int TAtmosphereVertexPool::OnResourceLoad()
{
    _Free();
    // Computed in 64 bits: 100,000,000 vertices need 2,800,000,000 bytes, which would overflow a
    // 32-bit int and could slip past the size check.
    const int64_t vertexBytes = static_cast<int64_t>(vertexCount) * static_cast<int64_t>(sizeof(TSkyVertex));
    if (vertexCount < 0 || vertexBytes > static_cast<int64_t>(size))
    {
        LOG_ERROR(VertexPoolLoadError, "'%s': %d vertices of 28 bytes, the resource holds %u bytes", name.asChar(),
                  static_cast<int>(vertexCount), static_cast<unsigned>(size));
        SetLoaded(TResource::NotLoaded, TResource::KeepPages);
        return 1;
    }
    // Whole entries only: 300 bytes with 10 vertices leave 20 bytes, which make 2 templates, and
    // the last 4 bytes are ignored.
    const int64_t tableCount = (static_cast<int64_t>(size) - vertexBytes) / static_cast<int64_t>(sizeof(TSkyElementTemplate));
    if (vertexBytes > 0)
    {
        pVertices = static_cast<TSkyVertex*>(CopyData(this, 0, vertexBytes));
        if (!pVertices)
        {
            SetLoaded(TResource::NotLoaded, TResource::KeepPages);
            return 1;
        }
    }
    if (tableCount > 0)
    {
        pTemplates = static_cast<TSkyElementTemplate*>(
            CopyData(this, vertexBytes, tableCount * static_cast<int64_t>(sizeof(TSkyElementTemplate))));
        if (!pTemplates)
        {
            // The vertices are already copied at this point, so they are released before the load
            // is reported as failed.
            _Free();
            SetLoaded(TResource::NotLoaded, TResource::KeepPages);
            return 1;
        }
        templateCount = static_cast<int32_t>(tableCount);
    }
    SetLoaded(TResource::Loaded, TResource::KeepPages);
    return 0;
}

int TAtmosphereVertexPool::OnResourceUnload()
{
    _Free();
    return 0;
}

const TSkyElementTemplate* TAtmosphereVertexPool::GetTemplate(int index, int maxVertices) const
{
    if (!pVertices || !pTemplates || index < 0 || index >= templateCount)
        return nullptr;
    const TSkyElementTemplate* found = &pTemplates[index];
    // Widened so that first + count cannot overflow. In a pool of 100 vertices, a template with
    // first 90 and count 12 ends at 102 and is refused; a count of 0 passes, so callers must
    // handle it.
    const int64_t first = found->firstVertex;
    const int64_t count = found->vertexCount;
    if (first < 0 || count < 0 || count > maxVertices || first + count > vertexCount)
        return nullptr;
    return found;
}
