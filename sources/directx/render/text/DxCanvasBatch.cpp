/*
 * Hands out room in a locked dynamic-mesh buffer and turns what was written there into one draw
 * call. Add locks the buffer on demand and moves count forward; Draw sends the first count
 * vertices and drops the pointer, so the next Add locks afresh. The caller must write its vertices
 * before anything draws or discards the batch.
 */
#include "directx/render/text/DxCanvasBatch.h"

#include "core/system/TSystemLog.h"
#include "directx/render/scene/DxScreenMatrix.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TTexture.h"

TCanvasVertex* TDxCanvasBatch::Add(int n)
{
    if (n < 0 || n > capacity)
    {
        LOG_ERROR("TDxCanvasManager::AllocVertices(): error: ", "%d vertices asked of a batch that holds %d", n,
                  capacity);
        return nullptr;
    }
    if (!pMesh)
        return nullptr;
    // With 2047 of 2048 vertices held, a request for 2 draws the 2047, and the lock below starts
    // again at 0.
    if (pVertices && count + n > capacity)
        Draw();
    if (!pVertices)
    {
        // The whole buffer at once: the batch fills it vertex by vertex.
        pVertices = static_cast<TCanvasVertex*>(pMesh->LockVertices(capacity));
        count = 0;
        if (!pVertices)
            return nullptr;
    }
    TCanvasVertex* room = pVertices + count;
    count += n;
    return room;
}

void TDxCanvasBatch::Draw()
{
    if (!pVertices || count == 0 || !pMesh)
        return;
    TShader* shader = pMesh->pShader;
    TTexture* previous = nullptr;
    if (pTexture && shader)
    {
        // Slot 0 belongs to the shader, which others may share, so its texture is kept and put
        // back after the draw.
        pTexture->Request();
        previous = shader->aTexture[0];
        shader->SetTexture(0, pTexture);
    }
    // Batch vertices are in aperture units with their own texture
    // coordinates, whatever an image drawn before them left in the vectors.
    float* vectors = DxScreenMatrix::Vectors();
    for (int i = 0; i < 4; ++i)
        vectors[DxScreenMatrix::RectangleMapping * 4 + i] = vectors[DxScreenMatrix::ApertureMapping * 4 + i];
    DxScreenMatrix::Set(DxScreenMatrix::TextureMapping, 1.0f, 0.0f, 1.0f, 0.0f);
    pMesh->Draw(count, 0, 1);
    if (pTexture && shader)
        shader->SetTexture(0, previous);
    // The texture stays set, so further vertices can join under the same state; Discard clears it
    // too.
    pVertices = nullptr;
    count = 0;
}

void TDxCanvasBatch::Discard()
{
    if (pMesh)
        pMesh->Reset();
    pVertices = nullptr;
    count = 0;
    pTexture = nullptr;
}
