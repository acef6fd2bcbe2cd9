#pragma once
// TDynamicMeshData: a mesh whose buffers the caller refills every frame
// (decals, particles, trails, canvas batches). Operations the implementation
// does not offer are fatal "unimplemented"; they are defined in the header,
// so the class has no key function.

#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/resources/TResource.h"

#include <cstdint>

class TMaterial;
class TShader;
struct TVertexFormat;

class TDynamicMeshData : public TResource
{
public:
    // False once the device lost the buffers.
    virtual int IsCreated() { UNIMPLEMENTED("TDynamicMeshData::IsCreated"); }
    virtual void SetFormat(int /*vertexCapacity*/, int /*indexCapacity*/, const TVertexFormat* /*format*/,
                           TShader* /*shader*/)
    {
        UNIMPLEMENTED("TDynamicMeshData::SetFormat");
    }
    // Releases the device buffers; the resource stays.
    virtual void ReleaseBuffers() { UNIMPLEMENTED("TDynamicMeshData::ReleaseBuffers"); }
    // count fresh indices or vertices after those already written, or null.
    virtual void* LockIndices(int /*count*/) { UNIMPLEMENTED("TDynamicMeshData::LockIndices"); }
    virtual void* LockVertices(int /*count*/) { UNIMPLEMENTED("TDynamicMeshData::LockVertices"); }
    virtual void Unlock() { UNIMPLEMENTED("TDynamicMeshData::Unlock"); }
    // Empties the buffers.
    virtual void Reset() { UNIMPLEMENTED("TDynamicMeshData::Reset"); }
    // vertexCount 0 draws every vertex written.
    virtual void Draw(int /*vertexCount*/, int /*indexCount*/, int /*reset*/)
    {
        UNIMPLEMENTED("TDynamicMeshData::Draw");
    }

    // Primitive kinds.
    static constexpr int LineList = 1;
    static constexpr int TriangleList = 3;

    TDynamicMeshData() { kind = KindDynamicMesh; }

    // The shader to draw with and the primitive kind.
    TShader* pShader = nullptr;
    // The material whose textures the shader draws with, or null.
    TMaterial* pMaterial = nullptr;
    int32_t primitiveKind = TriangleList;
};
