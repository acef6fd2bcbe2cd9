#pragma once
// The set-up every batch that draws through a dynamic mesh shares (the
// particles, the sky, the rain, the trails, the decals, the imposters and
// the canvas): its mesh comes from the program's dynamic mesh manager, and
// is formatted for a capacity of vertices (and indices) of one layout drawn
// as one primitive kind. What a batch writes, and when it draws, stays its
// own.

#include "engine/render/meshes/TDynamicMeshData.h"

class TShader;
struct TVertexFormat;

// A fresh dynamic mesh named name (none: left unnamed); null without a
// dynamic mesh manager or when the manager makes none.
TDynamicMeshData* CreateDynamicBatch(const char* name = nullptr);

// Sets the mesh up for vertexCapacity vertices and indexCapacity indices
// of format, drawn with shader as primitiveKind.
void FormatDynamicBatch(TDynamicMeshData* mesh, int vertexCapacity, int indexCapacity, const TVertexFormat* format,
                        TShader* shader, int primitiveKind = TDynamicMeshData::TriangleList);
