#pragma once
// TDxMeshData: mesh data on the Direct3D device: a vertex buffer, a 16-bit
// index buffer and the vertex declaration of its format, with up to 16
// surfaces drawn each with its own material or with a given shader.
//
// Loading creates the buffers and reads the resource's bytes into them:
// first vertex count x stride bytes of vertices (part 0), then index count
// x 2 bytes of indices (part 1). The resource is loaded once both parts have
// arrived. Counts and surfaces that do not fit the resource's bytes, and
// indices outside the vertices, fail the load with a log line. The buffer
// sizes count in the device memory record while the buffers exist.
//
// Records live in the mesh manager's array (cluster type 42). Moving a record
// (the array grew) carries its device objects along; a copy starts unloaded
// with none.

#include "directx/render/meshes/DxVertexDeclaration.h"
#include "engine/render/meshes/TMeshData.h"
#include "engine/render/meshes/TMeshSurface.h"
#include "engine/render/meshes/TVertexFormat.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>

class TDxMeshManager;

class TDxMeshData : public TMeshData
{
public:
    static constexpr int MaxSurfaces = 16;
    enum TPart : int32_t
    {
        PartVertices = 0,
        PartIndices = 1,
    };

    TDxMeshData() = default;
    explicit TDxMeshData(TDxMeshManager* manager) : manager(manager) {}
    TDxMeshData(const TDxMeshData& other);
    TDxMeshData(TDxMeshData&& other) noexcept;
    TDxMeshData& operator=(const TDxMeshData&) = delete;
    ~TDxMeshData() override;

    static TClassDescription& GetDescription();
    // The manager the record draws through; device objects an image carries
    // are stale and forgotten.
    void Adopt(TDxMeshManager* owner);

    int OnResourceLoad() override;
    int OnResourceUnload() override;
    int OnResourceData(int32_t user, int32_t reserved) override;

    void SetVertexFormat(const TVertexFormat* format) override;
    // Fields: a TMeshInstancingFields, or null for the defaults.
    TMeshDataInstancing* CreateInstancing(int maxCount, const void* fields) override;
    void* LockIndices() override;
    void UnlockIndices() override;
    void* LockVertices() override;
    void UnlockVertices() override;
    // Draws each surface with its own material; a surface without a material
    // is skipped.
    void Draw(const TMatrix* world, TRenderObject* object) override;
    // Draws each surface with primitives through the shader, the surface's
    // material given to it.
    void DrawWithShader(const TMatrix* world, TShader* shader, TRenderObject* object) override;

    // The declaration, stream 0 and the indices through the filter.
    void BindStreams();

    // Sets the counts and copies the surfaces (at most 16, more are fatal).
    void SetGeometry(int32_t vertices, int32_t indices, const TMeshSurface* surfaces, int32_t count);

    const D3DVERTEXELEMENT9* GetDeclarationElements() const { return aDeclarationElement; }
    IDirect3DVertexBuffer9* GetVertexBuffer() const { return vertexBuffer; }
    IDirect3DIndexBuffer9* GetIndexBuffer() const { return indexBuffer; }

    TVertexFormat vertexFormat;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    int32_t surfaceCount = 0;
    TMeshSurface aSurface[MaxSurfaces] = {};
    TMeshDataInstancing* pInstancing = nullptr;

private:
    // Creates the declaration and both buffers; fatal when one is missing.
    void _Create();
    void _Release();
    // Takes the engine fields of other, without device objects.
    void _CopyFields(const TDxMeshData& other);
    // Why the counts and surfaces do not fit the resource's bytes, or null.
    const char* _CheckSizes(char* reason, size_t room) const;
    // The first index at or past the vertex count, or -1.
    int64_t _FindStrayIndex(const uint16_t* indices) const;
    void _Fail(const char* reason);
    void _SetStreams(const TMatrix* world);
    // Queues an instance when the mesh data is instanced; false when the
    // caller draws it itself.
    bool _AddInstance(const TMatrix* world, TShader* shader, const float* color);
    void _DrawSurface(const TMeshSurface& surface);

    TDxMeshManager* manager = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    IDirect3DIndexBuffer9* indexBuffer = nullptr;
    void* lockedVertices = nullptr;
    void* lockedIndices = nullptr;
    D3DVERTEXELEMENT9 aDeclarationElement[TVertexFormat::MaxElements + 1] = {};
    int32_t finishedReads = 0;
    // The bytes counted in the device memory record.
    uint32_t countedVertexBytes = 0;
    uint32_t countedIndexBytes = 0;
};
