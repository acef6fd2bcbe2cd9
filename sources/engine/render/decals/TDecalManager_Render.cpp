// Drawing the decal pools through the shared dynamic mesh.
#include "engine/render/decals/TDecalManager.h"

#include "core/cluster/TCluster.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/variables/TVariable.h"

#include <cstring>

extern TVariable g_TrackDecals;

namespace {

// The material's texture slots of the colour, normal and mask textures; the
// texture mask bit of slot k is 1 << k.
constexpr int SlotColor = 0;
constexpr int SlotNormal = 2;
constexpr int SlotMask = 3;

// Keeps the mask bit in step with the slot: slot 2 sets or clears mask value 4, slot 3 value 8. A
// null texture clears the bit, so a texture of the pool drawn before does not stay switched on in
// the shared material.
void SetSlot(TMaterial* material, int slot, TTexture* texture)
{
    const uint32_t bit = 1u << slot;
    material->aTexture[slot] = texture;
    if (texture)
    {
        texture->Request();
        material->textureMask |= bit;
    }
    else
    {
        material->textureMask &= ~bit;
    }
}

} // namespace

// Applies the pool tests of RenderManager without requesting anything, so a static pool whose
// vertices are not loaded yet counts as nothing to draw. The render step and the current renderer
// are not checked here.
bool TDecalManager::HasDecalsToDraw() const
{
    if (g_TrackDecals.GetValue().ToInt() == 0 || !pMesh)
        return false;
    for (int i = 0; i < staticPools.Count(); ++i)
    {
        const TStaticDecalPool& pool = staticPools[i];
        if (pool.pNode && pool.pNode->IsEnabled() && pool.GetDrawCount() > 0)
            return true;
    }
    for (int i = 0; i < poolCount; ++i)
    {
        if (aPool[i]->validCount > 0)
            return true;
    }
    return false;
}

void TDecalManager::RenderManager()
{
    if (currentStep != 0 || !g_RenderManager || !g_RenderManager->pCurrentRenderer || !SceneShown())
        return;
    if (g_TrackDecals.GetValue().ToInt() == 0 || !pMesh)
        return;
    for (int i = 0; i < staticPools.Count(); ++i)
    {
        TStaticDecalPool& pool = staticPools[i];
        if (!pool.pNode || !pool.pNode->IsEnabled())
            continue;
        // Requested on each drawn frame while the node is enabled, loaded or not. Until the
        // vertices are there GetDrawCount() gives 0 and _DrawPool copies nothing.
        pool.Request();
        _DrawPool(pool.pDecalData, pool.pVertices, pool.GetDrawCount());
    }
    for (int i = 0; i < poolCount; ++i)
    {
        TDecalPool* pool = aPool[i];
        if (pool->validCount > 0)
            _DrawPool(pool->pDecalData, pool->Vertices(), pool->validCount);
    }
}

void TDecalManager::_DrawPool(TDecalData* data, const TDecalVertex* vertices, int count)
{
    static const TName MaterialId("Decals_normal", 1);
    if (!pMaterial)
    {
        pMaterial = static_cast<TMaterial*>(g_Cluster->__GetUserIdObject(MaterialId).Get());
        g_Cluster->AddPointer(&pMaterial);
    }
    TMaterial* material = pMaterial;
    if (material)
    {
        SetSlot(material, SlotColor, data ? data->pTextureColor : nullptr);
        SetSlot(material, SlotNormal, data ? data->pTextureNormal : nullptr);
        SetSlot(material, SlotMask, data ? data->pTextureMask : nullptr);
    }
    if (pMesh->pMaterial != material)
    {
        _Flush();
        pMesh->pMaterial = material;
        pMesh->pShader = material ? material->pShader : nullptr;
    }
    int done = 0;
    // A full dynamic pool of 16,000 vertices goes out as 7,500, 7,500 and 1,000, with a flush
    // before each chunk that no longer fits. 7,500 is a multiple of three, so no triangle is split
    // between two draws. Null vertices skip the loop.
    while (vertices && done < count)
    {
        int chunk = count - done;
        if (chunk > meshCapacity)
            chunk = meshCapacity;
        if (meshWritten + chunk > meshCapacity)
            _Flush();
        void* destination = pMesh->LockVertices(chunk);
        if (!destination)
            break;
        memcpy(destination, vertices + done, static_cast<size_t>(chunk) * sizeof(TDecalVertex));
        meshWritten += chunk;
        done += chunk;
    }
    // Each pool must be drawn before the next one starts, because the next call changes the
    // textures of the same material.
    _Flush();
}

void TDecalManager::_Flush()
{
    if (meshWritten <= 0)
        return;
    pMesh->Draw(meshWritten, 0, 1);
    meshWritten = 0;
}
