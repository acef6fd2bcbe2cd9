#pragma once
// TTrailMesh: the vertex buffer the projectile trails are drawn through: a
// dynamic mesh of Capacity TPosTexColorVertex, no indices, drawn as a
// triangle list with the trail material's shader. A region of the whole
// capacity is locked and filled; when a reservation does not fit, the
// region is drawn (Flush) and the next one starts again at the first vertex.
//
// Rules:
// - The mesh is created once (Create); its buffers are set up at the first
//   reservation, so that a program or test without a device needs none.
// - Flush puts the trail texture into the material's slot TextureSlot for
//   the draw and the material's own texture back afterwards.
// - Forget (cluster unload) drops the region, the pending vertices, the
//   material and the texture, which belong to the cluster that goes.

#include "engine/render/meshes/TPosTexColorVertex.h"
#include "engine/render/meshes/TVertexFormat.h"

#include <cstdint>

class TDynamicMeshData;
class TMaterial;
class TTexture;

class TTrailMesh
{
public:
    static constexpr int Capacity = 1536;
    static constexpr int TextureSlot = 0;

    // Creates the dynamic mesh through the program's dynamic mesh manager;
    // false when there is none. Once only: later calls keep the mesh.
    bool Create();
    // Room for n vertices, or null when no region could be locked.
    TPosTexColorVertex* Reserve(int n);
    // Draws the pending vertices.
    void Flush();
    void Forget();

    // The material the mesh draws with; a change flushes first.
    void SetMaterial(TMaterial* material);
    TMaterial* GetMaterial() const;
    // The texture drawn in the material's slot; a change flushes first.
    void SetTexture(TTexture* value);
    TTexture* GetTexture() const { return texture; }

    TDynamicMeshData* GetMesh() const { return mesh; }
    int32_t GetPending() const { return pending; }

private:
    TDynamicMeshData* mesh = nullptr;
    bool formatted = false;
    TVertexFormat format;
    TPosTexColorVertex* region = nullptr;
    int32_t pending = 0;
    TTexture* texture = nullptr;
};
