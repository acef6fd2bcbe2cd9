/*
 * Stores decal vertices for drawing, either read once from a resource or written continuously by
 * track decals. A static pool takes a private copy of its bytes on load and gives it back on
 * unload, on reload or in the destructor; its draw count is kept apart from the stored vertex
 * count, which may be too large. A dynamic pool allocates its whole buffer up front, and Write
 * then moves through it in a ring while the valid count tells the renderer how much to draw.
 */
#include "engine/render/decals/TDecalPool.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/TSystemLog.h"
#include "core/system/TrackedMemory.h"
#include "engine/system/nodes/TNode.h"

#include <cstddef>
#include <cstring>

TClassDescription& TStaticDecalPool::GetDescription()
{
    using F = TFieldDescription;
    static const TStaticDecalPool prototype;
    static TClassDescription description(
        "TStaticDecalPool", TypeId, sizeof(TStaticDecalPool), &prototype, 1,
        {
            TResource::DependenciesField(),
            TResource::DependentsField(),
            F(F::Pointer, "TStaticDecalPool::pNode", offsetof(TStaticDecalPool, pNode), TNode::TypeId),
            F(F::Pointer, "TStaticDecalPool::pDecalData", offsetof(TStaticDecalPool, pDecalData),
              TDecalData::TypeId),
        },
        TResource::ImageRules());
    return description;
}

// The copy starts with null vertices and a draw count of 0, so two pools do not free the same
// block. It has to be loaded itself before it draws.
TStaticDecalPool::TStaticDecalPool(const TStaticDecalPool& other)
    : TResource(other), pNode(other.pNode), pDecalData(other.pDecalData), vertexCount(other.vertexCount)
{
}

TStaticDecalPool::~TStaticDecalPool()
{
    if (pVertices)
        TrackedFree(pVertices);
}

int TStaticDecalPool::OnResourceLoad()
{
    if (pVertices)
    {
        TrackedFree(pVertices);
        pVertices = nullptr;
    }
    drawCount = vertexCount < 0 ? 0 : vertexCount;
    // With 64 bytes to a vertex, a resource of 6,400 bytes holds 100; a stored count of 120 is
    // logged and cut to 100, a negative one becomes 0.
    const int32_t fitting = static_cast<int32_t>(size / sizeof(TDecalVertex));
    if (drawCount > fitting)
    {
        LOG_ERROR("TStaticDecalPool::OnResourceLoad(): error: ", "'%s': %d vertices, the resource holds %d",
                  name.asChar(), vertexCount, fitting);
        drawCount = fitting;
    }
    if (drawCount > 0)
    {
        const int32_t bytes = drawCount * static_cast<int32_t>(sizeof(TDecalVertex));
        const uint8_t* data = ReadData(0, bytes);
        // A failed read leaves the pool empty and marked as not loaded, and returns 1.
        if (!data)
        {
            drawCount = 0;
            SetLoaded(TResource::NotLoaded, TResource::KeepPages);
            return 1;
        }
        // A mapped read hands out a buffer the next read reuses: keep a copy.
        pVertices = static_cast<TDecalVertex*>(TrackedMalloc(static_cast<size_t>(bytes)));
        memcpy(pVertices, data, static_cast<size_t>(bytes));
    }
    SetLoaded(TResource::Loaded, TResource::KeepPages);
    return 0;
}

int TStaticDecalPool::OnResourceUnload()
{
    if (pVertices)
        TrackedFree(pVertices);
    pVertices = nullptr;
    drawCount = 0;
    return 0;
}

TDecalPool::TDecalPool(TNode* node, TDecalData* data) : pKeyNode(node), pDecalData(data)
{
    buffer._Resize(Capacity * static_cast<int>(sizeof(TDecalVertex)));
    buffer.SetCount(Capacity * static_cast<int>(sizeof(TDecalVertex)));
}

void TDecalPool::Write(const TDecalVertex* vertices, int n)
{
    if (n <= 0)
        return;
    if (n > capacity)
        n = capacity;
    // With the position at 15,900, a stamp of 120 would end at 16,020, so it goes to 0 and the
    // position becomes 120. The valid count stays 15,900: the older vertices behind the new ones
    // are still drawn until later stamps overwrite them. Track decals write whole triangles, so an
    // overwrite replaces whole triangles too.
    if (writePosition + n > capacity)
        writePosition = 0;
    memcpy(buffer.Data() + static_cast<size_t>(writePosition) * sizeof(TDecalVertex), vertices,
           static_cast<size_t>(n) * sizeof(TDecalVertex));
    lastWritten = n;
    writePosition += n;
    if (writePosition > validCount)
        validCount = writePosition;
}

void TDecalPool::Clear()
{
    writePosition = 0;
    validCount = 0;
    lastWritten = 0;
}
