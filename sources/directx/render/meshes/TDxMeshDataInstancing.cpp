/*
 * Collects the instances of one mesh data and draws them in batches. AddInstance copies a matrix
 * and a colour into this record's slices of the manager's buffers and queues the record with its
 * first instance; Flush publishes the held instances to the manager batch by batch, draws them and
 * empties the record. The slices come from the manager's PrepareInstanceBuffers, which has to run
 * after Adopt, because Adopt drops them.
 */
#include "directx/render/meshes/TDxMeshDataInstancing.h"

#include "directx/render/meshes/TDxMeshData.h"
#include "directx/render/meshes/TDxMeshManager.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/materials/TShader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

TClassDescription& TDxMeshDataInstancing::GetDescription()
{
    static const TDxMeshDataInstancing prototype;
    static TClassDescription description("TMeshDataInstancing", TypeId, sizeof(TDxMeshDataInstancing), &prototype,
                                         1,
                                         {
                                             TFieldDescription(TFieldDescription::Pointer,
                                                               "TMeshDataInstancing::pMeshData",
                                                               offsetof(TDxMeshDataInstancing, pMeshData),
                                                               TMeshData::TypeId),
                                         });
    return description;
}

void TDxMeshDataInstancing::Adopt(TDxMeshManager* owner)
{
    manager = owner;
    shader = nullptr;
    count = 0;
    aMatrix = nullptr;
    aColor = nullptr;
}

void TDxMeshDataInstancing::SetSlices(TMatrix* matrices, float (*colors)[4])
{
    aMatrix = matrices;
    aColor = colors;
}

// Returns 0 when the instance is taken and 1 when the caller has to draw it. With a maxCount of
// 300 the record is flushed when the 257th instance arrives, as 256 held ones exceed MaxHeld.
int TDxMeshDataInstancing::AddInstance(const TMatrix* world, TShader* newShader, const float* color)
{
    if (!enabled)
        return 1;
    // A record without slices (no buffers prepared, or no manager yet) holds
    // nothing: the caller draws the mesh data itself.
    if (!aMatrix || !manager || maxCount <= 0)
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
        // Queued while count is still 0: if a full queue is flushed here, this record's own Flush
        // returns at once and keeps the shader just set.
        manager->QueueFlush(this);
    }
    aMatrix[count] = *world;
    std::memcpy(aColor[count], color, sizeof(aColor[count]));
    ++count;
    return 0;
}

void TDxMeshDataInstancing::Flush()
{
    if (count == 0)
        return;
    // The instances carry their own matrices: the object's and the mesh's
    // texture matrix are the identity for the batches.
    manager->currentObjectMatrix = TMatrix(1);
    TMesh::SetTextureMatrixValue(TMatrix(1));
    pMeshData->BindStreams();
    manager->lastFlushed = this;
    const TMeshSurface& surface = pMeshData->aSurface[0];
    for (int drawn = 0; drawn < count;)
    {
        const int batch = std::min(BatchSize, count - drawn);
        // The geometry is stored maxCount times, so a batch takes its share: 2400 vertices for 100
        // copies give 1152 for 48 instances. The product is 64-bit so that it cannot overflow
        // before the division.
        const int vertices = static_cast<int>(int64_t{batch} * surface.vertexCount / maxCount);
        const int primitives = static_cast<int>(int64_t{batch} * surface.primitiveCount / maxCount);
        manager->PublishInstances(batch, aMatrix + drawn, aColor + drawn);
        if (shader && shader->Begin(nullptr, &pMeshData->vertexFormat, surface.pMaterial) == 0)
        {
            manager->CountBatch(vertices, primitives);
            manager->GetDevice()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(vertices), 0,
                                                       static_cast<UINT>(primitives));
            shader->End();
        }
        // Advances even when the shader is null or Begin fails; those instances are dropped and
        // the loop still ends.
        drawn += batch;
    }
    manager->PublishInstances(0, nullptr, nullptr);
    count = 0;
    shader = nullptr;
}
