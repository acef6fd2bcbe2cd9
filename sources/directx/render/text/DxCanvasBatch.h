#pragma once
// TDxCanvasBatch: one of the canvas's four vertex batches. It collects
// vertices in the locked buffer of its dynamic mesh and draws them in one
// call when it is flushed, when it is full, or when its shader or texture
// changes. A request for more vertices than the batch holds is refused with
// a log line and answered with null, never served past the locked buffer.

#include "engine/renderinterfaces/CanvasRecords.h"

#include <cstdint>

class TDynamicMeshData;
class TTexture;

struct TDxCanvasBatch
{
    // The vertices of the batch's drawing operations, or null when refused
    // or when the batch has no mesh. A batch that has no room left draws
    // what it holds and starts again.
    TCanvasVertex* Add(int n);
    // Draws what the batch holds with its texture in slot 0 of the mesh's
    // shader (the slot's previous texture is put back); nothing when empty.
    void Draw();
    // Forgets what the batch holds without drawing it.
    void Discard();

    int32_t count = 0;
    int32_t capacity = 0;
    TCanvasVertex* pVertices = nullptr;
    TDynamicMeshData* pMesh = nullptr;
    TTexture* pTexture = nullptr;
};
