#pragma once
// TWeatherDropMesh: the static mesh of rain drops the weather manager draws
// once per layer: n quads (n by the detail level) whose four corners share
// one random position in [box size, 2 x box size) on each axis; the shader
// spreads each quad into a streak from its texture coordinates (0, 1),
// (0, 0), (1, 0), (1, 1).
//
// Rules:
// - The dynamic mesh record is made once and kept: a delete gives back its
//   buffers, and the next build sets the same record up again. (The dynamic
//   mesh table never reuses a record.)
// - A mesh whose buffers could not be locked is left unfilled and is not
//   drawn; the next build fills it again.

#include "engine/render/meshes/TVertexFormat.h"

#include <cstdint>

class TDynamicMeshData;
class TShader;

struct TWeatherDropVertex
{
    float x, y, z;
    int16_t u, v;
};

static_assert(sizeof(TWeatherDropVertex) == 16, "a drop vertex is 16 bytes");

class TWeatherDropMesh
{
public:
    static constexpr int DetailLevels = 6;
    // The detail level that counts while the game has no detail variable.
    static constexpr int DefaultDetailLevel = 3;

    // The quads for a detail level; a level outside 0-5 takes the nearest.
    static int DropCount(int detailLevel);

    // True when the mesh holds its drops and its buffers.
    bool IsReady() const;
    // Sizes the mesh for the quads, locks and fills it; false (the mesh left
    // unfilled) when there is no dynamic mesh manager or a lock failed.
    bool Build(int quads, float boxSize);
    // Gives the mesh's buffers back; the record stays for the next build.
    void Delete();
    // Draws every quad with the shader, keeping the buffers for the next
    // layer.
    void Draw(TShader* shader);

    TDynamicMeshData* GetMesh() const { return mesh; }
    int GetQuads() const { return quads; }

private:
    void _Fill(TWeatherDropVertex* vertices, uint16_t* indices, float boxSize) const;

    TDynamicMeshData* mesh = nullptr;
    TVertexFormat format;
    int quads = 0;
    bool filled = false;
};
