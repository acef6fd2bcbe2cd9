#include "qgame/ballistics/TTrailMesh.h"

#include "engine/render/meshes/DynamicBatch.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/materials/TTexture.h"

bool TTrailMesh::Create()
{
    if (mesh)
        return true;
    mesh = CreateDynamicBatch("Trails");
    if (!mesh)
        return false;
    mesh->primitiveKind = TDynamicMeshData::TriangleList;
    TVertexFormat::SetPosTexCoordColor(&format);
    return true;
}

TPosTexColorVertex* TTrailMesh::Reserve(int n)
{
    if (!mesh || n <= 0 || n > Capacity)
        return nullptr;
    if (region && pending + n <= Capacity)
    {
        TPosTexColorVertex* room = region + pending;
        pending += n;
        return room;
    }
    Flush();
    if (!formatted)
    {
        TMaterial* material = mesh->pMaterial;
        FormatDynamicBatch(mesh, Capacity, 0, &format, material ? material->pShader : nullptr);
        mesh->pMaterial = material;
        formatted = true;
    }
    region = static_cast<TPosTexColorVertex*>(mesh->LockVertices(Capacity));
    if (!region)
    {
        // Nothing was written through a failed lock: forget what the mesh
        // holds so that the next frame starts at its first vertex.
        mesh->Reset();
        pending = 0;
        return nullptr;
    }
    pending = n;
    return region;
}

void TTrailMesh::Flush()
{
    if (!mesh || pending == 0)
        return;
    TMaterial* material = mesh->pMaterial;
    if (!material || !mesh->pShader)
    {
        mesh->Reset();
        region = nullptr;
        pending = 0;
        return;
    }
    TTexture* own = material->aTexture[TextureSlot];
    const uint32_t ownMask = material->textureMask;
    if (texture)
    {
        texture->Request();
        material->aTexture[TextureSlot] = texture;
        material->UpdateTextureMask();
    }
    // The draw empties the mesh: the next lock starts at its first vertex.
    mesh->Draw(pending, 0, 1);
    region = nullptr;
    pending = 0;
    material->aTexture[TextureSlot] = own;
    material->textureMask = ownMask;
}

void TTrailMesh::Forget()
{
    if (mesh)
    {
        mesh->Reset();
        mesh->pMaterial = nullptr;
        mesh->pShader = nullptr;
    }
    region = nullptr;
    pending = 0;
    texture = nullptr;
}

void TTrailMesh::SetMaterial(TMaterial* material)
{
    if (!mesh || mesh->pMaterial == material)
        return;
    Flush();
    mesh->pMaterial = material;
    mesh->pShader = material ? material->pShader : nullptr;
}

TMaterial* TTrailMesh::GetMaterial() const
{
    return mesh ? mesh->pMaterial : nullptr;
}

void TTrailMesh::SetTexture(TTexture* value)
{
    if (texture == value)
        return;
    Flush();
    texture = value;
}
