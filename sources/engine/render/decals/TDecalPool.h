#pragma once
// Decal pools: ready-made decal vertices of one surface node and one decal
// data.
//
// TStaticDecalPool (class type 94, a resource of kind 18) comes with the
// level: its vertices are the resource's bytes, present while it is loaded.
// TDecalPool is one dynamic pool of the decal manager: a ring buffer of
// 16,000 vertices that the track decals stamp into; a stamp that does not fit
// behind the write position starts again at 0, and the valid count keeps the
// highest write position reached.

#include "core/system/templates/DArray.h"
#include "engine/render/decals/TDecal.h"
#include "engine/system/nodes/TNodeObject.h"
#include "engine/system/resources/TResource.h"

#include <cstdint>

class TClassDescription;
class TNode;

class TStaticDecalPool : public TResource
{
public:
    static constexpr uint16_t TypeId = 94;

    TStaticDecalPool() { kind = KindDecal; }
    TStaticDecalPool(const TStaticDecalPool& other);
    ~TStaticDecalPool() override;

    // Copies the vertices out of the repository: at most the resource's size
    // over 64 of them (a larger count is logged).
    int OnResourceLoad() override;
    int OnResourceUnload() override;

    // Forgets the vertex copy an image's record names.
    void __ResetRuntime()
    {
        pVertices = nullptr;
        drawCount = 0;
    }

    // The vertices to draw: the count clamped to what was read.
    int GetDrawCount() const { return pVertices ? drawCount : 0; }

    static TClassDescription& GetDescription();

    TNode* pNode = nullptr;
    TDecalData* pDecalData = nullptr;
    int32_t vertexCount = 0;
    TDecalVertex* pVertices = nullptr;

private:
    int32_t drawCount = 0;
};

class TDecalPool : public TNodeObject
{
public:
    static constexpr int Capacity = 16000;

    TDecalPool(TNode* node, TDecalData* data);

    // Appends n vertices at the write position, or at 0 when they do not fit
    // behind it; more than the capacity are cut to it.
    void Write(const TDecalVertex* vertices, int n);
    // Forgets every vertex; the buffer stays.
    void Clear();

    const TDecalVertex* Vertices() const { return reinterpret_cast<const TDecalVertex*>(buffer.Data()); }

    TNode* pKeyNode = nullptr;
    TDecalData* pDecalData = nullptr;
    int32_t lastWritten = 0;
    int32_t writePosition = 0;
    int32_t validCount = 0;
    int32_t capacity = Capacity;
    DArray<uint8_t, 0> buffer;
};
