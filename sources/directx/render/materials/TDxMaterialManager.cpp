/*
 * Keeps the back end's materials in one array that is handed out and replaced by type id. A static
 * instance is registered at program start, and its constructor joins the cluster if there is one,
 * passing the description that tells where a material's pointers lie. SetArray then adopts loaded
 * records, GetArray answers for them, and CreateMaterial appends to the same array.
 */
#include "directx/render/materials/TDxMaterialManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/managers/TManagerManager.h"

#include <cstddef>

namespace {

TDxMaterialManager s_MaterialManager;

// Must stay below s_MaterialManager: statics of one file are constructed in order, so the manager
// exists before it is registered.
const int s_MaterialRegistered = g_ManagerManager->RegisterManager("Material", "Dx", &g_MaterialManager, &s_MaterialManager);

} // namespace

int __DxMaterialManagerLinkAnchor()
{
    return s_MaterialRegistered;
}

TClassDescription& TDxMaterial::GetDescription()
{
    static const TDxMaterial prototype;
    static TClassDescription description(
        "TMaterial", TypeId, sizeof(TDxMaterial), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TMaterial::pShader", offsetof(TDxMaterial, pShader),
                              TShader::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TMaterial::aTexture", offsetof(TDxMaterial, aTexture),
                              TTexture::TypeId, MaxTextures),
            TResource::DependenciesField(),
            TResource::DependentsField(),
        },
        // A resource of images: mesh data hold their materials, and they
        // their textures.
        TResource::ImageRules());
    return description;
}

TDxMaterialManager::TDxMaterialManager()
{
    if (g_Cluster)
        g_Cluster->AddManager(this, &TDxMaterial::GetDescription());
}

TDxMaterialManager::~TDxMaterialManager()
{
    materials.Clear();
    // The global pointer may name another manager by now; it is cleared only while it still names
    // this one.
    if (g_MaterialManager == this)
        g_MaterialManager = nullptr;
}

int TDxMaterialManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TMaterial::TypeId, materials, TDxMaterial::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TDxMaterialManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    if (typeId != TMaterial::TypeId)
        return 1;
    // A null pointer counts as empty whatever count says: null with 5 attaches 0 records.
    materials.Attach(static_cast<TDxMaterial*>(data), data ? count : 0);
    return 0;
}

TMaterial* TDxMaterialManager::CreateMaterial(TName name)
{
    materials.Add(TDxMaterial());
    TDxMaterial& material = materials[materials.Count() - 1];
    material.name = name;
    return &material;
}
