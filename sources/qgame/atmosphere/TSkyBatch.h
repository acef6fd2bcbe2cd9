#pragma once
// TSkyBatch: the one dynamic mesh every sky sprite is written into, 6,000
// vertices of TSkyVertex, no indices, drawn as a triangle list with the batch
// shader. Sprites are gathered until the locked buffer is full or the shader
// changes; each kind of sprite ends with a draw.

#include "engine/render/meshes/TVertexFormat.h"

#include <cstdint>

class TAtmosphereVertexPool;
class TDynamicMeshData;
class TMatrix;
class TShader;
struct TSkyElement;
struct TSkyVertex;

class TSkyBatch
{
public:
    static constexpr int Capacity = 6000;

    // Creates the mesh the first time, sets it up for Capacity vertices of
    // the three-element format and resets it. Nothing without a dynamic mesh
    // manager.
    void SetUp();
    // Draws the pending vertices first when the shader differs.
    void SetShader(TShader* shader);
    // Writes the sprite of the element's template at matrix; an element
    // whose template the pool does not hold is not drawn.
    void WriteSprite(const TAtmosphereVertexPool* pool, const TSkyElement& element, const TMatrix& matrix);
    // Draws what is pending with the batch shader.
    void Flush();

    TDynamicMeshData* GetMesh() const { return mesh; }
    TShader* GetShader() const { return shader; }
    int32_t GetPending() const { return pending; }

private:
    TSkyVertex* _Reserve(int n);

    TDynamicMeshData* mesh = nullptr;
    TVertexFormat format;
    TSkyVertex* buffer = nullptr;
    int32_t pending = 0;
    TShader* shader = nullptr;
};
