/*
 * Gathers instances of one mesh and draws them in batches. AddInstance copies each matrix and
 * colour into the record's slices and queues the record with the manager when the first one
 * arrives. Flush publishes a batch, draws it and finally empties the record. A new shader or a
 * full record flushes early, so the held instances share one shader.
 */
#include "directx/render/TDxMeshDataInstancing.h"

#include "directx/render/TDxMeshData.h"
#include "directx/render/TDxMeshManager.h"
#include "engine/render/TShader.h"

#include <algorithm>
#include <cstring>

void TDxMeshDataInstancing::SetSlices(TMatrix* matrices, float (*colors)[4])
{
    aMatrix = matrices;
    aColor = colors;
}

int TDxMeshDataInstancing::AddInstance(const TMatrix* world, TShader* newShader, const float* color)
{
    if (!enabled)
        return 1;
    if (count > 0)
    {
        if (count > MaxHeld || count >= maxCount)
            Flush();
        if (newShader != shader)
        {
            Flush();
            shader = newShader;
        }
    }
    if (count == 0)
    {
        shader = newShader;
        // After an early flush the record is queued again, so it can be in the queue twice; the
        // later Flush finds count at zero and returns.
        manager->QueueFlush(this);
    }
    // A record without slices (no buffers prepared) holds nothing.
    if (!aMatrix || count >= maxCount)
        return 1;
    aMatrix[count] = *world;
    std::memcpy(aColor[count], color, sizeof(aColor[count]));
    ++count;
    return 0;
}

void TDxMeshDataInstancing::Flush()
{
    if (count == 0)
        return;
    manager->currentObjectMatrix = TMatrix(1);
    pMeshData->BindStreams();
    manager->lastFlushed = this;
    const TMeshSurface& surface = pMeshData->aSurface[0];
    for (int drawn = 0; drawn < count;)
    {
        const int batch = std::min(BatchSize, count - drawn);
        // The surface's totals cover maxCount copies of the mesh: with 2400 vertices, maxCount 100
        // and a batch of 10, 240 vertices are drawn.
        const int vertices = batch * surface.vertexCount / maxCount;
        const int primitives = batch * surface.primitiveCount / maxCount;
        manager->PublishInstances(batch, aMatrix + drawn, aColor + drawn);
        if (shader && shader->Begin(nullptr, &pMeshData->vertexFormat, surface.pMaterial) == 0)
        {
            manager->CountBatch(vertices, primitives);
            manager->GetDevice()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(vertices), 0,
                                                       static_cast<UINT>(primitives));
            shader->End();
        }
        drawn += batch;
    }
    // The published pointers lead into the shared arrays, so they are cleared once drawing ends.
    manager->PublishInstances(0, nullptr, nullptr);
    count = 0;
    shader = nullptr;
}
