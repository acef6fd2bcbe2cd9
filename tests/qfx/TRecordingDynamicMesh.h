/*
 * Keeps a mesh's vertices in ordinary memory so that a test can read them back after the draw.
 * SetFormat sizes the storage, LockVertices gives out consecutive ranges of it, and Draw copies
 * its front into a record. The count in written links these calls: a granted lock advances it, and
 * SetFormat, Reset or a resetting Draw returns it to 0. Mesh and manager share one journal by
 * reference, so it must outlive both.
 */
#pragma once
// A dynamic mesh and its manager that journal what the particle batch asks of
// them ("Mesh.*", "DynamicMesh.*") and keep every draw: the shader, the
// texture in the batch's slot at that moment and the vertices drawn.
#include "engine/render/RenderJournal.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/meshes/TDynamicMeshManager.h"
#include "engine/render/meshes/TPosTexColorVertex.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/meshes/TVertexFormat.h"
#include "qfx/TQParticleBatch.h"

#include <memory>
#include <string>
#include <vector>

// Owns copies of the names and vertices, so a record stays readable after the storage is
// overwritten.
struct TRecordedDraw
{
    std::string shader;
    std::string texture;
    std::vector<TPosTexColorVertex> vertices;
};

class TRecordingDynamicMesh : public TDynamicMeshData
{
public:
    explicit TRecordingDynamicMesh(TRenderJournal& journal) : journal(journal) {}

    int IsCreated() override { return 1; }
    void SetFormat(int vertexCapacity, int indexCapacity, const TVertexFormat* vertexFormat, TShader* shader) override
    {
        journal.Add("Mesh", "SetFormat", vertexCapacity, indexCapacity, vertexFormat ? vertexFormat->stride : 0,
                    shader);
        format = *vertexFormat;
        // Locks never grow the storage, so the pointers they return stay valid until the next
        // SetFormat.
        storage.assign(static_cast<size_t>(vertexCapacity), TPosTexColorVertex{});
        pShader = shader;
        written = 0;
    }
    void* LockVertices(int count) override
    {
        journal.Add("Mesh", "LockVertices", count);
        // With a capacity of 8 and 6 written, a lock of 2 succeeds, while a lock of 3 returns null
        // and leaves written at 6.
        if (written + count > static_cast<int>(storage.size()))
            return nullptr;
        void* room = &storage[static_cast<size_t>(written)];
        written += count;
        return room;
    }
    void Unlock() override {}
    void Reset() override
    {
        journal.Add("Mesh", "Reset");
        written = 0;
    }
    void Draw(int vertexCount, int indexCount, int reset) override
    {
        TTexture* texture = pShader ? pShader->aTexture[TQParticleBatch::TextureSlot] : nullptr;
        const std::string shader = pShader ? pShader->name.asChar() : "null";
        const std::string textureName = texture ? texture->name.asChar() : "null";
        journal.Add("Mesh", "Draw", vertexCount, indexCount, reset, shader, textureName);
        // Copying starts at the front whatever written holds, so vertexCount must not exceed the
        // capacity.
        draws.push_back({shader, textureName,
                         std::vector<TPosTexColorVertex>(storage.begin(), storage.begin() + vertexCount)});
        if (reset)
            written = 0;
    }

    TRenderJournal& journal;
    TVertexFormat format;
    std::vector<TPosTexColorVertex> storage;
    int written = 0;
    std::vector<TRecordedDraw> draws;
};

class TRecordingDynamicMeshManager : public TDynamicMeshManager
{
public:
    explicit TRecordingDynamicMeshManager(TRenderJournal& journal) : journal(journal) {}

    TDynamicMeshData* CreateMeshData(const TDynamicMeshDescription*) override
    {
        journal.Add("DynamicMesh", "CreateMeshData");
        meshes.push_back(std::make_unique<TRecordingDynamicMesh>(journal));
        return meshes.back().get();
    }

    TRenderJournal& journal;
    // Owns the meshes; the vector may move its pointers as it grows, but the meshes themselves
    // stay in place for CreateMeshData's callers.
    std::vector<std::unique_ptr<TRecordingDynamicMesh>> meshes;
};
