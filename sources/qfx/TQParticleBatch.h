#pragma once
// TQParticleBatch: the one vertex batch every particle system draws through:
// a dynamic mesh of TPosTexColorVertex, no indices, drawn as a triangle
// list with the current shader and the batch texture. The lens flares draw
// through a batch of their own of another capacity. A region of capacity
// vertices is locked and filled until it is full or the shader or
// texture changes; then it is drawn (Flush) and the next reservation locks a
// fresh region.
//
// Rules:
// - Everything runs on the main thread under the particle lock.
// - Flush draws only with a shader; pending vertices without one are dropped.
//   The batch texture goes into the shader's slot TextureSlot for the draw and
//   the shader's own texture is put back afterwards.
// - Empty (cluster load, device reset) forgets the region, the pending
//   vertices, the texture and the shader, which may belong to a cluster that
//   is gone.

#include "engine/render/meshes/TPosTexColorVertex.h"
#include "engine/render/meshes/TVertexFormat.h"

#include <cstdint>

class TDynamicMeshData;
class TShader;
class TTexture;

class TQParticleBatch
{
public:
    // The particles' capacity.
    static constexpr int ParticleCapacity = 8000;
    static constexpr int TextureSlot = 0;

    explicit TQParticleBatch(int capacity = ParticleCapacity, const char* name = "Particles")
        : capacity(capacity), name(name)
    {
    }

    // Creates the dynamic mesh the first time (through the program's dynamic
    // mesh manager); the first reservation after it sets the mesh up for
    // capacity vertices of TPosTexColorVertex. Nothing without a manager.
    void SetUp();
    // Room for n vertices: the next n of the locked region, or, when they do
    // not fit, the first n of a fresh region after a flush. Null when no
    // region can be locked.
    TPosTexColorVertex* Reserve(int n)
    {
        if (region && n > 0 && pending + n <= capacity)
        {
            TPosTexColorVertex* room = region + pending;
            pending += n;
            return room;
        }
        return _ReserveFresh(n);
    }
    // The vertices that still fit in the locked region (0 with none locked):
    // a reservation of up to this many takes the next ones of the region.
    int32_t GetRoom() const { return region ? capacity - pending : 0; }
    // Draws the pending vertices.
    void Flush();
    void Empty();

    TDynamicMeshData* GetMesh() const { return mesh; }
    TShader* GetShader() const;
    void SetShader(TShader* shader);
    TTexture* GetTexture() const { return texture; }
    void SetTexture(TTexture* value) { texture = value; }
    int32_t GetPending() const { return pending; }
    int GetCapacity() const { return capacity; }

private:
    void _Format();
    TPosTexColorVertex* _ReserveFresh(int n);

    int capacity;
    const char* name;
    TDynamicMeshData* mesh = nullptr;
    bool formatted = false;
    TVertexFormat format;
    TPosTexColorVertex* region = nullptr;
    int32_t pending = 0;
    TTexture* texture = nullptr;
};
