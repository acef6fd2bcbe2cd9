#include "qfx/TQParticleBatch.h"

#include "engine/render/meshes/DynamicBatch.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TTexture.h"

void TQParticleBatch::SetUp()
{
    if (!mesh)
    {
        mesh = CreateDynamicBatch(name);
        if (!mesh)
            return;
        TVertexFormat::SetPosTexCoordColor(&format);
    }
    mesh->primitiveKind = TDynamicMeshData::TriangleList;
    formatted = false;
    region = nullptr;
    pending = 0;
}

void TQParticleBatch::_Format()
{
    // The buffers are made on the device: the first draw after a load sets
    // them up, so that a load without a device (tools, tests) needs none.
    FormatDynamicBatch(mesh, capacity, 0, &format, mesh->pShader);
    formatted = true;
}

TShader* TQParticleBatch::GetShader() const
{
    return mesh ? mesh->pShader : nullptr;
}

void TQParticleBatch::SetShader(TShader* shader)
{
    if (mesh)
        mesh->pShader = shader;
}

TPosTexColorVertex* TQParticleBatch::_ReserveFresh(int n)
{
    if (!mesh || n <= 0 || n > capacity)
        return nullptr;
    Flush();
    if (!formatted)
        _Format();
    region = static_cast<TPosTexColorVertex*>(mesh->LockVertices(capacity));
    if (!region)
        return nullptr;
    pending = n;
    return region;
}

void TQParticleBatch::Flush()
{
    if (!mesh || pending == 0)
        return;
    TShader* shader = mesh->pShader;
    if (!shader)
    {
        // Nothing may be drawn without a shader.
        mesh->Reset();
        region = nullptr;
        pending = 0;
        return;
    }
    TTexture* own = shader->aTexture[TextureSlot];
    const uint32_t ownMask = shader->textureMask;
    if (texture)
    {
        texture->Request();
        shader->SetTexture(TextureSlot, texture);
    }
    // The draw empties the mesh: the next lock starts at its first vertex.
    mesh->Draw(pending, 0, 1);
    region = nullptr;
    pending = 0;
    shader->aTexture[TextureSlot] = own;
    shader->textureMask = ownMask;
}

void TQParticleBatch::Empty()
{
    if (mesh)
    {
        mesh->Reset();
        mesh->pShader = nullptr;
    }
    region = nullptr;
    pending = 0;
    texture = nullptr;
}
