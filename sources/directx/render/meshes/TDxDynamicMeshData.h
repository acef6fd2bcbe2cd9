#pragma once
// TDxDynamicMeshData: a dynamic mesh on the Direct3D device: a dynamic vertex
// buffer and an optional 16-bit index buffer in the default pool that the
// owner appends to during a frame and draws with one call.
//
// The cycle: LockVertices / LockIndices hand out room after what was written
// since the last reset; Draw draws everything written (or the counts given)
// and, with the reset flag, starts the buffers again. A lock that fails (it
// would pass the capacity) releases the buffers and answers null; the next
// SetFormat or device reset makes them again. The buffers go with a lost
// device and come back on its reset.
//
// Owners set a mesh up once and keep it, but a cluster unload or a device
// re-creation releases every resource: a mesh that was set up and released
// since loads again at its next lock, unless its manager deleted it or
// ended.

#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/meshes/TVertexFormat.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>

class TDxDynamicMeshManager;

class TDxDynamicMeshData : public TDynamicMeshData
{
public:
    // Lock flags.
    static constexpr int32_t LockedVertices = 1;
    static constexpr int32_t LockedIndices = 2;
    // Every lock appends after what the draw has consumed, so the driver may
    // hand out fresh memory.
    static constexpr DWORD LockFlags = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;

    explicit TDxDynamicMeshData(TDxDynamicMeshManager* manager) : manager(manager) {}
    ~TDxDynamicMeshData() override;

    int IsCreated() override { return vertexBuffer != nullptr; }
    void SetFormat(int vertexCapacity, int indexCapacity, const TVertexFormat* format, TShader* shader) override;
    void ReleaseBuffers() override;
    void* LockIndices(int count) override;
    void* LockVertices(int count) override;
    void Unlock() override;
    void Reset() override;
    void Draw(int vertexCount, int indexCount, int reset) override;

    int OnResourceLoad() override;
    int OnResourceUnload() override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;

    // Primitives of the kind for n vertices (or indices); 0 for too few or
    // an unknown kind.
    static int PrimitiveCount(int kind, int n);
    // The Direct3D primitive type of a kind; 0 for an unknown kind.
    static D3DPRIMITIVETYPE PrimitiveType(int kind);

    int32_t vertexCapacity = 0;
    int32_t indexCapacity = 0;
    TVertexFormat vertexFormat;
    int32_t writtenVertices = 0;
    int32_t vertexPosition = 0;
    int32_t writtenIndices = 0;
    int32_t indexPosition = 0;
    int32_t lockFlags = 0;
    // Set by SetFormat, cleared by the manager's delete and end: whether a
    // lock may load the mesh again after a release.
    bool reloadOnLock = false;

    IDirect3DVertexBuffer9* GetVertexBuffer() const { return vertexBuffer; }
    IDirect3DIndexBuffer9* GetIndexBuffer() const { return indexBuffer; }

private:
    void _Create();
    // Loads a mesh that was set up and released since; true when loaded.
    bool _EnsureLoaded();
    void _UnlockVertices();
    void _UnlockIndices();
    void _ClearWritten();

    TDxDynamicMeshManager* manager;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    IDirect3DIndexBuffer9* indexBuffer = nullptr;
    D3DVERTEXELEMENT9 aDeclarationElement[TVertexFormat::MaxElements + 1] = {};
};
