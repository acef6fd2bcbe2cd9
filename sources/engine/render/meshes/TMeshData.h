#pragma once
// TMeshData: mesh data, the geometry of a mesh (cluster record type 42).
// Operations the implementation does not offer are fatal "unimplemented";
// they are defined in the header, so the class has no key function.

#include "core/math/TBox.h"
#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/resources/TResource.h"

#include <cstdint>

class TMatrix;
class TMeshDataInstancing;
class TRenderObject;
class TShader;
struct TVertexFormat;

class TMeshData : public TResource
{
public:
    // Copies the vertex format record and builds its declaration.
    virtual void SetVertexFormat(const TVertexFormat* /*format*/) { UNIMPLEMENTED("TMeshData::SetVertexFormat"); }
    // A new instancing record for this mesh data.
    virtual TMeshDataInstancing* CreateInstancing(int /*maxCount*/, const void* /*fields*/)
    {
        UNIMPLEMENTED("TMeshData::CreateInstancing");
    }
    virtual void* LockIndices() { UNIMPLEMENTED("TMeshData::LockIndices"); }
    virtual void UnlockIndices() { UNIMPLEMENTED("TMeshData::UnlockIndices"); }
    virtual void* LockVertices() { UNIMPLEMENTED("TMeshData::LockVertices"); }
    virtual void UnlockVertices() { UNIMPLEMENTED("TMeshData::UnlockVertices"); }
    // Draws the mesh data, or queues an instance of it for instancing.
    virtual void Draw(const TMatrix* /*world*/, TRenderObject* /*object*/) { UNIMPLEMENTED("TMeshData::Draw"); }
    virtual void DrawWithShader(const TMatrix* /*world*/, TShader* /*shader*/, TRenderObject* /*object*/)
    {
        UNIMPLEMENTED("TMeshData::DrawWithShader");
    }

    static constexpr uint16_t TypeId = 42;

    // Flags.
    // Meshes of this data cast shadows.
    static constexpr uint32_t FlagCastsShadow = 0x1;
    // Meshes of this data are drawn however small they appear.
    static constexpr uint32_t FlagNoSizeCull = 0x4;
    static constexpr uint32_t FlagNoSizeCull2 = 0x10;

    TMeshData() { kind = KindMesh; }

    // The box around the vertices, in the mesh's space.
    TBox boundingBox{};
    uint32_t meshFlags = 0;
};
